// Report SQL of parts held with third parties, of third parties' parts held here and of fulfilment.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "business/argumentos_sql.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "util/filtros_sql.h"
#include "util/texto.h"

namespace ombrexa {

namespace {

// Default stock table with its alias; it is used when the caller names no table, and its PIR alias
// is the one the join texts below refer to.
const QString kTabelaEstoque = QStringLiteral("PEC_ITEM_REVENDA PIR");

// The validated arguments every parts builder shares.
struct TFiltroPecas {
    // Company code, inserted into the SQL as a bare number.
    int empresa = 0;
    // Dealer list as returned by RevendasSQL; it is placed inside "IN (...)", so it must not be
    // empty when a query is built.
    QString revendas;
    // A single stock item; zero or a negative value means every item.
    int item = 0;
    // Start and end dates as returned by DataSQL; the date conditions apply only when both are
    // present.
    QString inicio, fim;
    QString grupos, marcas;
    // Item range ends; zero leaves that end open.
    int primeiro = 0, ultimo = 0;
    QString pecas;

    bool ComDatas() const { return !inicio.isEmpty() && !fim.isEmpty(); }

    // " AND col IN (...)" of the item list, in chunks the database accepts.
    QString Pecas(const QString &coluna) const
    {
        // An empty list from MontaFiltroIn adds no clause at all, so an empty item list leaves the
        // query unrestricted by item.
        const QString f = MontaFiltroIn(coluna, pecas, 900, false);
        return f.isEmpty() ? QString() : QStringLiteral(" AND ") + f;
    }
    QString Item(const QString &coluna) const
    {
        // Example: item 1234 on FMI.ITEM_ESTOQUE gives " AND FMI.ITEM_ESTOQUE = 1234 "; an item of
        // 0 gives an empty string.
        return item > 0 ? QStringLiteral(" AND %1 = %2 ").arg(coluna).arg(item) : QString();
    }
    // Groups (with their brands), then the item range.
    QString GruposEFaixa(const QString &itemAlias) const
    {
        QString s;
        // Brands are tested only inside the groups branch, so a brand list given without groups
        // adds nothing.
        if (!grupos.isEmpty()) {
            s += QStringLiteral(" and %1.GRUPO IN (%2) ").arg(itemAlias, grupos);
            if (!marcas.isEmpty())
                s += QStringLiteral(" and %1.MARCA IN (%2) ").arg(itemAlias, marcas);
        }
        // Each end is independent: primeiro 100 with ultimo 0 gives only "ITEM_ESTOQUE >= 100".
        if (primeiro != 0)
            s += QStringLiteral(" and %1.ITEM_ESTOQUE >= %2 ").arg(itemAlias).arg(primeiro);
        if (ultimo != 0)
            s += QStringLiteral(" and %1.ITEM_ESTOQUE <= %2 ").arg(itemAlias).arg(ultimo);
        return s;
    }
};

// Each text argument is passed through its SQL helper along with a label naming the field.
// Company, item and range are copied unchanged, so every builder that calls this gets the same
// prepared filter.
TFiltroPecas Filtro(int empresa, const QString &revendas, int item, const QString &inicio, const QString &fim,
                    const QString &grupos, const QString &marcas, int primeiro, int ultimo, const QString &pecas)
{
    TFiltroPecas f;
    f.empresa = empresa;
    f.revendas = RevendasSQL(revendas);
    f.item = item;
    f.inicio = DataSQL(inicio, QStringLiteral("data inicial"));
    f.fim = DataSQL(fim, QStringLiteral("data final"));
    f.grupos = ListaSQL(grupos, QStringLiteral("grupos"));
    f.marcas = ListaSQL(marcas, QStringLiteral("marcas"));
    f.primeiro = primeiro;
    f.ultimo = ultimo;
    f.pecas = ListaSQL(pecas, QStringLiteral("peças"));
    return f;
}

// The columns of the invoice-row selects of the parts builders.
struct TColunasMovimento {
    QString linha = QStringLiteral("FMI");  // row alias
    QString item = QStringLiteral("PIE");   // stock item alias
    QString estoque = QStringLiteral("PIR"); // stock table alias
    QString grupo = QStringLiteral("GRP");
    // Each builder sets this field and the three quantity fields below; they have no default and
    // fill placeholders in Colunas.
    QString codigoItem;                      // the row's item column
    QString quantidade;                      // first QUANTIDADE
    QString segundaQuantidade;               // second QUANTIDADE
    QString total;                           // QUANTIDADE_TOTAL
    // Order column, or a typed NULL where the row table has none, so every select of a union keeps
    // the same column types.
    QString pedido;
    // The fulfillment builder replaces this with a subquery on the transaction type.
    QString tipo = QStringLiteral("FTT.TIPO");
    // When false, Colunas leaves out GCT.SUBSTITUICAO; all selects of one UNION must share this
    // setting so their column counts match.
    bool substituicao = true;
};

// The column order here is the column order of every select built from it, so any change must keep
// all the selects of a union aligned.
QString Colunas(const TColunasMovimento &c)
{
    const QString &p = c.item;
    // QString::arg takes at most nine strings at a time, so the second .arg call fills %10 with
    // the row alias used for VAL_TOTAL_NOTA_ITEM.
    QString s = QStringLiteral(
                    " FMC.DTA_ENTRADA_SAIDA, FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.TIPO_TRANSACAO, "
                    "FMC.DTA_DOCUMENTO, %1 PEDIDO, %2 QUANTIDADE, FMC.SERIE_NOTA_FISCAL, %3 ITEM_ESTOQUE, "
                    "FMC.TIPO_TRANSACAO, %4.BASE_ICMS_RETIDO, %4.VAL_ICMS_RETIDO, %5 QUANTIDADE, %6 TIPO, "
                    "%7 QUANTIDADE_TOTAL, FCL.NOME, %8.MARCA, %8.GRUPO, %8.UNIDADE_MEDIDA, "
                    "CAST(%9.DES_GRUPO AS VARCHAR(50)) DES_GRUPO, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, "
                    "%8.ITEM_ESTOQUE_PUB, %8.ITEM_EDICAO, %8.DES_ITEM_ESTOQUE, %8.UNIDADE_MEDIDA, %8.POSICAO_FISCAL, "
                    "%8.COD_EAN_GTIN, %8.COD_EAN_TRIB_GTIN, %10.VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF, PCF.CEST, "
                    "%8.CEST CEST_ITEM, GCT.ORIGEM ORIGEM_CST, GCT.CODIGO_CST, ")
                    .arg(c.pedido, c.quantidade, c.codigoItem, c.estoque, c.segundaQuantidade, c.tipo, c.total, p,
                         c.grupo)
                    .arg(c.linha);
    // The list ends with OPERACAO_FISCAL and REVENDA whether or not the substitution column is
    // added; the optional column carries its own trailing comma.
    if (c.substituicao)
        s += QStringLiteral("GCT.SUBSTITUICAO, ");
    return s + QStringLiteral("GCT.OPERACAO_FISCAL, FMC.REVENDA ");
}

// Joins of a row table to its header, transaction type, stock, item, group, customer, tax code and fiscal class.
QString JuncoesMovimento(const QString &tabelaLinha, const TColunasMovimento &c, const QString &juncaoItem,
                         const QString &tabelaEstoque, bool operacaoFiscal, bool operacaoExterna)
{
    const QString &p = c.item;
    // tabelaEstoque must carry the alias named in c.estoque, because the LEFT JOIN condition
    // refers to that alias. juncaoItem supplies the item condition added to the company match, so
    // the same joins serve rows keyed by internal item or by public code.
    QString s = QStringLiteral(" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN %1 %2 ON (%3) "
                               "INNER JOIN FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO) "
                               "INNER JOIN PEC_ITEM_ESTOQUE %4 ON (%4.EMPRESA = %2.EMPRESA AND %5) "
                               "LEFT JOIN %6 ON (%7.EMPRESA = %2.EMPRESA AND %7.REVENDA = %2.REVENDA AND "
                               "%7.ITEM_ESTOQUE = %4.ITEM_ESTOQUE) "
                               "LEFT JOIN PEC_GRUPO %8 ON (%8.EMPRESA = %4.EMPRESA AND %8.GRUPO = %4.GRUPO) "
                               "INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = FMC.CLIENTE) "
                               "LEFT JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = %4.EMPRESA AND "
                               "GCT.CODIGO_TRIBUTACAO = %4.CODIGO_TRIBUTACAO_S) "
                               "LEFT JOIN PEC_CLASS_FISCAL PCF ON (PCF.CLASSIFICACAO = %4.POSICAO_FISCAL AND "
                               "PCF.COD_SEGMENTO_NCM = %4.COD_SEGMENTO_NCM) ")
                    .arg(tabelaLinha, c.linha, ChaveNota(QStringLiteral("FMC"), c.linha), p, juncaoItem,
                         tabelaEstoque, c.estoque, c.grupo);
    // kSubtipoTerceiros refers to CFO, so any query that appends it must pass operacaoFiscal as
    // true.
    if (operacaoFiscal)
        s += QStringLiteral("%1 FAT_CODFISCAL_OPERACAO CFO ON (CFO.EMPRESA = %2.EMPRESA AND CFO.REVENDA = %2.REVENDA "
                            "AND CFO.CODFISCAL_OPERACAO = %2.CODFISCAL_OPERACAO) ")
                 .arg(operacaoExterna ? QStringLiteral("LEFT OUTER JOIN") : QStringLiteral("LEFT JOIN"), c.linha);
    return s;
}

// A normal subtype ('N') counts only when its fiscal operation is flagged as a simple remittance
// ('S'); 'P' and 'R' always count.
const QString kSubtipoTerceiros = QStringLiteral(
    " AND (FTT.SUBTIPO_TRANSACAO IN ('P', 'R') OR (FTT.SUBTIPO_TRANSACAO = 'N' AND CFO.SIMPLES_REMESSA_FCA = 'S')) ");

// Join condition for tables that store the internal item code on the row.
QString ItemDaLinha(const QString &linha)
{
    return QStringLiteral("PIE.ITEM_ESTOQUE = %1.ITEM_ESTOQUE").arg(linha);
}

// The right side is fixed to FMDL.CODIGO_ITEM, so this works only where the row alias is FMDL.
QString ItemPublico(const QString &itemAlias)
{
    return QStringLiteral("%1.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM").arg(itemAlias);
}

} // namespace

QString TdmFuncoesGerais::ObtemTransacoesNaoConsiderar()
{
    // Reads the parameter for the application's current company and dealer, not for the arguments
    // of the report builders.
    const QString valor = dmConexao->ExecutaSQLString(
        QStringLiteral("SELECT TRANSACOES_NAO_MOVIMENTA FROM PEC_PARAMETRO WHERE EMPRESA = ? AND REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    QStringList tipos;
    // Pieces are requested from index 1 upward until ExtraiCampo returns an empty one.
    for (int n = 1;; ++n) {
        // Two blanks in a row end the list: the empty piece between them is its end.
        const QString tipo = ExtraiCampo(valor, n, QLatin1Char(' '));
        if (tipo.isEmpty())
            break;
        // Each piece goes through LiteralSQL, so the joined result can be placed inside an SQL IN
        // list; no pieces give an empty string.
        tipos << LiteralSQL(tipo);
    }
    return tipos.join(QLatin1Char(','));
}

QString TdmFuncoesGerais::MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                                            const QString &pDataInicial, const QString &pDataFinal,
                                                            const QString &pMostrarPT, const QString &PGrupos,
                                                            const QString &PMarcas, int PPItem, int PUItem,
                                                            const QString &PTabela, const QString &PAnoeMesTabela,
                                                            const QString &sPfPecas, bool PBalcao)
{
    const TFiltroPecas f = Filtro(pEmpresa, pRevenda, pItemEstoque, pDataInicial, pDataFinal, PGrupos, PMarcas,
                                  PPItem, PUItem, sPfPecas);
    // An empty table name falls back to the default stock table and drops the year-month text,
    // because that text belongs to the table the caller chose.
    QString tabela = TabelaSQL(PTabela, QStringLiteral("tabela de estoque"));
    QString anoMes = PAnoeMesTabela;
    if (tabela.isEmpty()) {
        tabela = kTabelaEstoque;
        anoMes.clear();
    }
    // Only "P" selects the pending mode; any other value lists every movement.
    const bool pendentes = pMostrarPT == QLatin1String("P");
    // Entries count as positive and exits as negative: an exit of 5 becomes -5. The %1 placeholder
    // takes the row alias.
    const QString assinada = QStringLiteral("(%1.QUANTIDADE * (CASE WHEN FTT.TIPO = 'S' THEN -1 ELSE 1 END))");
    // Only an upper date bound is applied; the start date never narrows this query.
    const QString fimData = f.ComDatas() ? QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA <= %1 ").arg(f.fim) : QString();

    // Quantity already given back: exits of the same item that name this entry as their origin.
    const QString devolvido =
        QStringLiteral("COALESCE((SELECT SUM(FMI3.QUANTIDADE) FROM FAT_MOVIMENTO_CAPA FMC3 "
                       "INNER JOIN FAT_MOVIMENTO_ITEM FMI3 ON (%1) "
                       "INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FTT2.TIPO_TRANSACAO = FMC3.TIPO_TRANSACAO) "
                       "WHERE FMC3.STATUS = 'F' AND FTT2.TIPO = 'S' AND FTT2.SUBTIPO_TRANSACAO IN ('P', 'R') "
                       "AND FMI3.ITEM_ESTOQUE = %2 AND FMC3.EMPRESA = FMC.EMPRESA AND FMC3.REVENDA = FMC.REVENDA "
                       "AND FMC3.FATOPERACAO_ORIGINAL_PT = FMC.FATOPERACAO), 0)")
            .arg(ChaveNota(QStringLiteral("FMC3"), QStringLiteral("FMI3")),
                 f.item > 0 ? QString::number(f.item) : QStringLiteral("FMI.ITEM_ESTOQUE"));

    TColunasMovimento c;
    c.codigoItem = QStringLiteral("FMI.ITEM_ESTOQUE");
    c.quantidade = assinada.arg(QStringLiteral("FMI"));
    c.total = c.quantidade;
    // In pending mode the second quantity is what is still outstanding: 10 received with 3 already
    // returned gives 7. This value is not signed.
    c.segundaQuantidade = pendentes ? QStringLiteral("(FMI.QUANTIDADE - %1)").arg(devolvido) : c.quantidade;
    c.pedido = QStringLiteral("FMI.PEDIDO");
    QString sql = QStringLiteral("SELECT") + Colunas(c) +
                  JuncoesMovimento(QStringLiteral("FAT_MOVIMENTO_ITEM"), c, ItemDaLinha(QStringLiteral("FMI")), tabela,
                                   true, false) +
                  QStringLiteral(" WHERE FMC.STATUS = 'F' AND FMC.EMPRESA = %1 AND FMC.REVENDA IN (%2) ")
                      .arg(f.empresa)
                      .arg(f.revendas) +
                  anoMes + kSubtipoTerceiros + QStringLiteral(" and FMC.INTEGRACAO_LIVRO_FISCAL = 'S' ") + fimData +
                  f.Item(QStringLiteral("FMI.ITEM_ESTOQUE")) + f.Pecas(QStringLiteral("FMI.ITEM_ESTOQUE"));
    // Pending mode keeps only entries with something still outstanding. Groups, brands and the
    // item range are added only in this mode.
    if (pendentes)
        sql += QStringLiteral(" and FTT.TIPO = 'E' AND %1 < FMI.QUANTIDADE ").arg(devolvido) +
               f.GruposEFaixa(QStringLiteral("PIE"));

    if (PBalcao) {
        // Counter sales keep no item rows: their free-description rows name the item by its public code.
        TColunasMovimento b;
        // These aliases fill the same placeholders in Colunas and JuncoesMovimento as the first
        // select, so the two selects line up column by column for UNION ALL.
        b.linha = QStringLiteral("FMDL");
        b.item = QStringLiteral("PIE2");
        b.estoque = QStringLiteral("PIR2");
        b.grupo = QStringLiteral("GRP2");
        b.codigoItem = QStringLiteral("PIE2.ITEM_ESTOQUE");
        b.quantidade = assinada.arg(QStringLiteral("FMDL"));
        b.segundaQuantidade = b.quantidade;
        b.total = b.quantidade;
        // The free-description select takes its order column as a typed NULL.
        b.pedido = QStringLiteral("CAST(NULL AS INTEGER)");
        // This part keeps only exits (TIPO 'S'), always uses the default stock table and adds no
        // year-month text or group and range filter.
        sql += QStringLiteral(" UNION ALL SELECT") + Colunas(b) +
               JuncoesMovimento(QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE"), b, ItemPublico(QStringLiteral("PIE2")),
                                QStringLiteral("PEC_ITEM_REVENDA PIR2"), true, true) +
               QStringLiteral(" WHERE FMC.STATUS = 'F' AND FMC.EMPRESA = %1 AND FMC.REVENDA IN (%2) AND FTT.TIPO = 'S'")
                   .arg(f.empresa)
                   .arg(f.revendas) +
               kSubtipoTerceiros + fimData + f.Item(QStringLiteral("PIE2.ITEM_ESTOQUE")) +
               f.Pecas(QStringLiteral("PIE2.ITEM_ESTOQUE"));
    }
    // Sorts by the first column, the entry or exit date.
    return sql + QStringLiteral(" ORDER BY 1 ");
}

QString TdmFuncoesGerais::MontaSQLQtdPecasTerceiros(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                                    const QString &pDataInicial, const QString &pDataFinal,
                                                    const QString &PGrupos, const QString &PMarcas,
                                                    const QString &PTabela, const QString &PAnoeMesTabela, int PAno,
                                                    int PMes, bool PConsideraTransfTerceiros, int PPItem, int PUItem,
                                                    const QString &sPfPecas)
{
    // Uses the same argument order as the other builders, so the validation and filters stay
    // identical.
    const TFiltroPecas f = Filtro(pEmpresa, pRevenda, pItemEstoque, pDataInicial, pDataFinal, PGrupos, PMarcas,
                                  PPItem, PUItem, sPfPecas);
    // The excluded-transaction list is cached in members and read again only when the company or
    // the dealer list differs from the previous call.
    if (pEmpresa != EmpresaA || f.revendas != RevendaA) {
        EmpresaA = pEmpresa;
        RevendaA = f.revendas;
        sPvTransacoes_Fora = ObtemTransacoesNaoConsiderar();
    }
    // When no table is given the default is used; PAnoeMesTabela is still appended as given.
    QString tabela = TabelaSQL(PTabela, QStringLiteral("tabela de estoque"));
    if (tabela.isEmpty())
        tabela = kTabelaEstoque;

    const QString itemColunas = QStringLiteral(
        "PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, PIE.POSICAO_FISCAL, "
        "PIE.COD_EAN_GTIN, PIE.COD_EAN_TRIB_GTIN");
    const QString finalColunas = QStringLiteral("PIE.GRUPO, PIE.MARCA, GCT.SUBSTITUICAO, PCF.CEST, PIE.CEST");
    // %1 is the row alias and %2 the stock table. The PIR alias is written into the condition, so
    // the table text must end with that alias.
    const QString juncaoItem = QStringLiteral(
        " INNER JOIN PEC_ITEM_ESTOQUE PIE ON (PIE.EMPRESA = %1.EMPRESA AND PIE.ITEM_ESTOQUE = %1.ITEM_ESTOQUE) "
        "LEFT JOIN %2 ON (PIR.EMPRESA = %1.EMPRESA AND PIR.REVENDA = %1.REVENDA AND PIR.ITEM_ESTOQUE = "
        "PIE.ITEM_ESTOQUE) "
        "LEFT JOIN PEC_CLASS_FISCAL PCF ON (PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL AND PCF.COD_SEGMENTO_NCM = "
        "PIE.COD_SEGMENTO_NCM) "
        "LEFT JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = PIE.EMPRESA AND GCT.CODIGO_TRIBUTACAO = "
        "PIE.CODIGO_TRIBUTACAO_S) ");
    // Every plain column of the selects of parts A to D; clienteNF is the header's customer where it is a column.
    auto grupoPor = [&](const QString &primeiras, const QString &clienteNF) {
        // clienteNF follows itemColunas directly, so it must be empty or begin with ", ".
        return QStringLiteral(" GROUP BY %1, FCL.NOME, FMC.DTA_ENTRADA_SAIDA, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, "
                              "%2%3, %4 ")
            .arg(primeiras, itemColunas, clienteNF, finalColunas);
    };

    // Parts A and B: workshop parts sent out on a remittance and not back yet.
    auto pecasOficina = [&](const QString &periodo) {
        // One row per item, work order and transaction type; quantity, tax base and value are
        // summed. The remittance header is an outer join, so its columns may be NULL.
        QString s = QStringLiteral(
                        " SELECT POS.ITEM_ESTOQUE, cast(POS.NRO_OS AS VARCHAR(7)) NRO_OS, FMC.TIPO_TRANSACAO, "
                        "SUM(POS.QUANTIDADE) QUANTIDADE, SUM(PIR.BASE_ICMS_RETIDO) BASE_ICMS_RETIDO, "
                        "SUM(PIR.VAL_ICMS_RETIDO) VAL_ICMS_RETIDO, FCL.NOME, FMC.DTA_ENTRADA_SAIDA, "
                        "FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, %1, SUM(POS.VAL_UNITARIO * POS.QUANTIDADE) "
                        "VAL_TOTAL_NOTA_ITEM, FMC.CLIENTE CLIENTE_NF, %2 "
                        "FROM OFI_PECA_OS POS")
                        .arg(itemColunas, finalColunas) +
                    QString(juncaoItem).arg(QStringLiteral("POS"), tabela) +
                    QStringLiteral(
                        "INNER JOIN OFI_ORDEM_SERVICO OOS ON (OOS.EMPRESA = POS.EMPRESA AND OOS.REVENDA = POS.REVENDA "
                        "AND OOS.NRO_OS = POS.NRO_OS AND OOS.CONTATO = POS.CONTATO) "
                        "INNER JOIN OFI_ATENDIMENTO OA ON (OA.EMPRESA = POS.EMPRESA AND OA.REVENDA = POS.REVENDA AND "
                        "OA.CONTATO = POS.CONTATO) "
                        "INNER JOIN CAC_CONTATO CC ON (CC.EMPRESA = POS.EMPRESA AND CC.REVENDA = POS.REVENDA AND "
                        "CC.CONTATO = POS.CONTATO) "
                        "INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = CC.CLIENTE) "
                        "LEFT OUTER JOIN FAT_MOVIMENTO_CAPA FMC ON (FMC.EMPRESA = POS.EMPRESA AND FMC.REVENDA = "
                        "POS.REVENDA AND FMC.CONTATO = POS.CONTATO_NF_REMESSA AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S') "
                        "WHERE POS.EMPRESA = %1 AND POS.REVENDA IN (%2) ")
                        .arg(f.empresa)
                        .arg(f.revendas) +
                    PAnoeMesTabela + f.Item(QStringLiteral("POS.ITEM_ESTOQUE")) +
                    f.Pecas(QStringLiteral("POS.ITEM_ESTOQUE"));
        // With both dates, a part counts when it has no return invoice or when its return was
        // invoiced after the final date. Without dates, only situation 'T' counts.
        if (f.ComDatas())
            s += periodo +
                 QStringLiteral(
                     " AND (POS.CONTATO_NF_RETORNO IS NULL OR EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 WHERE "
                     "FMC2.EMPRESA = POS.EMPRESA AND FMC2.REVENDA = POS.REVENDA AND FMC2.CONTATO = "
                     "POS.CONTATO_NF_RETORNO AND FMC2.STATUS = 'F' AND FMC2.DTA_ENTRADA_SAIDA > %1)) ")
                     .arg(f.fim);
        else
            s += QStringLiteral(" AND POS.SITUACAO = 'T' ");
        // Groups, brands and range apply after the period test and before GROUP BY.
        return s + f.GruposEFaixa(QStringLiteral("PIE")) +
               grupoPor(QStringLiteral("POS.ITEM_ESTOQUE, POS.NRO_OS, FMC.TIPO_TRANSACAO"),
                        QStringLiteral(", FMC.CLIENTE"));
    };

    // Parts C and D: exits to third parties that nothing brought back.
    auto saidas = [&](const QString &condicaoTipo) {
        // An exit is left out when a workshop part names its header as the remittance or when
        // another header names it as its original. This keeps parts A and B from being listed
        // again.
        return QStringLiteral(
                   " SELECT FMI.ITEM_ESTOQUE, '' NRO_OS, FMC.TIPO_TRANSACAO, SUM(FMI.QUANTIDADE) QUANTIDADE, "
                   "SUM(PIR.BASE_ICMS_RETIDO) BASE_ICMS_RETIDO, SUM(PIR.VAL_ICMS_RETIDO) VAL_ICMS_RETIDO, FCL.NOME, "
                   "FMC.DTA_ENTRADA_SAIDA, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, %1, SUM(FMI.VAL_TOTAL_NOTA_ITEM) "
                   "VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF, %2 "
                   "FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON (%3) "
                   "INNER JOIN FAT_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)")
                   .arg(itemColunas, finalColunas, ChaveNota(QStringLiteral("FMC"), QStringLiteral("FMI"))) +
               QString(juncaoItem).arg(QStringLiteral("FMI"), tabela) +
               QStringLiteral(
                   "INNER JOIN FAT_CLIENTE FCL ON (FCL.CLIENTE = FMC.CLIENTE) "
                   "WHERE FMC.STATUS = 'F' AND FMC.EMPRESA = %1 AND FMC.REVENDA IN (%2) ")
                   .arg(f.empresa)
                   .arg(f.revendas) +
               PAnoeMesTabela + condicaoTipo +
               QStringLiteral(" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S' AND FTT.TIPO = 'S' ") +
               (f.fim.isEmpty() ? QString() : QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA < %1 ").arg(f.fim)) +
               QStringLiteral(
                   " AND NOT EXISTS (SELECT 1 FROM OFI_PECA_OS OPO WHERE OPO.EMPRESA = FMC.EMPRESA AND OPO.REVENDA = "
                   "FMC.REVENDA AND OPO.CONTATO_NF_REMESSA = FMC.CONTATO) "
                   "AND NOT EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 WHERE FMC2.EMPRESA = FMC.EMPRESA AND "
                   "FMC2.REVENDA = FMC.REVENDA AND FMC2.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO) ") +
               f.Item(QStringLiteral("FMI.ITEM_ESTOQUE")) + f.Pecas(QStringLiteral("FMI.ITEM_ESTOQUE")) +
               f.GruposEFaixa(QStringLiteral("PIE")) +
               grupoPor(QStringLiteral("FMI.ITEM_ESTOQUE, FMC.TIPO_TRANSACAO"), QString());
    };

    // Part A covers remittances inside the period. Without both dates the BETWEEN text is built
    // but never appended, because pecasOficina then uses the situation test instead.
    QString sql = pecasOficina(QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA BETWEEN %1 AND %2 ").arg(f.inicio, f.fim));
    // Part B covers earlier remittances still out at the end of the period. UNION, not UNION ALL,
    // also drops duplicate rows.
    if (f.ComDatas())
        sql += QStringLiteral(" UNION ") + pecasOficina(QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA < %1 ").arg(f.inicio));
    // Part C runs only when the parameter lists transactions; an empty list would otherwise give
    // "IN ()".
    if (!sPvTransacoes_Fora.isEmpty())
        sql += QStringLiteral(" UNION ") +
               saidas(QStringLiteral(" AND FMC.TIPO_TRANSACAO IN (%1) ").arg(sPvTransacoes_Fora));
    // Part D adds transfers (subtype 'S') only on request.
    if (PConsideraTransfTerceiros)
        sql += QStringLiteral(" UNION ") + saidas(QStringLiteral(" AND FTT.SUBTIPO_TRANSACAO = 'S' "));

    // Part E: customers' parts kept in the warehouse in the month.
    sql += QStringLiteral(
               " UNION SELECT PIA.ITEM_ESTOQUE, '' NRO_OS, '' TIPO_TRANSACAO, SUM(PIA.QUANTIDADE) QUANTIDADE, "
               "SUM(PIR.BASE_ICMS_RETIDO) BASE_ICMS_RETIDO, SUM(PIR.VAL_ICMS_RETIDO) VAL_ICMS_RETIDO, FCL.NOME, "
               "%1 DTA_ENTRADA_SAIDA, 0 NUMERO_NOTA_FISCAL, FCL.CLIENTE, %2, PIR.VAL_ESTOQUE VAL_TOTAL_NOTA_ITEM, "
               "PIA.CLIENTE_ARMAZEM CLIENTE_NF, %3 FROM PEC_ITEM_ARMAZEM PIA")
               .arg(f.fim.isEmpty() ? QStringLiteral("CAST(NULL AS DATE)") : f.fim, itemColunas, finalColunas) +
           QString(juncaoItem).arg(QStringLiteral("PIA"), tabela) +
           QStringLiteral(" inner join FAT_CLIENTE FCL on (FCL.CLIENTE = PIA.CLIENTE_ARMAZEM) "
                          "WHERE PIA.EMPRESA = %1 AND PIA.REVENDA IN (%2) ")
               .arg(f.empresa)
               .arg(f.revendas) +
           PAnoeMesTabela + QStringLiteral(" and PIA.ANO = %1 and PIA.MES = %2 ").arg(PAno).arg(PMes) +
           f.Item(QStringLiteral("PIA.ITEM_ESTOQUE")) + f.Pecas(QStringLiteral("PIA.ITEM_ESTOQUE")) +
           f.GruposEFaixa(QStringLiteral("PIE")) +
           QStringLiteral(" GROUP BY PIA.ITEM_ESTOQUE, FCL.NOME, FCL.CLIENTE, %1, PIR.VAL_ESTOQUE, PIA.CLIENTE_ARMAZEM, "
                          "%2 ")
               .arg(itemColunas, finalColunas);
    // Sorts the whole union by item code.
    return sql + QStringLiteral(" order by 1 ");
}

// The two unnamed int arguments are accepted but not used.
QString TdmFuncoesGerais::MontaSQLQtdFulfillment(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                                 const QString &pDataInicial, const QString &pDataFinal,
                                                 const QString &pTipoFulfillment, const QString &pTabela,
                                                 const QString &sPfPecas, const QString &pAnoMesTabela, int, int,
                                                 int PPItem, int PUItem)
{
    // Groups and brands play no part here; only the item range does.
    const TFiltroPecas f = Filtro(pEmpresa, pRevenda, pItemEstoque, pDataInicial, pDataFinal, QString(), QString(),
                                  PPItem, PUItem, sPfPecas);
    // Reads this parameter for the application's current company and dealer, like
    // ObtemTransacoesNaoConsiderar.
    const QString tipoParametro = dmConexao->ExecutaSQLString(
        QStringLiteral("SELECT TIPO_TRANSACAO_NFFULFILL FROM PEC_PARAMETRO WHERE EMPRESA = ? AND REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    QString tabela = TabelaSQL(pTabela, QStringLiteral("tabela de estoque"));
    // As in the third-party builder, the year-month text is kept only with a caller-chosen table.
    QString anoMes = pAnoMesTabela;
    if (tabela.isEmpty()) {
        tabela = kTabelaEstoque;
        anoMes.clear();
    }
    const QString fimData = f.ComDatas() ? QStringLiteral(" AND FMC.DTA_ENTRADA_SAIDA <= %1 ").arg(f.fim) : QString();
    // The range is tested on the given column only when no single item is chosen. Example: item 0,
    // range 10 to 20 adds ">= 10" and "<= 20".
    auto itens = [&f](const QString &coluna) {
        QString s = f.Item(coluna);
        if (f.item <= 0) {
            if (f.primeiro != 0)
                s += QStringLiteral(" AND %1 >= %2 ").arg(coluna).arg(f.primeiro);
            if (f.ultimo != 0)
                s += QStringLiteral(" AND %1 <= %2 ").arg(coluna).arg(f.ultimo);
        }
        return s + f.Pecas(coluna);
    };
    // All three selects use FMDL as the row alias, whichever row table they read. The marker
    // becomes an extra TIP column after the shared list.
    auto select = [&](const QString &marcador, const QString &tabelaLinha, const QString &juncaoItem,
                      const QString &estoque, bool operacaoFiscal, const QString &condicao) {
        TColunasMovimento c;
        c.linha = QStringLiteral("FMDL");
        c.codigoItem = QStringLiteral("PIE.ITEM_ESTOQUE");
        c.quantidade = QStringLiteral("FMDL.QUANTIDADE");
        c.segundaQuantidade = c.quantidade;
        c.total = c.quantidade;
        // Only item rows supply an order column; free-description rows get a typed NULL.
        c.pedido = tabelaLinha == QLatin1String("FAT_MOVIMENTO_ITEM") ? QStringLiteral("FMDL.PEDIDO")
                                                                      : QStringLiteral("CAST(NULL AS INTEGER)");
        c.tipo = QStringLiteral(
            "(select TIPO FROM FAT_TIPO_TRANSACAO FTT3 WHERE FTT3.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)");
        // Every fulfillment select drops the substitution column, so the three parts keep equal
        // column counts.
        c.substituicao = false;
        return QStringLiteral("SELECT") + Colunas(c) + QStringLiteral(", %1 TIP").arg(marcador) +
               JuncoesMovimento(tabelaLinha, c, juncaoItem, estoque, operacaoFiscal, false) +
               QStringLiteral(" WHERE FMC.STATUS = 'F' AND FMC.EMPRESA = %1 AND FMC.REVENDA IN (%2) ")
                   .arg(f.empresa)
                   .arg(f.revendas) +
               condicao + fimData + itens(QStringLiteral("PIE.ITEM_ESTOQUE"));
    };
    // The requested fulfillment subtype is a single literal inside the IN list.
    const QString subtipo =
        QStringLiteral(" and (FTT.SUBTIPO_TRANSACAO in (%1)) ").arg(LiteralSQL(pTipoFulfillment));
    // Three parts: 'X' rows from item rows with the chosen table, year-month text and fiscal-book
    // flag; 'X' rows from free-description rows matched by public code on the default table; and
    // 'S' rows of the parameter's transaction type, which need no CFO join because their condition
    // does not use it.
    return select(QStringLiteral("'X'"), QStringLiteral("FAT_MOVIMENTO_ITEM"), ItemDaLinha(QStringLiteral("FMDL")),
                  tabela, true, anoMes + QStringLiteral(" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S' ") + subtipo) +
           QStringLiteral(" UNION ALL ") +
           select(QStringLiteral("'X'"), QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE"), ItemPublico(QStringLiteral("PIE")),
                  kTabelaEstoque, true, subtipo) +
           QStringLiteral(" UNION ALL ") +
           select(QStringLiteral("'S'"), QStringLiteral("FAT_MOVIMENTO_ITEM"), ItemDaLinha(QStringLiteral("FMDL")),
                  kTabelaEstoque, false,
                  QStringLiteral(" and (FTT.TIPO_TRANSACAO in (%1)) ").arg(LiteralSQL(tipoParametro)));
}

} // namespace ombrexa
