/*
 * Tests how parts become rows of a fiscal document packet, one at a time through InsereUmItem or
 * from a selection packet through InsereSelecao. The fixture seeds one stock item with its branch
 * stock, tax code, category, CFOP and the rule that maps transaction, tax code and state to that
 * CFOP, then fills an insertion context. Each test inserts into an empty document packet, reloads
 * it through Linhas and checks fields such as totals, discounts, IPI and retained ICMS. Context or
 * application settings changed between calls show only in the rows inserted after the change.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Stock item 800 (public price 100, IPI 10 %, tax code 60 with ST, bonus code 90, 7 available at the counter) sold by
// branch 1.2 of SP under transaction V55, whose CFOP 5405 adds the retained ICMS to the invoice.
class InsercaoPecasTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // The branch margin of 40 and the margin of category C1, 30, differ; the retained-ICMS
        // test finds 40 in the row. FAT_REF_CODIGO_FISCAL ties category 0, tax code 60, V55 and SP
        // to CFOP 5405.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF) values (1, 2, 'Filial', 'SP');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('V55', 'S');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, "
            "PRECO_PUBLICO_ATUAL, ALIQUOTA_IPI, IPI_VENDA, CODIGO_TRIBUTACAO_S, CODIGO_TRIBUTACAO_BONIF, CATEGORIA, "
            "POSICAO_FISCAL) values (1, 800, '8A0-123', 'Filtro', 100, 10, 'S', 60, 90, 'C1', '87089990');"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, BASE_ICMS_RETIDO, "
            "VAL_ESTOQUE_SEM_ICMSRET, PCT_MARGEM_LUCRO, QTD_DISPONIVEL_BALCAO, QTD_PERTENCE_TERCEIROS, LOCACAO_ZONA, "
            "LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, LOCACAO_NUMERO) values (1, 2, 800, 10, 1500, 600, 40, 7, "
            "1, 'A', 1, 2, 'B', 3);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, SUBSTITUICAO, BASE_ICM) values "
            "(1, 60, 'S', 100);"
            "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, PCT_MARGEM_LUCRO) values (1, 'C1', 30);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, ICMS_RETIDO, "
            "SOMA_ICMS_RETIDO_NOTA, CALCULAR_ICMS_ST_BRUTO, PCT_FECOP) values (1, 2, 5405, 18, 18, 'S', 'N', 0);"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, TIPO_TRANSACAO, UF, "
            "CODFISCAL_OPERACAO) values (1, 2, 0, 60, 'V55', 'SP', 5405);"));
        IniciaModulos();
        apl.SetUFRevenda(QStringLiteral("SP"));
        // Mode "N" with a customer from SP: in the retained-ICMS test the ST steps are skipped
        // under these settings.
        contexto.Para_ICMS_Retido = QStringLiteral("N");
        contexto.TipoTransacao = QStringLiteral("V55");
        contexto.CEmpresa = 1;
        contexto.CRevenda = 2;
        contexto.pValorizacao = QStringLiteral("V");
        contexto.SubTipoTransacao = QStringLiteral("N");
        contexto.pIpiVendaTransacao = QStringLiteral("N");
        contexto.pUFCliente = QStringLiteral("SP");
        contexto.pFisjur = QStringLiteral("J");
        contexto.pSomaIPIICMSCalcST = QStringLiteral("N");
        // Every test starts from an empty document packet.
        documento = Documento();
    }

    // Field layout of the document, with no rows: integers, strings of 40 characters and floats;
    // the insertion fills these fields by name.
    static TPacoteDados Documento()
    {
        TClientDataSet ds;
        QVector<TFieldDef> campos;
        for (const char *c : {"ORDEM", "ITEM_ESTOQUE", "POSICAO_FISCAL", "CODIGO_TRIBUTACAO_S", "INDTOT"})
            campos.append({QString::fromLatin1(c), TFieldType::ftInteger, 0});
        for (const char *c : {"ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE_PUB_PAF", "DES_ITEM_ESTOQUE", "LOCACAO",
                              "ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA", "CALCULAR_ICMS_ST_BRUTO",
                              "CATEGORIA_PECAS_ST"})
            campos.append({QString::fromLatin1(c), TFieldType::ftString, 40});
        for (const char *c :
             {"LOTE_ECONOMICO", "FORNECEDOR", "QUANTIDADE", "VALOR", "VAL_UNITARIO_4CASAS", "PCT_MARGEM_LUCRO",
              "PCT_PIS_IMPORTA", "PCT_BASE_ICMS_RETIDO", "QTDE_DISPONIVEL", "QTD_PERTENCE_TERCEIROS", "VALOR_DESCONTO",
              "VALOR_TOTAL", "PCT_DESCONTO", "BASE_IPI", "ALIQUOTA_IPI", "VALOR_IPI", "BASE_ICMS", "BASE_ICMS_NORMAL",
              "BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS", "ICMS_RETIDO",
              "ICMS_INTERESTADUAL", "BASE_ICMS_OPERACAO_PROPRIA", "VAL_ICMS_OPER_PROPRIA", "ALIQ_ICMS_COMB_POBRE",
              "VAL_ICMS_COMB_POBREZA", "VAL_BC_FCP", "VAL_BCFCP_ST", "VAL_FCP_ST"})
            campos.append({QString::fromLatin1(c), TFieldType::ftFloat, 0});
        ds.DefineCampos(campos);
        ds.CreateDataSet();
        return ds.Data();
    }

    // Selection rows of order, part, quantity, price and total discount.
    static TPacoteDados Selecao(const QList<std::array<double, 5>> &linhas, bool comQuantidade = true)
    {
        // Each array holds order, part, quantity, price and discount; order and part are cut to
        // int. Without quantity the QTDE column is absent and l[2] is never read.
        TClientDataSet ds;
        QVector<TFieldDef> campos{{QStringLiteral("ORD"), TFieldType::ftInteger, 0},
                                  {QStringLiteral("COD"), TFieldType::ftInteger, 0},
                                  {QStringLiteral("PRECO"), TFieldType::ftFloat, 0},
                                  {QStringLiteral("DESCONTO"), TFieldType::ftFloat, 0}};
        if (comQuantidade)
            campos.append({QStringLiteral("QTDE"), TFieldType::ftFloat, 0});
        ds.DefineCampos(campos);
        ds.CreateDataSet();
        for (const auto &l : linhas) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ORD"))->SetAsInteger(static_cast<int>(l[0]));
            ds.FieldByName(QStringLiteral("COD"))->SetAsInteger(static_cast<int>(l[1]));
            if (comQuantidade)
                ds.FieldByName(QStringLiteral("QTDE"))->SetAsFloat(l[2]);
            ds.FieldByName(QStringLiteral("PRECO"))->SetAsFloat(l[3]);
            ds.FieldByName(QStringLiteral("DESCONTO"))->SetAsFloat(l[4]);
            ds.Post();
        }
        return ds.Data();
    }

    // Tells the insertion which selection columns hold each value; leaving pCampoQuantidade unset
    // describes a selection without quantity.
    TColunasSelecaoPecas Colunas(bool comQuantidade = true)
    {
        TColunasSelecaoPecas c;
        c.pCampoOrdem = QStringLiteral("ORD");
        c.pCampoCodigo = QStringLiteral("COD");
        if (comQuantidade)
            c.pCampoQuantidade = QStringLiteral("QTDE");
        c.pCampoPreco = QStringLiteral("PRECO");
        c.pCampoDesconto = QStringLiteral("DESCONTO");
        return c;
    }

    // The document's rows after the call.
    std::unique_ptr<TClientDataSet> Linhas()
    {
        // Loads the packet as it is now into a new dataset on its first row, so each call sees
        // every row inserted so far.
        auto ds = std::make_unique<TClientDataSet>();
        ds->SetData(documento);
        ds->First();
        return ds;
    }
    // Always item 800 of company 1 into the fixture's documento with its contexto; the arguments
    // pass quantity, value, discount, percent and freight in that order.
    void UmItem(double quantidade, double valor, double desconto, double pct, double frete = 0)
    {
        dmFuncoesGerais->InsereUmItem(1, 800, quantidade, valor, desconto, pct, frete, documento, contexto);
    }
    static double V(TClientDataSet &ds, const char *campo) { return ds.FieldByName(QString::fromLatin1(campo))->AsFloat(); }

    TContextoInsercaoPecas contexto;
    TPacoteDados documento;
};

TEST_F(InsercaoPecasTest, RowCarriesThePartItsPlaceAndStock)
{
    // Two units at 100 give the total of 200.
    UmItem(2, 100, 0, 0);
    auto ds = Linhas();
    ASSERT_EQ(ds->RecordCount(), 1);
    // The public code '8A0-123' comes back padded on the left with zeros to 14 characters.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB_PAF"))->AsString(), QStringLiteral("00000008A0-123"));
    // The five location fields joined by single spaces.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("LOCACAO"))->AsString(), QStringLiteral("A 1 2 B 3"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("POSICAO_FISCAL"))->AsInteger(), 87089990);
    EXPECT_DOUBLE_EQ(V(*ds, "QTDE_DISPONIVEL"), 7);
    EXPECT_DOUBLE_EQ(V(*ds, "QTD_PERTENCE_TERCEIROS"), 1);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_TOTAL"), 200);
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_ICMS"), 100);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("INDTOT"))->AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->AsInteger(), 60);
}

TEST_F(InsercaoPecasTest, RowsWithoutOrderAreNumberedInTheOrderMet)
{
    // Orders 0, 1 and -3 give 1, 1 and 2: the rows with 0 and -3 receive numbers, while the
    // explicit 1 is kept even though it repeats.
    dmFuncoesGerais->InsereSelecao(documento, Selecao({{0, 800, 1, 10, 0}, {1, 800, 1, 10, 0}, {-3, 800, 1, 10, 0}}),
                                   contexto, Colunas());
    auto ds = Linhas();
    QList<int> ordens;
    for (; !ds->Eof(); ds->Next())
        ordens << ds->FieldByName(QStringLiteral("ORDEM"))->AsInteger();
    EXPECT_EQ(ordens, (QList<int>{1, 1, 2}));
}

TEST_F(InsercaoPecasTest, SelectionWithoutQuantityInsertsOneAtValueZero)
{
    // With no quantity column the price of 55 and discount of 3 are not used: the row gets
    // quantity 1, value 0 and discount 0.
    dmFuncoesGerais->InsereSelecao(documento, Selecao({{0, 800, 0, 55, 3}}, false), contexto, Colunas(false));
    auto ds = Linhas();
    EXPECT_DOUBLE_EQ(V(*ds, "QUANTIDADE"), 1);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR"), 0);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_DESCONTO"), 0);
}

TEST_F(InsercaoPecasTest, SmallAndNegativeDiscounts)
{
    // A discount of 0.004 on one unit at 100 leaves 0 and a total of 100; -5 on two units at 100
    // gives 2.5 per unit and a total of 195, which is 200 less 5.
    dmFuncoesGerais->InsereSelecao(documento, Selecao({{0, 800, 1, 100, 0.004}, {0, 800, 2, 100, -5}}), contexto,
                                   Colunas());
    auto ds = Linhas();
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_DESCONTO"), 0);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_TOTAL"), 100);
    ds->Next();
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_DESCONTO"), 2.5);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_TOTAL"), 195);
}

TEST_F(InsercaoPecasTest, PercentIsDroppedWhenTheNetPriceIsThePublicPrice)
{
    // 100.5 less 0.5 is 100, the public price, so the 5 % is stored as 0; 100 less 10 is 90, and
    // the 10 % is kept.
    UmItem(1, 100.5, 0.5, 5);
    UmItem(1, 100, 10, 10);
    auto ds = Linhas();
    EXPECT_DOUBLE_EQ(V(*ds, "PCT_DESCONTO"), 0);
    ds->Next();
    EXPECT_DOUBLE_EQ(V(*ds, "PCT_DESCONTO"), 10);
}

TEST_F(InsercaoPecasTest, TotalIndicatorAndBonusTaxCodeFromThePersonText)
{
    // "J-0" gives INDTOT 0 and the bonus tax code 90 instead of 60.
    contexto.pFisjur = QStringLiteral("J-0");
    UmItem(1, 100, 0, 0);
    auto ds = Linhas();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("INDTOT"))->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->AsInteger(), 90);

    // A suffix that is not a number raises EConvertError and the insertion adds no row.
    contexto.pFisjur = QStringLiteral("J-x");
    const TPacoteDados antes = documento;
    EXPECT_THROW(UmItem(1, 100, 0, 0), EConvertError);
    EXPECT_EQ(Linhas()->RecordCount(), 1); // the caller's packet is unchanged
    EXPECT_EQ(documento.linhas.size(), antes.linhas.size());
}

TEST_F(InsercaoPecasTest, IpiBySubtype)
{
    // IPI on parts is switched on; the row inserted under subtype "D" keeps base and rate but no
    // value.
    apl.SetTributa_IPI_Pecas(true);
    contexto.SubTipoTransacao = QStringLiteral("D");
    UmItem(1, 100, 0, 0);
    contexto.SubTipoTransacao = QStringLiteral("N");
    contexto.pIpiVendaTransacao = QStringLiteral("S");
    UmItem(1, 100, 0, 0, 5);
    auto ds = Linhas();
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_IPI"), 100);
    EXPECT_DOUBLE_EQ(V(*ds, "ALIQUOTA_IPI"), 10);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("VALOR_IPI"))->IsNull()); // a return keeps no IPI value
    ds->Next();
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_IPI"), 10.5); // (100 + freight 5) at 10 %
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_IPI"), 105);
}

TEST_F(InsercaoPecasTest, AnIpiFramingRuleOfTheOperationStopsTheIpi)
{
    apl.SetTributa_IPI_Pecas(true);
    // Customer code 77 is the one the per-customer rules below test against.
    apl.SetCodigo_do_Cliente(77);
    contexto.pIpiVendaTransacao = QStringLiteral("S");
    struct Caso {
        const char *nome;
        const char *regras; // rows of (TIPO_TRANSACAO, COD_TRIBUTACAO, SEQUENCIA, CLIENTE)
        double ipi;
    };
    // A rule with CLIENTE 0 applies to every customer, but transaction and tax code must both
    // match; when the lowest sequence names another customer, the IPI stays even though sequence 2
    // would match everyone.
    const Caso casos[] = {
        {"no rule", "", 10},
        {"rule for every customer", "('V55', 60, 1, 0)", 0},
        {"rule for this customer", "('V55', 60, 1, 77)", 0},
        {"first rule for another customer decides", "('V55', 60, 1, 78), ('V55', 60, 2, 0)", 10},
        {"rule of another tax code", "('V55', 61, 1, 0)", 10},
        {"rule of another transaction", "('V56', 60, 1, 0)", 10},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        banco.Executa(QStringLiteral("delete from FAT_ENQUADRAMENTO_IPI;"));
        // Each rule text is split on "), " and its parentheses dropped, leaving the values of
        // TIPO_TRANSACAO, COD_TRIBUTACAO, SEQUENCIA and CLIENTE; CST and framing are always '52'
        // and '999'.
        for (const QString &regra : QString::fromLatin1(c.regras).split(QStringLiteral("), "), Qt::SkipEmptyParts)) {
            QString valores = regra;
            valores.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            banco.Executa(QStringLiteral("insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, "
                                         "COD_TRIBUTACAO, SEQUENCIA, CLIENTE, CST_IPI, ENQUADRAMENTO_IPI) values "
                                         "(1, 2, %1, '52', '999');")
                              .arg(valores));
        }
        // A fresh packet per case, so Linhas reads only this case's row.
        documento = Documento();
        UmItem(1, 100, 0, 0);
        EXPECT_DOUBLE_EQ(V(*Linhas(), "VALOR_IPI"), c.ipi);
    }
}

TEST_F(InsercaoPecasTest, RetainedIcmsStepsByModeStateAndCfop)
{
    UmItem(1, 100, 0, 0); // mode "N", customer of SP: the ST steps do not run
    contexto.pUFCliente = QStringLiteral("MT");
    contexto.pFisjur = QStringLiteral("F");
    UmItem(1, 100, 0, 0); // a natural person of MT: they run even with mode "N" (and find nothing to retain)
    contexto.Para_ICMS_Retido = QStringLiteral("V");
    UmItem(1, 100, 0, 0); // sale mode: margin 40 on 100 at 18 % less the own 18
    contexto.TipoTransacao = QStringLiteral("X99"); // no CFOP
    UmItem(1, 100, 0, 0);
    auto ds = Linhas();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("CALCULAR_ICMS_ST_BRUTO"))->IsNull());
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CALCULAR_ICMS_ST_BRUTO"))->AsString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_ICMS_RETIDO"), 0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("CATEGORIA_PECAS_ST"))->AsString().isEmpty());
    ds->Next();
    // 100 with the margin of 40 gives the base of 140; 18 % of 140 is 25.2, less the own 18 % of
    // 100, leaves 7.2.
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_ICMS_RETIDO"), 140);
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_ICMS_RETIDO"), 7.2);
    EXPECT_DOUBLE_EQ(V(*ds, "ICMS_RETIDO"), 18);
    // The margin is the branch stock's 40, not category C1's 30.
    EXPECT_DOUBLE_EQ(V(*ds, "PCT_MARGEM_LUCRO"), 40);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CATEGORIA_PECAS_ST"))->AsString(), QStringLiteral("C1"));
    ds->Next();
    // X99 has no FAT_REF_CODIGO_FISCAL row, so no CFOP is found: nothing is retained and the ST
    // flag stays null.
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_ICMS_RETIDO"), 0);
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_ICMS_RETIDO"), 0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("CALCULAR_ICMS_ST_BRUTO"))->IsNull());
}

// A tax code that reduces the ST base to 60 %: the retained ICMS is taken on the reduced item value. The own rate is
// 4 % here so that the full base and the reduced one both leave something to retain.
TEST_F(InsercaoPecasTest, RetainedIcmsOnAReducedBase)
{
    banco.Executa(QStringLiteral(
        "update GER_CODIGO_TRIBUTACAO set PCT_BASE_ICMS_RETIDO = 60 where CODIGO_TRIBUTACAO = 60;"
        "update FAT_CODFISCAL_OPERACAO set ALIQUOTA_ICMS = 4 where CODFISCAL_OPERACAO = 5405;"));
    contexto.Para_ICMS_Retido = QStringLiteral("V");
    UmItem(1, 100, 0, 0);
    auto ds = Linhas();
    // 100 at 60 % is 60, with the margin of 40 % 84; 18 % of 84 less the own 4 % of 100.
    EXPECT_DOUBLE_EQ(V(*ds, "BASE_ICMS_RETIDO"), 84);
    // 18 % of 84 is 15.12, and less the own 4 % of 100 it leaves 11.12.
    EXPECT_DOUBLE_EQ(V(*ds, "VALOR_ICMS_RETIDO"), 11.12);
}

} // namespace
