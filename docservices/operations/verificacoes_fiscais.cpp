// The fiscal and sales checks that the business module decides itself.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/db/client_dataset.h"
#include "util/formatacao.h"

namespace ombrexa {

// The checks run in a fixed order and the first match wins. A model in the C100 list never reaches
// VaiParaC500, and the CFOP list is only consulted for models that no earlier test took. For
// example, model "55" gives "C100" whatever the CFOP; a model in no list with CFOP "2302" gives
// "D500" unless VaiParaC500 accepts it; anything left over gives "F".
QString TdmFuncoesGerais::RetornaBlocoPisCofins(const QString &sPfModeloDoc, const QString &sPfCFOP)
{
    if (sPfModeloDoc == QLatin1String("SERVICO"))
        return QStringLiteral("A100");
    if (NaListaAspas(sPfModeloDoc, QStringLiteral(" '01','1B','04','55','65' ")))
        return QStringLiteral("C100");
    if (VaiParaC500(sPfModeloDoc, sPfCFOP))
        return QStringLiteral("C500");
    if (NaListaAspas(sPfModeloDoc, QStringLiteral(" '07','08','8B','09','10','11','26','27','57','63','67' ")))
        return QStringLiteral("D100");
    if (NaListaAspas(sPfCFOP, QStringLiteral(" '1301', '1302', '1303', '1304', '2301', '2302', '2303', '2304' ")))
        return QStringLiteral("D500");
    return QStringLiteral("F");
}

// The branch's own state first, then the row of "SP".
QString TdmFuncoesGerais::RetornaCodigoMD5()
{
    // Each state runs its own query, and the first state with a row answers with that row's first
    // column. When the branch is itself in SP, the same row is queried twice. No row for either
    // state yields an empty string.
    for (const QString &uf : {m_apl->UFRevenda(), QStringLiteral("SP")}) {
        const auto dados =
            AbreConsultaConexao(QStringLiteral("select CODIGO_MD5 from GER_DADOS_PAF_ECF where UF = ?"), {uf});
        if (!dados->IsEmpty())
            return dados->Fields(0)->AsString();
    }
    return QString();
}

// True when EhMarcaLeap accepts the brand or the brand equals one of the listed codes exactly; the
// list comparison is case-sensitive.
bool TdmFuncoesGerais::ValidaMarca()
{
    const QString marca = m_apl->Marca();
    return EhMarcaLeap(marca, true) ||
           QStringList{QStringLiteral("CHRY"), QStringLiteral("JEEP"), QStringLiteral("PEUG"), QStringLiteral("CITR"),
                       QStringLiteral("VW")}
               .contains(marca);
}

// The seller's department is followed through CTB_REL_CCUSTO_DEPTO to its cost centre, and every
// join also matches company and branch. With no row, the result is false and the message is left
// as it was. Otherwise the message is filled from the first row even when the centre is active, so
// callers must test the result, which is true only for INATIVO_CONSULTAS exactly "S".
bool TdmFuncoesGeraisServer::VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor,
                                                        QString &pMensagemInativo)
{
    const auto centro = AbreConsultaConexao(
        QStringLiteral(
            "select CC.INATIVO_CONSULTAS, CC.CENTRO_CUSTO, CC.DES_CENTRO_CUSTO, D.DEPARTAMENTO, D.NOME DES_DEPARTAMENTO, "
            "V.VENDEDOR, V.NOME DES_VENDEDOR from FAT_VENDEDOR V join GER_DEPARTAMENTO D on D.DEPARTAMENTO = "
            "V.DEPARTAMENTO and D.EMPRESA = V.EMPRESA and D.REVENDA = V.REVENDA join CTB_REL_CCUSTO_DEPTO R on "
            "R.EMPRESA = D.EMPRESA and R.REVENDA = D.REVENDA and R.DEPARTAMENTO = D.DEPARTAMENTO join CTB_CENTRO_CUSTO "
            "CC on CC.CENTRO_CUSTO = R.CENTRO_CUSTO and CC.EMPRESA = R.EMPRESA and CC.REVENDA = R.REVENDA where "
            "V.EMPRESA = ? and V.REVENDA = ? and V.VENDEDOR = ?"),
        {pEmpresa, pRevenda, pVendedor});
    if (centro->IsEmpty())
        return false;
    centro->First();
    const auto texto = [&centro](const char *campo) { return centro->FieldByName(QLatin1String(campo))->AsString(); };
    pMensagemInativo =
        QStringLiteral("ATENÇÃO: Centro de Custo [%1 - %2] do Departamento [%3 - %4] do Vendedor [%5] está inativo.")
            .arg(texto("CENTRO_CUSTO"), texto("DES_CENTRO_CUSTO"), texto("DEPARTAMENTO"), texto("DES_DEPARTAMENTO"),
                 texto("DES_VENDEDOR")) +
        QStringLiteral("\r\nVerifique o cadastro do Centro de Custo no Menu: Contabilidade > Cadastros > Centro Custo");
    return texto("INATIVO_CONSULTAS") == QLatin1String("S");
}

// Delegates to the server module, which runs the query and fills the message.
bool TdmFuncoesGerais::VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor,
                                                  QString &pMensagemInativo)
{
    return Servidor()->VerificaCentroCustoInativo(pEmpresa, pRevenda, pVendedor, pMensagemInativo);
}

} // namespace ombrexa
