/*
 * Tests the general routines of the data module against in-memory datasets and a seeded database.
 * The routines covered are copying a grid of six DTC codes per type into a destination dataset,
 * checking whether the grid holds any counted code, updating a sales order's status and delivery
 * date, and finding a budget with enough balance for a commitment. Grade and Destino build the
 * source and target datasets, and Codigos reads the current target record back as one string.
 * EmpenhoTest supplies its budget and request rows through LinhasIniciais, and the other tests
 * insert rows with banco.Executa inside the test body.
 */
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Grid rows: type and the six codes ("" for an empty cell).
struct LinhaDTC {
    // Written into TIPO_DTC, which is field 0 of the grid.
    int tipo;
    // Each entry becomes DTC1 to DTC6 in order through QString::fromLatin1, so every initialiser
    // below lists all six entries.
    const char *codigos[6];
};

// Appends one record per row in the given order and sets fields by position, not by name. The
// positions only match because field 0 is defined as TIPO_DTC and fields 1 to 6 as DTC1 to DTC6
// right below.
std::unique_ptr<TClientDataSet> Grade(std::initializer_list<LinhaDTC> linhas)
{
    auto grade = std::make_unique<TClientDataSet>();
    QVector<TFieldDef> campos{{QStringLiteral("TIPO_DTC"), TFieldType::ftInteger, 0}};
    for (int i = 1; i <= 6; ++i)
        campos.append({QStringLiteral("DTC%1").arg(i), TFieldType::ftString, 10});
    // The fields have to be defined before CreateDataSet, because the positions used by Fields()
    // come from this definition.
    grade->DefineCampos(campos);
    grade->CreateDataSet();
    for (const LinhaDTC &l : linhas) {
        grade->Append();
        grade->Fields(0)->SetValue(l.tipo);
        for (int i = 0; i < 6; ++i)
            grade->Fields(i + 1)->SetValue(QString::fromLatin1(l.codigos[i]));
        grade->Post();
    }
    return grade;
}

// Builds an empty target with the key columns and the COD_DTC_1 to COD_DTC_6 columns that
// AtualizaDTC is expected to fill.
std::unique_ptr<TClientDataSet> Destino()
{
    auto destino = std::make_unique<TClientDataSet>();
    QVector<TFieldDef> campos{{QStringLiteral("EMPRESA"), TFieldType::ftInteger, 0},
                              {QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                              {QStringLiteral("NRO_OS"), TFieldType::ftInteger, 0},
                              {QStringLiteral("TIPO_DTC"), TFieldType::ftInteger, 0},
                              {QStringLiteral("LINHA"), TFieldType::ftInteger, 0},
                              {QStringLiteral("SEQUENCIA"), TFieldType::ftInteger, 0}};
    for (int i = 1; i <= 6; ++i)
        campos.append({QStringLiteral("COD_DTC_%1").arg(i), TFieldType::ftString, 10});
    destino->DefineCampos(campos);
    destino->CreateDataSet();
    return destino;
}

// Reads only the current record, so the caller must Locate or First beforehand. An empty code
// leaves an empty segment, so the codes B1, B2, four blanks and B6 give "B1|B2||||B6".
QString Codigos(TDataSet &ds)
{
    QStringList v;
    for (int i = 1; i <= 6; ++i)
        v << ds.FieldByName(QStringLiteral("COD_DTC_%1").arg(i))->AsString();
    return v.join(QLatin1Char('|'));
}

using OficinaComprasTest = AmbienteModulos;

// Runs three AtualizaDTC calls on the same target, so each step depends on what the earlier one
// left behind. The steps are an insert, then an insert, a removal and a skipped row filled, and
// last an update of an existing type.
TEST_F(OficinaComprasTest, DTCGridKeepsTheOrderRowsInStep)
{
    auto destino = Destino();
    auto primeira = Grade({{1, {"P0100", "", "", "", "", ""}}, {2, {"", "", "", "", "", ""}}});
    // The number 70 lands in NRO_OS. The line argument is -1 here, and the asserts below expect
    // LINHA and SEQUENCIA to stay null for it.
    dmFuncoesGerais->AtualizaDTC(*primeira, *destino, 70, -1);
    ASSERT_EQ(destino->RecordCount(), 1); // an empty row of a new type is skipped
    destino->First();
    // The test expects company 1 and branch 2 even though the call passes neither, so they come
    // from the test environment.
    EXPECT_EQ(destino->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 1);
    EXPECT_EQ(destino->FieldByName(QStringLiteral("REVENDA"))->AsInteger(), 2);
    EXPECT_EQ(destino->FieldByName(QStringLiteral("NRO_OS"))->AsInteger(), 70);
    EXPECT_TRUE(destino->FieldByName(QStringLiteral("LINHA"))->IsNull());
    EXPECT_TRUE(destino->FieldByName(QStringLiteral("SEQUENCIA"))->IsNull());
    EXPECT_EQ(Codigos(*destino), QStringLiteral("P0100|||||"));
    // The grid's cursor is expected back on its first record once the call returns.
    EXPECT_EQ(primeira->RecNo(), 1);

    // Type 1 emptied goes, type 3 arrives with the line and sequence 1, type 2 gets codes.
    auto segunda = Grade({{1, {"", "", "", "", "", ""}},
                          {3, {"B1", "B2", "", "", "", "B6"}},
                          {2, {"", "", "C3", "", "", ""}}});
    // Moving to the last record first shows that the call itself rewinds the grid, because RecNo
    // reads 1 afterwards.
    segunda->Last();
    dmFuncoesGerais->AtualizaDTC(*segunda, *destino, 70, 4);
    EXPECT_EQ(segunda->RecNo(), 1);
    // Two records remain: type 3 new and type 2 now carrying a code. Type 1 was dropped because
    // every one of its codes became empty.
    ASSERT_EQ(destino->RecordCount(), 2);
    EXPECT_FALSE(destino->Locate(QStringLiteral("TIPO_DTC"), {1}));
    ASSERT_TRUE(destino->Locate(QStringLiteral("TIPO_DTC"), {3}));
    EXPECT_EQ(Codigos(*destino), QStringLiteral("B1|B2||||B6"));
    // A new type takes the line passed in, 4 here, and starts its sequence at 1.
    EXPECT_EQ(destino->FieldByName(QStringLiteral("LINHA"))->AsInteger(), 4);
    EXPECT_EQ(destino->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger(), 1);
    ASSERT_TRUE(destino->Locate(QStringLiteral("TIPO_DTC"), {2}));
    EXPECT_EQ(Codigos(*destino), QStringLiteral("||C3|||"));

    // An existing type keeps its line and takes the new codes.
    auto terceira = Grade({{3, {"X", "", "", "", "", ""}}});
    dmFuncoesGerais->AtualizaDTC(*terceira, *destino, 70, 9);
    ASSERT_TRUE(destino->Locate(QStringLiteral("TIPO_DTC"), {3}));
    // The old codes B2 and B6 are cleared, not merged with the new X.
    EXPECT_EQ(Codigos(*destino), QStringLiteral("X|||||"));
    EXPECT_EQ(destino->FieldByName(QStringLiteral("LINHA"))->AsInteger(), 4);
}

// The cases expect true only when a type 1, 2, 3 or 6 row holds a code in any of the six columns.
// Codes on types 4 and 5 do not count. On true the grid is expected at Eof, and on false back on
// record 1.
TEST_F(OficinaComprasTest, DTCCheckCountsTypesOneTwoThreeAndSixOnly)
{
    const struct {
        const char *nome;
        std::initializer_list<LinhaDTC> linhas;
        bool informado;
    } casos[] = {
        {"nothing", {{1, {"", "", "", "", "", ""}}, {6, {"", "", "", "", "", ""}}}, false},
        {"types 4 and 5 ignored", {{4, {"A", "", "", "", "", ""}}, {5, {"", "", "", "", "", "B"}}}, false},
        {"type 6 last code", {{4, {"A", "", "", "", "", ""}}, {6, {"", "", "", "", "", "Z"}}}, true},
        {"type 1", {{1, {"", "", "K", "", "", ""}}, {2, {"", "", "", "", "", ""}}}, true},
    };
    // Each case gets a fresh grid, and SCOPED_TRACE tags any failure with the case name.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        auto grade = Grade(c.linhas);
        // Starting at the last record makes the RecNo and Eof checks below show where the call
        // itself leaves the cursor.
        grade->Last();
        EXPECT_EQ(dmFuncoesGerais->VerificaDTC(*grade), c.informado);
        if (c.informado)
            EXPECT_TRUE(grade->Eof());
        else
            EXPECT_EQ(grade->RecNo(), 1);
    }
}

// The order is found through the branch's NUMERO_DN in FOR_PARAMETRO and through NUMERO_PEDIDO_DMS
// equal to the proposal number, 88.
TEST_F(OficinaComprasTest, SalesOrderStatusAndDeliveryDate)
{
    banco.Executa(QStringLiteral(
        "insert into FOR_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, UTILIZA_SALES_FORCE) values (1, 2, 'DN1', 'S');"
        "insert into FOR_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, UTILIZA_SALES_FORCE) values (1, 3, 'DN3', 'N');"
        "insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA) values (1, 2, 88, "
        "'2026-04-01 00:00');"
        // The same proposal number in another branch must not disturb the order's delivery date.
        "insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA) values (1, 3, 88, "
        "'2027-01-01 00:00');"
        "insert into FOR_SALES_PEDIDO (NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO) values ('DN1', 88, "
        "'Open', 'E');"
        "insert into FOR_SALES_PEDIDO (NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO) values ('DN3', 88, "
        "'Open', 'E')"));
    const struct {
        const char *pedido, *gravado;
    } casos[] = {{"Entrega", "Billed"}, {"Cancelled", "Cancelled"}, {"O'Brien", "O'Brien"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pedido);
        // Company 1, branch 2 and proposal 88 point at the DN1 order, which is the branch whose
        // UTILIZA_SALES_FORCE is 'S'.
        dmFuncoesGerais->AtualizaPedidoSalesFord(1, 2, 88, QString::fromLatin1(c.pedido));
        EXPECT_EQ(banco.Valor(QStringLiteral("select STATUS from FOR_SALES_PEDIDO where NUMERO_DN = 'DN1'")).toString(),
                  QLatin1String(c.gravado));
    }
    // After the calls the DN1 order is expected to have STATUS_ENVIO 'A' and the delivery date of
    // branch 2's schedule, not the later one that branch 3 holds for the same proposal.
    EXPECT_EQ(banco.Conta(QStringLiteral("FOR_SALES_PEDIDO"),
                          QStringLiteral("NUMERO_DN = 'DN1' and STATUS_ENVIO = 'A' and DATA_ENTREGA = '2026-04-01'")),
              1);
    // The branch that does not use the sales system is left alone.
    EXPECT_EQ(banco.Conta(QStringLiteral("FOR_SALES_PEDIDO"),
                          QStringLiteral("NUMERO_DN = 'DN3' and STATUS = 'Open' and DATA_ENTREGA is null")),
              1);
}

// Budgets of origin 10, department 5 in branch 2: budget 1 (general, 1000) and budget 2 (general, 300), budget 3 of
// supplier 77 (500) and budget 4 closed. Budget 1 spent 200 and got 50 back; an approved request of 5 x 20 waits on
// it, and an unapproved one and one of an origin without automatic balance do not count.
class EmpenhoTest : public AmbienteModulos {
protected:
    // With these rows budget 1 has 1000 - 200 + 50 - 5 x 20 = 750 available. Material 901 has no
    // approval row, so its 1000 is not counted. Request 2's 1000 is not counted either, because
    // its origin 11 has PROCESSO_AUTOMATICO_SALDO 'N'.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into FIN_ORIGEM (EMPRESA, ORIGEM, PROCESSO_AUTOMATICO_SALDO) values (1, 10, 'S');"
            "insert into FIN_ORIGEM (EMPRESA, ORIGEM, PROCESSO_AUTOMATICO_SALDO) values (1, 11, 'N');"
            "insert into GMA_ORCAMENTO (EMPRESA, REVENDA, ORCAMENTO, STATUS) values (1, 2, 1, 'P');"
            "insert into GMA_ORCAMENTO (EMPRESA, REVENDA, ORCAMENTO, STATUS) values (1, 2, 2, 'P');"
            "insert into GMA_ORCAMENTO (EMPRESA, REVENDA, ORCAMENTO, STATUS) values (1, 2, 3, 'P');"
            "insert into GMA_ORCAMENTO (EMPRESA, REVENDA, ORCAMENTO, STATUS) values (1, 2, 4, 'F');"
            "insert into GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR) "
            "values (1, 2, 1, 10, 5, 0, 1000);"
            "insert into GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR) "
            "values (1, 2, 2, 10, 5, 0, 300);"
            "insert into GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR) "
            "values (1, 2, 3, 10, 5, 77, 500);"
            "insert into GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR) "
            "values (1, 2, 4, 10, 5, 0, 9000);"
            "insert into GMA_ORCAMENTO_LCTOS (EMPRESA, REVENDA, ORCAMENTO, LANCAMENTO, ORIGEM, DEPARTAMENTO, NATUREZA, "
            "VALOR) values (1, 2, 1, 1, 10, 5, '-', 200);"
            "insert into GMA_ORCAMENTO_LCTOS (EMPRESA, REVENDA, ORCAMENTO, LANCAMENTO, ORIGEM, DEPARTAMENTO, NATUREZA, "
            "VALOR) values (1, 2, 1, 2, 10, 5, '+', 50);"
            "insert into GMA_SOLICITACAO (EMPRESA, REVENDA, SOLICITACAO, ORIGEM, DEPARTAMENTO, ORCAMENTO, FORNECEDOR) "
            "values (1, 2, 1, 10, 5, 1, 40);"
            "insert into GMA_SOLICITACAO_MATERIAL (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, SITUACAO, "
            "VALOR_UNITARIO, QTD_SOLICITADA) values (1, 2, 1, 900, 1, 5, 20, 5);"
            "insert into GMA_SOLICITACAO_MATERIAL_APROV (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, USUARIO) "
            "values (1, 2, 1, 900, 1, 7);"
            "insert into GMA_SOLICITACAO_MATERIAL (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, SITUACAO, "
            "VALOR_UNITARIO, QTD_SOLICITADA) values (1, 2, 1, 901, 1, 5, 1000, 1);"
            "insert into GMA_SOLICITACAO (EMPRESA, REVENDA, SOLICITACAO, ORIGEM, DEPARTAMENTO, ORCAMENTO) values (1, "
            "2, 2, 11, 5, 1);"
            "insert into GMA_SOLICITACAO_MATERIAL (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, SITUACAO, "
            "VALOR_UNITARIO, QTD_SOLICITADA) values (1, 2, 2, 900, 1, 5, 1000, 1);"
            "insert into GMA_SOLICITACAO_MATERIAL_APROV (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, USUARIO) "
            "values (1, 2, 2, 900, 1, 7);");
    }
};

TEST_F(EmpenhoTest, FirstBudgetWithMoreThanAskedIsChosen)
{
    // Each case gives the supplier, the budget asked for (0 means any), the amount asked, the
    // expected available value and the budget expected back in the reference argument.
    const struct {
        const char *nome;
        int fornecedor, orcamento;
        double pedido, disponivel;
        int escolhido;
    } casos[] = {
        {"budget 1 after spending, return and waiting request", 40, 0, 100, 750, 1},
        {"more than budget 1 holds; budget 2 neither", 40, 0, 760, 0, 0},
        {"budget 2 asked by number", 40, 2, 100, 300, 2},
        {"supplier with a budget of its own", 77, 0, 499.99, 500, 3},
        {"supplier's budget too small", 77, 0, 500, 0, 0},
        {"closed budget never counts", 40, 4, 1, 0, 4},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A copy is needed because the call reads the budget asked for from this reference and
        // writes the chosen budget back into it.
        int orcamento = c.orcamento;
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->VerificarValorDisponivelEmpenho(10, 5, c.fornecedor, 1, 2, c.pedido, orcamento),
                         c.disponivel);
        EXPECT_EQ(orcamento, c.escolhido);
    }
}

// Adds an approved request of supplier 77, 2 x 100 committed on budget 3 through ORCAMENTO_EMP, so
// budget 3 drops from 500 to 300. Asking 10 still selects budget 3.
TEST_F(EmpenhoTest, RequestOfTheSupplierCountsOnlyAgainstItsOwnBudget)
{
    banco.Executa(QStringLiteral(
        "insert into GMA_SOLICITACAO (EMPRESA, REVENDA, SOLICITACAO, ORIGEM, DEPARTAMENTO, ORCAMENTO, FORNECEDOR) "
        "values (1, 2, 3, 10, 5, 3, 77);"
        "insert into GMA_SOLICITACAO_MATERIAL (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, SITUACAO, "
        "VALOR_UNITARIO, QTD_SOLICITADA, ORCAMENTO_EMP) values (1, 2, 3, 900, 1, 12, 100, 2, 3);"
        "insert into GMA_SOLICITACAO_MATERIAL_APROV (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LINHA, USUARIO) values "
        "(1, 2, 3, 900, 1, 7)"));
    int orcamento = 0;
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->VerificarValorDisponivelEmpenho(10, 5, 77, 1, 2, 10, orcamento), 300);
    EXPECT_EQ(orcamento, 3);
}

} // namespace
