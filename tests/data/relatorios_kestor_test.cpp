/*
 * Tests the report datasets of dmRelatoriosKestor, looked up by name through Relatorio. The checks
 * cover each dataset's declared field layout while it is still closed. They also check that
 * display formats appear on numeric fields only when a dataset is opened, and the index order rows
 * take. Other checks cover opening with fewer fields than declared and reading rows from the
 * database with filters, order, edit masks and VAL_ formats. The kValor, kPercentual, kQuantidade
 * and kInteiro patterns are the formats the expected tables compare against.
 */
#include "data/dm_relatorios_kestor.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;

using RelatoriosKestor = teste::AmbienteModulos;

namespace {

// Returns the named dataset. It throws an Exception naming the missing dataset rather than
// returning null, so a wrong name fails the test with that message.
TClientDataSet &Relatorio(const char *nome)
{
    TClientDataSet *cds = dmRelatoriosKestor->Cds(QString::fromLatin1(nome));
    if (!cds)
        throw Exception(QStringLiteral("sem ") + QString::fromLatin1(nome));
    return *cds;
}

const char *const kValor = "###,###,##0.00";
const char *const kPercentual = "##0.00";
const char *const kQuantidade = "##,##0.00";
const char *const kInteiro = "#,###,##0";

} // namespace

TEST_F(RelatoriosKestor, EachReportLayoutIsDeclaredBeforeItsFirstOpen)
{
    // Each case gives a dataset, its field count and the names of its first and last fields.
    struct Caso {
        const char *dataset;
        int campos;
        const char *primeiro;
        const char *ultimo;
    } casos[] = {
        {"cdsRelGer1", 16, "REVENDA", "QTD_ABERTO"},   {"cdsRelGer2", 29, "REVENDA", "REVENDA1"},
        {"cdsRelGer3", 14, "EMPRESA", "TOT_PEDIDO"},   {"cdsRelGer4", 21, "EMPRESA", "VALOR_ATUAL"},
        {"cdsRelGer5", 25, "MARCA", "PER_VLR_ITENS_3"}, {"cdsRelGer6", 22, "MARCA", "PERMANENCIA_ANO"},
        {"cdsRelGer7", 36, "CLIENTE", "DT_COMPRA_VEICULOS"}, {"cdsRelGer8", 21, "GRUPO", "P4_PERC_TOTAL"},
        {"cdsRelGer10", 24, "VENDEDOR", "_ORDEMLINHA"},
        {"cdsRelGer9", 21, "GRUPO", "P4_PERC_TOTAL"},
        {"cdsRazaoTitulos", 25, "DEPARTAMENTO", "NRO_STATUS"},
        {"cdsControleHoras", 16, "EQUIPE", "HR_EXTRAS"},
        {"cdsDIRFDespesas", 19, "CLIENTE", "CNPJ_FONTE_PAGADORA"},
        {"cdsDemoReceita", 21, "TIPO", "PCT_MARGEM"},
        {"cdsOrdemServico", 73, "EMPRESA", "MUNICIPIO_ENTREGA"},
        {"cdsVendasWEBEST", 36, "TIPO_VENDA", "VAL_PREPARACAO"},
        {"cdsVendasWEBESTResumo", 23, "TIPO_VENDA", "VAL_PREPARACAO"},
        {"cdsResVendaServico", 7, "CATEGORIA_SERVICO", "QUANTIDADE"},
        {"cdsFamo1", 18, "MECANICO", "O_ACM"},
        {"cdsFamo2", 18, "MECANICO", "PRES10"},
        {"cdsFamo3", 15, "MECANICO", "O_ACM"},
        {"cdsFamo4", 15, "MECANICO", "PRES10"},
        {"cdsTotFamo3", 15, "IDENTIFICACAO", "O_ACM"},
        {"cdsTotFamo4", 16, "IDENTIFICACAO", "FUNPIN"},
        {"cdsFamo5", 12, "MECANICO", "PRESENCA"},
        {"cdsFamo6", 12, "MECANICO", "O4B"},
        {"cdsFamo7", 3, "ORDEM", "VALOR"},
        {"cdsGiroEstoque", 7, "ANO", "GIRO"},
        {"cdsTotMecanico", 6, "MECANICO", "HORA_EXTRA"},
        {"cdsTotServico", 6, "TIPO_SERVICO", "HORA_EXTRA"},
    };
    // Every dataset must still be closed with its fields already defined. The count is asserted
    // first because the last field is read at index campos - 1.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dataset);
        TClientDataSet &cds = Relatorio(c.dataset);
        EXPECT_FALSE(cds.Active());
        ASSERT_EQ(cds.FieldCount(), c.campos);
        EXPECT_EQ(cds.Fields(0)->FieldName(), QString::fromLatin1(c.primeiro));
        EXPECT_EQ(cds.Fields(c.campos - 1)->FieldName(), QString::fromLatin1(c.ultimo));
    }

    // Spot checks of field type and size; size is 0 for non-string fields and the declared length
    // for strings.
    struct CasoTipo {
        const char *dataset;
        const char *campo;
        TFieldType tipo;
        int tamanho;
    } tipos[] = {
        {"cdsRelGer1", "QTD_REALIZADO", TFieldType::ftInteger, 0},
        {"cdsRelGer1", "NOME", TFieldType::ftString, 40},
        {"cdsRelGer2", "DTA_SOLICITACAO", TFieldType::ftDate, 0},
        {"cdsRelGer2", "CLIENTE", TFieldType::ftString, 70},
        {"cdsRelGer2", "CLASS_ABC", TFieldType::ftString, 1},
        {"cdsRelGer3", "DTA_ENTRADA_SAIDA", TFieldType::ftDateTime, 0},
        {"cdsRelGer3", "QTD_NF", TFieldType::ftInteger, 0},
        {"cdsRelGer4", "QTDE_2", TFieldType::ftInteger, 0},
        {"cdsRelGer4", "QTDE_TOT", TFieldType::ftFloat, 0},
        {"cdsRelGer5", "MARCA", TFieldType::ftString, 4},
        {"cdsRelGer5", "NRO_ITENS_3", TFieldType::ftInteger, 0},
        {"cdsRelGer5", "PER_QTD_ITENS_2", TFieldType::ftFloat, 0},
        {"cdsRelGer6", "NRO_ITENS_COMPRA", TFieldType::ftInteger, 0},
        // Parts count as a quantity with decimals, services and vehicles as whole invoices.
        {"cdsRelGer7", "QTD_NF_PECAS", TFieldType::ftFloat, 0},
        {"cdsRelGer7", "QTD_NF_SERVICOS", TFieldType::ftInteger, 0},
        {"cdsRelGer7", "QTD_NF_VEICULOS", TFieldType::ftInteger, 0},
        {"cdsRelGer7", "TPV_VEICULOS", TFieldType::ftString, 3},
        {"cdsRelGer7", "DTA_ULT_COMPRA", TFieldType::ftDateTime, 0},
        {"cdsRelGer8", "P3_CUSTO_MEDIO", TFieldType::ftFloat, 0},
        {"cdsRelGer10", "MES07", TFieldType::ftFloat, 0},
        {"cdsRelGer10", "TELEFONE", TFieldType::ftString, 20},
        {"cdsRelGer10", "NOME_VENDEDOR_ORD", TFieldType::ftString, 30},
        {"cdsRelGer10", "_ORDEMLINHA", TFieldType::ftString, 20},
        {"cdsRazaoTitulos", "DTA_INICIAL", TFieldType::ftDateTime, 0},
        {"cdsRazaoTitulos", "HISTORICO", TFieldType::ftString, 200},
        {"cdsRazaoTitulos", "DUPLICATA", TFieldType::ftString, 20},
        {"cdsOrdemServico", "OBSERVACAO", TFieldType::ftString, 400},
        {"cdsOrdemServico", "DESCONTO_SERV", TFieldType::ftFloat, 0},
        {"cdsOrdemServico", "USU_FECHAMENTO_FRANQUIA", TFieldType::ftString, 70},
        {"cdsOrdemServico", "DTA_PRIMEIRA_VENDA", TFieldType::ftDate, 0},
        {"cdsVendasWEBEST", "VAL_DESCONTO", TFieldType::ftFloat, 0},
        {"cdsVendasWEBEST", "CHASSI", TFieldType::ftString, 17},
        {"cdsVendasWEBESTResumo", "QTD_VENDA", TFieldType::ftInteger, 0},
        {"cdsFamo1", "I6", TFieldType::ftFloat, 0},
        {"cdsFamo2", "SEMANA", TFieldType::ftString, 3},
        {"cdsTotFamo3", "T_ACM", TFieldType::ftFloat, 0},
        {"cdsFamo7", "DESCRICAO", TFieldType::ftString, 60},
        {"cdsTotServico", "TIPO_SERVICO", TFieldType::ftString, 20},
    };
    for (const CasoTipo &c : tipos) {
        SCOPED_TRACE(std::string(c.dataset) + "." + c.campo);
        TField *campo = Relatorio(c.dataset).FindField(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(campo->DataType(), c.tipo);
        EXPECT_EQ(campo->Size(), c.tamanho);
    }
}

TEST_F(RelatoriosKestor, OpeningAManagementReportGivesItsNumbersTheirFormats)
{
    struct Caso {
        const char *dataset;
        const char *campo;
        // An empty string means the field is expected to keep no format after opening.
        const char *formato; // "": the field keeps no format
    } casos[] = {
        {"cdsRelGer1", "VLR_REALIZADO", kValor},
        {"cdsRelGer1", "VLR_ABERTO", kValor},
        {"cdsRelGer1", "PER_DESCONTO_REALIZADO", kPercentual},
        {"cdsRelGer1", "PER_EFICIENCIA", kPercentual},
        {"cdsRelGer1", "QTD_REALIZADO", ""},
        {"cdsRelGer1", "DES_FECHADO", ""},
        {"cdsRelGer2", "QTD_SOLICITADA", kQuantidade},
        {"cdsRelGer2", "QTD_NF_SAIDA", kQuantidade},
        {"cdsRelGer2", "VLR_NF_ENTRADA", kValor},
        {"cdsRelGer2", "QTD_ALOCADA", ""},
        {"cdsRelGer3", "TOT_PEDIDO", kQuantidade},
        {"cdsRelGer3", "VLR_PEDIDO", kValor},
        {"cdsRelGer3", "NUMERO_NOTA_FISCAL", ""},
        {"cdsRelGer4", "VALOR_2", kValor},
        {"cdsRelGer4", "VALOR_ATUAL", kValor},
        {"cdsRelGer4", "PERCENTUAL_3", kPercentual},
        {"cdsRelGer4", "PERCENTUAL_FAT", kPercentual},
        {"cdsRelGer4", "QTDE_TOT", ""},
        {"cdsRelGer5", "QTD_TOTAL", kQuantidade},
        {"cdsRelGer5", "VLR_TOTAL", kValor},
        {"cdsRelGer5", "VLR_ITENS_3", kValor},
        {"cdsRelGer5", "QTD_ITENS_1", "##,###0.00"},
        {"cdsRelGer5", "PER_NRO_ITENS_1", kPercentual},
        {"cdsRelGer5", "PER_VLR_ITENS_3", kPercentual},
        {"cdsRelGer5", "NRO_ITENS_2", ""},
        {"cdsRelGer6", "QTD_ITENS_ESTOQUE", kValor},
        {"cdsRelGer6", "VLR_PIS_COFINS", kValor},
        {"cdsRelGer6", "PER_MARGEM_CONTRIBUICAO", kPercentual},
        {"cdsRelGer6", "GIRO_MES", kQuantidade},
        {"cdsRelGer6", "PERMANENCIA_ANO", kQuantidade},
        {"cdsRelGer6", "NRO_ITENS_VENDA", ""},
        {"cdsRelGer7", "QTD_NF_PECAS", kInteiro},
        {"cdsRelGer7", "QTD_NF_VEICULOS", kInteiro},
        {"cdsRelGer7", "QTD_TOT_NOTA", kInteiro},
        {"cdsRelGer7", "VLR_NF_PECAS", kValor},
        {"cdsRelGer7", "VLR_MED_SERVICOS", kValor},
        {"cdsRelGer7", "VAL_MED_NOTA", kValor},
        {"cdsRelGer7", "TPV_PECAS", ""},
        {"cdsRelGer7", "RANKING", ""},
        {"cdsRelGer8", "TOT_QTD_ESTOQUE", kInteiro},
        {"cdsRelGer8", "TOT_CUSTO_MEDIO", "###,###,##0"},
        {"cdsRelGer8", "P1_QTD_ESTOQUE", "####,##0"},
        {"cdsRelGer8", "P4_QTD_ITEM", "####,##0"},
        {"cdsRelGer8", "P3_CUSTO_MEDIO", "######,##0"},
        {"cdsRelGer8", "P2_PERC_TOTAL", kPercentual},
        {"cdsRelGer8", "GRUPO", ""},
        {"cdsRelGer10", "MES01", kValor},
        {"cdsRelGer10", "MES12", kValor},
        {"cdsRelGer10", "REALIZAR", kValor},
        {"cdsRelGer10", "MEDIA_TOTAL", ""},
    };
    // All fields are checked for an empty format before any dataset is opened. Merging this loop
    // with the next would check later cases on datasets already opened, and so formatted.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.dataset) + "." + c.campo);
        TField *campo = Relatorio(c.dataset).FindField(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(campo->DisplayFormat(), QString());
    }
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.dataset) + "." + c.campo);
        TClientDataSet &cds = Relatorio(c.dataset);
        // Opened with no data, the dataset is empty, yet it still applies the formats to its
        // fields.
        cds.Open();
        EXPECT_TRUE(cds.IsEmpty());
        EXPECT_EQ(cds.FieldByName(QString::fromLatin1(c.campo))->DisplayFormat(), QString::fromLatin1(c.formato));
    }
}

TEST_F(RelatoriosKestor, RowsFollowTheReportsOrderAndAShorterLayoutStillOpens)
{
    TClientDataSet &vendas = Relatorio("cdsRelGer2");
    // Rows are appended out of order: branch, seller and type as 2.1.1, 1.5.2, 1.5.1 and 1.3.9.
    vendas.Open();
    for (const auto &[revenda, vendedor, tipo] : {std::tuple{2, 1, 1}, {1, 5, 2}, {1, 5, 1}, {1, 3, 9}}) {
        vendas.Append();
        vendas.FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(revenda);
        vendas.FieldByName(QStringLiteral("VENDEDOR"))->SetAsInteger(vendedor);
        vendas.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(tipo);
        vendas.Post();
    }
    QStringList ordem;
    for (vendas.First(); !vendas.Eof(); vendas.Next())
        ordem << QStringLiteral("%1.%2.%3")
                     .arg(vendas.FieldByName(QStringLiteral("REVENDA"))->AsInteger())
                     .arg(vendas.FieldByName(QStringLiteral("VENDEDOR"))->AsInteger())
                     .arg(vendas.FieldByName(QStringLiteral("TIPO"))->AsInteger());
    // Reading back, the rows come sorted by branch, then seller, then type.
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("1.3.9"), QStringLiteral("1.5.1"), QStringLiteral("1.5.2"),
                                  QStringLiteral("2.1.1")}));
    // Expected IndexFieldNames per dataset; an empty string means no index is set.
    const std::pair<const char *, const char *> indices[] = {
        {"cdsRelGer1", ""}, {"cdsRelGer4", "EMPRESA;REVENDA;ITEM_ESTOQUE_PUB"}, {"cdsRelGer5", "MARCA;GRUPO"},
        {"cdsRelGer6", "MARCA;GRUPO"}, {"cdsRelGer8", "GRUPO"}, {"cdsRelGer9", ""}, {"cdsRelGer10", ""},
        {"cdsResVendaServico", "CATEGORIA_SERVICO"}, {"cdsFamo1", "MECANICO;MES;DIA"}, {"cdsFamo2", "MECANICO;MES;DIA"},
        {"cdsFamo3", "MECANICO"}, {"cdsFamo6", "MECANICO"}, {"cdsTotFamo4", "IDENTIFICACAO"}, {"cdsFamo7", "ORDEM"},
        {"cdsGiroEstoque", "GRUPO;ANO;MES"}, {"cdsRelAnaliseVendas", "regiao;cidade;nome"}, {"cdsAgenda", "CONTADOR"}};
    for (const auto &[nome, indice] : indices)
        EXPECT_EQ(Relatorio(nome).IndexFieldNames(), QString::fromLatin1(indice)) << nome;

    // A screen that fills the report with fewer columns gets the formats of those it kept.
    TClientDataSet &resumo = Relatorio("cdsRelGer1");
    // Redefines cdsRelGer1 with two of its declared fields; opening must not throw on the missing
    // ones.
    resumo.DefineCampos({{QStringLiteral("VENDEDOR"), TFieldType::ftInteger, 0},
                         {QStringLiteral("PER_EFICIENCIA"), TFieldType::ftFloat, 0}});
    ASSERT_NO_THROW(resumo.Open());
    // The kept percentage field still gets its format, and VENDEDOR keeps none.
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("PER_EFICIENCIA"))->DisplayFormat(), QString::fromLatin1(kPercentual));
    EXPECT_EQ(resumo.FieldByName(QStringLiteral("VENDEDOR"))->DisplayFormat(), QString());
}

TEST_F(RelatoriosKestor, RowsFromTheTwinComeInTheirOrderAndFormats)
{
    // Three rows belong to menu 42900, inserted with counters 3, 1 and 2; the row for menu 100
    // must be filtered out.
    banco.Executa(QStringLiteral(
        "insert into GER_AGENDAMENTO (MENU, CONTADOR, HORA_GERACAO) values (42900, 3, '2026-01-01 07:30:00');"
        "insert into GER_AGENDAMENTO (MENU, CONTADOR, HORA_GERACAO) values (42900, 1, '2026-01-01 06:00:00');"
        "insert into GER_AGENDAMENTO (MENU, CONTADOR, HORA_GERACAO) values (100, 2, '2026-01-01 08:00:00');"
        "insert into GER_AGENDAMENTO (MENU, CONTADOR, HORA_GERACAO) values (42900, 2, '2026-01-01 09:15:00');"));
    TClientDataSet &agenda = Relatorio("cdsAgenda");
    // The Menu parameter selects menu 42900's rows; they come back ordered by CONTADOR as 1, 2, 3.
    agenda.Params().Add(QStringLiteral("Menu"), 42900);
    agenda.Open();
    QList<int> contadores;
    for (agenda.First(); !agenda.Eof(); agenda.Next())
        contadores << agenda.FieldByName(QStringLiteral("CONTADOR"))->AsInteger();
    EXPECT_EQ(contadores, (QList<int>{1, 2, 3}));
    // After the loop the cursor is at the end, yet the field definitions, with HORA_GERACAO's edit
    // mask and no format on MENU, can still be read.
    EXPECT_EQ(agenda.FieldByName(QStringLiteral("HORA_GERACAO"))->EditMask(), QStringLiteral("!90:00:\\0\\0;1;_"));
    EXPECT_EQ(agenda.FieldByName(QStringLiteral("MENU"))->DisplayFormat(), QString());

    // Vehicle look-ups format every "VAL_" column of whatever statement the screen sent.
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (4, 'Quatro');"));
    TClientDataSet &veiculos = Relatorio("cdsConVeiculo");
    // The screen supplies its own statement; with only company 4 inserted, one row comes back.
    veiculos.SetCommandText(QStringLiteral("select EMPRESA, NOME, cast(1.5 as double precision) VAL_VENDA, "
                                           "cast(2 as double precision) VALOR from GER_EMPRESA"));
    veiculos.Open();
    ASSERT_EQ(veiculos.RecordCount(), 1);
    // Only a name starting with "VAL_" gets kValor: VALOR, without the underscore, and the other
    // columns stay unformatted.
    const std::pair<const char *, const char *> formatos[] = {
        {"VAL_VENDA", kValor}, {"VALOR", ""}, {"EMPRESA", ""}, {"NOME", ""}};
    for (const auto &[campo, formato] : formatos)
        EXPECT_EQ(veiculos.FieldByName(QString::fromLatin1(campo))->DisplayFormat(), QString::fromLatin1(formato))
            << campo;
}
