// Tax codes, CFOP, rates and ISSQN rounding of the general twin.

#include "app/aplicacao.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_geral_server.h"
#include "platform/closed/vxgeral01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <QDir>
#include <cmath>

namespace ombrexa {

using namespace fiscal;

// The library decides the CFOP. Every argument is forwarded unchanged, together with the current
// session, after the data module hands over its context.
int TRegrasGeralServer::RetornaCFO(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                                   const QString &TipoTransacao, int Cliente, int Tributacao, const QString &TipoItem,
                                   const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                                   double EndClienteEmissaoNF)
{
    dm.EntregaContextoDLLs();
    return DLL_RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
                          PIndicadorPresenca, EndClienteEmissaoNF, SessaoAtualDLL());
}

// Hands over the context, then forwards everything to the library's tax code routine with the
// current session. vCodigoBeneficioFiscal is passed through by reference.
int TRegrasGeralServer::RetornaCodTributacaoBenef(TdmGeralServer &dm, int Empresa, int Revenda,
                                                  const QString &TipoTransacao, int CodTributacao,
                                                  QString &vCodigoBeneficioFiscal, int pCodCliente, const QString &NCM,
                                                  int PIndicadorPresenca)
{
    dm.EntregaContextoDLLs();
    return DLL_RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, vCodigoBeneficioFiscal,
                                    pCodCliente, NCM, PIndicadorPresenca, SessaoAtualDLL());
}

// Reads one column of GER_CODIGO_TRIBUTACAO by company and tax code. CalculaICMSFSEE and
// CalculaPrecoCusto read the same table.
QString TRegrasGeralServer::RetornaCodigoCST(TdmGeralServer & /*dm*/, int PEmpresa, int PCodTributacao)
{
    auto cds = Consulta(QStringLiteral("select CODIGO_CST from GER_CODIGO_TRIBUTACAO where EMPRESA = ? and "
                                       "CODIGO_TRIBUTACAO = ?"),
                        {PEmpresa, PCodTributacao});
    return Texto(*cds, "CODIGO_CST");
}

// Same lookup as RetornaCodigoCST, for the SUBSTITUICAO column.
QString TRegrasGeralServer::RetornaSubstituicao(TdmGeralServer & /*dm*/, int PEmpresa, int PCodTributacao)
{
    auto cds = Consulta(QStringLiteral("select SUBSTITUICAO from GER_CODIGO_TRIBUTACAO where EMPRESA = ? and "
                                       "CODIGO_TRIBUTACAO = ?"),
                        {PEmpresa, PCodTributacao});
    return Texto(*cds, "SUBSTITUICAO");
}

// The four outputs are written only when a client, a state and an NCM are all present and the item
// is not a service. Otherwise they keep the caller's values, so the caller must preset them.
void TRegrasGeralServer::RetornaPctPisPctCofins(TdmGeralServer & /*dm*/, int Empresa, int Revenda, const QString &UF,
                                                const QString &TipoTransacao, int Cliente, int Tributacao,
                                                const QString &TipoItem, const QString &UFForaMunicipio,
                                                const QString &NCM, double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                                double &PBasePISNCM, double &PBaseCOFINSNCM)
{
    const auto cliente = UFCategoriaCliente(Cliente);
    if (!cliente)
        return;
    // The state is chosen in this order: UFForaMunicipio, then the client's state, then UF. For
    // example, client "MG", UF "SP" and UFForaMunicipio "RJ" give "RJ". Client "MG" with an empty
    // UFForaMunicipio gives "MG".
    QString estado = cliente->uf.isEmpty() ? UF.trimmed() : cliente->uf;
    if (!UFForaMunicipio.trimmed().isEmpty())
        estado = UFForaMunicipio.trimmed();
    // Services take no NCM rate.
    if (estado.isEmpty() || NCM.trimmed().isEmpty() || TipoItem == QLatin1String("S"))
        return;
    // This lookup matches on the origin tax code, COD_TRIBUTACAO_ORI. RetornaCodBenefCredPresumido
    // uses COD_TRIBUTACAO_DEST on the same table.
    auto cds = Consulta(QStringLiteral("select PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS from "
                                       "FAT_REF_NCM_COD_TRIB where EMPRESA = ? and REVENDA = ? and ? between "
                                       "NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? "
                                       "and COD_TRIBUTACAO_ORI = ?"),
                        {Empresa, Revenda, NumeroNcm(NCM), TipoTransacao, estado, cliente->categoria, Tributacao});
    // Once the query runs, all four outputs are overwritten with what is read.
    PctPISRefNCM = Numero(*cds, "PCT_PIS");
    PctCOFINSRefNCM = Numero(*cds, "PCT_COFINS");
    PBasePISNCM = Numero(*cds, "PCT_BASE_PIS");
    PBaseCOFINSNCM = Numero(*cds, "PCT_BASE_COFINS");
}

// The item pays IPI only when IPI_VENDA is exactly "S".
bool TRegrasGeralServer::ItemTributaIPI(TdmGeralServer & /*dm*/, int PEmpresa, int CodigoInterno)
{
    auto cds = Consulta(QStringLiteral("select IPI_VENDA from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?"),
                        {PEmpresa, CodigoInterno});
    return Texto(*cds, "IPI_VENDA") == QLatin1String("S");
}

double TRegrasGeralServer::BuscaAliquotaICMS(TdmGeralServer &dm, int PCfop, int pEmpresa, int pRevenda)
{
    // A value of -1 means the application's current company or branch. For example, (5102, -1, 3)
    // searches the current company at branch 3.
    const int empresa = pEmpresa == -1 ? dm.Aplicacao()->Empresa() : pEmpresa;
    const int revenda = pRevenda == -1 ? dm.Aplicacao()->Revenda() : pRevenda;
    auto cds = Consulta(QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO where EMPRESA = ? and "
                                       "REVENDA = ? and CODFISCAL_OPERACAO = ?"),
                        {empresa, revenda, PCfop});
    return Numero(*cds, "ALIQUOTA_ICMS");
}

// The FCP ST rate depends on the CFOP and the supplier's state, within the given company and
// branch.
double TRegrasGeralServer::BuscaAliquotaFCPSTARecolher(TdmGeralServer & /*dm*/, int pEmpresa, int pRevenda, int PCFOP,
                                                       const QString &PUFFornecedor)
{
    auto cds = Consulta(QStringLiteral("select ALIQ_FCP_ST from FAT_CFOP_UF where EMPRESA = ? and REVENDA = ? and "
                                       "CODFISCAL_OPERACAO = ? and UF = ?"),
                        {pEmpresa, pRevenda, PCFOP, PUFFornecedor});
    return Numero(*cds, "ALIQ_FCP_ST");
}

// "S" rounds with Arredonda, and "C" uses ABNT rounding with a 0.00001 tolerance. Any other flag,
// including an empty one, truncates: base 100 at 2.345% gives 2.345, kept as 2.34.
double TRegrasGeralServer::ArredondamentoISSQN(TdmGeralServer & /*dm*/, const QString &PArredondaISSQN,
                                               double PBaseISSQN, double PAliquotaISSQN)
{
    const double valor = PBaseISSQN * PAliquotaISSQN / 100;
    if (PArredondaISSQN == QLatin1String("S"))
        return Arredonda(-2, valor);
    if (PArredondaISSQN == QLatin1String("C"))
        return ArredondaABNT(2, valor, 0.00001);
    return TruncaDecimaisTexto(2, valor);
}

// A branch that doesn't use NFe needs no schema, so the answer is true. Otherwise the configured
// path must be non-empty and name an existing directory. Native separators are converted first.
bool TRegrasGeralServer::AchouSchemaNfe(TdmGeralServer &dm)
{
    auto cds = Consulta(QStringLiteral("select USA_NFE, PATH_SCHEMA_NFE from GER_REVENDA where EMPRESA = ? and "
                                       "REVENDA = ?"),
                        {dm.Aplicacao()->Empresa(), dm.Aplicacao()->Revenda()});
    if (Texto(*cds, "USA_NFE") != QLatin1String("S"))
        return true;
    const QString pasta = QDir::fromNativeSeparators(Texto(*cds, "PATH_SCHEMA_NFE"));
    return !pasta.isEmpty() && QDir(pasta).exists();
}

void TRegrasGeralServer::RetornaIndPresEConsFinal(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PContato,
                                                  int &PIndPres, QString &PConsFinal, const QString &PUFRevenda,
                                                  bool &PEhZonaFrancaManaus)
{
    // For a contact of zero or less, none of the outputs is touched.
    if (PContato <= 0)
        return;
    TAplicacao *apl = dm.Aplicacao();
    const QVariantList revenda{apl->Empresa(), apl->Revenda()};
    auto par = Consulta(QStringLiteral("select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA where EMPRESA = ? and "
                                       "REVENDA = ?"),
                        revenda);
    // This writes a flag shared on the data module. It uses the application's company and branch,
    // not PEmpresa and PRevenda.
    dm.bPvUsarPctAcrescPartilha = Texto(*par, "USAR_PER_ACRESCIMO_PARTILHA") == QLatin1String("S");
    const bool partilha = dm.bPvUsarPctAcrescPartilha;

    auto dep = Consulta(QStringLiteral("select GD.IDENTIFICACAO from CAC_CONTATO CC join GER_DEPARTAMENTO GD on "
                                       "GD.EMPRESA = CC.EMPRESA and GD.REVENDA = CC.REVENDA and GD.DEPARTAMENTO = "
                                       "CC.DEPARTAMENTO where CC.EMPRESA = ? and CC.REVENDA = ? and CC.CONTATO = ?"),
                        revenda + QVariantList{PContato});
    QString identificacao = Texto(*dep, "IDENTIFICACAO");
    // A contact without a department identification is treated as "P", which selects
    // PEC_PARAMETRO.
    if (identificacao.isEmpty())
        identificacao = QStringLiteral("P");
    // The parameter table is chosen among three constants, never from the row's text.
    const QString tabela = identificacao == QLatin1String("V")   ? QStringLiteral("VEI_PARAMETRO")
                           : identificacao == QLatin1String("O") ? QStringLiteral("OFI_PARAMETRO")
                                                                 : QStringLiteral("PEC_PARAMETRO");
    // The default presence indicator comes from the contact form configured in the chosen
    // parameter table for the application's branch.
    auto forma = Consulta(QStringLiteral("select CFC.INDICADOR_PRESENCA from CAC_FORMA_CONTATO CFC join %1 PAR on "
                                         "PAR.EMPRESA = CFC.EMPRESA and PAR.FORMA_CONTATO = CFC.FORMA_CONTATO where "
                                         "PAR.EMPRESA = ? and PAR.REVENDA = ?")
                              .arg(tabela),
                          revenda);
    const QString presencaPadrao = Texto(*forma, "INDICADOR_PRESENCA");
    // The default is converted only when it is used. Text that isn't an integer throws
    // EConvertError, and the exception leaves this function.
    const auto inteiroPadrao = [&presencaPadrao]() {
        bool ok = false;
        const int v = presencaPadrao.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(presencaPadrao));
        return v;
    };
    // Stored indicator, else the contact form's default (without partilha), else 3 for another state under
    // partilha, else 1.
    const auto presenca = [&](const TClientDataSet &cds, const char *campo) {
        if (!Nulo(cds, campo))
            return static_cast<int>(Numero(cds, campo));
        if (!presencaPadrao.isEmpty() && !partilha)
            return inteiroPadrao();
        // For example, delivery state "BA", branch state "SP" and partilha on give 3. The same
        // state gives 1. With partilha off and an empty default, the result is 1.
        return Texto(cds, "UF_ENTREGA") != PUFRevenda && partilha ? 3 : 1;
    };

    // The contact's additional data is tried first. A row here settles every output, and the
    // contact-form query below is skipped.
    auto fda = Consulta(QStringLiteral("select FDA.INDICADOR_PRESENCA, FDA.CONSUMIDOR_FINAL, FC.EH_ZONA_FRANCA_MANAUS, "
                                       "FC.UF_ENTREGA, FC.FISJUR, FCC.CONSUMIDOR_FINAL CONSUMIDOR_FINAL_CAT from "
                                       "FAT_DADO_ADICIONAL FDA left join CAC_CONTATO CC on CC.EMPRESA = FDA.EMPRESA and "
                                       "CC.REVENDA = FDA.REVENDA and CC.CONTATO = FDA.CONTATO left join FAT_CLIENTE FC "
                                       "on FC.CLIENTE = CC.CLIENTE join FAT_CATEGORIA_CLIENTE FCC on FCC.CATEGORIA = "
                                       "FC.CATEGORIA where FDA.EMPRESA = ? and FDA.REVENDA = ? and FDA.CONTATO = ?"),
                        {PEmpresa, PRevenda, PContato});
    if (!fda->IsEmpty()) {
        PEhZonaFrancaManaus = Texto(*fda, "EH_ZONA_FRANCA_MANAUS") == QLatin1String("S");
        const QString consumidor = Texto(*fda, "CONSUMIDOR_FINAL");
        const QString consumidorCat = Texto(*fda, "CONSUMIDOR_FINAL_CAT");
        // Consumer-final is set from the row's own flag, then from the client category's flag. If
        // both are empty, the caller's value is kept.
        if (!consumidor.isEmpty())
            PConsFinal = consumidor;
        else if (!consumidorCat.isEmpty())
            PConsFinal = consumidorCat;
        // An individual ("F") client whose category marks consumer final is forced to "S", even
        // when the additional data says "N".
        if (PConsFinal == QLatin1String("N") && Texto(*fda, "FISJUR") == QLatin1String("F") &&
            consumidorCat == QLatin1String("S"))
            PConsFinal = QStringLiteral("S");
        PIndPres = presenca(*fda, "INDICADOR_PRESENCA");
        return;
    }
    // The fallback reads the indicator from the contact's own contact form and consumer-final from
    // the client category.
    auto contato = Consulta(QStringLiteral("select CFC.INDICADOR_PRESENCA, FC.EH_ZONA_FRANCA_MANAUS, FC.UF_ENTREGA, "
                                           "FCC.CONSUMIDOR_FINAL from CAC_CONTATO CC join CAC_FORMA_CONTATO CFC on "
                                           "CFC.EMPRESA = CC.EMPRESA and CFC.FORMA_CONTATO = CC.FORMA_CONTATO left join "
                                           "FAT_CLIENTE FC on FC.CLIENTE = CC.CLIENTE join FAT_CATEGORIA_CLIENTE FCC on "
                                           "FCC.CATEGORIA = FC.CATEGORIA where CC.EMPRESA = ? and CC.REVENDA = ? and "
                                           "CC.CONTATO = ?"),
                            {PEmpresa, PRevenda, PContato});
    if (!contato->IsEmpty()) {
        PEhZonaFrancaManaus = Texto(*contato, "EH_ZONA_FRANCA_MANAUS") == QLatin1String("S");
        if (!Texto(*contato, "CONSUMIDOR_FINAL").isEmpty())
            PConsFinal = Texto(*contato, "CONSUMIDOR_FINAL");
        PIndPres = presenca(*contato, "INDICADOR_PRESENCA");
    } else if (!presencaPadrao.isEmpty() && !partilha) {
        PIndPres = inteiroPadrao();
    }
}

double TRegrasGeralServer::CalculaICMSFSEE(TdmGeralServer &dm, const QString &PArredonda, const QString &PBCReduz,
                                           double PValor, double PAliq_ICMS, int PCodtributacao, double &PValIsento,
                                           double &PValOutros, double &PValBase, double &PICMS_Reduzido,
                                           bool &PSubstituicao)
{
    // Every output is reset, so an unknown tax code returns 0 with all outputs zero and no
    // substitution.
    PValIsento = PValOutros = PValBase = PICMS_Reduzido = 0;
    PSubstituicao = false;
    auto cds = Consulta(QStringLiteral("select BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT from "
                                       "GER_CODIGO_TRIBUTACAO where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"),
                        {dm.Aplicacao()->Empresa(), PCodtributacao});
    if (cds->IsEmpty())
        return 0;
    PSubstituicao = Texto(*cds, "SUBSTITUICAO") == QLatin1String("S");
    const QString operacao = Texto(*cds, "OPERACAO_FISCAL");
    // A non-taxed operation puts the whole value into "others" when the operation is "3" and into
    // "exempt" otherwise, and charges no ICMS.
    if (operacao != QLatin1String("1")) {
        (operacao == QLatin1String("3") ? PValOutros : PValIsento) = PValor;
        return 0;
    }
    // "N" truncates to cents. Otherwise r rounds half-cent ties to even through std::nearbyint,
    // while s rounds them away from zero through std::round.
    const bool trunca = PArredonda == QLatin1String("N");
    const auto r = [trunca](double v) { return trunca ? TruncaDecimais(2, v) : std::nearbyint(v * 100) / 100; };
    const auto s = [trunca](double v) { return trunca ? TruncaDecimais(2, v) : std::round(v * 100) / 100; };
    const double baseIcm = Numero(*cds, "BASE_ICM");
    const bool reduz = PBCReduz == QLatin1String("S");
    // The ICMS is computed on the reduced base. For example, a value of 1000 with BASE_ICM 60 and
    // a rate of 18 gives 1000 × 0.60 × 0.18 = 108.
    const double icms = r(PValor * baseIcm / 100 * PAliq_ICMS / 100);
    // Without the reduction flag, that example gives a base of 600, and the remaining 400 goes to
    // exempt. With the flag and BASE_ICM below 100, the base keeps the full 1000.
    const double base = baseIcm < 100 && reduz ? PValor : r(PValor * baseIcm / 100);
    PValBase = base;
    PICMS_Reduzido = reduz ? s(s(PAliq_ICMS / 100 * base) - icms / 100) : 0;
    const double resto = PValor - base;
    if (reduz && baseIcm < 100 && Texto(*cds, "BCRED_ISEN_OUT") == QLatin1String("O"))
        PValOutros = resto;
    else
        PValIsento = resto;
    // The returned ICMS is always the value on the reduced base, even when PValBase holds the full
    // value.
    return icms;
}

} // namespace ombrexa
