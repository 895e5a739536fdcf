/*
 * Checks the SQL that dmFuncoesGerais builds for the parts reports: third-party parts held here,
 * the dealership's parts held by third parties, and fulfilment movements. It also covers the list
 * of transaction types kept out of stock and the rejection of malformed arguments. LinhasIniciais
 * seeds customers, items, tax data, transaction types and parameters, and Nota adds one invoice
 * with one item row. Roda runs a built statement on the fixture database, and Resultado compares
 * its rows as sorted strings, so a test passes when the same rows come back in any order.
 */
#include "data/dm_funcoes_gerais.h"
#include "tests/data/apoio_dados.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Dates are passed as SQL expressions that the builders place in the statement; a bare 2024-03-31
// is refused, while a quoted '2024-03-31' passes, as the malformed-argument test shows.
const QString kInicio = QStringLiteral("CAST('2024-03-01' AS DATE)");
const QString kFim = QStringLiteral("CAST('2024-03-31' AS DATE)");

// Fixed-width text comes back padded to its width.
QString SemBrancosFinais(QString texto)
{
    // Trims trailing spaces only, so char columns compare with their plain value; leading spaces
    // stay.
    while (texto.endsWith(QLatin1Char(' ')))
        texto.chop(1);
    return texto;
}

// The rows of a built statement run on the fixture database; columns by position, since the parts statements
// repeat names.
struct Resultado {
    // Column names in result order; a name may occur more than once.
    QStringList nomes;
    // One list of values per row, in the order of nomes.
    std::vector<QVariantList> linhas;

    // Index of the first column with this name, or -1 when none has it, as the fulfilment test
    // expects for SUBSTITUICAO.
    int Coluna(const char *nome) const { return static_cast<int>(nomes.indexOf(QString::fromLatin1(nome))); }
    // The rows' values of some columns joined as "a|b" per row, sorted (rows that tie on the statement's order
    // come in any order).
    QStringList Valores(std::initializer_list<int> colunas) const
    {
        QStringList r;
        for (const QVariantList &l : linhas) {
            QStringList v;
            for (int c : colunas) {
                const QVariant &x = l.at(c);
                const int tipo = x.typeId();
                const bool numero = tipo == QMetaType::Double || tipo == QMetaType::LongLong ||
                                    tipo == QMetaType::Int || tipo == QMetaType::Float;
                v << (x.isNull() ? QStringLiteral("null")
                                 : numero ? QString::number(x.toDouble(), 'g', 12)
                                          : SemBrancosFinais(x.toString()));
            }
            r << v.join(QLatin1Char('|'));
        }
        // Sorted so the comparison ignores row order.
        r.sort();
        return r;
    }
};

class RelatoriosPecasTest : public AmbienteModulos {
protected:
    // Seed rows for every test. Item 10 (P10, group G1) carries NCM, CEST and tax code 5, which
    // leads to CST 060; item 20 (P20, group G2) has none of these, and G2 has no PEC_GRUPO row.
    // E50 is the entry type, with S50 to S80, F10 and F20 as exits. PEC_PARAMETRO for company 1,
    // branch 2 names S80 in TRANSACOES_NAO_MOVIMENTA and F20 in TIPO_TRANSACAO_NFFULFILL.
    QString LinhasIniciais() const override
    {
        return QStringLiteral(
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (500, 'Oficina Terceira');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (600, 'Cliente Armazem');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, GRUPO, MARCA, "
            "POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST, CODIGO_TRIBUTACAO_S) values (1, 10, 'P10', 'Filtro', 'G1', 'VW', "
            "'87089990', 1, '0100100', 5);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, GRUPO, MARCA) "
            "values (1, 20, 'P20', 'Vela', 'G2', 'FD');"
            "insert into PEC_GRUPO (EMPRESA, GRUPO, DES_GRUPO) values (1, 'G1', 'Filtros');"
            "insert into PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, CEST) values ('87089990', 1, '0199900');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, SUBSTITUICAO, ORIGEM) "
            "values (1, 5, '060', 'S', 0);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, "
            "VAL_ESTOQUE) values (1, 2, 10, 8, 1.5, 90);"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E50', 'E', 'P');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S50', 'S', 'P');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S60', 'S', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S70', 'S', 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S80', 'S', 'X');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('F10', 'S', 'F');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('F20', 'S', 'Z');"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SIMPLES_REMESSA_FCA) "
            "values (1, 2, 5949, 'S');"
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, TRANSACOES_NAO_MOVIMENTA, TIPO_TRANSACAO_NFFULFILL) "
            "values (1, 2, 'S80', 'F20');");
    }

    // One invoice with one item row (or a counter row naming the item by its public code).
    void Nota(int nota, const char *tipo, const char *data, int item, double quantidade, int operacao,
              const char *extras = "", bool balcao = false, int revenda = 2, int cliente = 500)
    {
        // Inserts the header and its single item row in one batch, with the arg calls filling %1
        // to %10 in order. operacao goes to both FATOPERACAO and CONTATO, which the workshop test
        // matches against CONTATO_NF_REMESSA and CONTATO_NF_RETORNO. extras must start with a
        // semicolon and runs right after the header insert. The item row always has ORDEM 1, the
        // seeded CODFISCAL_OPERACAO 5949 and a total of 12.5, and a counter row names the item as
        // P followed by its number.
        banco.Executa(QStringLiteral(
                          "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                          "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, INTEGRACAO_LIVRO_FISCAL, CLIENTE, "
                          "FATOPERACAO, CONTATO) values (1, %7, %1, '1', '%2', 1, '%3', 'F', 'S', %8, %4, %4)%5;"
                          "insert into %6 values (1, %7, %1, '1', '%2', 1, 1, '%9', %10, 5949, 12.5)")
                          .arg(nota)
                          .arg(QString::fromLatin1(tipo), QString::fromLatin1(data))
                          .arg(operacao)
                          .arg(QString::fromLatin1(extras),
                               balcao ? QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                                       "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, CODIGO_ITEM, "
                                                       "QUANTIDADE, CODFISCAL_OPERACAO, VAL_TOTAL_NOTA_ITEM)")
                                      : QStringLiteral("FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                                       "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, "
                                                       "QUANTIDADE, CODFISCAL_OPERACAO, VAL_TOTAL_NOTA_ITEM)"))
                          .arg(revenda)
                          .arg(cliente)
                          .arg(balcao ? QStringLiteral("P%1").arg(item) : QString::number(item))
                          .arg(quantidade));
    }

    // Runs sql on the fixture connection and copies names and values by position; a failing
    // statement records a non-fatal failure with the error and the SQL and returns an empty
    // Resultado.
    Resultado Roda(const QString &sql)
    {
        Resultado r;
        QSqlQuery q(banco.Conexao());
        if (!q.exec(sql)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sql.toStdString();
            return r;
        }
        // Names are read before stepping through rows, so a statement with no rows still reports
        // its columns.
        for (int i = 0; i < q.record().count(); ++i)
            r.nomes << q.record().fieldName(i);
        while (q.next()) {
            QVariantList l;
            for (int i = 0; i < r.nomes.size(); ++i)
                l << q.value(i);
            r.linhas.push_back(l);
        }
        return r;
    }

    // Builds and runs the third-parties statement for company 1 and branch list 2; by default it
    // uses the March bounds, all groups and all items.
    Resultado PertenceTerceiros(const QString &mostrar, bool balcao = false, const QString &inicio = kInicio,
                                const QString &fim = kFim, const QString &grupos = QString(), int item = 0)
    {
        return Roda(dmFuncoesGerais->MontaSQLQtdPecasPertenceTerceiros(1, QStringLiteral("2"), item, inicio, fim,
                                                                      mostrar, grupos, QString(), 0, 0, QString(),
                                                                      QString(), QString(), balcao));
    }
};

TEST_F(RelatoriosPecasTest, ThirdPartiesPartsHeldHere)
{
    // Entry of 5 of item 10 in February, before the start date.
    Nota(1, "E50", "2024-02-01", 10, 5, 1001);
    // Exit of 2 of item 10, linked through FATOPERACAO_ORIGINAL_PT to the entry's operation 1001.
    Nota(2, "S50", "2024-03-20", 10, 2, 1002, ";update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL_PT = 1001 "
                                                 "where NUMERO_NOTA_FISCAL = 2");
    Nota(3, "S60", "2024-03-05", 20, 1, 1003);
    // Notes 4 and 5 are altered after insertion, one to INTEGRACAO_LIVRO_FISCAL N and one to
    // STATUS C; neither shows in any result below.
    Nota(4, "E50", "2024-03-06", 20, 9, 1004, ";update FAT_MOVIMENTO_CAPA set INTEGRACAO_LIVRO_FISCAL = 'N' "
                                                 "where NUMERO_NOTA_FISCAL = 4");
    Nota(5, "E50", "2024-03-07", 20, 9, 1005, ";update FAT_MOVIMENTO_CAPA set STATUS = 'C' "
                                                 "where NUMERO_NOTA_FISCAL = 5");
    // Counter exit of 4 of item 20, listed only when balcao is true.
    Nota(6, "S50", "2024-03-08", 20, 4, 1006, "", true);
    // April entry, after the end date.
    Nota(7, "E50", "2024-04-02", 10, 1, 1007);

    // Every movement up to the end date (the start bounds nothing), exits negative.
    Resultado r = PertenceTerceiros(QStringLiteral("T"));
    // Positions 3, 9, 7 and 13 are read by index because names repeat; exits come out negative, so
    // note 2 gives -2 and note 3 gives -1.
    const int nota = 3, item = 9, qtd = 7, qtd2 = 13, total = r.Coluna("QUANTIDADE_TOTAL");
    EXPECT_EQ(r.Valores({nota, item, qtd, qtd2, total}),
              (QStringList{"1|10|5|5|5", "2|10|-2|-2|-2", "3|20|-1|-1|-1"}));
    // DES_GRUPO comes from PEC_GRUPO, CEST from the PEC_CLASS_FISCAL row of the item's NCM,
    // CEST_ITEM from the item itself, and CODIGO_CST from tax code 5.
    EXPECT_EQ(r.linhas[0].at(r.Coluna("DES_GRUPO")).toString(), QStringLiteral("Filtros"));
    EXPECT_EQ(r.linhas[0].at(r.Coluna("CEST")).toString(), QStringLiteral("0199900"));
    EXPECT_EQ(r.linhas[0].at(r.Coluna("CEST_ITEM")).toString(), QStringLiteral("0100100"));
    EXPECT_EQ(r.linhas[0].at(r.Coluna("CODIGO_CST")).toString(), QStringLiteral("060"));

    // Both dates are needed for the bound: with the end alone the entry of April counts too.
    r = PertenceTerceiros(QStringLiteral("T"), false, QString(), kFim);
    EXPECT_EQ(r.linhas.size(), 4u);

    // Pending only: entries less what went back; the counter exits when asked for.
    r = PertenceTerceiros(QStringLiteral("P"), false, QString(), kFim);
    // Entry 1 keeps 5 - 2 = 3 pending after the linked exit of note 2, while April's entry keeps
    // all of its 1.
    EXPECT_EQ(r.Valores({nota, qtd, qtd2}), (QStringList{"1|5|3", "7|1|1"}));
    r = PertenceTerceiros(QStringLiteral("T"), true);
    // With balcao set, the counter row of note 6 joins as -4; column 6 is null in every row.
    EXPECT_EQ(r.Valores({nota, item, qtd, 6}),
              (QStringList{"1|10|5|null", "2|10|-2|null", "3|20|-1|null", "6|20|-4|null"}));

    // The group filter applies only to the pending list.
    EXPECT_EQ(PertenceTerceiros(QStringLiteral("P"), false, QString(), kFim, QStringLiteral("'G2'")).linhas.size(), 0u);
    EXPECT_EQ(PertenceTerceiros(QStringLiteral("T"), false, kInicio, kFim, QStringLiteral("'G2'")).linhas.size(), 3u);
    // An item number narrows the full list to that item: only note 3 moves item 20.
    EXPECT_EQ(PertenceTerceiros(QStringLiteral("T"), false, kInicio, kFim, QString(), 20).Valores({nota}),
              (QStringList{"3"}));

    // All of the first entry given back: only April's is pending.
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set QUANTIDADE = 5 where NUMERO_NOTA_FISCAL = 2"));
    // The exit now matches the entry, 5 - 5 = 0, so note 1 drops out of the pending list.
    EXPECT_EQ(PertenceTerceiros(QStringLiteral("P"), false, QString(), kFim).Valores({nota}), (QStringList{"7"}));
}

TEST_F(RelatoriosPecasTest, DealershipPartsHeldByThirdParties)
{
    // Workshop part 1 sent on the 5th of March, still out; part 2 sent in February and back on the 10th of March;
    // part 3 sent in February and back only in April.
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 300, 500);"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 2, 300);"
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 2, 77, 300);"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, SITUACAO, CONTATO_NF_REMESSA, CONTATO_NF_RETORNO) values "
        "(1, 2, 300, 77, 1, 1, 10, 2, 15, 'T', 301, null);"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, SITUACAO, CONTATO_NF_REMESSA, CONTATO_NF_RETORNO) values "
        "(1, 2, 300, 77, 1, 2, 20, 1, 10, 'R', 311, 312);"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, SITUACAO, CONTATO_NF_REMESSA, CONTATO_NF_RETORNO) values "
        "(1, 2, 300, 77, 1, 3, 10, 3, 15, 'R', 321, 322)"));
    // Each invoice's CONTATO equals its number, matching the remittance and return contacts of the
    // workshop parts above.
    Nota(301, "S60", "2024-03-05", 10, 2, 301);
    Nota(311, "S60", "2024-02-10", 20, 1, 311);
    Nota(312, "E50", "2024-03-10", 20, 1, 312);
    Nota(321, "S60", "2024-02-11", 10, 3, 321);
    Nota(322, "E50", "2024-04-10", 10, 3, 322);
    // Exits of a type kept out of stock: one still out, one brought back by another invoice, one a remittance.
    Nota(20, "S80", "2024-03-08", 20, 4, 2001);
    Nota(21, "S80", "2024-03-09", 20, 6, 2002);
    // Note 22 points back through FATOPERACAO_ORIGINAL to note 21's operation 2002, so note 21
    // drops out.
    Nota(22, "E50", "2024-03-12", 20, 6, 2003, ";update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL = 2002 "
                                                 "where NUMERO_NOTA_FISCAL = 22");
    // A transfer to third parties and the warehouse of customer 600.
    Nota(30, "S70", "2024-03-15", 10, 7, 3001);
    // Warehouse stock of item 10 for customer 600: 7 in March and 99 in February; only March's
    // row, the year and month passed to the builder, appears.
    banco.Executa(QStringLiteral("insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, "
                                 "CLIENTE_ARMAZEM, QUANTIDADE) values (1, 2, 2024, 3, 10, 600, 7);"
                                 "insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ANO, MES, ITEM_ESTOQUE, "
                                 "CLIENTE_ARMAZEM, QUANTIDADE) values (1, 2, 2024, 2, 10, 600, 99)"));

    // Builds and runs the statement for company 1 with the given branch list and dates, year 2024
    // and month 3; transf adds transfers.
    auto terceiros = [this](const QString &revendas, const QString &inicio, const QString &fim, bool transf) {
        return Roda(dmFuncoesGerais->MontaSQLQtdPecasTerceiros(1, revendas, 0, inicio, fim, QString(), QString(),
                                                               QString(), QString(), 2024, 3, transf, 0, 0,
                                                               QString()));
    };
    // item | order | type | quantity | value | invoice customer
    Resultado r = terceiros(QStringLiteral("2"), kInicio, kFim, false);
    // The first two columns are item and NRO_OS, read by position in the lists below.
    ASSERT_EQ(r.nomes.at(1), QStringLiteral("NRO_OS"));
    const int valor = r.Coluna("VAL_TOTAL_NOTA_ITEM"), clienteNF = r.Coluna("CLIENTE_NF"),
              data = r.Coluna("DTA_ENTRADA_SAIDA"), nome = r.Coluna("NOME");
    // Part 1 (2 × 15 = 30) is still out. Part 3 (3 × 15 = 45) came back after the end date, so it
    // counts, while part 2, back on the 10th of March, is absent. The warehouse row takes the end
    // date and has no order or type, and of the kept-out exits only note 20 remains.
    EXPECT_EQ(r.Valores({0, 1, 2, 3, valor, clienteNF, data, nome}),
              (QStringList{"10|77|S60|2|30|500|2024-03-05|Oficina Terceira",
                           "10|77|S60|3|45|500|2024-02-11|Oficina Terceira",
                           "10|||7|90|600|2024-03-31|Cliente Armazem", "20||S80|4|12.5|0|2024-03-08|Oficina Terceira"}));

    // With transfers; without dates the open workshop parts are those still marked as sent.
    r = terceiros(QStringLiteral("2"), kInicio, kFim, true);
    // The S70 transfer of 7 of item 10 joins only with transf set.
    EXPECT_TRUE(r.Valores({0, 2, 3}).contains(QStringLiteral("10|S70|7")));
    r = terceiros(QStringLiteral("2"), QString(), QString(), false);
    // Only part 1, still marked T, stays; part 3, marked R, drops out, and the warehouse row has a
    // null date.
    EXPECT_EQ(r.Valores({0, 1, 3, data}), (QStringList{"10|77|2|2024-03-05", "10||7|null", "20||4|2024-03-08"}));

    // The kept-out types are read once per company and branch list, whatever the logged-on branch.
    banco.Executa(QStringLiteral("update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = 'S70'"));
    // With branch 9 logged on but the same branch list, the list read before, S80, is still used,
    // so the new S70 value changes nothing.
    apl.SetRevenda(9);
    EXPECT_FALSE(terceiros(QStringLiteral("2"), kInicio, kFim, false).Valores({2}).contains(QStringLiteral("S70")));
    apl.SetRevenda(2);
    // A different branch list rereads the parameter, so S70 becomes the kept-out type and its exit
    // appears even without transf.
    EXPECT_TRUE(terceiros(QStringLiteral("2, 3"), kInicio, kFim, false).Valores({2}).contains(QStringLiteral("S70")));
    EXPECT_EQ(dmFuncoesGerais->sPvTransacoes_Fora, QStringLiteral("'S70'"));
}

TEST_F(RelatoriosPecasTest, FulfilmentMovements)
{
    // F10 and F20 exits in March (41 as a counter row), an F10 exit in April, and an S50 exit,
    // which is not a fulfilment type.
    Nota(40, "F10", "2024-03-05", 10, 3, 4001);
    Nota(41, "F10", "2024-03-06", 20, 2, 4002, "", true);
    Nota(42, "F20", "2024-03-07", 20, 5, 4003);
    Nota(43, "F10", "2024-04-07", 10, 8, 4004);
    Nota(44, "S50", "2024-03-07", 10, 8, 4005);
    auto fulfillment = [this](const QString &inicio, int item, int primeiro) {
        return Roda(dmFuncoesGerais->MontaSQLQtdFulfillment(1, QStringLiteral("2"), item, inicio, kFim,
                                                            QStringLiteral("F"), QString(), QString(), QString(), 2024,
                                                            3, primeiro, 0));
    };
    Resultado r = fulfillment(kInicio, 0, 0);
    const int tip = r.Coluna("TIP");
    ASSERT_GE(tip, 0);
    // Notes 43 (April) and 44 (S50) are left out, and the counter row is listed without any flag.
    // TIP is S for F20, the type named in TIPO_TRANSACAO_NFFULFILL, and X for F10.
    EXPECT_EQ(r.Valores({3, 9, 7, 13, tip}), (QStringList{"40|10|3|3|X", "41|20|2|2|X", "42|20|5|5|S"}));
    // TIPO is fixed-width, hence the trim.
    EXPECT_EQ(SemBrancosFinais(r.linhas[0].at(r.Coluna("TIPO")).toString()), QStringLiteral("S"));
    EXPECT_EQ(r.Coluna("SUBSTITUICAO"), -1);
    // Without a start date the end bounds nothing; an item, or the lower end of the range, narrows it.
    EXPECT_EQ(fulfillment(QString(), 0, 0).linhas.size(), 4u);
    EXPECT_EQ(fulfillment(kInicio, 10, 0).Valores({3}), (QStringList{"40"}));
    // A lower bound of 11 leaves out item 10 and keeps the two item 20 notes.
    EXPECT_EQ(fulfillment(kInicio, 0, 11).Valores({3}), (QStringList{"41", "42"}));
}

TEST_F(RelatoriosPecasTest, TransactionsKeptOutOfStock)
{
    const struct {
        const char *valor, *esperado;
    } casos[] = {{"S80 S81", "'S80','S81'"}, {"S80  S81", "'S80'"}, {"O'X", "'O''X'"}, {"", ""}};
    for (const auto &c : casos) {
        banco.Executa(QStringLiteral("update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = '%1'")
                          .arg(QString::fromLatin1(c.valor).replace(QLatin1Char('\''), QStringLiteral("''"))));
        EXPECT_EQ(dmFuncoesGerais->ObtemTransacoesNaoConsiderar(), QString::fromLatin1(c.esperado)) << c.valor;
    }
    banco.Executa(QStringLiteral("delete from PEC_PARAMETRO"));
    // With no parameter row at all the list is empty.
    EXPECT_EQ(dmFuncoesGerais->ObtemTransacoesNaoConsiderar(), QString());
}

TEST_F(RelatoriosPecasTest, MalformedArgumentsRaise)
{
    const struct {
        const char *revendas, *fim, *grupos, *pecas, *tabela;
    } casos[] = {{"2) or (1=1", "", "", "", ""},
                 {"", "", "", "", ""},
                 {"2", "2024-03-31", "", "", ""},
                 {"2", "CAST('2024-03-31' AS DATE) or 1=1", "", "", ""},
                 {"2", "", "'G1", "", ""},
                 {"2", "", "'G1' || 'x'", "", ""},
                 {"2", "", "", "10, abc", ""},
                 {"2", "", "", "", "PEC_ITEM_REVENDA PIR where 1=1"}};
    for (const auto &c : casos) {
        // Converts the case's Latin-1 text; an empty string gives an empty argument.
        const auto l = [](const char *t) { return QString::fromLatin1(t); };
        EXPECT_THROW(dmFuncoesGerais->MontaSQLQtdPecasPertenceTerceiros(1, l(c.revendas), 0, kInicio, l(c.fim),
                                                                        QStringLiteral("P"), l(c.grupos), QString(),
                                                                        0, 0, l(c.tabela), QString(), l(c.pecas), true),
                     Exception)
            << c.revendas << c.fim << c.grupos << c.pecas << c.tabela;
    }
    // Quoted codes with doubled quotes and every kind's date literal pass.
    for (const char *data : {"CAST('2024-03-31' AS DATE)", "TO_DATE('31/03/2024','DD/MM/YYYY')", "DATE('2024-03-31')",
                             "CONVERT(DATETIME, '20240331', 112)", "'2024-03-31'"})
        EXPECT_NO_THROW(dmFuncoesGerais->MontaSQLQtdFulfillment(1, QStringLiteral("2, 3"), 0, kInicio,
                                                                QString::fromLatin1(data), QStringLiteral("F"),
                                                                QString(), QStringLiteral("10,20"), QString(), 0, 0, 0,
                                                                0))
            << data;
    // A group list holding a code with a doubled quote, and a second quoted list, pass the
    // third-parties builder.
    EXPECT_NO_THROW(dmFuncoesGerais->MontaSQLQtdPecasTerceiros(1, QStringLiteral("2"), 0, QString(), QString(),
                                                               QStringLiteral("'G1','O''X'"), QStringLiteral("'VW'"),
                                                               QString(), QString(), 2024, 3, false, 0, 0, QString()));
}

} // namespace
