// The relieved ICMS ("ICMS desonerado") of a parts row, a vehicle sale and a free-discount line, by the formula
// mode of the customer's state: "N" none, "D" the base formula, anything else the gross-up formula by CST.

#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "fiscal/apoio_consultas.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "fiscal/tributacao_cfop_geral.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

namespace {

// Rounds through Arredonda with -2. Every partial product below is passed through it, so each step
// is rounded before the next one uses it.
double R2(double valor)
{
    return Arredonda(-2, valor);
}

// Posted as a warning, after the "mtWarning#$#" prefix, when no CFOP is found for the line. The
// calculation then gives 0.
const QString kSemCFOP = QStringLiteral(
    "[Erro 2081] Não foram encontradas operações fiscais para esta situação. \r\n\r\nA referência deve ser "
    "cadastrada em [Faturamento - Cadastros - Referência Código Fiscal Operação] ou [Faturamento - Cadastros - Ref. "
    "NCM x Cód. Trib x CFOP].Não irá calcular o valor do ICMS!");

// Chooses which item table is read, how the CFOP is obtained and whether PIS/COFINS is computed or
// taken as given.
enum class TOrigem { Peca, Veiculo, DescontoLivre };

// What the three kinds of line bring to the common steps.
struct TLinhaDesonerada {
    TOrigem origem = TOrigem::Peca;
    // An empresa or revenda of -1 means the logged-in company or branch. A cliente of 0 on a parts
    // row means the application's current customer.
    int empresa = -1, revenda = -1, cliente = 0, presenca = 0;
    QString tipoTransacao;
    double valor = 0;
    bool consumidorFinal = false;
    int codigoItem = 0;         // parts row
    QString veiculo{};          // vehicle
    int tributacaoPropria = 0;  // vehicle (below 1: the vehicle's) and free-discount line
    // Used as given only for a free-discount line; parts and vehicle rows overwrite it with the
    // looked-up CFOP.
    int cfop = 0;               // free-discount line
    // Used as given only for a free-discount line; the other kinds compute their own sum and
    // ignore it.
    double pisMaisCofins = 0;   // free-discount line
};

// Picks the customer's state: the delivery state when ENDERECO_MALA is 1, otherwise the billing
// state. A found customer with a blank state falls back to the branch's state. A missing customer
// leaves the state empty. The state's formula mode then defaults to 'S' when its column is null.
QString ModoDoCliente(TAplicacao *apl, int cliente)
{
    auto cds = ConsultaFiscal(QStringLiteral("select case when ENDERECO_MALA = 1 then UF_ENTREGA else UF_COBRANCA "
                                             "end UF from FAT_CLIENTE where CLIENTE = ?"),
                              {cliente});
    QString uf;
    if (!cds->IsEmpty()) {
        uf = TextoCampo(*cds, QStringLiteral("UF"));
        if (uf.isEmpty())
            uf = apl->UFRevenda();
    }
    auto estado = ConsultaFiscal(QStringLiteral("select coalesce(ICMSDESONERADO_NOVAFORMULA, 'S') MODO from GER_ESTADO "
                                                "where UF = ?"),
                                 {uf});
    // A state without a row answers its own code, which counts as the gross-up mode.
    return estado->IsEmpty() ? uf : TextoCampo(*estado, QStringLiteral("MODO"));
}

// Runs the common steps in a fixed order. It resolves company, branch and customer, reads the
// branch, transaction and customer flags, then the item's own tax code and PIS/COFINS bases. It
// resolves the tax code, then the CFOP and rate, and applies the formula of the state's mode. It
// returns 0 for a non-taxed or substituted operation, for mode "N", for a missing CFOP, for a zero
// rate, and for a CST outside both lists. linha is taken by value, so filling in defaults never
// reaches the caller.
double Desonerado(TAplicacao *apl, TLinhaDesonerada linha, TMessageCallback *callback)
{
    // Worked out before the -1 defaults are replaced. When both the company and the branch are the
    // logged-in ones, the branch state comes from the application rather than from GER_REVENDA.
    const bool logada = (linha.empresa == -1 || linha.empresa == apl->Empresa()) &&
                        (linha.revenda == -1 || linha.revenda == apl->Revenda());
    if (linha.empresa == -1)
        linha.empresa = apl->Empresa();
    if (linha.revenda == -1)
        linha.revenda = apl->Revenda();
    const double V = linha.valor;

    auto revenda = ConsultaFiscal(QStringLiteral("select UF, PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE, "
                                                 "EXCL_PIS_COFINS_SUFRAMA_NORDT from GER_REVENDA where EMPRESA = ? and "
                                                 "REVENDA = ?"),
                                  {linha.empresa, linha.revenda});
    const QString ufRevenda = logada ? apl->UFRevenda() : TextoCampo(*revenda, QStringLiteral("UF"));
    const bool suframa = SimCampo(*revenda, QStringLiteral("UTILIZA_SUFRAMA_NORDESTE"));
    // Only the exact text "S" counts; a null or any other value leaves PIS/COFINS out of the "D"
    // result.
    const bool pisCofinsEntra = TextoCampo(*revenda, QStringLiteral("EXCL_PIS_COFINS_SUFRAMA_NORDT")) ==
                                QLatin1String("S");
    auto transacao = ConsultaFiscal(QStringLiteral("select CALCULA_PIS_COFINS, ISENTO_CALCULA_PIS_COFINS_ZFM from "
                                                   "FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ?"),
                                    {linha.tipoTransacao});
    const bool temPisCofins = SimCampo(*transacao, QStringLiteral("CALCULA_PIS_COFINS"));
    const bool isentoZona = SimCampo(*transacao, QStringLiteral("ISENTO_CALCULA_PIS_COFINS_ZFM"));
    // Only parts rows fall back to the current customer; a vehicle or discount line with cliente 0
    // is looked up as customer 0.
    if (linha.origem == TOrigem::Peca && linha.cliente == 0)
        linha.cliente = apl->Codigo_do_Cliente();
    auto cliente = ConsultaFiscal(QStringLiteral("select EH_ZONA_FRANCA_MANAUS from FAT_CLIENTE where CLIENTE = ?"),
                                  {linha.cliente});
    // Always false for a free-discount line, whatever the customer's flag says.
    const bool naZona = linha.origem != TOrigem::DescontoLivre && SimCampo(*cliente, QStringLiteral("EH_ZONA_FRANCA_MANAUS"));
    const QString modo = ModoDoCliente(apl, linha.cliente);

    double basePis = 0, baseCofins = 0;
    QString ncm;
    // Parts rows replace this with the item's CODIGO_TRIBUTACAO_S. Vehicles replace it only when
    // the given code is below 1. Free-discount lines keep the given code.
    int tributacaoPropria = linha.tributacaoPropria;
    if (linha.origem == TOrigem::Peca) {
        auto item = ConsultaFiscal(QStringLiteral("select CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS, POSICAO_FISCAL from "
                                                  "PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?"),
                                   {linha.empresa, linha.codigoItem});
        tributacaoPropria = static_cast<int>(NumeroCampo(*item, QStringLiteral("CODIGO_TRIBUTACAO_S")));
        basePis = NumeroCampo(*item, QStringLiteral("BASE_PIS"));
        baseCofins = NumeroCampo(*item, QStringLiteral("BASE_COFINS"));
        ncm = TextoCampo(*item, QStringLiteral("POSICAO_FISCAL"));
    } else if (linha.origem == TOrigem::Veiculo) {
        auto veiculo = ConsultaFiscal(QStringLiteral("select TRIBUTA_VEICULO, PCT_BASE_PIS, PCT_BASE_COFINS from "
                                                     "VEI_VEICULO where EMPRESA = ? and VEICULO = ?"),
                                      {linha.empresa, linha.veiculo});
        if (tributacaoPropria < 1)
            tributacaoPropria = static_cast<int>(NumeroCampo(*veiculo, QStringLiteral("TRIBUTA_VEICULO")));
        basePis = NumeroCampo(*veiculo, QStringLiteral("PCT_BASE_PIS"));
        baseCofins = NumeroCampo(*veiculo, QStringLiteral("PCT_BASE_COFINS"));
    }
    // The own code is handed on together with the transaction and customer to get the tax code
    // whose GER_CODIGO_TRIBUTACAO row drives the rest.
    const int tributacao = ChamaRetornaCodTributacao(linha.empresa, linha.revenda, linha.tipoTransacao,
                                                     tributacaoPropria, linha.cliente, QString(), 0);

    double pisCofins = linha.pisMaisCofins;
    if (linha.origem != TOrigem::DescontoLivre) {
        pisCofins = 0;
        // All the listed conditions must hold, or PIS/COFINS stays 0. For example, with V=1000,
        // both bases 100, PCT_PIS 1.65 and PCT_COFINS 7.6, PIS is R2(100000)/100*1.65/100 = 16.5.
        // COFINS is 76, so the sum is 92.5.
        if (temPisCofins && !(linha.consumidorFinal && naZona && isentoZona) && suframa && pisCofinsEntra &&
            basePis > 0 && baseCofins > 0)
            pisCofins = R2(R2(V * basePis) / 100 * NumeroCampo(*revenda, QStringLiteral("PCT_PIS")) / 100) +
                        R2(R2(V * baseCofins) / 100 * NumeroCampo(*revenda, QStringLiteral("PCT_COFINS")) / 100);
    }

    auto codigo = ConsultaFiscal(QStringLiteral("select OPERACAO_FISCAL, BASE_ICM, PERC_RED_BASE_ICM, SUBSTITUICAO, "
                                                "CODIGO_CST from GER_CODIGO_TRIBUTACAO where EMPRESA = ? and "
                                                "CODIGO_TRIBUTACAO = ?"),
                                 {linha.empresa, tributacao});
    const int operacaoFiscal = static_cast<int>(NumeroCampo(*codigo, QStringLiteral("OPERACAO_FISCAL")));
    // Without SUFRAMA, only operation type 1 with no substitution goes on. With SUFRAMA, both
    // tests are skipped.
    if (!suframa && (operacaoFiscal != 1 || SimCampo(*codigo, QStringLiteral("SUBSTITUICAO"))))
        return 0;
    if (modo == QLatin1String("N"))
        return 0;

    // Parts rows ask for the CFOP with "P" and the item's NCM, and vehicles with "V" and no NCM. A
    // free-discount line keeps the CFOP it was given.
    int cfop = linha.cfop;
    if (linha.origem == TOrigem::Peca)
        cfop = ChamaRetornaCFO(linha.empresa, linha.revenda, ufRevenda, linha.tipoTransacao, linha.cliente,
                               tributacaoPropria, QStringLiteral("P"), QString(), ncm, linha.presenca, 0);
    else if (linha.origem == TOrigem::Veiculo)
        cfop = ChamaRetornaCFO(linha.empresa, linha.revenda, ufRevenda, linha.tipoTransacao, linha.cliente,
                               tributacaoPropria, QStringLiteral("V"), QString(), QString(), linha.presenca, 0);
    // -1 is the not-found answer. A warning is posted only when a callback exists.
    if (cfop == -1) {
        if (callback)
            callback->Texto(QStringLiteral("mtWarning#$#") + kSemCFOP);
        return 0;
    }

    // The poverty-fund rate is read only for a branch in RJ and only enters the gross-up formula.
    // It is looked up with the application's company and branch.
    double fcp = 0;
    if (ufRevenda == QLatin1String("RJ")) {
        auto fundo = ConsultaFiscal(QStringLiteral("select ALIQ_ICMS_COMB_POBRE from FAT_CFOP_UF where EMPRESA = ? and "
                                                   "REVENDA = ? and CODFISCAL_OPERACAO = ? and UF = ?"),
                                    {apl->Empresa(), apl->Revenda(), cfop, ufRevenda});
        fcp = NumeroCampo(*fundo, QStringLiteral("ALIQ_ICMS_COMB_POBRE"));
    }
    auto operacao = ConsultaFiscal(QStringLiteral("select ALIQUOTA_ICMS, ANTECIPACAO, ICMS_RETIDO_SUBST from "
                                                  "FAT_CODFISCAL_OPERACAO where EMPRESA = ? and REVENDA = ? and "
                                                  "CODFISCAL_OPERACAO = ?"),
                                   {linha.empresa, linha.revenda, cfop});
    const double aliquota = NumeroCampo(*operacao, QStringLiteral("ALIQUOTA_ICMS"));
    const bool semSubstituicao = !SimCampo(*operacao, QStringLiteral("ANTECIPACAO")) &&
                                 !SimCampo(*operacao, QStringLiteral("ICMS_RETIDO_SUBST"));
    // A zero rate always gives 0. Advance or retained substitution gives 0 unless the branch uses
    // SUFRAMA.
    if (!(aliquota > 0 && (semSubstituicao || suframa)))
        return 0;

    double baseIcm = NumeroCampo(*codigo, QStringLiteral("BASE_ICM"));
    // Mode "D" multiplies value by base percent by rate. With V=1000, base 100 and rate 12 that is
    // R2(100000)/100*12/100 = 120. For a vehicle, a base strictly between 0 and 100 is first
    // replaced by its complement, so 30 becomes 70 and the same rate gives 84. PIS/COFINS is added
    // only when pisCofinsEntra is set.
    if (modo == QLatin1String("D")) {
        if (linha.origem == TOrigem::Veiculo) {
            // The vehicle's base is the part not reduced.
            if (baseIcm > 0.000001 && baseIcm < 100 - 0.000001)
                baseIcm = 100 - baseIcm;
            const double j = R2(R2(V * baseIcm) / 100 * aliquota / 100);
            return pisCofinsEntra ? R2(j) + pisCofins : R2(j);
        }
        // Parts and discount lines apply the rate before dividing the rounded base product, which
        // can differ from the vehicle order in the last cent.
        const double j = R2(aliquota / 100 * R2(V * baseIcm) / 100);
        return pisCofinsEntra ? R2(j) + pisCofins : R2(j);
    }
    // The gross-up formulas use the rate plus the poverty-fund rate as one fraction, e.g. 18 + 0
    // gives 0.18.
    const double a = (aliquota + fcp) / 100;
    const QString cst = TextoCampo(*codigo, QStringLiteral("CODIGO_CST"));
    // Both the two- and three-digit spellings of each CST are listed, so "40" and "040" match
    // alike.
    static const QStringList integral = {QStringLiteral("030"), QStringLiteral("30"), QStringLiteral("040"),
                                         QStringLiteral("40"),  QStringLiteral("041"), QStringLiteral("41"),
                                         QStringLiteral("050"), QStringLiteral("50"),  QStringLiteral("090"),
                                         QStringLiteral("90")};
    static const QStringList reduzida = {QStringLiteral("020"), QStringLiteral("20"), QStringLiteral("070"),
                                         QStringLiteral("70")};
    double k = 0;
    // The full gross-up is a*V/(1-a). With a=0.18 and V=1000, that is 180/0.82 = 219.51.
    if (integral.contains(cst)) {
        k = R2(a * V / (1 - a));
    } else if (reduzida.contains(cst)) {
        const double reducao = NumeroCampo(*codigo, QStringLiteral("PERC_RED_BASE_ICM"));
        const double r = reducao > 0 ? reducao : baseIcm;
        k = R2(V * (1 - (1 - r / 100) * a) / (1 - a) - V);
    }
    return R2(k);
}

} // namespace

// Exposes the same state-mode lookup the calculation uses, through the application held by dm.
QString TRegrasFuncoesGeraisServer::RetornaICMSDESONERADO_NOVAFORMULA(TdmFuncoesGeraisServer &dm,
                                                                      int PCodigoClienteNFrm)
{
    return ModoDoCliente(dm.Aplicacao(), PCodigoClienteNFrm);
}

// A parts row: the tax code, PIS/COFINS bases and NCM all come from the item's PEC_ITEM_ESTOQUE
// row.
double TRegrasFuncoesGeraisServer::CalculaICMSItem(TdmFuncoesGeraisServer &dm, int PCodigoItem, int PCodigoCliente,
                                                   const QString &PCodigoTransacao, double PValLiquidoItem_I,
                                                   TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                                                   int PIndicadorPresenca, bool PConsumidorFinal)
{
    return Desonerado(dm.Aplicacao(),
                      {.origem = TOrigem::Peca, .empresa = pEmpresa, .revenda = pRevenda, .cliente = PCodigoCliente,
                       .presenca = PIndicadorPresenca, .tipoTransacao = PCodigoTransacao, .valor = PValLiquidoItem_I,
                       .consumidorFinal = PConsumidorFinal, .codigoItem = PCodigoItem},
                      cbPfMensagem);
}

// A vehicle sale: the given tax code is used when it is 1 or more, otherwise the vehicle's
// TRIBUTA_VEICULO.
double TRegrasFuncoesGeraisServer::CalculaICMSDesoneradoVeiculo(TdmFuncoesGeraisServer &dm, const QString &PVeiculo,
                                                                int PCodigoCliente, const QString &PCodigoTransacao,
                                                                int PCodigoTributacaoVeiculo,
                                                                double PValLiquidoVeiculo,
                                                                TMessageCallback *cbPfMensagem, int pEmpresa,
                                                                int pRevenda, int PIndicadorPresenca,
                                                                bool PConsumidorFinal)
{
    return Desonerado(dm.Aplicacao(),
                      {.origem = TOrigem::Veiculo, .empresa = pEmpresa, .revenda = pRevenda, .cliente = PCodigoCliente,
                       .presenca = PIndicadorPresenca, .tipoTransacao = PCodigoTransacao, .valor = PValLiquidoVeiculo,
                       .consumidorFinal = PConsumidorFinal, .veiculo = PVeiculo,
                       .tributacaoPropria = PCodigoTributacaoVeiculo},
                      cbPfMensagem);
}

// A free-discount line takes tax code, CFOP and the PIS+COFINS sum as given. The presence
// indicator is ignored, and the final-consumer flag stays false.
double TRegrasFuncoesGeraisServer::CalculaICMSDesoneradoDescLivre(TdmFuncoesGeraisServer &dm, int PCodigoCliente,
                                                                  const QString &PCodigoTransacao,
                                                                  int PCodigoTributacao, int PCodigoOperacao,
                                                                  double PValLiquido, TMessageCallback *cbPfMensagem,
                                                                  int pEmpresa, int pRevenda,
                                                                  int /*PIndicadorPresenca*/,
                                                                  double PValorPisMaisValorCofins)
{
    return Desonerado(dm.Aplicacao(),
                      {.origem = TOrigem::DescontoLivre, .empresa = pEmpresa, .revenda = pRevenda,
                       .cliente = PCodigoCliente, .tipoTransacao = PCodigoTransacao, .valor = PValLiquido,
                       .tributacaoPropria = PCodigoTributacao, .cfop = PCodigoOperacao,
                       .pisMaisCofins = PValorPisMaisValorCofins},
                      cbPfMensagem);
}

} // namespace ombrexa
