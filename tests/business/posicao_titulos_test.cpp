/*
 * Runs the receivables position report of dmRelatoriosKestor over a scratch table, POSICAO_TESTE,
 * which SetUp creates before each test and Insere fills from Titulo values. Posicao hands the
 * report a select on that table, or a statement the test supplies. It unpacks the returned data
 * packet into one field-name-to-value map per row and leaves any message in erro. DoTipo then
 * keeps the rows of one TIPO_REGISTRO: G for detail rows, R for summary rows. Each test inserts
 * titles, runs the report at a reference date with chosen options, and checks the aged amounts,
 * the rows kept or dropped, and the error text.
 */
#include "data/dm_relatorios_kestor.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

using TValores = QHash<QString, QVariant>;

// One receivable of the fixture table; the report screen's statement reads it as it is.
struct Titulo {
    // Written to ORDEM, which the default statement sorts by, so detail rows come back in ordem
    // order; OPERACAO gets 1000 + ordem.
    int ordem;
    // Written to TITULO and also used as the suffix of NOSSONUMERO (NN10 for title 10),
    // IDENTIFICACAO (ID10) and HISTORICO (Historico 10), which tests check to see which column the
    // report copied.
    int titulo;
    // Tests fill these members by position in brace lists such as {ordem, titulo, duplicata,
    // vencimento, valor, pago, status, tipo, resumo}, so reordering them changes every fixture
    // row.
    QString duplicata = QStringLiteral("01");
    // An ISO date text pasted between quotes into the insert, so it must be a date literal the
    // database accepts.
    QString vencimento = QStringLiteral("2024-06-30");
    // VAL_TITULO; the open balance the tests expect is valor less pago, e.g. 50 - 20 = 30 for the
    // title due 2024-07-10.
    double valor = 100;
    double pago = 0;
    // STATUS; only the settled-status test moves it off the default, using PT.
    QString status = QStringLiteral("AB");
    QString tipo = QStringLiteral("DP");
    // CODIGO_RESUMO, the key the summary rows are grouped by; DESCRICAO_RESUMO becomes "Resumo "
    // followed by it.
    QString resumo = QStringLiteral("R1");
    // VAL_PAGTO_NG and, below, USA_VALOR_NEGOCIADO; the negotiated-value test shows the report
    // using this amount only for overdue titles flagged S.
    double negociado = 0;
    QString usaNegociado = QStringLiteral("N");
    int revenda = 2;
    // VAL_DEVOLUCAO_CHEQUE; together with dataDevolucao it marks a cheque that came back.
    double devolucaoCheque = 0;
    // Empty means DTA_DEVOLUCAO_CHEQUE is written as SQL null instead of a quoted date.
    QString dataDevolucao = QString();
};

class PosicaoTitulosTest : public AmbienteModulos {
protected:
    void SetUp() override
    {
        // The base setup runs first because the table creation below goes through its banco
        // connection.
        AmbienteModulos::SetUp();
        // The table carries every column the report's statement reads; a statement lacking one
        // makes the report fail, as the error test shows with DUPLICATA.
        banco.Executa(QStringLiteral(
            "create table POSICAO_TESTE (ORDEM integer, EMPRESA integer, REVENDA integer, TITULO integer, "
            "DUPLICATA varchar(20), CLIENTE integer, TIPO varchar(2), CODIGO_RESUMO varchar(10), "
            "DESCRICAO_RESUMO varchar(20), VAL_TITULO numeric(15,4), VAL_DEVOLUCAO numeric(15,4), "
            "VAL_PAGAMENTO numeric(15,4), VAL_DEVOLUCAO_CHEQUE numeric(15,4), STATUS varchar(2), "
            "DTA_VENCIMENTO date, DTA_EMISSAO date, DTA_CONTABIL date, DTA_DEVOLUCAO_CHEQUE date, "
            "USA_VALOR_NEGOCIADO char(1), VAL_PAGTO_NG numeric(15,4), DEPARTAMENTO integer, "
            "NOME_DEPARTAMENTO varchar(20), BANCO integer, DES_BANCO varchar(20), AGENCIA integer, "
            "NOME_CLIENTE varchar(70), VENDEDOR integer, NOME_VENDEDOR varchar(60), CGCCPF numeric(15,0), "
            "NOME_REVENDA varchar(50), DES_TIPO varchar(30), CONDICAO integer, DES_CONDICAO varchar(30), "
            "NOSSONUMERO varchar(16), IDENTIFICACAO varchar(16), DES_LOCAL varchar(50), PLANO_CONTRATO varchar(20), "
            "OPERACAO integer, TIPO_COBRANCA char(1), DES_TIPO_COBRANCA varchar(20), PREVISAO char(1), "
            "ORIGEM integer, NOME_ORIGEM varchar(20), HISTORICO varchar(200))"));
        // The application's processing date is pinned to 2024-06-30, the reference most tests
        // pass, so it is the same whatever day the suite runs.
        apl.SetDataProcessamento(ToDateTime(QDate(2024, 6, 30)));
    }

    // Inserts one Titulo as a row; columns outside Titulo get fixed values the checks rely on:
    // company 1, customer 77, emission 2024-01-10, accounting date 2024-01-12, bank 1 named Banco
    // Um, salesperson 5.
    void Insere(const Titulo &t)
    {
        // Each arg call fills the lowest-numbered placeholders still left, so the calls must
        // follow %1 to %16 in order: ordem, revenda, titulo, then duplicata/tipo/resumo as %4-%6,
        // valor/pago/cheque return as %7-%9, status/vencimento/return date/flag as %10-%13,
        // negociado, salesperson name, operation. A placeholder used twice, like %3 or %6, gets
        // the same value in both places; %12 is left unquoted in the text so it can take either
        // null or a quoted date.
        banco.Executa(
            QStringLiteral(
                "insert into POSICAO_TESTE (ORDEM, EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, CODIGO_RESUMO, "
                "DESCRICAO_RESUMO, VAL_TITULO, VAL_DEVOLUCAO, VAL_PAGAMENTO, VAL_DEVOLUCAO_CHEQUE, STATUS, "
                "DTA_VENCIMENTO, DTA_EMISSAO, DTA_CONTABIL, DTA_DEVOLUCAO_CHEQUE, USA_VALOR_NEGOCIADO, VAL_PAGTO_NG, "
                "DEPARTAMENTO, NOME_DEPARTAMENTO, BANCO, DES_BANCO, AGENCIA, NOME_CLIENTE, VENDEDOR, NOME_VENDEDOR, "
                "CGCCPF, NOME_REVENDA, DES_TIPO, CONDICAO, DES_CONDICAO, NOSSONUMERO, IDENTIFICACAO, DES_LOCAL, "
                "PLANO_CONTRATO, OPERACAO, TIPO_COBRANCA, DES_TIPO_COBRANCA, PREVISAO, ORIGEM, NOME_ORIGEM, "
                "HISTORICO) values (%1, 1, %2, %3, '%4', 77, '%5', '%6', 'Resumo %6', %7, 0, %8, %9, '%10', '%11', "
                "'2024-01-10', '2024-01-12', %12, '%13', %14, 3, 'Vendas', 1, 'Banco Um', 45, 'Cliente Setenta', 5, "
                "'%15', 12345678901, 'Revenda Dois', 'Duplicata', 9, 'A vista', 'NN%3', 'ID%3', 'Carteira', 'P1', "
                "%16, 'B', 'Bancaria', 'N', 4, 'Origem Quatro', 'Historico %3')")
                .arg(t.ordem)
                .arg(t.revenda)
                .arg(t.titulo)
                .arg(t.duplicata, t.tipo, t.resumo)
                .arg(t.valor)
                .arg(t.pago)
                .arg(t.devolucaoCheque)
                .arg(t.status, t.vencimento,
                     t.dataDevolucao.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + t.dataDevolucao + QLatin1Char('\''),
                     t.usaNegociado)
                .arg(t.negociado)
                .arg(QStringLiteral("Vendedor com um nome bem comprido que passa de quarenta"))
                .arg(1000 + t.ordem));
    }

    // The report on the fixture table in ORDEM order, reference date given, limits 30/60/90/120.
    std::vector<TValores> Posicao(const QString &referencia, bool somenteResumo = false, bool graca = false,
                                  const QString &quebras = QString(), int quantasQuebras = 0,
                                  const QString &comando = QString())
    {
        // Cleared first so a message from an earlier call in the same test is not read as this
        // call's outcome.
        erro.clear();
        // An empty comando means the whole table in ORDEM order; tests pass their own statement to
        // feed the report an unreadable value or missing columns.
        const QString sql = comando.isEmpty() ? QStringLiteral("select * from POSICAO_TESTE order by ORDEM") : comando;
        // Only somenteResumo, the statement, the break codes and their count, the reference date
        // and graca vary here; the other arguments stay fixed, including the last flag at false.
        const TPacoteDados pacote = dmRelatoriosKestor->PosicaoTitulos(
            somenteResumo, sql, quantasQuebras, quebras, 1, 0, false, false, 1,
            ToDateTime(QDate::fromString(referencia, Qt::ISODate)), 30, 60, 90, 120, erro, graca, false);
        // The packet is loaded into a client dataset and every row, detail and summary alike, is
        // copied in output order into a map keyed by field name, so null fields stay null
        // QVariants that tests check with isNull.
        TClientDataSet cds;
        cds.SetData(pacote);
        std::vector<TValores> linhas;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            TValores v;
            for (int i = 0; i < cds.FieldCount(); ++i)
                v.insert(cds.Fields(i)->FieldName(), cds.Fields(i)->Value());
            linhas.push_back(v);
        }
        return linhas;
    }

    // Keeps the rows whose TIPO_REGISTRO equals tipoRegistro, in their original order; a kind with
    // no rows gives an empty vector.
    static std::vector<TValores> DoTipo(const std::vector<TValores> &linhas, const char *tipoRegistro)
    {
        std::vector<TValores> r;
        for (const TValores &l : linhas)
            if (l.value(QStringLiteral("TIPO_REGISTRO")).toString() == QLatin1String(tipoRegistro))
                r.push_back(l);
        return r;
    }

    // Filled by PosicaoTitulos through its reference parameter; tests treat empty as success and
    // search it for the text that failed.
    QString erro;
};

TEST_F(PosicaoTitulosTest, OverdueDaysFallIntoTheirAgeRanges)
{
    // Reference 2024-06-30: 30, 31 and 121 days overdue, 10 and 61 days still to fall due.
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-05-31"), 100});
    // Title 11 is 31 days overdue, one day past the first 30-day range, so it lands in VENCIDA60.
    Insere({2, 11, QStringLiteral("01"), QStringLiteral("2024-05-30"), 200});
    Insere({3, 12, QStringLiteral("01"), QStringLiteral("2024-03-01"), 400});
    // Value 50 with 20 paid: the detail and summary show the open 30, not the face value.
    Insere({4, 13, QStringLiteral("01"), QStringLiteral("2024-07-10"), 50, 20});
    Insere({5, 14, QStringLiteral("01"), QStringLiteral("2024-08-30"), 70});
    const auto linhas = Posicao(QStringLiteral("2024-06-30"));
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();

    const auto detalhes = DoTipo(linhas, "G");
    // Every title has a balance, so all five give detail rows, in ORDEM order.
    ASSERT_EQ(detalhes.size(), 5u);
    // A detail row carries its balance in either VENCIDO or AVENCER and leaves the other null.
    EXPECT_DOUBLE_EQ(detalhes[0].value(QStringLiteral("VENCIDO")).toDouble(), 100);
    EXPECT_TRUE(detalhes[0].value(QStringLiteral("AVENCER")).isNull());
    EXPECT_DOUBLE_EQ(detalhes[3].value(QStringLiteral("AVENCER")).toDouble(), 30);
    EXPECT_EQ(detalhes[0].value(QStringLiteral("CLIENTE")).toString(), QStringLiteral("77"));
    EXPECT_EQ(detalhes[0].value(QStringLiteral("NOME_BANCO")).toString(), QStringLiteral("Banco Um"));
    // The 55-character salesperson name written by Insere comes back cut to 40 characters.
    EXPECT_EQ(detalhes[0].value(QStringLiteral("NOME_VENDEDOR")).toString().size(), 40);
    EXPECT_EQ(detalhes[0].value(QStringLiteral("NOSSONUMERO")).toString(), QStringLiteral("NN10"));
    EXPECT_EQ(detalhes[0].value(QStringLiteral("DTA_EMISSAO")).toDate(), QDate(2024, 1, 10));
    // With the report's last flag false HISTORICO stays null; the cheque test sets that flag and
    // gets the history text.
    EXPECT_TRUE(detalhes[0].value(QStringLiteral("HISTORICO")).isNull());

    const auto resumo = DoTipo(linhas, "R");
    ASSERT_EQ(resumo.size(), 1u);
    const TValores &r = resumo.front();
    EXPECT_EQ(r.value(QStringLiteral("CODIGO_RESUMO")).toString(), QStringLiteral("R1"));
    EXPECT_EQ(r.value(QStringLiteral("DESCRICAO_RESUMO")).toString(), QStringLiteral("Resumo R1"));
    // Overdue ranges by days: 30 goes in VENCIDA30, 31 in VENCIDA60 and 121 in VENCIDAM120;
    // nothing falls between 61 and 90, so VENCIDA90 is zero rather than null.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VENCIDA30")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VENCIDA60")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VENCIDA90")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VENCIDAM120")).toDouble(), 400);
    // VENCIDO totals the ranges, 100 + 200 + 400 = 700, and AVENCER likewise 30 + 70 = 100, with
    // the title due in 61 days counted in AVENCER90.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("VENCIDO")).toDouble(), 700);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("AVENCER30")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("AVENCER90")).toDouble(), 70);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("AVENCER")).toDouble(), 100);
}

TEST_F(PosicaoTitulosTest, MondayGraceForTitlesDueOverTheWeekend)
{
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-06-29"), 100}); // a Saturday
    const struct {
        const char *referencia;
        bool graca;
        bool vencido;
    } casos[] = {{"2024-07-01", true, false}, {"2024-07-01", false, true}, {"2024-07-02", true, true}};
    for (const auto &c : casos) {
        // Each case reruns the report on the same single row, changing only the reference date and
        // the grace flag.
        const auto detalhes = DoTipo(Posicao(QString::fromLatin1(c.referencia), false, c.graca), "G");
        ASSERT_EQ(detalhes.size(), 1u) << c.referencia;
        EXPECT_EQ(detalhes[0].value(QStringLiteral("VENCIDO")).isNull(), !c.vencido) << c.referencia << c.graca;
        EXPECT_EQ(detalhes[0].value(QStringLiteral("AVENCER")).isNull(), c.vencido) << c.referencia << c.graca;
    }
}

TEST_F(PosicaoTitulosTest, NegotiatedValueCountsOnlyWhenOverdue)
{
    // Value 800 with 100 paid leaves 700; a negotiated amount of 500 is flagged for use just
    // below.
    Titulo vencido{1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 800, 100};
    vencido.usaNegociado = QStringLiteral("S");
    vencido.negociado = 500;
    // The same title again, due after the reference date, under a new order and title number.
    Titulo aVencer = vencido;
    aVencer.ordem = 2;
    aVencer.titulo = 11;
    aVencer.vencimento = QStringLiteral("2024-07-15");
    Insere(vencido);
    Insere(aVencer);
    const auto linhas = Posicao(QStringLiteral("2024-06-30"));
    const auto detalhes = DoTipo(linhas, "G");
    ASSERT_EQ(detalhes.size(), 2u);
    // Overdue, the flagged negotiated 500 replaces the 700 balance; still to fall due, the 700
    // balance stays.
    EXPECT_DOUBLE_EQ(detalhes[0].value(QStringLiteral("VENCIDO")).toDouble(), 500);
    EXPECT_DOUBLE_EQ(detalhes[1].value(QStringLiteral("AVENCER")).toDouble(), 700);
    const auto resumo = DoTipo(linhas, "R");
    ASSERT_EQ(resumo.size(), 1u);
    // The summary totals follow the detail rows: 500 overdue and 700 to fall due.
    EXPECT_DOUBLE_EQ(resumo[0].value(QStringLiteral("VENCIDO")).toDouble(), 500);
    EXPECT_DOUBLE_EQ(resumo[0].value(QStringLiteral("AVENCER")).toDouble(), 700);
}

TEST_F(PosicaoTitulosTest, SettledStatusesLeaveOutTitlesPaidWithinATenthOfACent)
{
    // Status PT with 99.9995 paid on 100 leaves 0.0005, under a tenth of a cent, so this title is
    // left out.
    Titulo quitado{1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100, 99.9995};
    quitado.status = QStringLiteral("PT");
    // Same status with 99.99 paid leaves 0.01, which is kept.
    Titulo quaseQuitado{2, 11, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100, 99.99};
    quaseQuitado.status = QStringLiteral("PT");
    // Any other status stays, whatever its balance.
    Titulo aberto{3, 12, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100, 100};
    Insere(quitado);
    Insere(quaseQuitado);
    Insere(aberto);
    const auto linhas = Posicao(QStringLiteral("2024-06-30"));
    const auto detalhes = DoTipo(linhas, "G");
    // Only title 10 is dropped, leaving 11 and 12 in ORDEM order.
    ASSERT_EQ(detalhes.size(), 2u);
    EXPECT_EQ(detalhes[0].value(QStringLiteral("TITULO")).toInt(), 11);
    EXPECT_NEAR(detalhes[0].value(QStringLiteral("VENCIDO")).toDouble(), 0.01, 1e-9);
    EXPECT_EQ(detalhes[1].value(QStringLiteral("TITULO")).toInt(), 12);
    const auto resumo = DoTipo(linhas, "R");
    ASSERT_EQ(resumo.size(), 1u);
    // The summary sums the 0.01 of title 11 and the zero balance of title 12.
    EXPECT_NEAR(resumo[0].value(QStringLiteral("VENCIDO")).toDouble(), 0.01, 1e-9);
}

TEST_F(PosicaoTitulosTest, RepeatedTitleAndMergedInstalments)
{
    // Two instalments of title 10: 01A for 100 and 01B for 40.
    Insere({1, 10, QStringLiteral("01A"), QStringLiteral("2024-06-01"), 100});
    Insere({2, 10, QStringLiteral("01B"), QStringLiteral("2024-06-01"), 40});
    Insere({3, 10, QStringLiteral("01A"), QStringLiteral("2024-06-01"), 100}); // the statement repeats a title
    const auto linhas = Posicao(QStringLiteral("2024-06-30"));
    const auto detalhes = DoTipo(linhas, "G");
    // The repeated 01A row gives no second detail row.
    ASSERT_EQ(detalhes.size(), 2u);
    EXPECT_EQ(detalhes[0].value(QStringLiteral("DUPLICATA")).toString(), QStringLiteral("01A"));
    EXPECT_EQ(detalhes[1].value(QStringLiteral("DUPLICATA")).toString(), QStringLiteral("01B"));
    const auto resumo = DoTipo(linhas, "R");
    ASSERT_EQ(resumo.size(), 1u);
    // The summary counts 01A once: 100 + 40 = 140, not 240.
    EXPECT_DOUBLE_EQ(resumo[0].value(QStringLiteral("VENCIDO")).toDouble(), 140);

    // Summary only: the statement's rows, each title summed once.
    const auto soResumo = Posicao(QStringLiteral("2024-06-30"), true);
    // With somenteResumo the result holds the summary row alone, with no G rows.
    ASSERT_EQ(soResumo.size(), 1u);
    EXPECT_EQ(soResumo[0].value(QStringLiteral("TIPO_REGISTRO")).toString(), QStringLiteral("R"));
    EXPECT_DOUBLE_EQ(soResumo[0].value(QStringLiteral("VENCIDO")).toDouble(), 140);
}

TEST_F(PosicaoTitulosTest, GroupsAreSummedApartAndAZeroGroupIsDropped)
{
    // Group R2: 100 overdue.
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100, 0, QStringLiteral("AB"),
            QStringLiteral("DP"), QStringLiteral("R2")});
    // Group R9: 60 fully paid, leaving a zero balance.
    Insere({2, 11, QStringLiteral("01"), QStringLiteral("2024-06-01"), 60, 60, QStringLiteral("AB"),
            QStringLiteral("DP"), QStringLiteral("R9")});
    // Group R1: 30 falling due on 2024-07-05.
    Insere({3, 12, QStringLiteral("01"), QStringLiteral("2024-07-05"), 30, 0, QStringLiteral("AB"),
            QStringLiteral("DP"), QStringLiteral("R1")});
    const auto linhas = Posicao(QStringLiteral("2024-06-30"));
    // The zero-balance title of R9 still gets a detail row; only its summary row is dropped.
    EXPECT_EQ(DoTipo(linhas, "G").size(), 3u);
    const auto resumo = DoTipo(linhas, "R");
    ASSERT_EQ(resumo.size(), 2u);
    // Summed in group order, whatever the statement's order; R9 sums to nothing.
    EXPECT_EQ(resumo[0].value(QStringLiteral("CODIGO_RESUMO")).toString(), QStringLiteral("R1"));
    EXPECT_DOUBLE_EQ(resumo[0].value(QStringLiteral("AVENCER")).toDouble(), 30);
    EXPECT_EQ(resumo[1].value(QStringLiteral("CODIGO_RESUMO")).toString(), QStringLiteral("R2"));
    EXPECT_DOUBLE_EQ(resumo[1].value(QStringLiteral("VENCIDO")).toDouble(), 100);
}

TEST_F(PosicaoTitulosTest, BreaksByBankAndSalesperson)
{
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100});
    // The break codes take two characters per level: 04 breaks first by bank and 06 second by
    // salesperson, with a level count of 2.
    const auto detalhes = DoTipo(Posicao(QStringLiteral("2024-06-30"), false, false, QStringLiteral("0406"), 2), "G");
    ASSERT_EQ(detalhes.size(), 1u);
    const TValores &d = detalhes.front();
    // Each level gives a caption (QUEBRA<n>S), a zero-padded key (bank 1 as 001, salesperson 5 as
    // 0000005) and a description.
    EXPECT_EQ(d.value(QStringLiteral("QUEBRA1S")).toString(), QStringLiteral("Banco : 1"));
    EXPECT_EQ(d.value(QStringLiteral("QUEBRA1")).toString(), QStringLiteral("001"));
    EXPECT_EQ(d.value(QStringLiteral("DESCRICAO_QUEBRA1")).toString(), QStringLiteral("Banco Um"));
    EXPECT_EQ(d.value(QStringLiteral("QUEBRA2S")).toString(), QStringLiteral("Vendedor : 5"));
    EXPECT_EQ(d.value(QStringLiteral("QUEBRA2")).toString(), QStringLiteral("0000005"));
    EXPECT_TRUE(d.value(QStringLiteral("DESCRICAO_QUEBRA2")).toString().startsWith(QStringLiteral("Vendedor com")));

    // One level at a time: dates show as dd-mm-yyyy in the caption and ISO in the key, the title
    // is zero-padded to ten digits, company and branch join with a dot, and code 99 gives an empty
    // caption and key.
    const struct {
        const char *quebras;
        const char *titulo, *chave;
    } casos[] = {{"01", "Data de Emissao : 10-01-2024", "2024-01-10"},
                 {"02", "Data de Vencimento : 01-06-2024", "2024-06-01"},
                 {"03", "Titulo : 10", "0000000010"},
                 {"05", "Data Contábil : 12-01-2024", "2024-01-12"},
                 {"11", "Empresa/Revenda : 1.2", "1.2"},
                 {"12", "Tipo do Título : DP", "DP"},
                 {"99", "", ""}};
    for (const auto &c : casos) {
        // A fresh report per case over the same row, with one break level.
        const auto l = DoTipo(Posicao(QStringLiteral("2024-06-30"), false, false, QString::fromLatin1(c.quebras), 1), "G");
        ASSERT_EQ(l.size(), 1u) << c.quebras;
        EXPECT_EQ(l[0].value(QStringLiteral("QUEBRA1S")).toString(), QString::fromUtf8(c.titulo)) << c.quebras;
        EXPECT_EQ(l[0].value(QStringLiteral("QUEBRA1")).toString(), QString::fromLatin1(c.chave)) << c.quebras;
    }
}

TEST_F(PosicaoTitulosTest, ChequeOptionsAndTheColumnsCopiedOnRequest)
{
    // A cheque paid and returned (30 of its 100 back on 10 June) and one not returned.
    Titulo devolvido{1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100, 100};
    // Both rows are type CH; the returned one counts as fully paid, yet 30 of it came back.
    devolvido.tipo = QStringLiteral("CH");
    devolvido.devolucaoCheque = 30;
    devolvido.dataDevolucao = QStringLiteral("2024-06-10");
    Titulo emAberto{2, 11, QStringLiteral("01"), QStringLiteral("2024-07-01"), 50};
    emAberto.tipo = QStringLiteral("CH");
    Insere(devolvido);
    Insere(emAberto);
    const struct {
        bool tipo2, tipo5;
        std::vector<int> titulos;
    } casos[] = {{false, false, {10, 11}}, {false, true, {10}}, {true, false, {11}}, {true, true, {10, 11}}};
    for (const auto &c : casos) {
        erro.clear();
        TClientDataSet cds;
        // Called directly rather than through Posicao to set the two cheque flags, the arguments 2
        // and 1, and the last flag true.
        cds.SetData(dmRelatoriosKestor->PosicaoTitulos(false, QStringLiteral("select * from POSICAO_TESTE order by ORDEM"),
                                                       0, QString(), 2, 1, c.tipo2, c.tipo5, 1,
                                                       ToDateTime(QDate(2024, 6, 30)), 30, 60, 90, 120, erro, false,
                                                       true));
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        std::vector<int> titulos;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            if (cds.FieldByName(QStringLiteral("TIPO_REGISTRO"))->AsString() != QLatin1String("G"))
                continue;
            titulos.push_back(cds.FieldByName(QStringLiteral("TITULO"))->AsInteger());
            // The accounting date, the identification and the history replace or join the usual columns.
            EXPECT_EQ(cds.FieldByName(QStringLiteral("DTA_EMISSAO"))->AsDateTime().date(), QDate(2024, 1, 12));
            EXPECT_TRUE(cds.FieldByName(QStringLiteral("NOSSONUMERO"))->AsString().startsWith(QStringLiteral("ID")));
            EXPECT_TRUE(cds.FieldByName(QStringLiteral("HISTORICO"))->AsString().startsWith(QStringLiteral("Historico")));
            if (cds.FieldByName(QStringLiteral("TITULO"))->AsInteger() == 10) {
                // The returned cheque shows the 30 that came back as overdue, although its payment
                // matched its value.
                EXPECT_DOUBLE_EQ(cds.FieldByName(QStringLiteral("VENCIDO"))->AsFloat(), 30);
            }
        }
        // Titles are compared in the ORDEM order of the statement.
        EXPECT_EQ(titulos, c.titulos) << c.tipo2 << c.tipo5;
    }
}

TEST_F(PosicaoTitulosTest, AnErrorKeepsTheRowsGatheredSoFar)
{
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100});
    Insere({2, 11, QStringLiteral("01"), QStringLiteral("2024-06-02"), 100});
    Insere({3, 12, QStringLiteral("01"), QStringLiteral("2024-06-03"), 100});
    // The due date of the third row cannot be read: the first two detail rows come back with the error.
    const QString ruim = QStringLiteral(
        "select ORDEM, EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, CODIGO_RESUMO, DESCRICAO_RESUMO, "
        "VAL_TITULO, VAL_DEVOLUCAO, VAL_PAGAMENTO, VAL_DEVOLUCAO_CHEQUE, STATUS, "
        "case when ORDEM = 3 then 'data?' else cast(DTA_VENCIMENTO as varchar(10)) end DTA_VENCIMENTO, "
        "DTA_EMISSAO, DTA_CONTABIL, DTA_DEVOLUCAO_CHEQUE, USA_VALOR_NEGOCIADO, VAL_PAGTO_NG, DEPARTAMENTO, "
        "NOME_DEPARTAMENTO, BANCO, DES_BANCO, AGENCIA, NOME_CLIENTE, VENDEDOR, NOME_VENDEDOR, CGCCPF, NOME_REVENDA, "
        "DES_TIPO, CONDICAO, DES_CONDICAO, NOSSONUMERO, IDENTIFICACAO, DES_LOCAL, PLANO_CONTRATO, OPERACAO, "
        "TIPO_COBRANCA, DES_TIPO_COBRANCA, PREVISAO, ORIGEM, NOME_ORIGEM, HISTORICO from POSICAO_TESTE order by ORDEM");
    // Rows 1 and 2 read fine; the report stops at row 3 and puts the unreadable value into erro.
    const auto parciais = Posicao(QStringLiteral("2024-06-30"), false, false, QString(), 0, ruim);
    EXPECT_TRUE(erro.contains(QStringLiteral("data?"))) << erro.toStdString();
    // Exactly two rows come back and both are detail rows, so no summary row follows the error.
    ASSERT_EQ(parciais.size(), 2u) << erro.toStdString();
    EXPECT_EQ(DoTipo(parciais, "G").size(), 2u);

    // A statement without a column the report needs, and one the database refuses.
    Posicao(QStringLiteral("2024-06-30"), false, false, QString(), 0,
            QStringLiteral("select EMPRESA, REVENDA, TITULO from POSICAO_TESTE"));
    // The error text names DUPLICATA, one of the columns the three-column statement lacks.
    EXPECT_TRUE(erro.contains(QStringLiteral("DUPLICATA"))) << erro.toStdString();
    // A statement the database rejects gives no rows at all, together with a non-empty erro.
    EXPECT_TRUE(Posicao(QStringLiteral("2024-06-30"), false, false, QString(), 0,
                        QStringLiteral("select * from TABELA_QUE_NAO_EXISTE")).empty());
    EXPECT_FALSE(erro.isEmpty());
    // A break code that is no number.
    EXPECT_TRUE(DoTipo(Posicao(QStringLiteral("2024-06-30"), false, false, QStringLiteral("X4"), 1), "G").empty());
    EXPECT_TRUE(erro.contains(QStringLiteral("X4"))) << erro.toStdString();
}

TEST_F(PosicaoTitulosTest, ADatasetOpenOnTheSharedConnectionStaysOpen)
{
    Insere({1, 10, QStringLiteral("01"), QStringLiteral("2024-06-01"), 100});
    Insere({2, 11, QStringLiteral("01"), QStringLiteral("2024-06-02"), 100});
    // A second dataset, open on the same connection before the report runs, holding a cursor over
    // both rows.
    TSQLDataSet aberto;
    aberto.SetSQLConnection(conexao->SQLConnection);
    aberto.SetCommandText(QStringLiteral("select ORDEM from POSICAO_TESTE order by ORDEM"));
    aberto.Open();
    ASSERT_TRUE(aberto.Active());
    EXPECT_EQ(DoTipo(Posicao(QStringLiteral("2024-06-30")), "G").size(), 2u);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    // After the report both the dataset and the shared connection are still active, and the
    // dataset can still move to its last row, ORDEM 2.
    EXPECT_TRUE(aberto.Active());
    EXPECT_TRUE(conexao->SQLConnection->Connected());
    aberto.Last();
    EXPECT_EQ(aberto.FieldByName(QStringLiteral("ORDEM"))->AsInteger(), 2);
}

} // namespace
