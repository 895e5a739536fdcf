// Cost price, replacement cost, promotions and the presumed ICMS credit of the general twin.

#include "app/aplicacao.h"
#include "data/campos_execucao.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_geral_server.h"
#include "platform/closed/vxgeral01.h"
#include "platform/db/client_dataset.h"
#include "util/numeros.h"

#include <cmath>

namespace ombrexa {

using namespace fiscal;

namespace {

// The class library's rounding to cents: ties to even.
double CentavosPar(double v)
{
    // Scales to cents and rounds with std::nearbyint. Under the default floating-point rounding
    // mode, a scaled value of exactly 12.5 becomes 12 and 13.5 becomes 14, where std::round would
    // give 13 and 14.
    return std::nearbyint(v * 100) / 100;
}

} // namespace

// The result is the item's average stock cost, taken from VAL_ESTOQUE / QTD_CONTABIL at two
// decimals. The transaction type can then raise it by a percentage markup and by a separately
// rounded PIS/COFINS add-on. The finished value is rounded to cents by CentavosPar.
double TRegrasGeralServer::CalculaPrecoCusto(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque,
                                             const QString &TipoTransacao, int pCliente)
{
    // These defaults mean no percentage, a taxed operation and no PIS/COFINS add-on. With an empty
    // transaction type they stay in place, and the result is just the unit cost rounded to cents.
    QString aplicaAcrescimo = QStringLiteral("N"), tipo, tributado = QStringLiteral("S"),
            acrescimoPisCofins = QStringLiteral("N");
    double pctAcrescimo = 0, pctPisCofins = 0;
    // With an empty transaction type the client is never read, so dm.bPvEhZonaFrancaManaus and
    // dm.bPvIsentoCalculaPisCofinsZFM keep whatever an earlier call left in them.
    if (!TipoTransacao.isEmpty()) {
        auto cli = Consulta(QStringLiteral("select EH_ZONA_FRANCA_MANAUS, FISJUR from FAT_CLIENTE where CLIENTE = ?"),
                            {pCliente});
        // This writes a flag shared on the data module, so code that reads dm after this call sees
        // the flag of this client.
        dm.bPvEhZonaFrancaManaus = Texto(*cli, "EH_ZONA_FRANCA_MANAUS") == QLatin1String("S");
        const QString fisjur = Texto(*cli, "FISJUR");
        auto tran = Consulta(QStringLiteral("select VALORIZACAO, TIPO, PCT_ACRESC_CUSTO_MED, APLICA_PCT_ACRESC_CUSTOMED, "
                                            "PCT_ACRE_CUSMED_PISCOF, APLICA_ACRESC_CUSTMED_PISCOF, "
                                            "ISENTO_CALCULA_PIS_COFINS_ZFM, CALCULA_PIS_COFINS from FAT_TIPO_TRANSACAO "
                                            "where TIPO_TRANSACAO = ?"),
                             {TipoTransacao});
        // Only valorization "M" loads the percentages, the type and the flags. Under any other
        // valorization the defaults stay, and the cost comes back with no markup.
        if (!tran->IsEmpty() && Texto(*tran, "VALORIZACAO") == QLatin1String("M")) {
            pctAcrescimo = Numero(*tran, "PCT_ACRESC_CUSTO_MED");
            pctPisCofins = Numero(*tran, "PCT_ACRE_CUSMED_PISCOF");
            tipo = Texto(*tran, "TIPO");
            // A null apply flag counts as "N".
            aplicaAcrescimo = Nulo(*tran, "APLICA_PCT_ACRESC_CUSTOMED") ? QStringLiteral("N")
                                                                        : Texto(*tran, "APLICA_PCT_ACRESC_CUSTOMED");
            dm.bPvIsentoCalculaPisCofinsZFM = Texto(*tran, "ISENTO_CALCULA_PIS_COFINS_ZFM") == QLatin1String("S");
            QString calculaPisCofins = Texto(*tran, "CALCULA_PIS_COFINS");
            // A client whose FISJUR is not "J", in the Manaus free zone, under a transaction that
            // exempts the free zone, gets PIS/COFINS calculation forced off. That in turn blocks
            // the PIS/COFINS add-on below.
            if (fisjur != QLatin1String("J") && dm.bPvEhZonaFrancaManaus && dm.bPvIsentoCalculaPisCofinsZFM)
                calculaPisCofins = QStringLiteral("N");
            // The add-on is switched on only when the transaction asks for it and PIS/COFINS is
            // still calculated after the free-zone rule.
            if (Texto(*tran, "APLICA_ACRESC_CUSTMED_PISCOF") == QLatin1String("S") &&
                calculaPisCofins == QLatin1String("S"))
                acrescimoPisCofins = QStringLiteral("S");
        }
    }
    // The per-kind statement: Firebird keeps the exact CAST, the other kinds ROUND.
    const QString custo = dm.Aplicacao()->BancoDados() == QLatin1String("INTERBASE")
                              ? QStringLiteral("CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2))")
                              : QStringLiteral("ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)");
    // The QTD_CONTABIL > 0 filter keeps the division away from zero or negative quantities. An
    // item without a positive quantity at this branch yields no row.
    auto est = Consulta(QStringLiteral("Select %1 PRECO_CUSTO from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? "
                                       "and ITEM_ESTOQUE = ? and QTD_CONTABIL > 0")
                            .arg(custo),
                        {Empresa, Revenda, ItemEstoque});
    // With no row the cost is 0, and no markup is looked at.
    if (est->IsEmpty())
        return 0;
    const double unitario = Numero(*est, "PRECO_CUSTO");
    bool basePisCofins = false;
    // The item's tax codes are read only when one of the two add-ons may apply, which saves these
    // queries otherwise.
    if (aplicaAcrescimo == QLatin1String("S") || acrescimoPisCofins == QLatin1String("S")) {
        auto peca = Consulta(QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS from "
                                            "PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?"),
                             {Empresa, ItemEstoque});
        // Entry transactions (TIPO "E") use the item's entry tax code. Every other type uses the
        // exit code.
        const int codigo = static_cast<int>(
            Numero(*peca, tipo == QLatin1String("E") ? "CODIGO_TRIBUTACAO_E" : "CODIGO_TRIBUTACAO_S"));
        // The PIS/COFINS add-on also needs both the PIS base and the COFINS base of the item to be
        // positive.
        basePisCofins = Numero(*peca, "BASE_PIS") > 0 && Numero(*peca, "BASE_COFINS") > 0;
        // The item's code is mapped through dm.RetornaCodTributacao to the code of this operation.
        // That code is what the fiscal operation lookup uses.
        const int operacao = dm.RetornaCodTributacao(Empresa, Revenda, TipoTransacao, codigo, pCliente, QString(), 0);
        if (aplicaAcrescimo == QLatin1String("S")) {
            auto trib = Consulta(QStringLiteral("select OPERACAO_FISCAL from GER_CODIGO_TRIBUTACAO where EMPRESA = ? "
                                                "and CODIGO_TRIBUTACAO = ?"),
                                 {Empresa, operacao});
            // Only fiscal operation "1" counts as taxed. Any other value sets tributado to "N",
            // and that suppresses the percentage markup.
            tributado = Texto(*trib, "OPERACAO_FISCAL") == QLatin1String("1") ? QStringLiteral("S")
                                                                              : QStringLiteral("N");
        }
    }
    // Worked example: a unit cost of 100.00 with a 5% markup gives 105.00. A PIS/COFINS percentage
    // of 1.65 then adds 1.65, for a final 106.65.
    double preco = tributado == QLatin1String("N") ? unitario : unitario * (1 + pctAcrescimo / 100);
    if (acrescimoPisCofins == QLatin1String("S") && basePisCofins)
        preco += CentavosPar(pctPisCofins / 100 * unitario);
    return CentavosPar(preco);
}

// The data module, company, branch and item are ignored. The value comes back unchanged for an
// empty transaction type, or when USA_PCT_ACRESC_DESC_TRAN is not "S". Otherwise it is raised by
// PCT_ACRESC_CUSTO_MED: 200 with 10% gives 220.
double TRegrasGeralServer::CalculaPrecoAcrescimo(TdmGeralServer & /*dm*/, int /*PEmpresa*/, int /*PRevenda*/,
                                                 int /*PItemEstoque*/, const QString &PTipoTransacao, double PValor)
{
    if (PTipoTransacao.isEmpty())
        return PValor;
    auto tran = Consulta(QStringLiteral("select PCT_ACRESC_CUSTO_MED, USA_PCT_ACRESC_DESC_TRAN from FAT_TIPO_TRANSACAO "
                                        "where TIPO_TRANSACAO = ?"),
                         {PTipoTransacao});
    if (Texto(*tran, "USA_PCT_ACRESC_DESC_TRAN") != QLatin1String("S"))
        return PValor;
    return PValor * (Numero(*tran, "PCT_ACRESC_CUSTO_MED") / 100 + 1);
}

double TRegrasGeralServer::CalculaCustoReposicao(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque)
{
    // The data module's context is handed over before the library call, and the call also receives
    // the current session.
    dm.EntregaContextoDLLs();
    return DLL_CalculaCustoReposicao(Empresa, Revenda, ItemEstoque, 0, SessaoAtualDLL());
}

// Promotion numbers are cached in dm.sPvPromocoes, keyed by company, branch, department and date.
// The item is then looked up in each cached promotion. The first hit stores its price in
// PrecoPromocao and returns the promotion number. With no hit the function returns 0 and leaves
// PrecoPromocao untouched.
int TRegrasGeralServer::ItemEmPromocao(TdmGeralServer &dm, int PEmpresa, int PRevenda, int CodigoInterno,
                                       double &PrecoPromocao, const QString &PData)
{
    const TDateTime data = DataHoraDeTexto(PData);
    const QString departamento = dm.sPbDepartamentoPromocao();
    // A change in any of the four keys rebuilds the cache. The date is compared as a full
    // date-time, so two calls on the same day at different times also rebuild it.
    if (PEmpresa != dm.iPvEmpresaPromocaoAnt || PRevenda != dm.iPvRevendaPromocaoAnt ||
        departamento != dm.sPvDepartamentoPromocaoAnt || data != dm.tLcDataPromocaoAnt) {
        dm.iPvEmpresaPromocaoAnt = PEmpresa;
        dm.iPvRevendaPromocaoAnt = PRevenda;
        dm.tLcDataPromocaoAnt = data;
        dm.sPvDepartamentoPromocaoAnt = departamento;
        // The old list is emptied before the query, so a rebuild that finds nothing leaves an
        // empty cache.
        dm.sPvPromocoes.clear();
        // The date travels bound; the day is what counts, as with the date literal of the database kind. Read in
        // promotion order, so that of two promotions holding the part the lower number always wins.
        auto cds = Consulta(QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = ? "
                                           "and REVENDA = ? and DTA_INICIO <= ? and DTA_FIM >= ? order by PROMOCAO"),
                            {PEmpresa, PRevenda, DateOf(data), DateOf(data)});
        for (cds->First(); !cds->Eof(); cds->Next()) {
            // With an empty department, every promotion active on the day is kept. Otherwise a
            // promotion is kept only when EncontrouCampoSN finds the department in
            // DEPARTAMENTOS_VALIDADE and answers "S".
            if (!departamento.isEmpty() &&
                EncontrouCampoSN(cds->FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE"))->AsString(),
                                 departamento) != QLatin1String("S"))
                continue;
            // The number is stored as trimmed text and turned back into an integer for each item
            // query.
            dm.sPvPromocoes << cds->FieldByName(QStringLiteral("PROMOCAO"))->AsString().trimmed();
        }
    }
    // Each call runs one query per cached promotion, in cache order, and stops at the first
    // promotion that holds the item.
    for (const QString &promocao : std::as_const(dm.sPvPromocoes)) {
        auto item = Consulta(QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = ? and "
                                            "REVENDA = ? and PROMOCAO = ? and ITEM_ESTOQUE = ?"),
                             {PEmpresa, PRevenda, promocao.toInt(), CodigoInterno});
        if (!item->IsEmpty()) {
            PrecoPromocao = Numero(*item, "PRECO_PROMOCAO");
            return promocao.toInt();
        }
    }
    return 0;
}

// The code is looked up in two steps: first by fiscal code reference for the client's category and
// state, then by NCM range. When an NCM is given, the second lookup's answer replaces the first
// one.
QString TRegrasGeralServer::RetornaCodBenefCredPresumido(TdmGeralServer & /*dm*/, int pEmpresa, int pRevenda,
                                                         int pCliente, int PCodTributacao,
                                                         const QString &pTipoTransacao, const QString &pUF,
                                                         const QString &PNCM, int PIndicadorPresenca)
{
    QString estado;
    int categoria = 0;
    QString resposta;
    // When UFCategoriaCliente yields nothing, the state stays empty and the category stays 0. The
    // NCM query below still runs with those values.
    if (const auto cliente = UFCategoriaCliente(pCliente)) {
        // A sale in person (presence 0 or 1) is taxed in the branch's state whatever the delivery state.
        estado = !cliente->uf.isEmpty() && PIndicadorPresenca != 0 && PIndicadorPresenca != 1 ? cliente->uf : pUF;
        categoria = cliente->categoria;
        auto ref = Consulta(QStringLiteral("select COD_BENEF_CREDPRESUMIDO from FAT_REF_CODIGO_FISCAL where EMPRESA = ? "
                                           "and REVENDA = ? and CATEGORIA = ? and CODIGO_TRIBUTACAO = ? and "
                                           "TIPO_TRANSACAO = ? and UF = ?"),
                            {pEmpresa, pRevenda, categoria, PCodTributacao, pTipoTransacao, estado});
        if (!Nulo(*ref, "COD_BENEF_CREDPRESUMIDO"))
            resposta = Texto(*ref, "COD_BENEF_CREDPRESUMIDO");
    }
    // A null code from this lookup clears any answer the fiscal code reference gave.
    if (!PNCM.isEmpty()) {
        auto ref = Consulta(QStringLiteral("select COD_BENEF_CREDPRESUMIDO from FAT_REF_NCM_COD_TRIB where EMPRESA = ? "
                                           "and REVENDA = ? and ? between NCM_INICIAL and NCM_FINAL and "
                                           "TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and COD_TRIBUTACAO_DEST = ?"),
                            {pEmpresa, pRevenda, NumeroNcm(PNCM), pTipoTransacao, estado, categoria, PCodTributacao});
        resposta = Nulo(*ref, "COD_BENEF_CREDPRESUMIDO") ? QString() : Texto(*ref, "COD_BENEF_CREDPRESUMIDO");
    }
    return resposta;
}

void TRegrasGeralServer::CalculaValorCredPresumido(TdmGeralServer & /*dm*/, double pBaseICMS, double pAliqICMS,
                                                   double pValICMS, int PCodFiscal, double &pAliqICMSEFetiva,
                                                   double &pValCredPresumido)
{
    // Both outputs are zeroed first, so every early return reports no effective rate and no
    // credit.
    pAliqICMSEFetiva = 0;
    pValCredPresumido = 0;
    // A base, rate or ICMS value that is zero or negative yields no credit.
    if (pBaseICMS <= 0 || pAliqICMS <= 0 || pValICMS <= 0)
        return;
    auto cds = Consulta(QStringLiteral("select ALIQ_ICMS_EF from FAT_ALIQ_EFETIVA where CODFISCAL_OPERACAO = ?"),
                        {PCodFiscal});
    const double aliquota = Numero(*cds, "ALIQ_ICMS_EF");
    // A missing or non-positive effective rate for the fiscal code also yields no credit.
    if (aliquota <= 0)
        return;
    pAliqICMSEFetiva = aliquota;
    // The credit is the ICMS charged minus the ICMS at the effective rate on the same base. For
    // example, a base of 1000 with 180 charged at 18% and an effective rate of 12% gives 180 − 120
    // = 60.
    pValCredPresumido = pValICMS - Arredonda(-2, pBaseICMS * aliquota / 100);
}

} // namespace ombrexa
