/*
 * Tests the parts selection of the general database modules. AtualizaSelPeca composes a part's
 * class, replenishment, price, cost, stock and promotion mark. RetornaPercAcrePartilha gives the
 * surcharge of the customer's state, and the cdsSelPeca handlers fill a selection row, set labels
 * and formats, and show cost and stock as text. SelecaoPecasTest holds the stock data and turns
 * price policies on. SelecaoPecasLinhaTest adds the tax and promotion rows a selection row needs,
 * plus a one-row dataset. SelecaoPecasLayoutTest watches the layout statement and checks which
 * alternative it shows.
 */
#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_geral_bd.h"
#include "platform/db/client_dataset.h"

#include <QDate>
#include <memory>
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Stock item 700 (class AX, 10 units worth 500.00, 4 available at the counter and 2 at the workshop) and its substitute 701
// (class BY); promotion 6 sells part 700 at 0.
class SelecaoPecasTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, USAR_PER_ACRESCIMO_PARTILHA) values "
            "(1, 2, 'Filial', 'SP', 'S');"
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLT_DEPTO_ABC) values (1, 2, 'N');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL) values (1, 700, 100);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, CLASS_ABC, CLASS_XYZ, QTD_CONTABIL, "
            "VAL_ESTOQUE, QTD_DISPONIVEL_BALCAO, QTD_DISPONIVEL_OFICINA) values (1, 2, 700, 'A', 'X', 10, 500, 4, 2);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, CLASS_ABC, CLASS_XYZ) values "
            "(1, 2, 701, 'B', 'Y');"
            "insert into PEC_MODELO_REPOSICAO (EMPRESA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA) values "
            "(1, 'A', 'X', 1.5, 7);"
            "insert into PEC_MODELO_REPOSICAO (EMPRESA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA) values "
            "(1, 'B', 'Y', 3, 12);"
            "insert into PEC_POLT_DEPTO_ABC (EMPRESA, REVENDA, DEPTO, CURVA, VALORIZACAO, POLITICA) values "
            "(1, 2, 4, 'A', 'V', 20);"
            "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values "
            "(1, 2, 6, 700, 0);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 2, 6108);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
            "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 2, 6108, 'RJ', 20, 12, 3.5);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
            "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 2, 6108, 'MG', 18, 18, 9);"));
        IniciaModulos();
        // Price policies are on, with the percentages of policies 1 to 3 given as fractions, so
        // policy 3 adds 10%.
        apl.SetUsa_Politica_Preco(true);
        apl.SetPolitica_1(0.05);
        apl.SetPolitica_2(0.5);
        apl.SetPolitica_3(0.1);
    }

    // Every output starts at -1 or "?", so any value the call leaves untouched shows as such.
    struct Saida {
        double giro = -1, preco = -1, custo = -1, disponivel = -1;
        int prazo = -1;
        QString classe = QStringLiteral("?"), promocao = QStringLiteral("?");
    };
    struct Entrada {
        const char *valorizacao = "V";
        int politica = 3;
        double garantia2 = 0, garantia3 = 0;
        double valor = 100;
        // -1 leaves the origin step out of the chain. 0 stops the chain at the given value, and a
        // positive number is the percentage added.
        double origem = -1;
        // Applies the department policy of the ABC curve instead of the current policy. The
        // department is the literal 4 that Compoe passes.
        bool politicaItem = false;
        // Promotion codes, separated by newlines.
        const char *promocoes = "";
        int substituto = 0;
        bool semPreco = false;
    };
    // Sets the current policy first, since the composed price depends on it, then composes part
    // 700 from the inputs. The literal 4 is the department whose ABC policy row holds 20.
    Saida Compoe(const Entrada &e)
    {
        apl.SetPolitica_Atual(e.politica);
        Saida s;
        dmGeralBDServer->AtualizaSelPeca(s.giro, s.preco, s.custo, s.disponivel, s.prazo, s.classe, s.promocao, 700,
                                         e.substituto, e.semPreco, QString::fromLatin1(e.valorizacao),
                                         QString::fromLatin1(e.promocoes), 0, e.garantia2, e.garantia3, 0, e.valor,
                                         e.politicaItem, 4, e.origem);
        return s;
    }
};

// Worked prices. Warranty with a zero percentage leaves 100, and warranty at 10% on 33.33 gives
// 36.663, rounded to 36.66. The sale valuation adds policy 3's 10% without rounding. Origin 0
// keeps 100, and origin 12 gives 112 with no policy on top. Curve A's department policy adds 20%
// to reach 120. Policy 0 only rounds 10.005 to 10.01.
TEST_F(SelecaoPecasTest, PriceTableOfPoliciesOriginAndWarranty)
{
    const struct {
        const char *caso;
        Entrada entrada;
        double preco;
    } casos[] = {
        {"warranty with a zero percentage of the current policy", {"G", 2, 0, 0, 100}, 100},
        {"warranty percentage of the current policy, rounded", {"G", 3, 0, 10, 33.33}, 36.66},
        {"current policy 3 at 0.1, unrounded", {"V", 3, 0, 0, 33.33}, 33.33 + 0.1 * 33.33},
        {"origin 0 stops the chain", {"V", 3, 0, 0, 100, 0}, 100},
        {"origin percentage", {"V", 3, 0, 0, 100, 12}, 112},
        {"department policy of the ABC curve", {"V", 3, 0, 0, 100, -1, true}, 120},
        {"price rounded before the policy", {"V", 0, 0, 0, 10.005}, 10.01},
    };
    for (const auto &c : casos)
        EXPECT_NEAR(Compoe(c.entrada).preco, c.preco, 1e-9) << c.caso;
}

// Promotion 6 in the list sells part 700 at 0. The mark becomes "S" and the price falls back to
// the average stock value 500 / 10 = 50. After menu 83100 the mark stays but the price is the
// promotion's own 0.
TEST_F(SelecaoPecasTest, ZeroPromotionPriceMarksThePromotionAndFallsBackToTheAverageStockValue)
{
    Entrada e;
    e.promocoes = "5\n6";
    Saida s = Compoe(e);
    EXPECT_EQ(s.promocao, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(s.preco, 50);
    apl.SetUltimoMenuChamado(83100);
    s = Compoe(e);
    EXPECT_EQ(s.promocao, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(s.preco, 0);
}

// Substitute 701 supplies its class BY and its replenishment: ideal turnover 3 and 12 delivery
// days. The promotion mark, the counter stock 4 and the cost 500 / 10 = 50 stay those of part 700.
TEST_F(SelecaoPecasTest, SubstituteGivesTheClassAndTheItemItsPromotionsStockAndCost)
{
    Entrada e;
    e.promocoes = "6";
    e.substituto = 701;
    const Saida s = Compoe(e);
    EXPECT_EQ(s.classe, QStringLiteral("BY"));
    EXPECT_DOUBLE_EQ(s.giro, 3);
    EXPECT_EQ(s.prazo, 12);
    EXPECT_EQ(s.promocao, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(s.disponivel, 4);
    EXPECT_DOUBLE_EQ(s.custo, 50);
    apl.SetUltimoMenuChamado(70200);
    EXPECT_DOUBLE_EQ(Compoe(e).disponivel, 2); // the workshop's stock
}

// Without a price only the class, ideal turnover, delivery days and an "N" mark are written.
// Price, cost and availability keep Saida's -1.
TEST_F(SelecaoPecasTest, WithoutAPriceColumnOnlyClassAndReplenishmentAreFilled)
{
    Entrada e;
    e.semPreco = true;
    const Saida s = Compoe(e);
    EXPECT_EQ(s.classe, QStringLiteral("AX"));
    EXPECT_DOUBLE_EQ(s.giro, 1.5);
    EXPECT_EQ(s.prazo, 7);
    EXPECT_EQ(s.promocao, QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(s.preco, -1);
    EXPECT_DOUBLE_EQ(s.custo, -1);
    EXPECT_DOUBLE_EQ(s.disponivel, -1);
}

// RJ has different destination and involved rates, 20 and 12, so its 3.5 is returned. MG has equal
// rates, and the passed percentage is left as it was. With the branch switch off nothing is
// written either.
TEST_F(SelecaoPecasTest, PartilhaSurchargeOfTheCustomersState)
{
    double pct = 0;
    dmGeralBDServer->RetornaPercAcrePartilha(6108, QStringLiteral("RJ"), pct);
    EXPECT_DOUBLE_EQ(pct, 3.5);
    pct = 1;
    dmGeralBDServer->RetornaPercAcrePartilha(6108, QStringLiteral("MG"), pct); // equal rates
    EXPECT_DOUBLE_EQ(pct, 1);
    banco.Executa(QStringLiteral("update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'N';"));
    dmGeralBDServer->RetornaPercAcrePartilha(6108, QStringLiteral("RJ"), pct);
    EXPECT_DOUBLE_EQ(pct, 1);
}

// The selection's row handlers on a row of the selection's columns.
class SelecaoPecasLinhaTest : public SelecaoPecasTest {
protected:
    void SetUp() override
    {
        SelecaoPecasTest::SetUp();
        // CFOP 6108 is marked for another state. It is the code the reference row maps for
        // category 0, tax code 60, transaction V21 and RJ. National origin adds 0 and imported
        // adds 12. Promotion 6 is valid for departments 2 and 3, and promotion 8 for department 4.
        banco.Executa(QStringLiteral(
            "update FAT_CODFISCAL_OPERACAO set IDENT_DESTINO = '2' where CODFISCAL_OPERACAO = 6108;"
            "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, TIPO_TRANSACAO, UF, "
            "CODFISCAL_OPERACAO) values (1, 2, 0, 60, 'V21', 'RJ', 6108);"
            "update PEC_PARAMETRO set UTILIZA_POLITICA_ORIGEM_PC_IT = 'S', PER_ORIGEM_IMPORTADO_PC_IT = 12, "
            "PER_ORIGEM_NACIONAL_PC_IT = 0;"
            "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) values "
            "(1, 2, 6, '2025-01-01', '2025-12-31', '2, 3');"
            "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) values "
            "(1, 2, 8, '2025-01-01', '2025-12-31', '4');"));
        apl.SetUFRevenda(QStringLiteral("SP"));
        apl.SetPolitica_Atual(0);
        // The processing date lies inside the validity of both promotions.
        apl.SetDataProcessamento(ToDateTime(QDate(2025, 5, 2)));
        // One row of the selection columns. Only item 700, no substitute, tax code 60, price 100
        // and national origin are filled, and the composed columns start empty.
        linha = std::make_unique<TClientDataSet>();
        QVector<TFieldDef> campos;
        for (const char *c : {"ITEM_ESTOQUE", "ITEM_ESTOQUE_SUBSTITUTO", "CODIGO_TRIBUTACAO_S"})
            campos.append({QString::fromLatin1(c), TFieldType::ftInteger, 0});
        for (const char *c :
             {"PRECO", "PRECO_ACRESCIMO_PARTILHA", "GIRO_IDEAL", "PRAZO_ENTREGA", "PRECO_REAL", "DISPONIVEL", "PRC_CUSTO"})
            campos.append({QString::fromLatin1(c), TFieldType::ftFloat, 0});
        for (const char *c : {"CL_ABC123", "TEM_PROMOCAO", "ORIGEM_PECA"})
            campos.append({QString::fromLatin1(c), TFieldType::ftString, 5});
        linha->DefineCampos(campos);
        linha->CreateDataSet();
        linha->Append();
        linha->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetAsInteger(700);
        linha->FieldByName(QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO"))->SetAsInteger(0);
        linha->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->SetAsInteger(60);
        linha->FieldByName(QStringLiteral("PRECO"))->SetAsFloat(100);
        linha->FieldByName(QStringLiteral("ORIGEM_PECA"))->SetAsString(QStringLiteral("N"));
        linha->Post();
    }

    // Runs the calculated-fields handler with the row in edit mode, then posts what it wrote.
    void Calcula()
    {
        linha->Edit();
        dmGeralBD->cdsSelPecaCalcFields(*linha);
        linha->Post();
    }
    double Valor(const char *campo) { return linha->FieldByName(QString::fromLatin1(campo))->AsFloat(); }

    std::unique_ptr<TClientDataSet> linha;
};

// Department 3 matches only promotion 6's list "2, 3", so Promocoes holds 6 alone. Validades is
// expected to hold two marks, S then N.
TEST_F(SelecaoPecasLinhaTest, PromotionsOfTheDepartmentAreReadBeforeOpening)
{
    dmGeralBD->sPbDeptoPromo = QStringLiteral("3");
    dmGeralBD->cdsSelPecaBeforeOpen(*dmGeralBD->Cds(QStringLiteral("cdsSelPeca")));
    EXPECT_EQ(dmGeralBD->Promocoes, QStringList{QStringLiteral("6")});
    EXPECT_EQ(dmGeralBD->Validades, (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    Calcula();
    EXPECT_EQ(linha->FieldByName(QStringLiteral("TEM_PROMOCAO"))->AsString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(Valor("PRECO_REAL"), 50); // promotion price 0: the average stock value
    EXPECT_DOUBLE_EQ(Valor("DISPONIVEL"), 4);
    EXPECT_DOUBLE_EQ(Valor("PRC_CUSTO"), 50);
    EXPECT_EQ(linha->FieldByName(QStringLiteral("CL_ABC123"))->AsString(), QStringLiteral("AX"));
}

// Transaction V21 to RJ maps to CFOP 6108, and its 3.5% RJ surcharge turns 100 into 103.5 under
// presence 2. Presence 1, or a customer in SP (the branch's own state), leaves 100.
TEST_F(SelecaoPecasLinhaTest, PartilhaSurchargeOnlyForAnotherStateAndPresence)
{
    dmGeralBD->sPbTipoTransacao = QStringLiteral("V21");
    dmGeralBD->sPbUFCLiente = QStringLiteral("RJ");
    dmGeralBD->iPbIndicadorPresenca = 2;
    Calcula();
    EXPECT_DOUBLE_EQ(Valor("PRECO_ACRESCIMO_PARTILHA"), 103.5);
    EXPECT_DOUBLE_EQ(Valor("PRECO_REAL"), 103.5);
    dmGeralBD->iPbIndicadorPresenca = 1;
    Calcula();
    EXPECT_DOUBLE_EQ(Valor("PRECO_REAL"), 100);
    dmGeralBD->iPbIndicadorPresenca = 2;
    dmGeralBD->sPbUFCLiente = QStringLiteral("SP");
    Calcula();
    EXPECT_DOUBLE_EQ(Valor("PRECO_REAL"), 100);
}

TEST_F(SelecaoPecasLinhaTest, LabelsWidthsAndFormatsAfterOpening)
{
    dmGeralBD->cdsSelPecaAfterOpen(*linha);
    TField *preco = linha->FieldByName(QStringLiteral("PRECO_REAL"));
    EXPECT_EQ(preco->DisplayLabel(), QStringLiteral("Preço"));
    EXPECT_EQ(preco->DisplayWidth(), 15);
    EXPECT_EQ(preco->DisplayFormat(), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(linha->FieldByName(QStringLiteral("PRECO_ACRESCIMO_PARTILHA"))->DisplayFormat(),
              QStringLiteral("###,##0.00"));
    EXPECT_EQ(linha->FieldByName(QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO"))->DisplayLabel(),
              QStringLiteral("Substituto"));
}

// An imported part takes the 12% imported origin percentage, so 100 becomes 112, and policy 0 adds
// nothing.
TEST_F(SelecaoPecasLinhaTest, OriginPolicyOfThePartAndTheTexts)
{
    linha->Edit();
    linha->FieldByName(QStringLiteral("ORIGEM_PECA"))->SetAsString(QStringLiteral("I"));
    linha->Post();
    Calcula();
    EXPECT_DOUBLE_EQ(Valor("PRECO_REAL"), 112);
    // Cost text uses a comma as the decimal separator, with two places.
    EXPECT_EQ(dmGeralBD->cdsSelPecaPRC_CUSTOGetText(*linha->FieldByName(QStringLiteral("PRC_CUSTO"))),
              QStringLiteral("50,00"));
    // The availability of the last calculation is shown once, then asked again.
    TField *disponivel = linha->FieldByName(QStringLiteral("DISPONIVEL"));
    // Changed after Calcula, so the first text still shows the 4 kept from that calculation.
    banco.Executa(QStringLiteral("update PEC_ITEM_REVENDA set QTD_DISPONIVEL_BALCAO = 1234.5 where ITEM_ESTOQUE = 700;"));
    EXPECT_EQ(dmGeralBD->cdsSelPecaDISPONIVELGetText(*disponivel), QStringLiteral("4,000"));
    // The second text reads the stock again: 1234.5 shown with three places and a dot for
    // thousands.
    EXPECT_EQ(dmGeralBD->cdsSelPecaDISPONIVELGetText(*disponivel), QStringLiteral("1.234,500"));
    linha->Edit();
    linha->FieldByName(QStringLiteral("PRC_CUSTO"))->SetAsFloat(0);
    linha->Post();
    // A zero cost still shows as 0,00 rather than as an empty text.
    EXPECT_EQ(dmGeralBD->cdsSelPecaPRC_CUSTOGetText(*linha->FieldByName(QStringLiteral("PRC_CUSTO"))),
              QStringLiteral("0,00"));
}

// PreparaCampos gives cdsSelPeca the layout columns and makes the composed columns calculated
// fields. Opening any statement over the same base columns then fills them for each row.
TEST_F(SelecaoPecasTest, SelectionDatasetCarriesTheLayoutAndComposesEachRowItOpens)
{
    dmGeralBD->PreparaCampos();
    TClientDataSet &selecao = *dmGeralBD->Cds(QStringLiteral("cdsSelPeca"));
    for (const char *campo : {"DRT_MBB", "PRECO", "ORIGEM_PECA", "ITEM_PUB_REFERENCIADO", "QT_PEDIDO_MINIMO",
                              "GRUPO_DA_MONTADORA", "PCT_DESCONTO_VENDA", "QTD_ESTOQUE_PADRAO", "TEM_PROMOCAO"})
        EXPECT_NE(selecao.FindField(QLatin1String(campo)), nullptr) << campo;
    for (const char *campo : {"PRECO_REAL", "PRC_CUSTO", "GIRO_IDEAL", "PRAZO_ENTREGA", "CL_ABC123"}) {
        ASSERT_NE(selecao.FindField(QLatin1String(campo)), nullptr) << campo;
        EXPECT_EQ(selecao.FieldByName(QLatin1String(campo))->FieldKind(), TFieldKind::fkCalculated) << campo;
    }
    EXPECT_EQ(selecao.FieldByName(QStringLiteral("PRC_CUSTO"))->DisplayLabel(), QStringLiteral("Preço Custo"));

    // A screen's own statement over the same columns.
    apl.SetPolitica_Atual(3);
    // Current policy 3 takes 100 to 110. DISPONIVEL is selected as 0 and is expected to read the
    // counter stock 4 after opening.
    selecao.SetCommandText(QStringLiteral(
        "select PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, "
        "PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.CODIGO_TRIBUTACAO_S, PIE.PRECO_PUBLICO_ATUAL as PRECO, PIE.ORIGEM_PECA, "
        "cast('N' as char(1)) as TEM_PROMOCAO, cast(0 as numeric(5,2)) as DISPONIVEL, cast(0 as numeric(11,2)) as "
        "PRECO_ACRESCIMO_PARTILHA from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = 1 and PIE.ITEM_ESTOQUE = 700"));
    selecao.Open();
    ASSERT_EQ(selecao.RecordCount(), 1);
    EXPECT_EQ(selecao.FieldByName(QStringLiteral("CL_ABC123"))->AsString(), QStringLiteral("AX"));
    EXPECT_DOUBLE_EQ(selecao.FieldByName(QStringLiteral("GIRO_IDEAL"))->AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(selecao.FieldByName(QStringLiteral("PRAZO_ENTREGA"))->AsFloat(), 7);
    EXPECT_NEAR(selecao.FieldByName(QStringLiteral("PRECO_REAL"))->AsFloat(), 110, 1e-9);
    EXPECT_DOUBLE_EQ(selecao.FieldByName(QStringLiteral("DISPONIVEL"))->AsFloat(), 4);
    EXPECT_EQ(selecao.FieldByName(QStringLiteral("PRC_CUSTO"))->DisplayText(), QStringLiteral("50,00"));
    EXPECT_EQ(selecao.FieldByName(QStringLiteral("PRECO_REAL"))->DisplayLabel(), QStringLiteral("Preço"));
    // The layout width 22 of ITEM_ESTOQUE_PUB holds even when the statement selects that column
    // itself.
    EXPECT_EQ(selecao.FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->DisplayWidth(), 22);
    // Closed because the dataset belongs to the module and not to this test.
    selecao.Close();
}

// Part 700 has three alternatives written out of code order; the lowest code, 701, has no stock row. The layout
// statements run while the modules start, so they are watched from before the start.
class SelecaoPecasLayoutTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Item 700 has a stock row and a branch row. Alternatives 705 and 702 have stock rows,
        // while 701 has only the alternative link.
        banco.Executa(QStringLiteral(
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 700, 'PECA-700');"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 2, 700);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 705, 'ALT-705');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 702, 'ALT-702');"
            "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 700, 705);"
            "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 700, 701);"
            "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 700, 702);"));
        // Given the column ITEM_PUB_REFERENCIADO, which the single statement expected in lista
        // carries.
        enviados = std::make_unique<ComandosEnviados>(QStringLiteral("ITEM_PUB_REFERENCIADO"));
        IniciaModulos();
        dmGeralBD->PreparaCampos();
    }
    // The watcher is released before the base environment is torn down.
    void TearDown() override
    {
        enviados.reset();
        AmbienteFiscal::TearDown();
    }
    std::unique_ptr<ComandosEnviados> enviados;
};

TEST_F(SelecaoPecasLayoutTest, ShowsTheLowestAlternativeWithAStockRowOnEveryEngine)
{
    // Exactly one watched statement is sent, and it must carry no row limit.
    ASSERT_EQ(enviados->lista.size(), 1);
    EsperaSemLimiteDeLinhas(enviados->lista);
    // The layout's own statement, asked for part 700 instead of item -1: 702, not 701 nor the first written.
    QString layout = enviados->lista.first();
    ASSERT_TRUE(layout.endsWith(QLatin1String("PIE.ITEM_ESTOQUE = -1"))) << layout.toStdString();
    // Only two characters are swapped, since the statement was just asserted to end in "-1".
    layout.replace(layout.size() - 2, 2, QStringLiteral("700"));
    // Item 702 should come back: 701 is lower but has no stock row, and 705, written first, is
    // higher.
    const auto linha = AbreConsultaConexao(layout);
    ASSERT_EQ(linha->RecordCount(), 1);
    EXPECT_EQ(linha->FieldByName(QStringLiteral("ITEM_PUB_REFERENCIADO"))->AsString().trimmed(),
              QStringLiteral("ALT-702"));
}

} // namespace
