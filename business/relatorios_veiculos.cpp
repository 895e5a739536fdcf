// Report SQL of the vehicle stock inventory, of vehicles held by third parties and of vehicle costing.

#include "app/aplicacao.h"
#include "business/argumentos_sql.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "util/datas.h"
#include "util/filtros_sql.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// The key columns of the vehicle's entry invoice against a header alias.
QString ChaveEntrada(const QString &capa)
{
    // Each pair maps a column of the invoice header named by capa to the vehicle's copy of its
    // entry-invoice key. For example, ChaveEntrada("FCE") gives six equalities joined by AND,
    // starting with "FCE.EMPRESA = VV.EMPRESA_NFENTRADA AND FCE.REVENDA = VV.REVENDA_NFENTRADA".
    // The outer statement must therefore expose the vehicle table as VV.
    QStringList partes;
    const char *const colunas[][2] = {{"EMPRESA", "EMPRESA_NFENTRADA"},
                                      {"REVENDA", "REVENDA_NFENTRADA"},
                                      {"NUMERO_NOTA_FISCAL", "NUMERO_NOTA_NFENTRADA"},
                                      {"SERIE_NOTA_FISCAL", "SERIE_NOTA_NFENTRADA"},
                                      {"TIPO_TRANSACAO", "TIPO_TRANSACAO_NFENTRADA"},
                                      {"CONTADOR", "CONTADOR_NFENTRADA"}};
    for (const auto &c : colunas)
        partes << QStringLiteral("%1.%2 = VV.%3").arg(capa, QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
    return partes.join(QStringLiteral(" AND "));
}

// The fragment must end with an open parenthesis, and this closes it. For example, " AND
// VV.SITUACAO IN (" with "'A','B'" becomes " AND VV.SITUACAO IN ('A','B') ". An empty list drops
// the whole condition. The list is inserted as given, so it must already be SQL text.
QString Condicao(const QString &fragmento, const QString &lista)
{
    return lista.isEmpty() ? QString() : fragmento + lista + QStringLiteral(") ");
}

// The " AND " prefix is added only when MontaFiltroIn returns text, so an empty result leaves the
// statement unchanged. The callers pass 995 or 900 as tamanho.
QString FiltroIn(const QString &coluna, const QString &lista, int tamanho)
{
    const QString f = MontaFiltroIn(coluna, lista, tamanho, true);
    return f.isEmpty() ? QString() : QStringLiteral(" AND ") + f;
}

// A column reference of the caller's statement ("VPR" or "VPR.X"); anything else raises.
QString Alias(const QString &alias)
{
    // The pattern accepts one identifier: a letter or underscore first, then letters, digits,
    // underscores or dollar signs. Spaces, quotes, dots and operators fail, so nothing but a name
    // reaches the SQL text. The expression is compiled once, because it is static.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!re.match(alias).hasMatch())
        throw Exception(QStringLiteral("Apelido de tabela inválido para o custeio do veículo: [%1].").arg(alias));
    return alias;
}

// The per-row accounting cost of a vehicle movement MV at the date (the past-date inventory's rule).
QString CustoPorLinha(const QString &data, bool despesas)
{
    // The statement is left without a closing parenthesis after its WHERE. This lets the result
    // add "AND MCC.DTA_ENTRADA_SAIDA > date" in one use and nothing in the other. It finds
    // finished movements of modality 'C' for the vehicle outside series 'EV'.
    const QString movimentosC = QStringLiteral(
        "SELECT 1 FROM FAT_MOVIMENTO_VEICULO MVC INNER JOIN FAT_MOVIMENTO_CAPA MCC ON (%1) WHERE MVC.EMPRESA = "
        "VV.EMPRESA AND MVC.VEICULO = VV.VEICULO AND MCC.STATUS = 'F' AND MCC.MODALIDADE = 'C' AND "
        "MCC.SERIE_NOTA_FISCAL <> 'EV'")
                                    .arg(ChaveNota(QStringLiteral("MCC"), QStringLiteral("MVC")));
    // This sums the vehicle's finished plain entries (type 'E', subtype 'N') up to the date. It
    // takes the cost of each item, or its total when the cost is zero. COALESCE turns "no rows"
    // into 0.
    const QString entradas = QStringLiteral(
        "(SELECT COALESCE(SUM(CASE WHEN MVS.VAL_CUSTO = 0 THEN MVS.VAL_TOTAL ELSE MVS.VAL_CUSTO END), 0) "
        "FROM FAT_MOVIMENTO_VEICULO MVS INNER JOIN FAT_MOVIMENTO_CAPA MCS ON (%1) "
        "INNER JOIN FAT_TIPO_TRANSACAO TTS ON (TTS.TIPO_TRANSACAO = MCS.TIPO_TRANSACAO) "
        "WHERE MVS.EMPRESA = VV.EMPRESA AND MVS.VEICULO = VV.VEICULO AND MCS.STATUS = 'F' AND "
        "MCS.SERIE_NOTA_FISCAL <> 'EV' AND MCS.DTA_ENTRADA_SAIDA <= %2 AND TTS.SUBTIPO_TRANSACAO = 'N' AND "
        "TTS.TIPO = 'E')")
                                 .arg(ChaveNota(QStringLiteral("MCS"), QStringLiteral("MVS")), data);
    // This is the freight of the vehicle's freight notes entered up to the date. It is matched by
    // MV's company, branch and vehicle, so it needs a movement row aliased MV, and it gives 0 when
    // there are none.
    const QString frete = QStringLiteral(
        "COALESCE((SELECT SUM(VNF.VAL_FRETE) FROM VEI_NOTA_FRETE VNF WHERE VNF.EMPRESA = MV.EMPRESA AND "
        "VNF.REVENDA = MV.REVENDA AND VNF.VEICULO = MV.VEICULO AND VNF.DTA_ENTRADA <= %1), 0)")
                              .arg(data);
    // This is the default value of a row: its cost, or its total when the cost is zero.
    QString resto = QStringLiteral("CASE WHEN MV.VAL_CUSTO = 0 THEN MV.VAL_TOTAL ELSE MV.VAL_CUSTO END");
    // With expenses, the row's cost is raised by the net of signed expenses up to the date that
    // count toward accounting cost. For example, a '-' expense of 500 and a '+' expense of 200 add
    // 300. The sum applies only when the vehicle has costing rows and some active formula line has
    // incidence 'O' and '+' accounting cost; otherwise it adds 0.
    if (despesas)
        // The signs are stored from the expense's point of view: a '-' expense raises the vehicle's cost.
        resto = QStringLiteral(
                    "MV.VAL_CUSTO + COALESCE((SELECT SUM(CASE WHEN VD.SINAL = '-' THEN VDV.VAL_DESPESA_VEICULO WHEN "
                    "VD.SINAL = '+' THEN -VDV.VAL_DESPESA_VEICULO ELSE 0 END) FROM VEI_DESPESA_VEICULO VDV "
                    "INNER JOIN VEI_DESPESA VD ON (VD.EMPRESA = VDV.EMPRESA AND VD.DESPESA = VDV.DESPESA) "
                    "WHERE VDV.EMPRESA = VV.EMPRESA AND VDV.VEICULO = VV.VEICULO AND VD.COMPOE_CUSTO_CONTABIL = 'S' "
                    "AND VDV.DTA_DESPESA_VEICULO <= %1 AND EXISTS (SELECT 1 FROM VEI_VEICULO_CUSTEIO VVC WHERE "
                    "VVC.EMPRESA = VV.EMPRESA AND VVC.VEICULO = VV.VEICULO) AND EXISTS (SELECT 1 FROM "
                    "VEI_FORMULA_LINHA VFL WHERE VFL.INCIDENCIA = 'O' AND VFL.CUSTO_CONTABIL = '+' AND "
                    "VFL.STATUS = 'A')), 0)")
                    .arg(data);
    // Placeholder %1 occurs twice, and the multi-argument arg fills every occurrence in one pass.
    // Trace: stored cost 10000 against MV.VAL_CUSTO 9000 skips the first case. A 'C' movement
    // exists, dated after the date, so the result takes entradas, say 8000, plus freight 300,
    // giving 8300. With no 'C' movement after the date, the stored 10000 is used, plus freight.
    // With no 'C' movement at all, the result is resto.
    return QStringLiteral("(CASE WHEN VV.VAL_CUSTO_CONTABIL = MV.VAL_CUSTO THEN VV.VAL_CUSTO_CONTABIL "
                          "WHEN EXISTS (%1) THEN (CASE WHEN EXISTS (%1 AND MCC.DTA_ENTRADA_SAIDA > %2) THEN %3 "
                          "ELSE VV.VAL_CUSTO_CONTABIL END) + %4 ELSE %5 END)")
        .arg(movimentosC, data, entradas, frete, resto);
}

// This is the highest fiscal operation code among the items of the vehicle's entry invoice,
// correlated to VV.
QString CfopEntrada()
{
    return QStringLiteral("(SELECT MAX(MVE.CODFISCAL_OPERACAO) FROM FAT_MOVIMENTO_VEICULO MVE WHERE %1 AND "
                          "MVE.VEICULO = VV.VEICULO)")
        .arg(ChaveEntrada(QStringLiteral("MVE")));
}

// A null NCM segment on the vehicle is treated as segment 1 when looking up the CEST of its fiscal
// class.
QString Cest()
{
    return QStringLiteral("(SELECT PCF.CEST FROM PEC_CLASS_FISCAL PCF WHERE PCF.CLASSIFICACAO = VV.POSICAO_FISCAL "
                          "AND PCF.COD_SEGMENTO_NCM = COALESCE(VV.COD_SEGMENTO_NCM, 1))");
}

// This is the highest identification among service records with the vehicle's chassis. It is NULL
// when there are none.
QString Identificacao()
{
    return QStringLiteral("(SELECT MAX(OFI2.IDENTIFICACAO) FROM OFI_FICHA_SEGUIMENTO OFI2 WHERE OFI2.CHASSI = "
                          "VV.CHASSI)");
}

// Whether the titles of the vehicle's entry invoice are still open (payments up to the date with referencia).
QString SituacaoPagar(bool referencia, const QString &data)
{
    // The FROM and WHERE tail is shared by an existence test and a sum of title values, so both
    // see the same titles of the entry invoice.
    const QString titulos = QStringLiteral(
        "FROM FIN_TITULO FT INNER JOIN FAT_MOVIMENTO_CAPA FCE ON (FT.EMPRESA = FCE.EMPRESA AND FT.REVENDA = "
        "FCE.REVENDA AND FT.OPERACAO = FCE.OPERACAO) WHERE %1")
                                .arg(ChaveEntrada(QStringLiteral("FCE")));
    // Payments on those titles are limited to the date only when referencia is set. The result
    // reads 'Pend.' when the titles sum to more than the payments, 'Pago ' otherwise, and '' when
    // the invoice has no titles. For example, titles of 1000 with 600 paid give 'Pend.'.
    const QString pagamentos =
        QStringLiteral("(SELECT COALESCE(SUM(FP.VAL_PAGAMENTO), 0) FROM FIN_TITULO_PAGAMENTO FP INNER JOIN FIN_TITULO "
                       "FT ON (FP.EMPRESA = FT.EMPRESA AND FP.REVENDA = FT.REVENDA AND FP.TITULO = FT.TITULO AND "
                       "FP.DUPLICATA = FT.DUPLICATA AND FP.TIPO = FT.TIPO AND FP.CLIENTE = FT.CLIENTE) "
                       "INNER JOIN FAT_MOVIMENTO_CAPA FCE ON (FT.EMPRESA = FCE.EMPRESA AND FT.REVENDA = FCE.REVENDA "
                       "AND FT.OPERACAO = FCE.OPERACAO) WHERE %1%2)")
            .arg(ChaveEntrada(QStringLiteral("FCE")),
                 referencia ? QStringLiteral(" AND FP.DTA_PAGAMENTO <= ") + data : QString());
    // Each branch typed on its own: a CASE of bare literals would pad the empty text to five blanks.
    return QStringLiteral("CAST(CASE WHEN EXISTS (SELECT 1 %1) THEN (CASE WHEN (SELECT SUM(FT.VAL_TITULO) %1) > %2 "
                          "THEN CAST('Pend.' AS VARCHAR(5)) ELSE CAST('Pago ' AS VARCHAR(5)) END) "
                          "ELSE CAST('' AS VARCHAR(5)) END AS VARCHAR(5))")
        .arg(titulos, pagamentos);
}

// The filter applies only for two-brand branches and the four codes below; any other code adds
// nothing. "_OUTROS" excludes the other brand rather than selecting others. For example,
// CITR_OUTROS keeps CITR and every brand except PEUG.
QString MarcaBi(bool biMarca, const QString &marca)
{
    if (!biMarca)
        return {};
    if (marca == QLatin1String("CITR"))
        return QStringLiteral(" AND VF.MARCA = 'CITR' ");
    if (marca == QLatin1String("CITR_OUTROS"))
        return QStringLiteral(" AND VF.MARCA <> 'PEUG' ");
    if (marca == QLatin1String("PEUG"))
        return QStringLiteral(" AND VF.MARCA = 'PEUG' ");
    if (marca == QLatin1String("PEUG_OUTROS"))
        return QStringLiteral(" AND VF.MARCA <> 'CITR' ");
    return {};
}

// A tipo of 0 keeps new vehicles ('N') and 1 keeps used ones ('U'). Any other value adds no
// filter.
QString TipoVeiculo(int tipo)
{
    if (tipo == 0)
        return QStringLiteral(" and VV.NOVO_USADO = 'N'");
    if (tipo == 1)
        return QStringLiteral(" and VV.NOVO_USADO = 'U'");
    return {};
}

// These select the value column and the formula-line flags that ValorCusteio sums.
enum class TValorCusteio { Historico, Presente, LucroBruto, LucroGerencial };

// Both aliases are checked before any text is built, so an invalid one raises without a partial
// result. Only Historico reads VAL_HISTORICO; the other three kinds read VAL_PRESENTE.
QString ValorCusteio(TValorCusteio tipo, const QString &vcr_proposta, const QString &vcr_veiculo)
{
    const QString p = Alias(vcr_proposta);
    const QString v = Alias(vcr_veiculo);
    const QString valor = tipo == TValorCusteio::Historico ? QStringLiteral("VAL_HISTORICO")
                                                            : QStringLiteral("VAL_PRESENTE");
    QString soma, subtrai;
    switch (tipo) {
    case TValorCusteio::Historico:
    case TValorCusteio::Presente:
        // Total cost adds lines flagged '+' and also base lines (type 'B') whose incidence is an
        // opening or closing parenthesis. It subtracts lines flagged '-'.
        soma = QStringLiteral(" AND (VFL.CUSTO_TOTAL = '+' or (VFL.TIPO = 'B' AND (VFL.INCIDENCIA = '(' OR "
                              "VFL.INCIDENCIA = ')'))) ");
        subtrai = QStringLiteral(" AND VFL.CUSTO_TOTAL = '-' ");
        break;
    case TValorCusteio::LucroBruto:
        soma = QStringLiteral(" AND VFL.LUCRO_BRUTO = '+' ");
        subtrai = QStringLiteral(" AND VFL.LUCRO_BRUTO = '-' ");
        break;
    case TValorCusteio::LucroGerencial:
        soma = QStringLiteral(" AND VFL.MARGEM_CONTRIBUICAO = '+' ");
        subtrai = QStringLiteral(" AND VFL.MARGEM_CONTRIBUICAO = '-' ");
        break;
    }
    // The managerial margin skips line types B and C and does not filter by status. The other
    // kinds keep only active lines.
    const QString linhas = tipo == TValorCusteio::LucroGerencial ? QStringLiteral(" AND VFL.TIPO NOT IN ('B', 'C') ")
                                                                  : QStringLiteral(" AND VFL.STATUS = 'A' ");
    // soma1 stops after the link condition, and the returned text closes the subquery and its
    // COALESCE. The shape is (COALESCE((SELECT SUM … AND plus-flag AND lines), 0) -
    // COALESCE((SELECT SUM … AND minus-flag AND lines), 0)). A missing side therefore counts as 0.
    auto diferenca = [&](const QString &tabela, const QString &vinculo) {
        const QString soma1 = QStringLiteral("COALESCE((SELECT SUM(VVC.%1) FROM %2 VVC, VEI_FORMULA_LINHA VFL WHERE "
                                             "VFL.EMPRESA = VVC.EMPRESA AND VFL.FORMULA = VVC.FORMULA AND "
                                             "VFL.LINHA_FORMULA = VVC.LINHA_FORMULA AND %3")
                                  .arg(valor, tabela, vinculo);
        return QStringLiteral("(%1%2%3), 0) - %1%4%3), 0))").arg(soma1, soma, linhas, subtrai);
    };
    // A proposal with no costing calculation date reads the vehicle's current costing rows through
    // the vehicle alias. Otherwise it reads the historical rows of that proposal, keyed by the
    // proposal's vehicle company, vehicle, branch and proposal number.
    return QStringLiteral(" CASE WHEN %1.DTA_CALCULO_CUSTEIO IS NULL THEN %2 ELSE %3 END ")
        .arg(p,
             diferenca(QStringLiteral("VEI_VEICULO_CUSTEIO"),
                       QStringLiteral("VVC.EMPRESA = %1.EMPRESA AND VVC.VEICULO = %1.VEICULO").arg(v)),
             diferenca(QStringLiteral("VEI_VEICULO_CUSTEIO_HISTORICO"),
                       QStringLiteral("VVC.EMPRESA = %1.EMPRESA_VEICULO AND VVC.VEICULO = %1.VEICULO AND "
                                      "VVC.REVENDA = %1.REVENDA AND VVC.PROPOSTA = %1.PROPOSTA")
                           .arg(p)));
}

} // namespace

// The single branch is turned into its decimal text, and the call goes to the list-of-branches
// overload.
QString TdmFuncoesGerais::MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo,
                                   bool bPfSituacaoPagar, bool bPfIdentificacao, bool bPfDatasPassadas,
                                   TDateTime tPfDataInventario, const QString &sPfTipoTransacao,
                                   const QString &sPfSituacoes, const QString &sPfCategoriaVeiculo,
                                   const QString &sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                                   bool bPfConsideraDespesas, const QString &sPfCategoriaVeiculoDesconsiderar,
                                   const QString &sPfOutrasMarcas, const QString &sPfVeiculos, bool bPfRevendaBiMarca,
                                   const QString &sPfMarca, bool bCat42, bool bPfDesconsideraServicos,
                                   const QString &sPfComb, const QString &sPfFamilia)
{
    return MontaSQL(iPfEmpresa, QString::number(iPfRevenda), iPfSelecao, iPfTipoVeiculo, bPfSituacaoPagar,
                    bPfIdentificacao, bPfDatasPassadas, tPfDataInventario, sPfTipoTransacao, sPfSituacoes,
                    sPfCategoriaVeiculo, sPfModelos, bPfOrdenar, bPfSituacaoPagarReferencia, bPfConsideraDespesas,
                    sPfCategoriaVeiculoDesconsiderar, sPfOutrasMarcas, sPfVeiculos, bPfRevendaBiMarca, sPfMarca,
                    bCat42, bPfDesconsideraServicos, sPfComb, sPfFamilia);
}

// Every raw filter passes through ListaSQL or RevendasSQL before it is placed in SQL, and an empty
// list later drops its condition. The date is formatted for the current database by DataPSql.
QString TdmFuncoesGerais::MontaSQL(int iPfEmpresa, const QString &sPfRevendas, int iPfSelecao, int iPfTipoVeiculo,
                                   bool bPfSituacaoPagar, bool bPfIdentificacao, bool bPfDatasPassadas,
                                   TDateTime tPfDataInventario, const QString &sPfTipoTransacao,
                                   const QString &sPfSituacoes, const QString &sPfCategoriaVeiculo,
                                   const QString &sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                                   bool bPfConsideraDespesas, const QString &sPfCategoriaVeiculoDesconsiderar,
                                   const QString &sPfOutrasMarcas, const QString &sPfVeiculos, bool bPfRevendaBiMarca,
                                   const QString &sPfMarca, bool bCat42, bool bPfDesconsideraServicos,
                                   const QString &sPfComb, const QString &sPfFamilia)
{
    const QString revendas = RevendasSQL(sPfRevendas);
    const QString tipos = ListaSQL(sPfTipoTransacao, QStringLiteral("tipos de transação"));
    const QString situacoes = ListaSQL(sPfSituacoes, QStringLiteral("situações"));
    const QString categorias = ListaSQL(sPfCategoriaVeiculo, QStringLiteral("categorias"));
    const QString semCategorias = ListaSQL(sPfCategoriaVeiculoDesconsiderar, QStringLiteral("categorias"));
    const QString combustiveis = ListaSQL(sPfComb, QStringLiteral("combustíveis"));
    const QString familias = ListaSQL(sPfFamilia, QStringLiteral("famílias"));
    const QString banco = m_apl->BancoDados();
    const QString data = DataPSql(banco, tPfDataInventario);

    // These flags are kept in members because MontaSQLQtdVeicTerceiros, called after this method,
    // reads bPvConsideraDespesas when it rebuilds the cost column.
    bPvConsideraDespesas = bPfConsideraDespesas;
    bPvDesconsideraServicos = bPfDesconsideraServicos;

    // Past-date mode groups by the company and branch of the movement header. The current mode
    // groups by the vehicle's company and origin branch.
    const QString prefixo = bPfDatasPassadas ? QStringLiteral("MC.EMPRESA, MC.REVENDA, ")
                                             : QStringLiteral("VV.EMPRESA, VV.REVENDA_ORIGEM, ");
    const QString quebras = bPfDatasPassadas
                                ? QStringLiteral(", MC.EMPRESA QUEBRA_EMPRESA, MC.REVENDA QUEBRA_REVENDA ")
                                : QStringLiteral(", VV.EMPRESA QUEBRA_EMPRESA, VV.REVENDA_ORIGEM QUEBRA_REVENDA ");
    // Each of the four column orders behind iPfSelecao also serves as the GROUP BY of the
    // past-date statement.
    const QString selecoes[] = {
        QStringLiteral("VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM"),
        QStringLiteral("VV.NOVO_USADO, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM"),
        bPfDatasPassadas
            ? QStringLiteral("VV.NOVO_USADO, MC.DTA_ENTRADA_SAIDA, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL, "
                             "VV.COD_SEGMENTO_NCM")
            : QStringLiteral("VV.NOVO_USADO, VV.DTA_ENTRADA, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL, "
                             "VV.COD_SEGMENTO_NCM"),
        QStringLiteral("VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM")};
    // A value outside 0 to 3 leaves sPvOrdem as an earlier call set it, or empty on the first
    // call.
    if (iPfSelecao >= 0 && iPfSelecao <= 3)
        sPvOrdem = prefixo + selecoes[iPfSelecao];
    // The aliases are removed so ORDER BY names output columns. For example, "MC.EMPRESA,
    // MC.REVENDA, VV.NOVO_USADO" becomes "EMPRESA, REVENDA, NOVO_USADO".
    const QString ordenacao = QString(sPvOrdem).remove(QStringLiteral("MC.")).remove(QStringLiteral("VV."));

    // The DADOS key concatenates the date as YYYY/MM/DD text, the transaction type and the invoice
    // number. Text in that date form sorts in date order, so MAX picks the latest movement.
    const bool sqlServer = banco == QLatin1String("SQLSERVER");
    if (banco == QLatin1String("ORACLE") || banco == QLatin1String("INTERBASE")) {
        const bool oracle = banco == QLatin1String("ORACLE");
        sPvDtaEntr = oracle ? QStringLiteral("TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')")
                            : QStringLiteral("CAST(VV.DTA_ENTRADA AS DATE)");
        sPvDtaEntrSai = oracle ? QStringLiteral("TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')")
                               : QStringLiteral("CAST(MC.DTA_ENTRADA_SAIDA AS DATE)");
        sPvTipo = QStringLiteral("MAX(%1||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO ").arg(sPvDtaEntrSai);
        sPvTipo1 = QStringLiteral("%1||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO ").arg(sPvDtaEntr);
    } else {
        sPvDtaEntr = QStringLiteral("convert(varchar, VV.DTA_ENTRADA, 111)");
        sPvDtaEntrSai = QStringLiteral("convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)");
        // SQL Server concatenates with + and needs the numeric invoice number cast to varchar. Its
        // style 111 formats dates as yyyy/mm/dd.
        if (sqlServer) {
            sPvTipo = QStringLiteral("max(convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)+TT.TIPO+"
                                     "cast(MC.NUMERO_NOTA_FISCAL as varchar)) DADOS, TT.TIPO ");
            sPvTipo1 = QStringLiteral("convert(varchar, VV.DTA_ENTRADA, 111)+'E'+cast(VV.NUMERO_NOTA_NFENTRADA as "
                                      "varchar) DADOS, 'E' TIPO");
        } else {
            // No report runs these on DB2; its forms keep the standard concatenation.
            sPvTipo = QStringLiteral("max(convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)||TT.TIPO||MC.NUMERO_NOTA_FISCAL) "
                                     "DADOS, TT.TIPO ");
            sPvTipo1 = QStringLiteral("convert(varchar, VV.DTA_ENTRADA, 111)||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, "
                                      "'E' TIPO");
        }
    }

    // The pending-payment expression is built only when asked for. Otherwise both modes select an
    // empty one-character literal under the same name.
    const QString situacaoPagar = bPfSituacaoPagar ? SituacaoPagar(bPfSituacaoPagarReferencia, data) : QString();
    // Without identification the column is still selected, as '', so the result keeps the same
    // columns.
    const QString identificacao = bPfIdentificacao ? QStringLiteral(", %1 IDENTIFICACAO").arg(Identificacao())
                                                   : QStringLiteral(", '' IDENTIFICACAO");
    // The services value from DesconsideraServicos is subtracted from the accounting cost in both
    // modes.
    const QString servicos = DesconsideraServicos(QStringLiteral("VV.EMPRESA"), QStringLiteral("VV.REVENDA_ORIGEM"),
                                                  QStringLiteral("VV.CHASSI"));
    // The member flag bPbMontaSQLMostraMarca adds VF.MARCA to the selected columns and, in
    // past-date mode, to the GROUP BY.
    const QString marca = bPbMontaSQLMostraMarca ? QStringLiteral(", VF.MARCA") : QString();
    const QString comuns = QStringLiteral(
                               ", VV.CEST CEST_ITEM%1, CAST(MO.DES_MODELO AS VARCHAR(50)) DES_MODELO, VV.FORMULA, "
                               "VV.CATEGORIA_VEICULO, MO.MODELO%2, ")
                               .arg(identificacao, marca);
    // With "N" the vehicle's brand must equal the branch's brand; any other non-empty value
    // requires a different brand.
    const QString operadorMarca = sPfOutrasMarcas == QLatin1String("N") ? QStringLiteral("=") : QStringLiteral("<>");

    QString sql;
    if (bPfDatasPassadas) {
        // With bCat42 the inventory date itself is excluded ("<"). Otherwise it is included. The
        // same limit applies to the main join, to the later adjustments and to the choice of the
        // latest movement.
        const QString limite = (bCat42 ? QStringLiteral(" < ") : QStringLiteral(" <= ")) + data;
        // The row cost plus later adjustments, minus services, is wrapped in MAX because the
        // statement groups the rows of one movement.
        sPbSQLValCustoContabil = QStringLiteral("MAX(%1 + COALESCE(AJST.VAL_AJUSTE_POSTERIOR,0) - %2) "
                                                "VAL_CUSTO_CONTABIL, MAX(%3) CFOP_ENTRADA, ")
                                     .arg(CustoPorLinha(data, bPfConsideraDespesas), servicos, CfopEntrada());
        // This is cleared so that MontaSQLQtdVeicTerceiros sees the past-date mode and leaves its
        // GROUP BY without entry-invoice columns.
        sPvSQLValCustoContabilGoupBy.clear();
        // AJST nets the finished adjustments (subtype 'A') up to the limit, adding exits ('S') and
        // subtracting everything else. Each chained arg fills the lowest remaining placeholder: %1
        // takes the MC/MV join, %2 the company, and the last call fills %3, both %4 and %5. The
        // inner join on service records drops vehicles whose chassis has no record.
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE, ") + sPvOrdem + quebras +
              QStringLiteral(", %1 CEST").arg(Cest()) + comuns +
              (bPfSituacaoPagar ? QStringLiteral("MAX(%1) SITUACAO_PAGAR, ").arg(situacaoPagar)
                                : QStringLiteral("cast('' as varchar(1)) SITUACAO_PAGAR, ")) +
              sPbSQLValCustoContabil + sPvTipo +
              QStringLiteral(
                  " FROM VEI_VEICULO VV INNER JOIN FAT_MOVIMENTO_VEICULO MV ON (MV.EMPRESA = VV.EMPRESA AND "
                  "MV.VEICULO = VV.VEICULO) INNER JOIN FAT_MOVIMENTO_CAPA MC ON (%1 AND MC.EMPRESA = %2 AND "
                  "MC.REVENDA IN (%3) AND MC.SERIE_NOTA_FISCAL <> 'EV' AND MC.STATUS = 'F' AND MC.MODALIDADE <> 'C' "
                  "AND MC.DTA_ENTRADA_SAIDA%4) "
                  "INNER JOIN VEI_MODELO MO ON (MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO) "
                  "INNER JOIN VEI_FAMILIA VF ON (VF.EMPRESA = MO.EMPRESA AND VF.FAMILIA = MO.FAMILIA) "
                  "INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO) "
                  "LEFT JOIN (SELECT V.EMPRESA, V.VEICULO, SUM(V.VAL_TOTAL*CASE WHEN T.TIPO = 'S' THEN 1 ELSE -1 END) "
                  "VAL_AJUSTE_POSTERIOR FROM FAT_MOVIMENTO_VEICULO V INNER JOIN FAT_MOVIMENTO_CAPA C ON (%5) "
                  "INNER JOIN FAT_TIPO_TRANSACAO T ON (T.TIPO_TRANSACAO = C.TIPO_TRANSACAO) WHERE C.STATUS = 'F' AND "
                  "C.SERIE_NOTA_FISCAL <> 'EV' AND C.MODALIDADE <> 'C' AND T.SUBTIPO_TRANSACAO = 'A' AND "
                  "C.DTA_ENTRADA_SAIDA%4 GROUP BY V.EMPRESA, V.VEICULO) AJST ON (AJST.EMPRESA = VV.EMPRESA AND "
                  "AJST.VEICULO = VV.VEICULO) "
                  "INNER JOIN OFI_FICHA_SEGUIMENTO OFI ON (OFI.CHASSI = VV.CHASSI) WHERE 1=1 ")
                  .arg(ChaveNota(QStringLiteral("MC"), QStringLiteral("MV")))
                  .arg(iPfEmpresa)
                  .arg(revendas, limite, ChaveNota(QStringLiteral("C"), QStringLiteral("V")));
        // The situation filter applies only when no vehicle list is given, so explicitly listed
        // vehicles are not cut by their situation.
        sql += Condicao(QStringLiteral(" and OFI.COMBUSTIVEL IN ("), combustiveis) +
               Condicao(QStringLiteral(" and VF.FAMILIA IN ("), familias) +
               Condicao(QStringLiteral(" AND MC.TIPO_TRANSACAO IN ("), tipos) +
               (sPfVeiculos.trimmed().isEmpty() ? Condicao(QStringLiteral(" AND VV.SITUACAO IN ("), situacoes)
                                                : QString()) +
               Condicao(QStringLiteral(" AND VV.CATEGORIA_VEICULO IN ("), categorias) +
               Condicao(QStringLiteral(" AND VV.CATEGORIA_VEICULO NOT IN("), semCategorias);
        // Each row's brand is compared with the brand of that row's own movement branch.
        if (!sPfOutrasMarcas.isEmpty())
            sql += QStringLiteral(" AND VF.MARCA %1 (select GR2.MARCA FROM GER_REVENDA GR2 WHERE GR2.EMPRESA = "
                                  "MC.EMPRESA AND GR2.REVENDA = MC.REVENDA) ")
                       .arg(operadorMarca);
        // Models and vehicles are filtered through FiltroIn here, with sizes 995 and 900.
        sql += MarcaBi(bPfRevendaBiMarca, sPfMarca) + FiltroIn(QStringLiteral("VV.MODELO"), sPfModelos, 995) +
               TipoVeiculo(iPfTipoVeiculo) + FiltroIn(QStringLiteral("VV.VEICULO"), sPfVeiculos, 900);
        // Each vehicle contributes the rows of its latest movement in the branches up to the date.
        sql += QStringLiteral(
                   " AND COALESCE(MC.OPERACAO_ORIGINAL, MC.OPERACAO) = (SELECT MAX((SELECT "
                   "COALESCE(MC2.OPERACAO_ORIGINAL, MC2.OPERACAO) FROM FAT_MOVIMENTO_CAPA MC2 INNER JOIN "
                   "FAT_TIPO_TRANSACAO TT2 ON (TT2.TIPO_TRANSACAO = MC2.TIPO_TRANSACAO) WHERE %1 AND MC2.EMPRESA = %2 "
                   "AND MC2.REVENDA IN (%3) AND MC2.SERIE_NOTA_FISCAL <> 'EV' AND MC2.STATUS = 'F' AND "
                   "MC2.MODALIDADE <> 'C' AND TT2.SUBTIPO_TRANSACAO <> 'A' AND MC2.DTA_ENTRADA_SAIDA%4%5)) "
                   "FROM FAT_MOVIMENTO_VEICULO MV2 WHERE MV2.EMPRESA = VV.EMPRESA AND MV2.VEICULO = VV.VEICULO) "
                   "AND 1=1 ")
                   .arg(ChaveNota(QStringLiteral("MC2"), QStringLiteral("MV2")))
                   .arg(iPfEmpresa)
                   .arg(revendas, limite, Condicao(QStringLiteral(" AND MC2.TIPO_TRANSACAO IN ("), tipos));
        // The order columns, the model, the formula, the category and TT.TIPO form the groups, so
        // the MAX expressions collapse the several item rows of one movement.
        sql += QStringLiteral(" GROUP BY %1, MO.DES_MODELO, VV.EMPRESA, VV.FORMULA, TT.TIPO, VV.CEST, "
                              "VV.CATEGORIA_VEICULO, MO.MODELO%2 ")
                   .arg(sPvOrdem, marca);
    } else {
        // Only SQL Server needs + and a cast. Each use formats a copy, so juncao keeps its
        // placeholder.
        const QString juncao = sqlServer ? QStringLiteral("+'E'+cast(%1 as varchar)") : QStringLiteral("||'E'||%1");
        // A vehicle with a matching entry-invoice header gets its entry date, 'E' and the entry
        // invoice number. Otherwise it gets the latest finished transfer entry (type 'E', subtype
        // 'T') at its origin branch. The text is kept in sPvDados for MontaSQLQtdVeicTerceiros.
        sPvDados = QStringLiteral(
                       " (CASE WHEN EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FCE WHERE %1) THEN %2%3 ELSE (Select "
                       "MAX(%4%5) FROM FAT_MOVIMENTO_VEICULO MVD INNER JOIN FAT_MOVIMENTO_CAPA MC ON (%6) INNER JOIN "
                       "FAT_TIPO_TRANSACAO TTD ON (TTD.TIPO_TRANSACAO = MC.TIPO_TRANSACAO) WHERE MVD.EMPRESA = "
                       "VV.EMPRESA AND MVD.VEICULO = VV.VEICULO AND MC.REVENDA = VV.REVENDA_ORIGEM AND MC.STATUS = 'F' "
                       "AND TTD.TIPO = 'E' AND TTD.SUBTIPO_TRANSACAO = 'T') END)")
                       .arg(ChaveEntrada(QStringLiteral("FCE")), sPvDtaEntr,
                            QString(juncao).arg(QStringLiteral("VV.NUMERO_NOTA_NFENTRADA")), sPvDtaEntrSai,
                            QString(juncao).arg(QStringLiteral("MC.NUMERO_NOTA_FISCAL")),
                            ChaveNota(QStringLiteral("MC"), QStringLiteral("MVD")));
        // In the current mode the stored accounting cost is used as it is, minus services, and
        // needs no aggregation.
        sPbSQLValCustoContabil = QStringLiteral(" (VV.VAL_CUSTO_CONTABIL - %1) VAL_CUSTO_CONTABIL, %2 CFOP_ENTRADA, ")
                                     .arg(servicos, CfopEntrada());
        // A non-empty copy marks the current mode for MontaSQLQtdVeicTerceiros, which then
        // replaces it with the entry-invoice columns.
        sPvSQLValCustoContabilGoupBy = sPbSQLValCustoContabil;
        // The service record join is required here too, so vehicles without a record for their
        // chassis are left out.
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE,") + sPvOrdem + quebras +
              QStringLiteral(", COALESCE(%1, Null) CEST").arg(Cest()) + comuns + sPbSQLValCustoContabil +
              (bPfSituacaoPagar ? situacaoPagar + QStringLiteral(" SITUACAO_PAGAR, ")
                                : QStringLiteral("cast('' as varchar(1)) SITUACAO_PAGAR, ")) +
              sPvDados + QStringLiteral(" DADOS, ") + sPvTipo1 +
              QStringLiteral(" FROM VEI_VEICULO VV, VEI_MODELO MO, VEI_FAMILIA VF, OFI_FICHA_SEGUIMENTO OFI "
                             "WHERE MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO AND VF.EMPRESA = MO.EMPRESA AND "
                             "VF.FAMILIA = MO.FAMILIA AND OFI.CHASSI = VV.CHASSI AND VV.EMPRESA = %1 AND "
                             "VV.REVENDA_ORIGEM in (%2) ")
                  .arg(iPfEmpresa)
                  .arg(revendas);
        sql += Condicao(QStringLiteral(" AND VV.SITUACAO IN ("), situacoes) +
               Condicao(QStringLiteral(" AND VV.CATEGORIA_VEICULO IN ("), categorias) +
               Condicao(QStringLiteral(" AND VV.CATEGORIA_VEICULO NOT IN("), semCategorias) +
               Condicao(QStringLiteral(" and OFI.COMBUSTIVEL IN ("), combustiveis) +
               Condicao(QStringLiteral(" and VF.FAMILIA IN ("), familias);
        if (!sPfOutrasMarcas.isEmpty())
            // Several branches may be chosen: the brand is compared with each of theirs.
            sql += QStringLiteral(" AND VF.MARCA %1 (select GR2.MARCA FROM GER_REVENDA GR2 WHERE GR2.EMPRESA = %2 "
                                  "AND GR2.REVENDA IN (%3)) ")
                       .arg(sPfOutrasMarcas == QLatin1String("N") ? QStringLiteral("IN") : QStringLiteral("NOT IN"))
                       .arg(iPfEmpresa)
                       .arg(revendas);
        // In this mode models go through ListaSQL and Condicao rather than FiltroIn.
        sql += MarcaBi(bPfRevendaBiMarca, sPfMarca) +
               Condicao(QStringLiteral(" AND VV.MODELO IN ("), ListaSQL(sPfModelos, QStringLiteral("modelos"))) +
               TipoVeiculo(iPfTipoVeiculo) + FiltroIn(QStringLiteral("VV.VEICULO"), sPfVeiculos, 900);
    }
    // The stripped column names are used, followed by CEST.
    if (bPfOrdenar)
        sql += QStringLiteral(" order by ") + ordenacao + QStringLiteral(", CEST");
    return sql;
}

// The three unnamed parameters are not read. The date is required, and the indicator must be an
// integer because it is placed in the statement as a literal column value.
QString TdmFuncoesGerais::MontaSQLQtdVeicTerceiros(int PEmpresa, const QString &PRevenda,
                                                   const QString &PTransaPoderTerceiros,
                                                   const QString &PDataInvVeiculo, const QString &, const QString &,
                                                   const QString &, const QString &PIndicaPropriedade,
                                                   const QString &sPfVeiculos)
{
    const QString revendas = RevendasSQL(PRevenda);
    const QString transacoes = ListaSQL(PTransaPoderTerceiros, QStringLiteral("transações de poder de terceiros"));
    const QString data = DataSQL(PDataInvVeiculo, QStringLiteral("data do inventário"));
    if (data.isEmpty())
        throw Exception(QStringLiteral("Informe a data do inventário."));
    static const QRegularExpression inteiro(QStringLiteral("^\\s*-?\\d+\\s*$"));
    if (!inteiro.match(PIndicaPropriedade).hasMatch())
        throw Exception(QStringLiteral("Indicador de propriedade inválido: [%1].").arg(PIndicaPropriedade));

    // After a current-mode MontaSQL, the group becomes the VV entry-invoice key columns that
    // ChaveEntrada reads, plus the stored cost, each followed by a comma. After past-date mode it
    // stays empty. Repeated calls set the same text.
    if (!sPvSQLValCustoContabilGoupBy.isEmpty())
        sPvSQLValCustoContabilGoupBy = QStringLiteral(
            "VV.EMPRESA_NFENTRADA, VV.REVENDA_NFENTRADA, VV.NUMERO_NOTA_NFENTRADA, VV.TIPO_TRANSACAO_NFENTRADA, "
            "VV.SERIE_NOTA_NFENTRADA, VV.CONTADOR_NFENTRADA, VV.VAL_CUSTO_CONTABIL, ");
    const QString banco = m_apl->BancoDados();
    // The key of a movement is its date text, its transaction type and its operation. For Oracle
    // with indicator "1", the processing time to the minute and a zero-padded operation are used
    // instead. Any other database gets an empty key, which skips the latest-row condition. The MC
    // and TT aliases are swapped for the given ones.
    auto chave = [&](const QString &mc, const QString &tt) {
        QString c;
        if (banco == QLatin1String("ORACLE"))
            c = PIndicaPropriedade.trimmed() == QLatin1String("1")
                    ? QStringLiteral("TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||"
                                     "to_char(MC.OPERACAO,'0000000000')")
                    : QStringLiteral("TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.OPERACAO");
        else if (banco == QLatin1String("INTERBASE"))
            c = QStringLiteral("CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||MC.OPERACAO");
        else if (banco == QLatin1String("SQLSERVER"))
            c = QStringLiteral("convert(varchar, MC.DTA_ENTRADA_SAIDA, 111) + TT.TIPO + CAST(MC.OPERACAO AS "
                               "VARCHAR(10))");
        return c.replace(QStringLiteral("MC."), mc + QLatin1Char('.')).replace(QStringLiteral("TT."), tt + QLatin1Char('.'));
    };
    // These defaults cover a call made without a preceding MontaSQL that set the order or the type
    // columns.
    if (sPvOrdem.isEmpty())
        sPvOrdem = QStringLiteral("VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL");
    if (sPvTipo.isEmpty() && sPvTipo1.isEmpty())
        sPvTipo = QStringLiteral(" TT.TIPO ");
    // The check avoids wrapping twice, since the member keeps the change. For example, " (CASE …)"
    // becomes " MAX((CASE …))", and a second call finds the leading "MAX(" and leaves it.
    if (!sPvDados.isEmpty() && !sPvDados.trimmed().startsWith(QLatin1String("MAX(")))
        sPvDados = QStringLiteral(" MAX(%1)").arg(sPvDados.trimmed());
    // The cost column is rebuilt at this method's date, with the expense flag saved by the last
    // MontaSQL.
    sPbSQLValCustoContabil = QStringLiteral("MAX(%1) VAL_CUSTO_CONTABIL, MAX(%2) CFOP_ENTRADA, ")
                                 .arg(CustoPorLinha(data, bPvConsideraDespesas), CfopEntrada());

    // These columns are both selected and grouped, so the list is written once and used in both
    // places.
    const QString planas = QStringLiteral(
        "MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO, MV.VAL_BASE_ICMS_RETIDO, MV.VAL_ICMS_RETIDO, "
        "MV.BC_OPER_PROPRIA, VV.FORMULA, VV.CATEGORIA_VEICULO, MC.NUMERO_NOTA_FISCAL");
    const QString chaveLinha = chave(QStringLiteral("MC"), QStringLiteral("TT"));
    QString sql = QStringLiteral(" SELECT %1 INDICA_PROPRIEDADE, ").arg(PIndicaPropriedade.trimmed()) + sPvOrdem +
                  QStringLiteral(", MC.DTA_ENTRADA_SAIDA, %1, GCT.ORIGEM ORIGEM_CST, GCT.CODIGO_CST, "
                                 "GCT.OPERACAO_FISCAL, MAX(%2) IDENTIFICACAO, '' SITUACAO_PAGAR, VV.CEST CEST_ITEM, "
                                 "MAX(%3) CEST, ")
                      .arg(planas, Identificacao(), Cest()) +
                  sPbSQLValCustoContabil + (sPvDados.isEmpty() ? QString() : sPvDados + QStringLiteral(" DADOS, ")) +
                  QStringLiteral("CAST(MO.DES_MODELO AS VARCHAR(50)) DES_MODELO, ") + sPvTipo +
                  QStringLiteral(
                      " FROM FAT_MOVIMENTO_VEICULO MV INNER JOIN FAT_MOVIMENTO_CAPA MC ON (%1) "
                      "INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO) "
                      "INNER JOIN VEI_VEICULO VV ON (VV.EMPRESA = MV.EMPRESA AND VV.VEICULO = MV.VEICULO) "
                      "INNER JOIN VEI_MODELO MO ON (MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO) "
                      "LEFT JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = MV.EMPRESA AND GCT.CODIGO_TRIBUTACAO = "
                      "MV.CODTRIBUTACAO_VEICULO) "
                      "WHERE MC.EMPRESA = %2 AND MC.REVENDA IN ( %3 ) AND MC.STATUS = 'F' AND MC.DTA_ENTRADA_SAIDA <= %4")
                      .arg(ChaveNota(QStringLiteral("MC"), QStringLiteral("MV")))
                      .arg(PEmpresa)
                      .arg(revendas, data);
    // The key comparison keeps only the row whose key is the highest among the vehicle's finished
    // movements at the same company and branch up to the date.
    if (!chaveLinha.isEmpty())
        // The row must be the vehicle's latest movement at its company and branch up to the date.
        sql += QStringLiteral(" AND %1 = (SELECT MAX(%2) FROM FAT_MOVIMENTO_VEICULO MV1 INNER JOIN FAT_MOVIMENTO_CAPA "
                              "FMC1 ON (%3) INNER JOIN FAT_TIPO_TRANSACAO TT1 ON (TT1.TIPO_TRANSACAO = "
                              "FMC1.TIPO_TRANSACAO) WHERE MV1.EMPRESA = MV.EMPRESA AND MV1.VEICULO = MV.VEICULO AND "
                              "FMC1.EMPRESA = MC.EMPRESA AND FMC1.REVENDA = MC.REVENDA AND FMC1.STATUS = 'F' AND "
                              "FMC1.DTA_ENTRADA_SAIDA <= %4)")
                   .arg(chaveLinha, chave(QStringLiteral("FMC1"), QStringLiteral("TT1")),
                        ChaveNota(QStringLiteral("FMC1"), QStringLiteral("MV1")), data);
    // The transaction fragment ends with "( " and Condicao adds the closing parenthesis. An empty
    // list adds no filter.
    sql += Condicao(QStringLiteral(" AND TT.TIPO_TRANSACAO IN ( "), transacoes) +
           FiltroIn(QStringLiteral("MV.VEICULO"), sPfVeiculos, 900);
    // The saved group columns end with a comma, so they run straight into the plain columns. For
    // example, empty gives "TT.TIPO, MC.TIPO_TRANSACAO, …", and set gives "TT.TIPO,
    // VV.EMPRESA_NFENTRADA, …, VV.VAL_CUSTO_CONTABIL, MC.TIPO_TRANSACAO, …". ORDER BY reuses
    // sPvOrdem with its aliases.
    sql += QStringLiteral(" GROUP BY %1, MC.DTA_ENTRADA_SAIDA, TT.TIPO, %2%3, GCT.ORIGEM, GCT.CODIGO_CST, "
                          "GCT.OPERACAO_FISCAL, VV.CEST, MO.DES_MODELO ORDER BY %1")
               .arg(sPvOrdem, sPvSQLValCustoContabilGoupBy, planas);
    return sql;
}

QString TdmFuncoesGerais::MontaSQLValorCustoHistorico(const QString &vcr_proposta, const QString &vcr_veiculo)
{
    return ValorCusteio(TValorCusteio::Historico, vcr_proposta, vcr_veiculo);
}

QString TdmFuncoesGerais::MontaSQLValorCustoPresente(const QString &vcr_proposta, const QString &vcr_veiculo)
{
    return ValorCusteio(TValorCusteio::Presente, vcr_proposta, vcr_veiculo);
}

QString TdmFuncoesGerais::MontaSQLValorLucroBruto(const QString &vcr_proposta, const QString &vcr_veiculo)
{
    return ValorCusteio(TValorCusteio::LucroBruto, vcr_proposta, vcr_veiculo);
}

QString TdmFuncoesGerais::MontaSQLValorLucroGerencial(const QString &vcr_proposta, const QString &vcr_veiculo)
{
    return ValorCusteio(TValorCusteio::LucroGerencial, vcr_proposta, vcr_veiculo);
}

// The proposal's present sale value is used first, then the vehicle's, then 0. Both aliases must
// pass the identifier check.
QString TdmFuncoesGerais::MontaSQLValorPresenteVenda(const QString &vcr_proposta, const QString &vcr_veiculo)
{
    return QStringLiteral(" COALESCE(%1.VAL_PRESENTE_VENDA, %2.VAL_PRESENTE_VENDA, 0) ")
        .arg(Alias(vcr_proposta), Alias(vcr_veiculo));
}

} // namespace ombrexa
