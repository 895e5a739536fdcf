// Parts entering a sales document with price, discount, IPI, ICMS-ST and FCP composed.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "fiscal/consultas_fiscais.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <cmath>

namespace ombrexa {

using namespace fiscal;

namespace {

// Rounds to two decimals by rounding the value in hundredths, so 1.234 becomes 123.4, then 123,
// then 1.23.
double Round2(double v)
{
    return std::round(v * 100) / 100;
}

// The part's public code zero-filled on the left to 14 characters, cut to 14 when longer.
QString CodigoPaf(const QString &codigo)
{
    return codigo.rightJustified(14, QLatin1Char('0'), true);
}

// One input row for Composicao::Compoe. desconto is a per-unit discount, because InsereSelecao
// divides the column total by the quantity. frete is added once to the IPI base. ordemCompra and
// codItemPedido are written only when they are not empty.
struct LinhaPeca {
    int ordem = 0, item = 0;
    double quantidade = 0, valor = 0, desconto = 0, pctDesconto = 0, frete = 0;
    QString ordemCompra, codItemPedido;
};

// Holds the data module and the insertion context by reference, so both must outlive the object.
// It reads the application pointer once, at construction.
class Composicao {
public:
    Composicao(TdmFuncoesGeraisServer &dm, const TContextoInsercaoPecas &c) : dm_(dm), c_(c), apl_(dm.Aplicacao()) {}

    void Compoe(TDataSet &doc, const LinhaPeca &l);

private:
    // Grava is used for columns the document is expected to have. GravaSeExiste looks the column
    // up with FindField and skips it when absent, so optional columns such as the purchase-order
    // ones can be missing.
    void Grava(TDataSet &doc, const char *campo, const QVariant &valor)
    {
        doc.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
    void GravaSeExiste(TDataSet &doc, const char *campo, const QVariant &valor)
    {
        if (TField *f = doc.FindField(QString::fromLatin1(campo)))
            f->SetValue(valor);
    }

    TdmFuncoesGeraisServer &dm_;
    const TContextoInsercaoPecas &c_;
    TAplicacao *apl_;
};

// Appends one row to doc, fills it from the part, its branch row, its tax codes and the CFOP, and
// then posts it. Every return after Append posts the row. The lookups that can throw (data module
// not linked, bad totalization indicator, unknown item) all run before Append, so those failures
// leave doc unchanged.
void Composicao::Compoe(TDataSet &doc, const LinhaPeca &l)
{
    if (!dmGeralServer)
        throw Exception(QStringLiteral("O módulo de dados geral não está ligado ao seu servidor."));
    const int empresa = apl_->Empresa();
    const int revenda = apl_->Revenda();
    const int cliente = apl_->Codigo_do_Cliente();

    // 1. Person type and whether the item counts in the invoice total.
    const QString tipoPessoa = c_.pFisjur.left(1);
    // The first character of pFisjur is the person type, and its third character, when the string
    // has two or more characters, is the totalization indicator. "F01" gives indTot 1 and "F"
    // keeps the default 1, while "J0" throws because the third character is a null QChar and not a
    // digit.
    int indTot = 1;
    if (c_.pFisjur.size() >= 2) {
        const QChar terceiro = c_.pFisjur.size() >= 3 ? c_.pFisjur.at(2) : QChar();
        if (!terceiro.isDigit())
            throw EConvertError(QStringLiteral("Indicador de totalização inválido em [%1].").arg(c_.pFisjur));
        indTot = terceiro.digitValue();
    }

    // 2-3. The part, its branch data and its tax code.
    const bool porVenda = c_.Para_ICMS_Retido == QLatin1String("V");
    auto peca = Consulta(
        QStringLiteral("select PIE.ITEM_ESTOQUE_PUB, PIE.ALIQUOTA_IPI, PIE.IPI_VENDA, PIE.PRECO_PUBLICO_ATUAL, "
                       "PIE.CODIGO_TRIBUTACAO_S, PIE.CODIGO_TRIBUTACAO_BONIF, PIE.DES_ITEM_ESTOQUE, PIE.CATEGORIA, "
                       "PIE.LOTE_ECONOMICO, PIE.FORNECEDOR, PIE.POSICAO_FISCAL, PIE.ITEM_DE_FABRICA, PIR.BASE_ICMS_RETIDO, "
                       "PIR.QTD_CONTABIL, PIR.VAL_ESTOQUE_SEM_ICMSRET, PIE.PCT_PIS_IMPORTA, %1.PCT_MARGEM_LUCRO, "
                       "GCT.SUBSTITUICAO, PIR.QTD_PERTENCE_TERCEIROS from PEC_ITEM_ESTOQUE PIE left join "
                       "PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIE.EMPRESA and PIR.REVENDA = ? and PIR.ITEM_ESTOQUE = "
                       "PIE.ITEM_ESTOQUE left join PEC_CATEGORIA PC on PC.EMPRESA = PIE.EMPRESA and PC.CATEGORIA = "
                       "PIE.CATEGORIA left join GER_CODIGO_TRIBUTACAO GCT on GCT.EMPRESA = PIE.EMPRESA and "
                       "GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S where PIE.EMPRESA = ? and PIE.ITEM_ESTOQUE = ?")
            .arg(porVenda ? QStringLiteral("PIR") : QStringLiteral("PC")),
        {revenda, empresa, l.item});
    if (peca->IsEmpty())
        throw EDatabaseError(QStringLiteral("Item de estoque [%1] não cadastrado.").arg(l.item));
    const auto n = [&peca](const char *c) { return Numero(*peca, c); };
    const auto t = [&peca](const char *c) { return Texto(*peca, c); };
    const double qtdContabil = n("QTD_CONTABIL");
    // Unit ST base and unit stock value are the stored totals divided by the accounting quantity
    // and rounded. For example, 150 / 4 gives 37.5. Each is 0 when the total or the quantity is
    // not positive.
    const double baseRetidaUnit =
        n("BASE_ICMS_RETIDO") > 0 && qtdContabil > 0 ? Round2(n("BASE_ICMS_RETIDO") / qtdContabil) : 0;
    const double valorEstoqueUnit =
        n("VAL_ESTOQUE_SEM_ICMSRET") > 0 && qtdContabil > 0 ? Round2(n("VAL_ESTOQUE_SEM_ICMSRET") / qtdContabil) : 0;
    double margem = n("PCT_MARGEM_LUCRO");
    int tributacaoItem = static_cast<int>(n("CODIGO_TRIBUTACAO_S"));
    // A row outside the invoice total (indTot 0) uses the part's bonus tax code when that code is
    // positive.
    if (indTot == 0 && n("CODIGO_TRIBUTACAO_BONIF") > 0)
        tributacaoItem = static_cast<int>(n("CODIGO_TRIBUTACAO_BONIF"));
    const QString ncm = t("POSICAO_FISCAL");

    // 4. The operation's tax code and its bases.
    int tributacaoOperacao =
        dmGeralServer->RetornaCodTributacao(empresa, revenda, c_.TipoTransacao, tributacaoItem, cliente, ncm, 0);
    if (!dmGeralServer->UtilizaNovaRefCTCFOP())
        tributacaoItem = tributacaoOperacao;
    auto trib = Consulta(QStringLiteral("select SUBSTITUICAO, BASE_ICM, BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO from "
                                        "GER_CODIGO_TRIBUTACAO where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"),
                         {empresa, tributacaoOperacao});
    const double baseIcm = Numero(*trib, "BASE_ICM");
    // A business under the Simples regime uses BASE_ICMS_NORMAL when that value is non-zero; every
    // other case uses BASE_ICM.
    const double baseIcmsNormal = c_.pEnquadradoSimples && Numero(*trib, "BASE_ICMS_NORMAL") != 0
                                      ? Numero(*trib, "BASE_ICMS_NORMAL")
                                      : baseIcm;
    const double pctBaseRetido = Numero(*trib, "PCT_BASE_ICMS_RETIDO");
    // The margin is cleared unless the operation's tax code is a substitution code. This also
    // prevents the own-operation ST path later, since that path needs a positive margin, but the
    // per-sale lookup in step 12 can still set a margin again.
    if (Texto(*trib, "SUBSTITUICAO") != QLatin1String("S"))
        margem = 0;

    // 5-6. Location and the row's own columns.
    auto loc = Consulta(QStringLiteral("select LOCACAO_ZONA, LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, "
                                       "LOCACAO_NUMERO from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? and "
                                       "ITEM_ESTOQUE = ?"),
                        {empresa, revenda, l.item});
    // Five location parts, trimmed and empty when the branch has no row, joined with single
    // spaces. Empty parts therefore leave extra spaces: "A", "", "3", "", "" becomes "A  3  ".
    QStringList locacao;
    for (const char *c : {"LOCACAO_ZONA", "LOCACAO_RUA", "LOCACAO_ESTANTE", "LOCACAO_PRATELEIRA", "LOCACAO_NUMERO"})
        locacao << (loc->IsEmpty() ? QString() : loc->FieldByName(QString::fromLatin1(c))->AsString().trimmed());
    // POSICAO_FISCAL is the NCM as an integer when the whole text parses; otherwise it is written
    // as 0.
    bool ncmNumero = false;
    const int posicaoFiscal = ncm.toInt(&ncmNumero);

    doc.Append();
    Grava(doc, "ORDEM", l.ordem);
    Grava(doc, "ITEM_ESTOQUE", l.item);
    Grava(doc, "ITEM_ESTOQUE_PUB", t("ITEM_ESTOQUE_PUB"));
    Grava(doc, "ITEM_ESTOQUE_PUB_PAF", CodigoPaf(t("ITEM_ESTOQUE_PUB")));
    Grava(doc, "DES_ITEM_ESTOQUE", t("DES_ITEM_ESTOQUE"));
    Grava(doc, "LOTE_ECONOMICO", n("LOTE_ECONOMICO"));
    Grava(doc, "FORNECEDOR", n("FORNECEDOR"));
    Grava(doc, "LOCACAO", locacao.join(QLatin1Char(' ')));
    Grava(doc, "QUANTIDADE", l.quantidade);
    Grava(doc, "VALOR", l.valor);
    Grava(doc, "VAL_UNITARIO_4CASAS", l.valor);
    Grava(doc, "PCT_MARGEM_LUCRO", margem);
    Grava(doc, "PCT_PIS_IMPORTA", n("PCT_PIS_IMPORTA"));
    Grava(doc, "POSICAO_FISCAL", ncmNumero ? posicaoFiscal : 0);
    Grava(doc, "PCT_BASE_ICMS_RETIDO", pctBaseRetido);
    // Available stock is taken from the shared connection when dmConexao exists, otherwise from
    // this module's connection. It uses the context's CEmpresa and CRevenda, not the application's
    // company and branch.
    Grava(doc, "QTDE_DISPONIVEL",
          dmGeralServer->MovimentaItem(dmConexao ? dmConexao->SQLConnection : dm_.Conexao(), c_.CEmpresa, c_.CRevenda,
                                       l.item, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0, true));
    Grava(doc, "QTD_PERTENCE_TERCEIROS", n("QTD_PERTENCE_TERCEIROS"));
    // A row outside the invoice total carries the part's bonus code when it has one.
    GravaSeExiste(doc, "CODIGO_TRIBUTACAO_S",
                  indTot == 0 && n("CODIGO_TRIBUTACAO_BONIF") > 0 ? static_cast<int>(n("CODIGO_TRIBUTACAO_BONIF"))
                                                                  : tributacaoOperacao);

    // 7. Discount: a negative unit discount is written as its absolute value.
    double desconto = l.desconto;
    if (desconto < 0.001)
        desconto = std::fabs(desconto);
    // Because the discount is made absolute first, a negative discount also lowers the net price.
    // For example, valor 100 with desconto -5 gives liquido 95 and VALOR_TOTAL 95 × quantity.
    const double liquido = l.valor - desconto;
    Grava(doc, "VALOR_DESCONTO", desconto);
    Grava(doc, "VALOR_TOTAL", liquido * l.quantidade);
    double pct = l.pctDesconto;
    // For a positive discount, the percentage is kept only when the price from RetornaPrecoPublico
    // is more than 0.001 above the net price; otherwise it is written as 0. For example, a price
    // of 100 against a net of 95 keeps it, while 90 against 95 gives 0. Discounts below 0.001 keep
    // the percentage as passed.
    if (l.desconto >= 0.001) {
        const double publico = dm_.RetornaPrecoPublico(c_.pValorizacao, c_.pUsaPrecoMarkUp, l.item);
        pct = publico - liquido > 0.001 ? l.pctDesconto : 0;
    }
    Grava(doc, "PCT_DESCONTO", pct);

    // 8. IPI.
    const double aliquotaIpi = n("ALIQUOTA_IPI");
    double baseIpi = 0, valorIpi = 0, aliqIpi = 0;
    bool gravaValorIpi = true;
    // Subtype "D" fills only the IPI base and rate and leaves VALOR_IPI unwritten on the new row.
    if (apl_->Tributa_IPI_Pecas() && c_.SubTipoTransacao == QLatin1String("D")) {
        baseIpi = liquido;
        aliqIpi = aliquotaIpi;
        gravaValorIpi = false;
    } else if (apl_->Tributa_IPI_Pecas() && t("IPI_VENDA") == QLatin1String("S") &&
               c_.pIpiVendaTransacao == QLatin1String("S") &&
               !TRegrasFuncoesGeraisServer::EnquadramentoIPI(empresa, revenda, c_.TipoTransacao, tributacaoOperacao,
                                                             cliente) &&
               indTot == 1) {
        // Subtype "T" bases IPI on the unit value or on the current public price, chosen by
        // pCalculaIPIValorizacao; other subtypes use the net price.
        if (c_.SubTipoTransacao != QLatin1String("T"))
            baseIpi = liquido;
        else
            baseIpi = c_.pCalculaIPIValorizacao ? l.valor : n("PRECO_PUBLICO_ATUAL");
        aliqIpi = aliquotaIpi;
        // The freight enters the tax once, and BASE_IPI becomes the unit base plus the whole
        // freight. For example, a base of 50, quantity 2, freight 10 and rate 10 give IPI (100 +
        // 10) × 10% = 11 and BASE_IPI 60.
        valorIpi = Round2((baseIpi * l.quantidade + l.frete) * aliqIpi / 100);
        baseIpi += l.frete;
    }
    Grava(doc, "BASE_IPI", baseIpi);
    Grava(doc, "ALIQUOTA_IPI", aliqIpi);
    if (gravaValorIpi)
        Grava(doc, "VALOR_IPI", valorIpi);

    // 9. Reset of the ST columns.
    for (const char *c : {"BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS",
                          "ICMS_RETIDO", "ICMS_INTERESTADUAL", "BASE_ICMS_OPERACAO_PROPRIA", "VAL_ICMS_OPER_PROPRIA",
                          "VAL_BCFCP_ST", "VAL_FCP_ST", "ALIQ_ICMS_COMB_POBRE", "VAL_ICMS_COMB_POBREZA", "VAL_BC_FCP"})
        Grava(doc, c, 0.0);
    Grava(doc, "CATEGORIA_PECAS_ST", QString());
    Grava(doc, "BASE_ICMS", baseIcm);
    Grava(doc, "BASE_ICMS_NORMAL", baseIcmsNormal);
    if (!l.ordemCompra.isEmpty())
        GravaSeExiste(doc, "ORDEM_COMPRA_CLIENTE", l.ordemCompra);
    if (!l.codItemPedido.isEmpty())
        GravaSeExiste(doc, "COD_ITEM_PEDIDO_COMPRA", l.codItemPedido);
    Grava(doc, "INDTOT", indTot);

    // 10-11. Flags and the CFOP.
    const QString categoria = t("CATEGORIA");
    // An empty ST category in the context accepts any part category.
    bool categoriaConfere = c_.Categoria_Pecas_ST.isEmpty() || c_.Categoria_Pecas_ST == categoria;
    // Own-operation ST needs a positive margin, the context's CalculaICMRetVendaDE set to "S" and
    // a positive unit stock value. It also disables the category test, so such a row reaches ST
    // only through this flag or the MT person rule.
    const bool stOperacaoPropria =
        margem > 0 && c_.CalculaICMRetVendaDE == QLatin1String("S") && valorEstoqueUnit > 0;
    if (stOperacaoPropria)
        categoriaConfere = false;
    const int cfop = dmGeralServer->RetornaCFO(empresa, revenda, apl_->UFRevenda(), c_.TipoTransacao, cliente,
                                               tributacaoItem, QStringLiteral("P"), QString(), ncm,
                                               c_.PIndicadorPresenca, 0);

    // 12. ICMS-ST and FCP.
    const bool modoSt = !c_.Para_ICMS_Retido.isEmpty() && c_.Para_ICMS_Retido != QLatin1String("N");
    const bool pessoaFisicaMT = c_.pUFCliente == QLatin1String("MT") && tipoPessoa == QLatin1String("F") &&
                                !c_.TipoTransacao.isEmpty();
    // ST is computed only when a CFOP was found (RetornaCFO did not return -1) and at least one of
    // three cases holds: the ST mode with a matching category, own-operation ST, or an individual
    // customer in MT with a transaction type.
    if (cfop == -1 || !((modoSt && categoriaConfere) || stOperacaoPropria || pessoaFisicaMT)) {
        doc.Post();
        return;
    }
    auto cf = Consulta(QStringLiteral("select SOMA_ICMS_RETIDO_NOTA, SOMA_ICMS_RETIDO_NOTA_DE, ALIQUOTA_ICMS, "
                                      "ICMS_RETIDO, SOMA_ICMS_RETIDO_NOTA_PF, CALCULAR_ICMS_ST_BRUTO, PCT_FECOP from "
                                      "FAT_CODFISCAL_OPERACAO where EMPRESA = ? and REVENDA = ? and CODFISCAL_OPERACAO = "
                                      "?"),
                       {empresa, revenda, cfop});
    const double aliquotaIcms = Numero(*cf, "ALIQUOTA_ICMS");
    const double icmsRetido = Numero(*cf, "ICMS_RETIDO");
    const double pctFecop = Numero(*cf, "PCT_FECOP");
    const QString bruto = Texto(*cf, "CALCULAR_ICMS_ST_BRUTO");
    // In per-sale mode a positive margin from BuscaPercMargemLucro replaces the current one and is
    // written back to the row.
    if (porVenda) {
        const double porNcm = dm_.BuscaPercMargemLucro(empresa, revenda, cliente, tributacaoItem, c_.TipoTransacao,
                                                       apl_->UFRevenda(), ncm, t("ITEM_DE_FABRICA"));
        if (porNcm > 0)
            margem = porNcm;
        Grava(doc, "PCT_MARGEM_LUCRO", margem);
    }
    Grava(doc, "CALCULAR_ICMS_ST_BRUTO", bruto);
    const double valorTotal = liquido * l.quantidade;

    // The own-operation path posts and returns here without checking the CFOP's "sum into invoice"
    // flags. A negative ST value clears its columns, the margin included. When the CFOP's retained
    // rate is not positive, the row goes on to the normal path instead.
    if (stOperacaoPropria && icmsRetido > 0) {
        double base = 0, st = 0, propria = 0;
        dm_.CalculaValorICMSRetidoOP(l.quantidade, valorEstoqueUnit, valorTotal, margem, icmsRetido, base, st,
                                     propria);
        if (st < 0) {
            for (const char *c :
                 {"VAL_ICMS_OPER_PROPRIA", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ICMS_RETIDO", "PCT_MARGEM_LUCRO"})
                Grava(doc, c, 0.0);
        } else {
            Grava(doc, "BASE_ICMS_OPERACAO_PROPRIA", valorEstoqueUnit);
            Grava(doc, "VAL_ICMS_OPER_PROPRIA", propria);
            Grava(doc, "VALOR_ICMS_RETIDO", st);
            Grava(doc, "BASE_ICMS_RETIDO", base);
            Grava(doc, "ICMS_RETIDO", icmsRetido);
            Grava(doc, "PCT_MARGEM_LUCRO", margem);
        }
        doc.Post();
        return;
    }
    // When none of the three "sum into invoice" flags is "S", the row is posted with the ST
    // columns still zeroed.
    if (Texto(*cf, "SOMA_ICMS_RETIDO_NOTA") != QLatin1String("S") &&
        Texto(*cf, "SOMA_ICMS_RETIDO_NOTA_DE") != QLatin1String("S") &&
        Texto(*cf, "SOMA_ICMS_RETIDO_NOTA_PF") != QLatin1String("S")) {
        doc.Post();
        return;
    }
    const double publico = n("PRECO_PUBLICO_ATUAL");
    // Reads back the IPI written in step 8, which is the row total and not a per-unit value.
    const double valorIpiLinha = doc.FieldByName(QStringLiteral("VALOR_IPI"))->AsFloat();
    double baseSt = 0, baseStUnit = 0;
    // Mode "B" scales the stored unit base. Per-sale mode adds the row IPI to both bases and
    // subtracts the unit discount once: with IPI 11, price 100, quantity 2 and discount 5, the
    // bases are 206 and 106. Any other mode uses the public price times the quantity, with the
    // unit base reduced by the discount.
    if (c_.Para_ICMS_Retido == QLatin1String("B")) {
        baseSt = baseRetidaUnit * l.quantidade;
        baseStUnit = baseRetidaUnit;
    } else if (porVenda) {
        baseSt = valorIpiLinha + publico * l.quantidade - desconto;
        baseStUnit = valorIpiLinha + publico - desconto;
    } else {
        baseSt = publico * l.quantidade;
        baseStUnit = publico - desconto;
    }
    Grava(doc, "BASE_ICMS_RETIDO", baseSt);
    Grava(doc, "BASE_ICMS_RETIDO_UNITARIO", baseStUnit);
    double baseF = 0, valorSt = 0, propria = 0, fcp = 0;
    // A base that is not positive skips the calculation, so valorSt stays 0 and the ST columns are
    // reset below.
    if (baseSt > 0) {
        // With CALCULAR_ICMS_ST_BRUTO "S", one unit discount is added back before the reduction.
        // For example, a total of 190, a discount of 5 and a percentage of 100 give itemSt 195.
        // The ST percentage falls back to BASE_ICM when it is not positive.
        const double bruta = bruto == QLatin1String("S") ? valorTotal + desconto : valorTotal;
        const double itemSt = bruta * (pctBaseRetido > 0 ? pctBaseRetido : baseIcm) / 100;
        const double itemNormal = valorTotal * (baseIcmsNormal > 0 ? baseIcmsNormal : baseIcm) / 100;
        // Shared state on the data module: it holds the customer's state only under DIFAL with a
        // zero margin and is empty otherwise, and it is set again for every row that reaches this
        // point.
        dm_.sPvUFClienteAux = c_.pCalculaComDifal && std::fabs(margem) < 0.001 ? c_.pUFCliente : QString();
        dm_.CalculaValorICMSRetido(c_.Para_ICMS_Retido, l.quantidade, valorIpiLinha, margem, baseStUnit, itemSt,
                                   aliquotaIcms, icmsRetido, c_.ICMS_InterEstadual, baseF, valorSt, propria, fcp,
                                   c_.pSuframa, itemNormal, c_.pPctCargaTribMedia, false, c_.pSomaIPIICMSCalcST,
                                   pctBaseRetido, dm_.sPvUFClienteAux, pctFecop,
                                   dm_.RetornaAliqFCPST(empresa, revenda, cfop, cliente, apl_->UFRevenda()),
                                   dm_.RetornaFCPCompoeICMSSTDIFAL(c_.pUFCliente), QStringLiteral("N"), false, 0, 0,
                                   QStringLiteral("S"));
    }
    // The FCP base is written only when an FCP value came out positive.
    if (valorSt > 0) {
        Grava(doc, "BASE_ICMS_RETIDO", baseF);
        Grava(doc, "VALOR_ICMS_RETIDO", valorSt);
        Grava(doc, "ALIQUOTA_ICMS", aliquotaIcms);
        Grava(doc, "ICMS_RETIDO", icmsRetido);
        Grava(doc, "ICMS_INTERESTADUAL", c_.ICMS_InterEstadual);
        Grava(doc, "CATEGORIA_PECAS_ST", categoria);
        Grava(doc, "ALIQ_ICMS_COMB_POBRE", pctFecop);
        Grava(doc, "VAL_ICMS_COMB_POBREZA", fcp);
        if (fcp > 0)
            Grava(doc, "VAL_BC_FCP", baseF);
    } else {
        // A zero ST value undoes the bases written above.
        for (const char *c : {"BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS",
                              "ICMS_RETIDO", "ICMS_INTERESTADUAL", "ALIQ_ICMS_COMB_POBRE", "VAL_ICMS_COMB_POBREZA",
                              "VAL_BC_FCP"})
            Grava(doc, c, 0.0);
        Grava(doc, "CATEGORIA_PECAS_ST", QString());
    }
    doc.Post();
}

// Loads a packet into a new client dataset; callers write doc->Data() back into their packet once
// they are done.
std::unique_ptr<TClientDataSet> Abre(const TPacoteDados &pacote)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(pacote);
    return cds;
}

} // namespace

// Without a business twin (no data modules started) no framing rule can be read, and IPI is computed.
std::function<bool(int, int, const QString &, int, int)> TRegrasFuncoesGeraisServer::EnquadramentoIPI =
    [](int empresa, int revenda, const QString &tipoTransacao, int tributacao, int cliente) {
        return dmFuncoesGeraisServer &&
               dmFuncoesGeraisServer->EnquadramentoIPI(empresa, revenda, tipoTransacao, tributacao, cliente);
    };

void TRegrasFuncoesGeraisServer::InsereUmItem(TdmFuncoesGeraisServer &dm, int Ordem, int itemestoque,
                                              double quantidade, double valor, double desconto, double pctdesconto,
                                              double val_frete, TPacoteDados &pcdsSelecao,
                                              const TContextoInsercaoPecas &contexto)
{
    // The packet is reassigned only after Compoe returns, so a throw leaves the caller's packet as
    // it was.
    auto doc = Abre(pcdsSelecao);
    Composicao(dm, contexto)
        .Compoe(*doc, {Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, val_frete,
                       contexto.pOrdemCompraCliente, contexto.pCodItemPedidoCompra});
    pcdsSelecao = doc->Data();
}

void TRegrasFuncoesGeraisServer::InsereSelecao(TdmFuncoesGeraisServer &dm, TPacoteDados &pcdsSelecao,
                                               const TPacoteDados &pcdsSelecionado,
                                               const TContextoInsercaoPecas &contexto,
                                               const TColunasSelecaoPecas &colunas)
{
    // The part-code column is the only mandatory one; every other column is optional.
    if (colunas.pCampoCodigo.isEmpty())
        throw Exception(QStringLiteral("A coluna do código da peça não foi informada."));
    auto doc = Abre(pcdsSelecao);
    auto sel = Abre(pcdsSelecionado);
    TAplicacao *apl = dm.Aplicacao();
    // Four-decimal prices apply only on menu 81000, and only for brand type "P" or when
    // PovoaUsa4CasasDecimais has set the branch option.
    const bool quatroCasas = (apl->TipoMarca() == QLatin1String("P") || dm.bPvUtiliza4DecimaisPecas) &&
                             apl->UltimoMenuChamado() == 81000;
    const QString colunaPreco = quatroCasas ? colunas.pCampoPreco4Casas : colunas.pCampoPreco;
    // valor requires the column to exist, while texto returns an empty string when the column is
    // missing.
    const auto valor = [&sel](const QString &campo) { return sel->FieldByName(campo)->AsFloat(); };
    const auto texto = [&sel](const char *campo) {
        TField *f = sel->FindField(QString::fromLatin1(campo));
        return f ? f->AsString() : QString();
    };
    Composicao composicao(dm, contexto);
    int proximaOrdem = 1;
    for (sel->First(); !sel->Eof(); sel->Next()) {
        LinhaPeca l;
        // Without an order column, every row keeps order 0.
        if (!colunas.pCampoOrdem.isEmpty()) {
            l.ordem = sel->FieldByName(colunas.pCampoOrdem)->AsInteger();
            // Rows without an order are numbered 1, 2, ... in the order met, whatever the others hold.
            if (l.ordem < 1)
                l.ordem = proximaOrdem++;
        }
        l.item = sel->FieldByName(colunas.pCampoCodigo)->AsInteger();
        // The columns nest: price is read only when there is a quantity column, and the discount
        // only when there is a price column. With no quantity column, a row has quantity 1, value
        // 0 and no discount.
        l.quantidade = 1;
        if (!colunas.pCampoQuantidade.isEmpty()) {
            l.quantidade = valor(colunas.pCampoQuantidade);
            if (!colunaPreco.isEmpty()) {
                l.valor = valor(colunaPreco);
                if (!colunas.pCampoDesconto.isEmpty()) {
                    const double descontoTotal = valor(colunas.pCampoDesconto);
                    // The discount column holds the row total, so it becomes a unit value: 10 over
                    // quantity 4 gives 2.5. A total within ±0.005 is treated as 0.
                    l.desconto = std::fabs(descontoTotal) > 0.005 ? descontoTotal / l.quantidade : 0;
                    if (!colunas.pCampoPerDesconto.isEmpty())
                        l.pctDesconto = valor(colunas.pCampoPerDesconto);
                }
            }
        }
        TField *frete = sel->FindField(QStringLiteral("VAL_FRETE"));
        l.frete = frete ? frete->AsFloat() : 0;
        l.ordemCompra = texto("ORDEM_COMPRA_CLIENTE");
        l.codItemPedido = texto("COD_ITEM_PEDIDO_COMPRA");
        // One Composicao serves the whole selection, and each call appends and posts one row to
        // doc.
        composicao.Compoe(*doc, l);
    }
    pcdsSelecao = doc->Data();
}

} // namespace ombrexa
