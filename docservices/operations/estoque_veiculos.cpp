// Vehicle stock queries of the business client module.

#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QRegularExpression>
#include <memory>

namespace ombrexa {

// Looks for a stock vehicle of the same company with the same model, colour, options,
// manufacturing year, model year and package, bought from the factory earlier than pfVeiculo and
// not held by another open proposal; null options and null packages match each other through
// coalesce to 'X'.
bool TdmFuncoesGerais::ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta,
                                                 const QString &pfVeiculo, QString &pfVeiculoMaisAntigo)
{
    // Cleared first so that every false return leaves it empty.
    pfVeiculoMaisAntigo.clear();
    // Five positional parameters, in order: company and vehicle to find the reference row O, then
    // company, branch and proposal for the exclusion. A proposal in situation '8' or the current
    // proposal does not hold a vehicle. Only vehicles whose situation has location 'E' are
    // counted.
    const QString sql = QStringLiteral(
        "select V.VEICULO, V.MODELO, V.COR, V.OPCIONAIS, F.ANO_FABRICACAO, F.ANO_MODELO, F.PACOTE, "
        "V.DTA_COMPRA_FABRICA from VEI_VEICULO V inner join OFI_FICHA_SEGUIMENTO F on (F.CHASSI = V.CHASSI) "
        "inner join VEI_SITUACAO S on (V.EMPRESA = S.EMPRESA and V.SITUACAO = S.SITUACAO) "
        "inner join (select V1.EMPRESA, V1.VEICULO, V1.MODELO, V1.COR, V1.OPCIONAIS, F1.ANO_FABRICACAO, "
        "F1.ANO_MODELO, F1.PACOTE, V1.DTA_COMPRA_FABRICA from VEI_VEICULO V1 inner join OFI_FICHA_SEGUIMENTO F1 "
        "on (F1.CHASSI = V1.CHASSI)) O on (O.EMPRESA = ? and O.VEICULO = ?) "
        "where V.EMPRESA = O.EMPRESA and V.VEICULO <> O.VEICULO and V.DTA_COMPRA_FABRICA < O.DTA_COMPRA_FABRICA "
        "and V.MODELO = O.MODELO and V.COR = O.COR and coalesce(V.OPCIONAIS, 'X') = coalesce(O.OPCIONAIS, 'X') "
        "and F.ANO_FABRICACAO = O.ANO_FABRICACAO and F.ANO_MODELO = O.ANO_MODELO "
        "and coalesce(F.PACOTE, 'X') = coalesce(O.PACOTE, 'X') and S.LOCALIZACAO = 'E' "
        "and not exists (select P.VEICULO from VEI_PROPOSTA P where P.EMPRESA = ? and P.REVENDA = ? "
        "and P.PROPOSTA <> ? and P.VEICULO = V.VEICULO and P.SITUACAO <> '8') "
        "order by V.DTA_COMPRA_FABRICA desc, V.VEICULO");
    TClientDataSet *temp = nullptr;
    // A failing query creates no dataset: the answer is then "none older", with the error kept by the connection.
    if (!dmConexao->RetornaDataset(temp, sql, QString(), QString(), {pfEmpresa, pfVeiculo, pfEmpresa, pfRevenda,
                                                                      pfProposta}) ||
        !temp)
        return false;
    // Owns the dataset from here on, so it is freed on every later return.
    const std::unique_ptr<TClientDataSet> veiculos(temp);
    if (veiculos->IsEmpty())
        return false;
    // Rows are sorted by factory purchase date in descending order, so the first row is the most
    // recently bought of the older vehicles; the vehicle code breaks ties.
    veiculos->First();
    pfVeiculoMaisAntigo = veiculos->FieldByName(QStringLiteral("VEICULO"))->AsString();
    return true;
}

// Returns an SQL expression, not a value: the summed service amounts of type-'I' services on work
// orders for the chassis dated from its latest entry on, or the literal 0 when
// bPvDesconsideraServicos is off.
QString TdmFuncoesGerais::DesconsideraServicos(const QString &pEmpresa, const QString &pRevenda_Origem,
                                               const QString &pChassi)
{
    // The three values go into the report's SQL as they are, so only plain column references are taken.
    static const QRegularExpression coluna(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    // Checked before the flag, so a bad reference throws even when the flag is off. Example:
    // "OFI.CHASSI" and "EMPRESA" pass, while "1", "'X'" and "A.B.C" throw.
    for (const QString &valor : {pEmpresa, pRevenda_Origem, pChassi})
        if (!coluna.match(valor).hasMatch())
            throw Exception(QStringLiteral("Referência de coluna inválida para o custo dos serviços internos: [%1].")
                                .arg(valor));
    if (!bPvDesconsideraServicos)
        return QStringLiteral("0");
    // VEI_PARAMETRO picks the order date for each company and branch, emission for 'E' and closing
    // for 'N'. Any other value makes the CASE null, so no row passes and coalesce gives 0. Each
    // line is cast to NUMERIC(12,2) before the sum.
    return QStringLiteral(
               "coalesce((SELECT sum(cast((OSO.VAL_SERVICO * OSO.QUANTIDADE) AS NUMERIC(12,2))) "
               "FROM OFI_ATENDIMENTO OFI "
               "INNER JOIN OFI_SERVICO_OS OSO ON (OSO.EMPRESA = OFI.EMPRESA AND OSO.REVENDA = OFI.REVENDA AND "
               "OSO.CONTATO = OFI.CONTATO) "
               "INNER JOIN OFI_TIPO_SERVICO OTS ON (OTS.EMPRESA = OFI.EMPRESA AND OTS.REVENDA = OFI.REVENDA AND "
               "OTS.TIPO_SERVICO = OSO.TIPO_SERVICO) "
               "INNER JOIN OFI_ORDEM_SERVICO OOS ON (OOS.EMPRESA = OSO.EMPRESA AND OOS.REVENDA = OSO.REVENDA AND "
               "OOS.NRO_OS = OSO.NRO_OS) "
               "WHERE OFI.EMPRESA = %1 AND OFI.REVENDA = %2 AND OFI.CHASSI = %3 "
               "AND OTS.TIPO_SERVICO_OS = 'I' AND OSO.SITUACAO = 'N' AND OSO.TIPO_REQUISICAO = 1 "
               "AND CASE (SELECT VP.DTA_INVENTARIO_VEICULO FROM VEI_PARAMETRO VP WHERE VP.EMPRESA = OFI.EMPRESA "
               "AND VP.REVENDA = OFI.REVENDA) WHEN 'E' THEN OOS.DTA_EMISSAO WHEN 'N' THEN OOS.DTA_ENCERRAMENTO END "
               ">= (SELECT MAX(VV1.DTA_ENTRADA) FROM VEI_VEICULO VV1 WHERE VV1.CHASSI = OFI.CHASSI "
               "AND VV1.DTA_ENTRADA = (SELECT MAX(DTA_ENTRADA) FROM VEI_VEICULO WHERE CHASSI = VV1.CHASSI))), 0)")
        .arg(pEmpresa, pRevenda_Origem, pChassi);
}

} // namespace ombrexa
