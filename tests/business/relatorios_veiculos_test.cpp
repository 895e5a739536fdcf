/*
 * Checks the stock inventory and costing SQL that dmFuncoesGerais builds, by running it against
 * rows seeded in the fixture and comparing what comes back. SetUp seeds four vehicles with entry,
 * sale, adjustment, consignment and third-party movements, plus expenses, costing lines and a paid
 * title. Monta maps an Inventario onto MontaSQL's long positional argument list, Roda runs the
 * text, and Linhas flattens the rows into sorted strings, so row order only matters where a case
 * reads the query itself. Some cases inspect only SQL text, either for other database kinds or for
 * builder state left in public members, so those calls must run in the order shown.
 */
#include "data/dm_funcoes_gerais.h"
#include "tests/data/apoio_dados.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Rows of a statement by column name (the first column of a repeated name), each row as "a|b" of the columns asked
// for, sorted.
QStringList Linhas(const QSqlDatabase &db, const QString &sql, const QStringList &colunas)
{
    // A statement that fails to run or a missing column is recorded with ADD_FAILURE and yields an
    // empty list, so the caller's comparison fails too instead of the test stopping.
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    QStringList r;
    while (q.next()) {
        QStringList v;
        for (const QString &c : colunas) {
            const int i = q.record().indexOf(c);
            // An unknown name drops the whole listing rather than producing a short row.
            if (i < 0) {
                ADD_FAILURE() << "no column " << c.toStdString();
                return {};
            }
            const QVariant x = q.value(i);
            const bool numero = x.typeId() == QMetaType::Double || x.typeId() == QMetaType::LongLong ||
                                x.typeId() == QMetaType::Int;
            QString texto = x.toString();
            // Fixed-width text comes back padded to its width.
            while (!numero && texto.endsWith(QLatin1Char(' ')))
                texto.chop(1);
            // An empty text stays empty, which is why a vehicle without a payment status ends in a
            // bare bar, as in "V2|30700|".
            v << (x.isNull() ? QStringLiteral("null") : numero ? QString::number(x.toDouble(), 'g', 12) : texto);
        }
        r << v.join(QLatin1Char('|'));
    }
    // Sorting makes comparisons ignore the query's order; SelectionsOrderTheRows reads its query
    // directly when order is what it checks.
    r.sort();
    return r;
}

// The arguments of the stock inventory that the cases change.
struct Inventario {
    // True builds the inventory at data from the movements; false reads the current state of the
    // vehicle rows.
    bool passadas = true;
    // Falls after every January and February entry but before V4 leaves on 1 March and V2 is sold
    // on 15 March.
    QDate data = QDate(2024, 2, 29);
    // Branch 2 is where every vehicle and movement is seeded; an empty or malformed list throws.
    QString revendas = QStringLiteral("2");
    // A comma list; "1" keeps V1, V3 and V4, whose vehicle rows have situation 1.
    QString situacoes;
    // Codes go in unquoted; the builder quotes each one.
    QString veiculos;
    // "N" keeps the branch's own brand and "S" the other brands, per the brand cases.
    QString outrasMarcas;
    // With biMarca, marca names one brand and a _OUTROS suffix adds the branch's brand to it;
    // without biMarca, marca changes nothing in the cases.
    bool biMarca = false;
    QString marca;
    // Makes the movement bound strict, so a sale on the day itself does not count yet.
    bool cat42 = false;
    // Adds vehicle expenses dated up to data into the accounting cost.
    bool despesas = false;
    // Fills SITUACAO_PAGAR from the titles of the entry invoice.
    bool situacaoPagar = false;
    // With situacaoPagar, only payments up to data count, which turns V1's title back to pending.
    bool referencia = false;
    // Quoted transaction types; they limit both the movements counted and the latest movement
    // chosen.
    QString tipos;
    // Default 2 keeps new and used vehicles alike.
    int tipoVeiculo = 2;
};

// Fixture that seeds reference rows, four vehicles and their movements, and turns an Inventario
// into SQL and rows.
class RelatoriosVeiculosTest : public AmbienteModulos {
protected:
    // Branch 2 sells VW and branch 3 FD; the GOL, C3 and 208 families belong to VW, CITR and PEUG;
    // the single fiscal class supplies the CEST the cases expect; V21 and V30 are of type E, V51
    // and V90 of type S.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, MARCA) values (1, 2, 'VW');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, MARCA) values (1, 3, 'FD');"
            "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 'GOL', 'VW');"
            "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 'C3', 'CITR');"
            "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, '208', 'PEUG');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'GOL1', 'Gol 1.0', 'GOL');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'C3A', 'C3 Feel', 'C3');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, '208A', '208 Active', '208');"
            "insert into PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, CEST) values ('87032100', 1, '0100100');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'E', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V51', 'S', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V30', 'E', 'A');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V90', 'S', 'P');");
    }

    void SetUp() override
    {
        AmbienteModulos::SetUp();
        // V1 new, in stock since January, with an adjustment; V2 used, bought in February and sold on 15 March with
        // expenses; V3 after a consignment movement, with freight; V4 sent to a third party in March.
        Veiculo("V1", "CH1", "GOL1", "N", 1, 50000, 100);
        Veiculo("V2", "CH2", "C3A", "U", 2, 31000, 101);
        Veiculo("V3", "CH3", "208A", "N", 1, 41000, 104);
        Veiculo("V4", "CH4", "GOL1", "N", 1, 20000, 102);
        // Note numbers also become operation numbers; entries 100, 101, 104 and 102 match the
        // notaEntrada of V1, V2, V3 and V4, and 100 is also the operation of the seeded title.
        Movimento(100, "V21", "2024-01-10", "V1", 50000, "N");
        // The adjustment has cost 0 and total 500; the expected 49500 for V1 is its 50000 entry
        // less these 500.
        Movimento(150, "V30", "2024-01-20", "V1", 0, "N", 500);
        Movimento(101, "V21", "2024-02-01", "V2", 30000, "N");
        Movimento(200, "V51", "2024-03-15", "V2", 45000, "N");
        // V3 enters twice a day apart, first with modality C; its expected cost 41200 equals its
        // row's 41000 plus the 200 freight below.
        Movimento(103, "V21", "2024-01-05", "V3", 39000, "C");
        Movimento(104, "V21", "2024-01-06", "V3", 40000, "N");
        Movimento(102, "V21", "2024-01-20", "V4", 20000, "N");
        Movimento(300, "V90", "2024-03-01", "V4", 20000, "N");
        // Expenses 1 and 2 compose the accounting cost with signs '-' and '+', expense 3 does not,
        // and the 5000 one is dated after every inventory date used. Formula 1 has two active
        // ordinary lines, a bracketed base line and an inactive line, each signed per column.
        // Title 100 is paid 20000 before and 30000 after the default date, 50000 in all.
        banco.Executa(QStringLiteral(
            "insert into VEI_NOTA_FRETE (EMPRESA, REVENDA, VEICULO, NOTA_FRETE, DTA_ENTRADA, VAL_FRETE) values "
            "(1, 2, 'V3', 1, '2024-01-06', 200);"
            "insert into VEI_DESPESA (EMPRESA, DESPESA, SINAL, COMPOE_CUSTO_CONTABIL) values (1, 1, '-', 'S');"
            "insert into VEI_DESPESA (EMPRESA, DESPESA, SINAL, COMPOE_CUSTO_CONTABIL) values (1, 2, '+', 'S');"
            "insert into VEI_DESPESA (EMPRESA, DESPESA, SINAL, COMPOE_CUSTO_CONTABIL) values (1, 3, '-', 'N');"
            "insert into VEI_DESPESA_VEICULO (EMPRESA, VEICULO, SEQUENCIA, DESPESA, DTA_DESPESA_VEICULO, "
            "VAL_DESPESA_VEICULO) values (1, 'V2', 1, 1, '2024-02-05', 800);"
            "insert into VEI_DESPESA_VEICULO (EMPRESA, VEICULO, SEQUENCIA, DESPESA, DTA_DESPESA_VEICULO, "
            "VAL_DESPESA_VEICULO) values (1, 'V2', 2, 2, '2024-02-06', 100);"
            "insert into VEI_DESPESA_VEICULO (EMPRESA, VEICULO, SEQUENCIA, DESPESA, DTA_DESPESA_VEICULO, "
            "VAL_DESPESA_VEICULO) values (1, 'V2', 3, 3, '2024-02-07', 999);"
            "insert into VEI_DESPESA_VEICULO (EMPRESA, VEICULO, SEQUENCIA, DESPESA, DTA_DESPESA_VEICULO, "
            "VAL_DESPESA_VEICULO) values (1, 'V2', 4, 1, '2024-04-01', 5000);"
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO, INCIDENCIA, STATUS, CUSTO_CONTABIL, "
            "CUSTO_TOTAL, LUCRO_BRUTO, MARGEM_CONTRIBUICAO) values (1, 1, 1, 'X', 'O', 'A', '+', '+', '+', '+');"
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO, INCIDENCIA, STATUS, CUSTO_CONTABIL, "
            "CUSTO_TOTAL, LUCRO_BRUTO, MARGEM_CONTRIBUICAO) values (1, 1, 2, 'X', 'O', 'A', '-', '-', '-', '-');"
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO, INCIDENCIA, STATUS, CUSTO_CONTABIL, "
            "CUSTO_TOTAL, LUCRO_BRUTO, MARGEM_CONTRIBUICAO) values (1, 1, 3, 'B', '(', 'A', ' ', ' ', ' ', '+');"
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, TIPO, INCIDENCIA, STATUS, CUSTO_CONTABIL, "
            "CUSTO_TOTAL, LUCRO_BRUTO, MARGEM_CONTRIBUICAO) values (1, 1, 4, 'X', 'O', 'I', ' ', '+', ' ', '+');"
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) "
            "values (1, 'V2', 1, 1, 100, 110);"
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) "
            "values (1, 'V2', 1, 2, 30, 33);"
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) "
            "values (1, 'V2', 1, 3, 5, 6);"
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) "
            "values (1, 'V2', 1, 4, 1000, 1000);"
            "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, OPERACAO) values "
            "(1, 2, 100, '1', 9, 'DP', 50000, 100);"
            "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAMENTO, "
            "VAL_PAGAMENTO, DTA_PAGAMENTO) values (1, 2, 100, '1', 9, 'DP', 1, 20000, '2024-02-10');"
            "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAMENTO, "
            "VAL_PAGAMENTO, DTA_PAGAMENTO) values (1, 2, 100, '1', 9, 'DP', 2, 30000, '2024-04-10')"));
    }

    // The first arg fills %1 to %3 at every occurrence, and each later arg takes the next free
    // marker, so situacao, novoUsado, custo and notaEntrada land in %4 to %7. The vehicle's own
    // CEST differs from the fiscal class's, and the cases expect the class's 0100100; every
    // vehicle gets 999 as VAL_PRESENTE_VENDA and a follow-up card identified as ID-<vehicle>.
    void Veiculo(const char *veiculo, const char *chassi, const char *modelo, const char *novoUsado, int situacao,
                 double custo, int notaEntrada)
    {
        banco.Executa(QStringLiteral(
                          "insert into VEI_VEICULO (EMPRESA, VEICULO, REVENDA_ORIGEM, CHASSI, MODELO, SITUACAO, "
                          "DTA_ENTRADA, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST, NOVO_USADO, FORMULA, "
                          "CATEGORIA_VEICULO, VAL_CUSTO_CONTABIL, VAL_PRESENTE_VENDA, EMPRESA_NFENTRADA, "
                          "REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, "
                          "CONTADOR_NFENTRADA) values (1, '%1', 2, '%2', '%3', %4, '2024-01-02 10:30:00', '87032100', "
                          "null, '0100199', '%5', 1, 'C1', %6, 999, 1, 2, %7, '1', 'V21', 1);"
                          "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, IDENTIFICACAO, COMBUSTIVEL) values "
                          "(1, '%2', 'ID-%1', 'F')")
                          .arg(QString::fromLatin1(veiculo), QString::fromLatin1(chassi), QString::fromLatin1(modelo))
                          .arg(situacao)
                          .arg(QString::fromLatin1(novoUsado))
                          .arg(custo)
                          .arg(notaEntrada));
    }

    // Inserts a finished header and one vehicle line for branch 2, with nota as both invoice
    // number and OPERACAO. The negative default total copies custo into VAL_TOTAL, so only the
    // adjustment differs. CFOP 1102 on every line is what the cases read back as CFOP_ENTRADA.
    void Movimento(int nota, const char *tipo, const char *data, const char *veiculo, double custo,
                   const char *modalidade, double total = -1)
    {
        banco.Executa(QStringLiteral(
                          "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                          "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, MODALIDADE, OPERACAO, CLIENTE) values "
                          "(1, 2, %1, '1', '%2', 1, '%3', 'F', '%4', %1, 9);"
                          "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                          "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_CUSTO, VAL_TOTAL, CODFISCAL_OPERACAO) values "
                          "(1, 2, %1, '1', '%2', 1, 1, '%5', %6, %7, 1102)")
                          .arg(nota)
                          .arg(QString::fromLatin1(tipo), QString::fromLatin1(data), QString::fromLatin1(modalidade),
                               QString::fromLatin1(veiculo))
                          .arg(custo)
                          .arg(total < 0 ? custo : total));
    }

    // Company is 1 and the remaining flags and texts are fixed for every case; selecao passes
    // through, and 3 adds the ordering checked in SelectionsOrderTheRows.
    QString Monta(const Inventario &i, int selecao = 0)
    {
        return dmFuncoesGerais->MontaSQL(1, i.revendas, selecao, i.tipoVeiculo, i.situacaoPagar, true, i.passadas,
                                         ToDateTime(i.data), i.tipos, i.situacoes, QString(), QString(), true,
                                         i.referencia, i.despesas, QString(), i.outrasMarcas, i.veiculos, i.biMarca,
                                         i.marca, i.cat42, false, QString(), QString());
    }

    // By default only VEICULO is listed, so most cases compare vehicle lists.
    QStringList Roda(const Inventario &i, const QStringList &colunas = {QStringLiteral("VEICULO")})
    {
        return Linhas(banco.Conexao(), Monta(i), colunas);
    }
};

TEST_F(RelatoriosVeiculosTest, PastDateInventoryTakesEachVehiclesLatestMovement)
{
    // At 29 February V2's cost is 30000 from its entry movement, not the 31000 of its vehicle row.
    Inventario i;
    // End of February: V2 still in stock, V4 not yet sent out.
    EXPECT_EQ(Roda(i, {"VEICULO", "TIPO", "VAL_CUSTO_CONTABIL", "IDENTIFICACAO", "CEST", "CFOP_ENTRADA",
                       "SITUACAO_PAGAR"}),
              (QStringList{"V1|E|49500|ID-V1|0100100|1102|", "V2|E|30000|ID-V2|0100100|1102|",
                           "V3|E|41200|ID-V3|0100100|1102|", "V4|E|20000|ID-V4|0100100|1102|"}));
    // The day of V2's sale: counted up to and including it, or strictly before it with the category-42 rule.
    i.data = QDate(2024, 3, 15);
    // The sale itself is the latest movement on its own day, so V2 shows type S.
    EXPECT_TRUE(Roda(i, {"VEICULO", "TIPO"}).contains(QStringLiteral("V2|S")));
    i.cat42 = true;
    // With the strict bound the February entry stays the latest movement.
    EXPECT_TRUE(Roda(i, {"VEICULO", "TIPO"}).contains(QStringLiteral("V2|E")));
    EXPECT_TRUE(Monta(i).contains(QStringLiteral("MC.DTA_ENTRADA_SAIDA < CAST('2024-03-15' AS DATE)")));
    // The freight bound inside the cost stays inclusive.
    EXPECT_TRUE(Monta(i).contains(QStringLiteral("VNF.DTA_ENTRADA <= CAST('2024-03-15' AS DATE)")));

    // Only transaction types of the list count, also for the latest movement.
    i = Inventario();
    i.data = QDate(2024, 3, 31);
    i.tipos = QStringLiteral("'V51','V90'");
    // V1 and V3 have no movement of those types, so they drop out instead of falling back to an
    // entry.
    EXPECT_EQ(Roda(i, {"VEICULO", "TIPO"}), (QStringList{"V2|S", "V4|S"}));
}

TEST_F(RelatoriosVeiculosTest, ExpensesAndTitlesOfTheEntryInvoice)
{
    Inventario i;
    // Worked for V2: 30000 + 800 (expense 1) − 100 (expense 2) = 30700.
    i.despesas = true;
    i.situacaoPagar = true;
    // V2: the '-' expense adds, the '+' one subtracts, one outside the cost and one after the date count nothing.
    EXPECT_EQ(Roda(i, {"VEICULO", "VAL_CUSTO_CONTABIL", "SITUACAO_PAGAR"}),
              (QStringList{"V1|49500|Pago", "V2|30700|", "V3|41200|", "V4|20000|"}));
    // The status is cast to five characters, and Linhas trims the trailing space back to "Pago".
    EXPECT_TRUE(Monta(i).contains(QStringLiteral("CAST('Pago ' AS VARCHAR(5))")));
    i.referencia = true;
    // Up to 29 February only 20000 of the 50000 title is paid, so V1 turns pending.
    EXPECT_TRUE(Roda(i, {"VEICULO", "SITUACAO_PAGAR"}).contains(QStringLiteral("V1|Pend.")));
}

TEST_F(RelatoriosVeiculosTest, CurrentInventoryFromTheVehicleRows)
{
    Inventario i;
    i.passadas = false;
    i.situacaoPagar = true;
    // Every value here comes from the vehicle row: V2 keeps 31000, and DADOS joins the entry date,
    // E and the entry note, as 2024-01-02E100 for V1.
    EXPECT_EQ(Roda(i, {"VEICULO", "REVENDA_ORIGEM", "VAL_CUSTO_CONTABIL", "CFOP_ENTRADA", "DADOS", "TIPO",
                       "SITUACAO_PAGAR"}),
              (QStringList{"V1|2|50000|1102|2024-01-02E100|E|Pago", "V2|2|31000|1102|2024-01-02E101|E|",
                           "V3|2|41000|1102|2024-01-02E104|E|", "V4|2|20000|1102|2024-01-02E102|E|"}));
    // MontaSQL leaves its fragments in public members; in this mode the grouping fragment equals
    // the cost fragment.
    EXPECT_EQ(dmFuncoesGerais->sPvSQLValCustoContabilGoupBy, dmFuncoesGerais->sPbSQLValCustoContabil);

    // Situations and a vehicle list both apply here; in the past-date inventory the list wins.
    i.situacoes = QStringLiteral("1");
    i.veiculos = QStringLiteral("V1, V2");
    // Both filters apply: only V1 is in situation 1 and also in the list.
    EXPECT_EQ(Roda(i), (QStringList{"V1"}));
    i.passadas = true;
    // While a list is given, past-date mode ignores the situations, so V2 in situation 2 returns.
    EXPECT_EQ(Roda(i), (QStringList{"V1", "V2"}));
    i.veiculos.clear();
    // Without the list the situations apply, and V2 is the only vehicle in situation 2.
    EXPECT_EQ(Roda(i), (QStringList{"V1", "V3", "V4"}));

    // New or used: 0 new, 1 used, any other value both.
    i = Inventario();
    i.tipoVeiculo = 1;
    // V2 is the only used vehicle, so the other value leaves the three new ones.
    EXPECT_EQ(Roda(i), (QStringList{"V2"}));
    i.tipoVeiculo = 0;
    EXPECT_EQ(Roda(i).size(), 3);
}

TEST_F(RelatoriosVeiculosTest, BrandsOfTheBranchAndBiBrandDealers)
{
    // Each row gives mode, bi-brand flag, outrasMarcas, marca and the expected vehicles. Branch
    // 2's brand is VW (V1 and V4 on GOL), V2 is CITR and V3 PEUG; FIAT, which no vehicle carries,
    // filters nothing.
    const struct {
        bool passadas, biMarca;
        const char *outras, *marca;
        QStringList esperado;
    } casos[] = {
        {true, false, "N", "", {"V1", "V4"}},
        {true, false, "S", "", {"V2", "V3"}},
        {false, false, "N", "", {"V1", "V4"}},
        {true, true, "", "CITR", {"V2"}},
        {true, true, "", "CITR_OUTROS", {"V1", "V2", "V4"}},
        {true, true, "", "PEUG", {"V3"}},
        {false, true, "", "PEUG_OUTROS", {"V1", "V3", "V4"}},
        {true, true, "", "FIAT", {"V1", "V2", "V3", "V4"}},
        {true, false, "", "CITR", {"V1", "V2", "V3", "V4"}},
    };
    for (const auto &c : casos) {
        Inventario i;
        i.passadas = c.passadas;
        i.biMarca = c.biMarca;
        i.outrasMarcas = QString::fromLatin1(c.outras);
        i.marca = QString::fromLatin1(c.marca);
        // The streamed fields name the failing case.
        EXPECT_EQ(Roda(i), c.esperado) << c.outras << c.marca << c.passadas;
    }
    // The brand column joins the list and the grouping when asked for.
    dmFuncoesGerais->bPbMontaSQLMostraMarca = true;
    // The expected brands come from each model's family, not from the branch.
    EXPECT_EQ(Roda(Inventario(), {"VEICULO", "MARCA"}), (QStringList{"V1|VW", "V2|CITR", "V3|PEUG", "V4|VW"}));
}

TEST_F(RelatoriosVeiculosTest, SelectionsOrderTheRows)
{
    Inventario i;
    i.passadas = false;
    // Selection 3 ends the current-inventory SQL with this ordering.
    const QString sql = Monta(i, 3);
    EXPECT_TRUE(sql.contains(QStringLiteral(" order by EMPRESA, REVENDA_ORIGEM, SITUACAO, NOVO_USADO, VEICULO, CHASSI, "
                                            "POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST")));
    // Rows are read straight from the query because Linhas would sort the order away.
    QSqlQuery q(banco.Conexao());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList ordem;
    while (q.next())
        ordem << q.value(q.record().indexOf(QStringLiteral("VEICULO"))).toString();
    // Situation sorts before vehicle: V1, V3 and V4 are in situation 1 and V2 in 2, so V2 comes
    // last.
    EXPECT_EQ(ordem, (QStringList{"V1", "V3", "V4", "V2"}));
    // Selections 0 to 2 in both modes return the four vehicles; their order is not checked.
    for (int selecao = 0; selecao <= 2; ++selecao)
        for (bool passadas : {true, false}) {
            i.passadas = passadas;
            EXPECT_EQ(Linhas(banco.Conexao(), Monta(i, selecao), {QStringLiteral("VEICULO")}).size(), 4)
                << selecao << passadas;
        }
}

TEST_F(RelatoriosVeiculosTest, VehiclesHeldByThirdParties)
{
    // The date goes in as SQL text and the indicator as a string; 'V90' is the only transaction
    // type asked for.
    auto terceiros = [this](const char *data, const QString &indica) {
        return Linhas(banco.Conexao(),
                      dmFuncoesGerais->MontaSQLQtdVeicTerceiros(1, QStringLiteral("2"), QStringLiteral("'V90'"),
                                                                QString::fromLatin1(data), QString(), QString(),
                                                                QString(), indica, QString()),
                      {QStringLiteral("VEICULO"), QStringLiteral("INDICA_PROPRIEDADE"),
                       QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("VAL_CUSTO_CONTABIL")});
    };
    // Alone, with the defaults; then after an inventory run, with its order and key columns.
    EXPECT_EQ(terceiros("CAST('2024-03-31' AS DATE)", QStringLiteral("1")), (QStringList{"V4|1|V90|20000"}));
    // On 15 February V4 has not been sent out yet.
    EXPECT_TRUE(terceiros("CAST('2024-02-15' AS DATE)", QStringLiteral("1")).isEmpty());
    Inventario i;
    i.passadas = false;
    // Only the builder state this run leaves behind is used; its SQL is discarded.
    Monta(i, 2);
    EXPECT_EQ(terceiros("CAST('2024-03-31' AS DATE)", QStringLiteral("0")), (QStringList{"V4|0|V90|20000"}));
    // These members hold what the selection-2 run left, and the third-party query still yields V4
    // alone with them.
    EXPECT_TRUE(dmFuncoesGerais->sPvSQLValCustoContabilGoupBy.startsWith(QStringLiteral("VV.EMPRESA_NFENTRADA")));
    EXPECT_TRUE(dmFuncoesGerais->sPvDados.trimmed().startsWith(QStringLiteral("MAX(")));
    // A past-date run with selection 1 changes that state again, with the same result.
    Monta(Inventario(), 1);
    EXPECT_EQ(terceiros("CAST('2024-03-31' AS DATE)", QStringLiteral("0")), (QStringList{"V4|0|V90|20000"}));
    // An indicator holding more than a plain value throws Exception.
    EXPECT_THROW(terceiros("CAST('2024-03-31' AS DATE)", QStringLiteral("1 OR 1=1")), Exception);
}

TEST_F(RelatoriosVeiculosTest, CostingExpressionsOfAProposal)
{
    // Proposal 1 has no costing date and no sale value, so it reads the vehicle's live costing and
    // its 999; proposal 2 carries its own frozen rows and 777.
    banco.Executa(QStringLiteral(
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, EMPRESA_VEICULO, DTA_CALCULO_CUSTEIO, "
        "VAL_PRESENTE_VENDA) values (1, 2, 1, 'V2', 1, null, null);"
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, EMPRESA_VEICULO, DTA_CALCULO_CUSTEIO, "
        "VAL_PRESENTE_VENDA) values (1, 2, 2, 'V2', 1, '2024-03-01', 777);"
        "insert into VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, REVENDA, PROPOSTA, VEICULO, FORMULA, LINHA_FORMULA, "
        "VAL_HISTORICO, VAL_PRESENTE) values (1, 2, 2, 'V2', 1, 1, 200, 220);"
        "insert into VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, REVENDA, PROPOSTA, VEICULO, FORMULA, LINHA_FORMULA, "
        "VAL_HISTORICO, VAL_PRESENTE) values (1, 2, 2, 'V2', 1, 2, 20, 22)"));
    // Each builder takes the proposal and vehicle aliases and returns a select-list expression.
    // Worked: present 110 + 6 − 33 = 83; gross profit uses only lines signed in its column, 110 −
    // 33 = 77; managerial adds the inactive 1000, giving 1077. Proposal 2: 200 − 20 = 180 and 220
    // − 22 = 198.
    const QString sql = QStringLiteral(
        "select VPR.PROPOSTA, %1 HIST, %2 PRES, %3 BRUTO, %4 GERENCIAL, %5 VENDA from VEI_PROPOSTA VPR "
        "inner join VEI_VEICULO VVE on (VVE.EMPRESA = VPR.EMPRESA_VEICULO and VVE.VEICULO = VPR.VEICULO)")
                            .arg(dmFuncoesGerais->MontaSQLValorCustoHistorico(QStringLiteral("VPR"), QStringLiteral("VVE")),
                                 dmFuncoesGerais->MontaSQLValorCustoPresente(QStringLiteral("VPR"), QStringLiteral("VVE")),
                                 dmFuncoesGerais->MontaSQLValorLucroBruto(QStringLiteral("VPR"), QStringLiteral("VVE")),
                                 dmFuncoesGerais->MontaSQLValorLucroGerencial(QStringLiteral("VPR"), QStringLiteral("VVE")),
                                 dmFuncoesGerais->MontaSQLValorPresenteVenda(QStringLiteral("VPR"), QStringLiteral("VVE")));
    // Live costing: 100 + 5 (a base line in brackets) - 30; the inactive line counts only in the managerial
    // margin, which leaves out base lines. Frozen costing: the proposal's own rows.
    EXPECT_EQ(Linhas(banco.Conexao(), sql, {"PROPOSTA", "HIST", "PRES", "BRUTO", "GERENCIAL", "VENDA"}),
              (QStringList{"1|75|83|77|1077|999", "2|180|198|198|198|777"}));
    // An alias carrying more than a name throws Exception.
    EXPECT_THROW(dmFuncoesGerais->MontaSQLValorLucroBruto(QStringLiteral("VPR; drop"), QStringLiteral("VVE")),
                 Exception);
}

TEST_F(RelatoriosVeiculosTest, DateFormsOfTheOtherDatabaseKinds)
{
    // Only Firebird runs here; the other kinds' fragments are checked as text.
    const struct {
        const char *banco, *dados, *chaveTerceiros;
    } casos[] = {
        {"ORACLE", "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO",
         "TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||to_char(MC.OPERACAO,'0000000000') = "},
        {"SQLSERVER", "convert(varchar, VV.DTA_ENTRADA, 111)+'E'+cast(VV.NUMERO_NOTA_NFENTRADA as varchar) DADOS",
         "convert(varchar, MC.DTA_ENTRADA_SAIDA, 111) + TT.TIPO + CAST(MC.OPERACAO AS VARCHAR(10)) = "},
        {"DB2", "convert(varchar, VV.DTA_ENTRADA, 111)||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS", ""},
    };
    for (const auto &c : casos) {
        // Switches the database kind; nothing below runs, only the SQL text is compared.
        apl.SetBancoDados(QString::fromLatin1(c.banco));
        Inventario i;
        i.passadas = false;
        // The DADOS fragment of entry date and note is written in each kind's own date and
        // concatenation syntax.
        EXPECT_TRUE(Monta(i).contains(QString::fromLatin1(c.dados))) << c.banco;
        const QString terceiros = dmFuncoesGerais->MontaSQLQtdVeicTerceiros(
            1, QStringLiteral("2"), QStringLiteral("'V90'"), QStringLiteral("DATE('2024-03-31')"), QString(), QString(),
            QString(), QStringLiteral("1"), QString());
        // DB2's row has an empty key, so for it only the absence of the FMC1 alias is checked.
        if (*c.chaveTerceiros) {
            EXPECT_TRUE(terceiros.contains(QString::fromLatin1(c.chaveTerceiros))) << c.banco;
        } else {
            EXPECT_FALSE(terceiros.contains(QStringLiteral("FMC1"))) << c.banco;
        }
    }
}

TEST_F(RelatoriosVeiculosTest, MalformedArgumentsRaise)
{
    Inventario i;
    // A list that breaks out of itself, an empty list and a non-number all throw.
    for (const char *revendas : {"2) or (1=1", "", "2, x"}) {
        i.revendas = QString::fromLatin1(revendas);
        EXPECT_THROW(Monta(i), Exception) << revendas;
    }
    i = Inventario();
    i.tipos = QStringLiteral("'V21' or 1=1");
    EXPECT_THROW(Monta(i), Exception);
    i = Inventario();
    i.situacoes = QStringLiteral("1; delete from VEI_VEICULO");
    EXPECT_THROW(Monta(i), Exception);
    // A bare date string, not an SQL date expression, throws too.
    EXPECT_THROW(dmFuncoesGerais->MontaSQLQtdVeicTerceiros(1, QStringLiteral("2"), QStringLiteral("'V90'"),
                                                           QStringLiteral("2024-03-31"), QString(), QString(),
                                                           QString(), QStringLiteral("1"), QString()),
                 Exception);
    // Vehicle codes are quoted by the builder itself, whatever they hold.
    i = Inventario();
    i.veiculos = QStringLiteral("V1' or '1'='1");
    // The whole text becomes one quoted code that matches no vehicle, so nothing comes back.
    EXPECT_TRUE(Roda(i).isEmpty());
}

} // namespace
