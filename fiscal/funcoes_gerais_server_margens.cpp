// Public price, the branch's 4-decimal option, DIFAL switches, leads, the appraisal hand-over, ST margins, FCP-ST
// and the PIS/COFINS bases by NCM of the business twin.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

using namespace fiscal;

namespace {

// The switches of the customer's state; a missing state reads as all off.
std::unique_ptr<TClientDataSet> EstadoDifal(const QString &uf)
{
    return Consulta(QStringLiteral("select ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL from "
                                   "GER_ESTADO where UF = ?"),
                    {uf});
}

} // namespace

double TRegrasFuncoesGeraisServer::RetornaPrecoPublico(TdmFuncoesGeraisServer &dm, const QString &pValorizacao,
                                                       bool pUsaPrecoMarkUp, int CodItem)
{
    // The price expression is chosen by the valuation: "G" uses the warranty price, while "M" and
    // "R" use cost. Otherwise it is the markup price when markup is requested and that price is
    // positive, and the public price in every other case. The chosen text is spliced into the
    // select as PRECO.
    QString coluna = QStringLiteral("PRECO_PUBLICO_ATUAL");
    if (pValorizacao == QLatin1String("G"))
        coluna = QStringLiteral("PRECO_GARANTIA");
    else if (pValorizacao == QLatin1String("M") || pValorizacao == QLatin1String("R"))
        coluna = QStringLiteral("PRECO_CUSTO");
    else if (pUsaPrecoMarkUp)
        coluna = QStringLiteral("case when PRECO_MARKUP > 0 then PRECO_MARKUP else PRECO_PUBLICO_ATUAL end");
    auto cds = Consulta(QStringLiteral("select ITEM_ESTOQUE, %1 PRECO from PEC_ITEM_ESTOQUE where EMPRESA = ? and "
                                       "ITEM_ESTOQUE = ?")
                            .arg(coluna),
                        {dm.Aplicacao()->Empresa(), CodItem});
    return Numero(*cds, "PRECO");
}

void TRegrasFuncoesGeraisServer::PovoaUsa4CasasDecimais(TdmFuncoesGeraisServer &dm)
{
    auto cds = Consulta(QStringLiteral("select USAR_4DECIMAIS_PECAS from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                        {dm.Aplicacao()->Empresa(), dm.Aplicacao()->Revenda()});
    // Only "S" turns the option on. InsereSelecao reads this flag to pick the four-decimal price
    // column, so this must run before InsereSelecao for the option to take effect.
    dm.bPvUtiliza4DecimaisPecas = Texto(*cds, "USAR_4DECIMAIS_PECAS") == QLatin1String("S");
}

bool TRegrasFuncoesGeraisServer::RetornaICMSSTPelaDIFAL(TdmFuncoesGeraisServer & /*dm*/, const QString &pUFCliente)
{
    // True only when the state's column reads "S".
    return Texto(*EstadoDifal(pUFCliente), "ICMSST_PELA_DIFAL") == QLatin1String("S");
}

bool TRegrasFuncoesGeraisServer::CalculaStVeiculoNovoPorDIFAL(TdmFuncoesGeraisServer & /*dm*/,
                                                              const QString &pUFCliente)
{
    // A single query is read for both switches; new-vehicle ST by DIFAL needs both to be "S".
    auto cds = EstadoDifal(pUFCliente);
    return Texto(*cds, "ICMSST_PELA_DIFAL") == QLatin1String("S") &&
           Texto(*cds, "ICMSST_DIFAL_VEI_NOVO") == QLatin1String("S");
}

bool TRegrasFuncoesGeraisServer::RetornaFCPCompoeICMSSTDIFAL(TdmFuncoesGeraisServer & /*dm*/,
                                                             const QString &pUFCliente)
{
    return Texto(*EstadoDifal(pUFCliente), "FCP_COMPOE_ICMSST_DIFAL") == QLatin1String("S");
}

bool TRegrasFuncoesGeraisServer::ExisteContatoLead(TdmFuncoesGeraisServer & /*dm*/, int iLcParamEmpresa,
                                                   int iLcParamRevenda, int iLcParamContato)
{
    return !Consulta(QStringLiteral("select 1 from CAC_CONTATO_LEAD where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                     {iLcParamEmpresa, iLcParamRevenda, iLcParamContato})
                ->IsEmpty();
}

void TRegrasFuncoesGeraisServer::AtualizaVMotors(TdmFuncoesGeraisServer &dm, int pAvaliacao, int pIDVMotors,
                                                 const QString &pJSon)
{
    // The data module hands its context to the DLL before the call, which then runs in the current
    // DLL session.
    dm.EntregaContextoDLL();
    DLL_AtualizaVMotors(pAvaliacao, pIDVMotors, pJSon, SessaoAtualDLL());
}

// The margin comes from up to three sources. The CFOP reference is read first. A matching NCM
// range then overrides it, and if there is no range, the NCM/NBS table (table 0) does. Only
// positive values override. For example, CFOP 30, NCM 40 and parallel 45 give 45 for a non-genuine
// part and 40 for a genuine one.
double TRegrasFuncoesGeraisServer::BuscaPercMargemLucro(TdmFuncoesGeraisServer & /*dm*/, int pEmpresa, int pRevenda,
                                                        int pCliente, int PCodTributacao,
                                                        const QString &pTipoTransacao, const QString &pUF,
                                                        const QString &PNCM, const QString &PItemOriginal)
{
    QString estado;
    int categoria = 0;
    double margem = 0;
    // The customer's state falls back to pUF when it is empty. An unknown customer leaves the
    // state empty and the category 0, and both still filter the NCM queries below.
    if (const auto cliente = UFCategoriaCliente(pCliente)) {
        estado = cliente->uf.isEmpty() ? pUF : cliente->uf;
        categoria = cliente->categoria;
        auto ref = Consulta(QStringLiteral("select PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL where EMPRESA = ? "
                                           "and REVENDA = ? and CATEGORIA = ? and CODIGO_TRIBUTACAO_ORI = ? and "
                                           "TIPO_TRANSACAO = ? and UF = ?"),
                            {pEmpresa, pRevenda, categoria, PCodTributacao, pTipoTransacao, estado});
        margem = Numero(*ref, "PCT_MARGEM_LUCRO_CFOP");
    }
    // Without an NCM, the CFOP reference margin, or 0, is the result.
    if (PNCM.isEmpty())
        return margem;
    auto ncm = Consulta(QStringLiteral("select PCT_MARGEM_LUCRO_NCM, PCT_MARGEM_LUCRO_NCM_PARALELO from "
                                       "FAT_REF_NCM_COD_TRIB where EMPRESA = ? and REVENDA = ? and ? between "
                                       "NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? "
                                       "and COD_TRIBUTACAO_ORI = ?"),
                        {pEmpresa, pRevenda, NumeroNcm(PNCM), pTipoTransacao, estado, categoria, PCodTributacao});
    if (!ncm->IsEmpty()) {
        if (Numero(*ncm, "PCT_MARGEM_LUCRO_NCM") > 0)
            margem = Numero(*ncm, "PCT_MARGEM_LUCRO_NCM");
        // A part that is not genuine takes the parallel market's margin when the range gives one.
        if (PItemOriginal != QLatin1String("S") && Numero(*ncm, "PCT_MARGEM_LUCRO_NCM_PARALELO") > 0)
            margem = Numero(*ncm, "PCT_MARGEM_LUCRO_NCM_PARALELO");
        // A matching NCM range ends the search, even when both of its margins are zero.
        return margem;
    }
    auto tabela = Consulta(QStringLiteral("select PCT_MARGEM_LUCRO_NCM from FAT_IMPOSTO_NCM_NBS where UF = ? and "
                                          "TABELA_NCM_NBS = 0 and CODIGO_NCM_NBS = ?"),
                           {estado, PNCM});
    if (Numero(*tabela, "PCT_MARGEM_LUCRO_NCM") > 0)
        margem = Numero(*tabela, "PCT_MARGEM_LUCRO_NCM");
    return margem;
}

double TRegrasFuncoesGeraisServer::RetornaAliqFCPST(TdmFuncoesGeraisServer & /*dm*/, int pEmpresa, int pRevenda,
                                                    int pCodCFO, int pCodCliente, const QString &pUFRevenda)
{
    // An unknown customer gives rate 0, and the customer's state falls back to the branch's state
    // when it is empty.
    const auto cliente = UFCategoriaCliente(pCodCliente);
    if (!cliente)
        return 0;
    const QString estado = cliente->uf.isEmpty() ? pUFRevenda : cliente->uf;
    auto cds = Consulta(QStringLiteral("select ALIQ_FCP_ST from FAT_CFOP_UF where EMPRESA = ? and REVENDA = ? and "
                                       "CODFISCAL_OPERACAO = ? and UF = ?"),
                        {pEmpresa, pRevenda, pCodCFO, estado});
    return Numero(*cds, "ALIQ_FCP_ST");
}

void TRegrasFuncoesGeraisServer::RetornaBasePisCofinsRefNCM(
    TdmFuncoesGeraisServer & /*dm*/, int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
    int Cliente, int Tributacao, const QString & /*TipoItem*/, const QString &UFForaMunicipio, const QString &NCM,
    int PIndicadorPresenca, double &PBasePISRefNCM, double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
    double &PPctCofinsRefNCM)
{
    auto rev = Consulta(QStringLiteral("select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA where EMPRESA = ? and "
                                       "REVENDA = ?"),
                        {Empresa, Revenda});
    const bool partilha = Texto(*rev, "USAR_PER_ACRESCIMO_PARTILHA") == QLatin1String("S");
    auto tran = Consulta(QStringLiteral("select TIPO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ?"), {TipoTransacao});
    // A transaction type whose TIPO is null counts as "S".
    const QString tipo = Nulo(*tran, "TIPO") ? QStringLiteral("S") : Texto(*tran, "TIPO").left(1);
    // The destination is the delivery state when ENDERECO_MALA is 1 and the billing state
    // otherwise, with UF as the fallback. An unknown customer returns without touching any output.
    auto cli = Consulta(QStringLiteral("select case when ENDERECO_MALA = 1 then UF_ENTREGA else UF_COBRANCA end UF, "
                                       "CATEGORIA from FAT_CLIENTE where CLIENTE = ?"),
                        {Cliente});
    if (cli->IsEmpty())
        return;
    QString destino = Texto(*cli, "UF");
    if (destino.isEmpty())
        destino = UF;
    const int categoria = static_cast<int>(Numero(*cli, "CATEGORIA"));
    // An out-of-municipality state overrides the customer's state. With the branch's partilha
    // option on, a different state goes back to UF when the sale is in person, or when the
    // presence indicator is 0 and the type is not "E".
    if (!UFForaMunicipio.isEmpty())
        destino = UFForaMunicipio;
    if (partilha && UF != destino &&
        (PIndicadorPresenca == 1 || (PIndicadorPresenca == 0 && tipo != QLatin1String("E"))))
        destino = UF;
    // Only the two bases are reset to 0 here. The PIS and COFINS rates keep the caller's values
    // unless a matching row supplies them.
    PBasePISRefNCM = 0;
    PBaseCOFINSRefNCM = 0;
    if (destino.isEmpty() || NCM.isEmpty())
        return;
    auto ref = Consulta(QStringLiteral("select PCT_BASE_PIS, PCT_BASE_COFINS, PCT_PIS, PCT_COFINS from "
                                       "FAT_REF_NCM_COD_TRIB where EMPRESA = ? and REVENDA = ? and ? between "
                                       "NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? "
                                       "and COD_TRIBUTACAO_ORI = ?"),
                        {Empresa, Revenda, NumeroNcm(NCM), TipoTransacao, destino, categoria, Tributacao});
    if (ref->IsEmpty())
        return;
    const std::pair<const char *, double *> saidas[] = {{"PCT_BASE_PIS", &PBasePISRefNCM},
                                                        {"PCT_BASE_COFINS", &PBaseCOFINSRefNCM},
                                                        {"PCT_PIS", &PPctPisRefNCM},
                                                        {"PCT_COFINS", &PPctCofinsRefNCM}};
    // Only non-null columns overwrite an output, so a row with a null PCT_PIS leaves PPctPisRefNCM
    // as the caller set it.
    for (const auto &[campo, saida] : saidas)
        if (!Nulo(*ref, campo))
            *saida = Numero(*ref, campo);
}

QString TRegrasFuncoesGeraisServer::BuscaTipoFamilia(TdmFuncoesGeraisServer & /*dm*/, const QString &sPfChassi)
{
    // Follows the chassis's record to its model and then to its family to read the family type.
    auto cds = Consulta(QStringLiteral("select VF.TIPO_FAMILIA from OFI_FICHA_SEGUIMENTO OFS join VEI_MODELO VM on "
                                       "OFS.EMPRESA = VM.EMPRESA and OFS.MODELO = VM.MODELO join VEI_FAMILIA VF on "
                                       "VM.EMPRESA = VF.EMPRESA and VM.FAMILIA = VF.FAMILIA where OFS.CHASSI = ?"),
                        {sPfChassi});
    return Texto(*cds, "TIPO_FAMILIA");
}

} // namespace ombrexa
