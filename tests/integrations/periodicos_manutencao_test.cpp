/*
 * Integration tests for the periodic-maintenance rebuild. Each test seeds or changes rows through
 * banco on the AmbienteCiclo fixture's database, runs CalculaPeriodicos through Calcula, then
 * reads back the schedule (OFI_FICHA_PERIODICOS) and the vehicle row (OFI_FICHA_SEGUIMENTO) as
 * colon-joined strings, so whole rows are compared at once. Agenda and Ficha build those strings
 * inside SQL with Juntos, so a null shows as "-" and every field is compared as text. Sucesso and
 * the error tests read the dialog texts the fixture records, which is how a silent run, a
 * successful run and a failed run are told apart. The last test runs AtualizaTipoRevisaoContatos
 * on schedule rows built by a first rebuild.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/integrations/apoio_ciclo.h"

#include <QDate>
#include <algorithm>

using namespace ombrexa;

namespace {

// Helpers over teste::AmbienteCiclo, whose dmFuncoesGerais, conexao, banco and dialogos members
// are used as inherited; in the fixture's seeded data, chassis CH1's cycle yields four schedule
// rows, types 1 to 4.
class PeriodicosManutencao : public teste::AmbienteCiclo {
protected:
    // Only chassis, mileage, brand, table, the recalculate flag and model vary; the other
    // CalculaPeriodicos arguments stay fixed at false and an empty string in every test. An empty
    // chassis runs the rebuild over every vehicle.
    void Calcula(const QString &chassi, int km = 0, const QString &marca = QString(), const QString &tabela = QString(),
                 bool recalcular = false, const QString &modelo = QString())
    {
        // The argument order differs from Calcula's: modelo goes before tabela here, so keep the
        // two aligned when adding parameters.
        dmFuncoesGerais->CalculaPeriodicos(conexao->SQLConnection, chassi, km, false, marca, QString(), modelo, tabela,
                                           recalcular, false);
    }

    // The columns joined by ":", a null as "-".
    static QString Juntos(const QStringList &colunas)
    {
        // Builds an SQL expression, not a value: each column is cast to varchar(20), a null is
        // turned into '-', and the parts are joined with SQL concatenation. For {"A","B"} the
        // result is coalesce(cast(A as varchar(20)), '-') || ':' || coalesce(cast(B as
        // varchar(20)), '-'), which the database evaluates to text such as "12:-".
        QStringList partes;
        for (const QString &c : colunas)
            partes << QStringLiteral("coalesce(cast(%1 as varchar(20)), '-')").arg(c);
        return partes.join(QStringLiteral(" || ':' || "));
    }

    // "type:status:km:months:predicted:realised:origin:contact" of each schedule row of the chassis.
    QStringList Agenda(const char *chassi)
    {
        QStringList linhas;
        // The row count comes first because each row is fetched on its own: banco.Valor returns
        // one value, so the "rows i to i" clause, applied after the order by, picks the i-th row
        // by revision type and keeps the list in a stable order.
        const int n = banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"),
                                  QStringLiteral("CHASSI = '%1'").arg(QLatin1String(chassi)));
        const QString colunas = Juntos({QStringLiteral("TIPO_REVISAO"), QStringLiteral("STATUS"),
                                        QStringLiteral("KILOMETRAGEM"), QStringLiteral("QTD_MESES"),
                                        QStringLiteral("DTA_PREVISTA"), QStringLiteral("DTA_REALIZACAO"),
                                        QStringLiteral("TIPO_LCTO"), QStringLiteral("CONTATO")});
        // Starts at 1 because the rows clause counts from 1; when n is 0 the loop does not run and
        // the list comes back empty.
        for (int i = 1; i <= n; ++i)
            linhas << banco.Valor(QStringLiteral("select %1 from OFI_FICHA_PERIODICOS where CHASSI = '%2' order by "
                                                 "TIPO_REVISAO rows %3 to %3")
                                      .arg(colunas, QLatin1String(chassi))
                                      .arg(i))
                          .toString();
        return linhas;
    }

    // "difference:months:date:kind" of the vehicle's last revision and periodic kind.
    QString Ficha(const char *chassi)
    {
        // Assumes a single vehicle row per chassis, since the select has neither an ordering nor a
        // row limit; in these tests the last field is T, K or a null shown as "-".
        return banco
            .Valor(QStringLiteral("select %1 from OFI_FICHA_SEGUIMENTO where CHASSI = '%2'")
                       .arg(Juntos({QStringLiteral("DIF_KM_REVISAO"), QStringLiteral("QTD_MESES_ULTIMA_REVISAO"),
                                    QStringLiteral("DTA_ULTIMA_REVISAO"), QStringLiteral("TIPO_PERIODICO")}),
                            QLatin1String(chassi)))
            .toString();
    }

    // Searches all recorded dialog texts, joined by '|', for the success message; a run by chassis
    // is expected not to show it, and a run over all vehicles is expected to show it.
    bool Sucesso() const
    {
        return dialogos.Textos().join(QLatin1Char('|')).contains(QString::fromUtf8("Atualização Efetuada com Sucesso."));
    }
};

TEST_F(PeriodicosManutencao, RealisedRevisionOfARestartingCycleMovesTheLaterItems)
{
    // The expected rows follow from the realised type 1. Its 14,500 km against the item's 10,000
    // gives the 4,500 difference, so type 2's 20,000 becomes 24,500 and type 3's 30,000 becomes
    // 34,500. Each date is the realisation date plus the item's months less the realised row's 12:
    // for type 2, 24 − 12 = 12 months after 2024-12-20 gives 2025-12-20.
    Calcula(QStringLiteral("CH1"));

    // Type 1 realised at the order's date and mileage; 2 and 3 count their months from the realisation and their
    // mileage moves by the 4,500 km of difference; type 4 follows the sale date alone.
    EXPECT_EQ(Agenda("CH1"), (QStringList{QStringLiteral("1:R:14500:12:2024-12-20:2024-12-20:A:100"),
                                          QStringLiteral("2:P:24500:24:2025-12-20:-:A:-"),
                                          QStringLiteral("3:P:34500:36:2026-12-20:-:A:-"),
                                          QStringLiteral("4:P:5000:6:2024-07-15:-:A:-")}));
    // Kind T is what a run without a mileage average leaves; the next test shows it turning into
    // K.
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:T"));
    EXPECT_FALSE(Sucesso()) << "with a chassis the rebuild ends silently";

    // A snapshot of the first result lets the second run be compared row by row; the difference
    // must not be applied again, which would turn 24,500 into 29,000.
    const QStringList primeira = Agenda("CH1");
    Calcula(QStringLiteral("CH1"));
    EXPECT_EQ(Agenda("CH1"), primeira) << "a second run changes nothing";
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:T"));
}

TEST_F(PeriodicosManutencao, MileageAverageDatesTheClassificationRowsAndMakesTheVehicleK)
{
    // Backdating the last mileage update makes the 50,000 km reading new, so the run stores it,
    // computes the average and stamps the update time.
    banco.Executa(QStringLiteral("update OFI_FICHA_SEGUIMENTO set DTA_ATUALIZACAO_KM = '2020-01-01 00:00:00' where "
                                 "CHASSI = 'CH1';"));
    Calcula(QStringLiteral("CH1"), 50000);

    // 784 whole days since the sale at 10:30: 50,000 km in 26.13 months is 1,913 a month.
    EXPECT_EQ(banco.Valor(QStringLiteral("select KM_ATUAL || ':' || KM_MEDIA from OFI_FICHA_SEGUIMENTO")).toString(),
              QStringLiteral("50000:1913"));
    const QDateTime atualizado =
        banco.Valor(QStringLiteral("select DTA_ATUALIZACAO_KM from OFI_FICHA_SEGUIMENTO")).toDateTime();
    // The stamp is the run's own time, so the test only checks that it is later than 2020, not an
    // exact value.
    EXPECT_GT(atualizado.date().year(), 2020);
    // Whole months of mileage at the average, 30 days each, from the sale: the rows move to those earlier dates
    // (the realised automatic row too); the oil change keeps its month date.
    EXPECT_EQ(Agenda("CH1"), (QStringList{QStringLiteral("1:R:14500:12:2024-08-12:2024-12-20:A:100"),
                                          QStringLiteral("2:P:24500:24:2025-01-09:-:A:-"),
                                          QStringLiteral("3:P:34500:36:2025-07-08:-:A:-"),
                                          QStringLiteral("4:P:5000:6:2024-07-15:-:A:-")}));
    // The vehicle's periodic kind turns from T to K once the rows are dated by the mileage
    // average.
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:K"));

    // The update time is backdated again but the same 50,000 is passed; the time must stay at the
    // backdated value and the schedule must not change.
    banco.Executa(QStringLiteral("update OFI_FICHA_SEGUIMENTO set DTA_ATUALIZACAO_KM = '2020-01-01 00:00:00';"));
    const QStringList antes = Agenda("CH1");
    Calcula(QStringLiteral("CH1"), 50000);
    EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_ATUALIZACAO_KM from OFI_FICHA_SEGUIMENTO")).toDateTime(),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
        << "the same mileage leaves the vehicle row alone";
    EXPECT_EQ(Agenda("CH1"), antes);

    // An average that puts the mileage 10,000 days or more away gives no mileage date: the month dates come back.
    banco.Executa(QStringLiteral("update OFI_FICHA_SEGUIMENTO set KM_MEDIA = 1;"));
    // At an average of 1 km a month, type 2's 24,500 km is 24,500 months, or 735,000 days of 30,
    // far past 10,000, so no mileage date applies. Only rows 2 and 3 are compared, because their
    // month dates differ from their K-mode dates.
    Calcula(QStringLiteral("CH1"));
    EXPECT_EQ(Agenda("CH1").mid(1, 2), (QStringList{QStringLiteral("2:P:24500:24:2025-12-20:-:A:-"),
                                                    QStringLiteral("3:P:34500:36:2026-12-20:-:A:-")}));
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:T"));
}

TEST_F(PeriodicosManutencao, TypesThatLeftTheCycleGoWhateverTheirOriginOrStatus)
{
    // Two hand-made ('M') rows: a realised type 9, which the cycle does not offer, and a planned
    // type 4 with its own 4,000 km and date and no months.
    banco.Executa(QStringLiteral(
        "insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO, CONTATO) values ('CH1', 9, 'R', "
        "'M', 100);"
        "insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO, KILOMETRAGEM, DTA_PREVISTA) values "
        "('CH1', 4, 'P', 'M', 4000, '2024-05-01');"));
    Calcula(QStringLiteral("CH1"));
    // Type 9 is gone even though it was both hand-made and realised.
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("TIPO_REVISAO = 9")), 0);
    // A hand-made row of a cycle type stays and gets the item's mileage; without months it keeps its date.
    EXPECT_EQ(Agenda("CH1").last(), QStringLiteral("4:P:5000:-:2024-05-01:-:M:-"));

    // Deleting cycle item 1 takes type 1 out of the cycle; its realised automatic row, the one
    // that set the 4,500 difference, must go as well.
    banco.Executa(QStringLiteral("delete from OFI_CICLO_TAB_PERIODICOS_ITENS where TIPO_REVISAO_SERVICO = 1;"));
    Calcula(QStringLiteral("CH1"));
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("TIPO_REVISAO = 1")), 0)
        << "the realised row of a removed type goes too";

    // Recalculating the realised rows rebuilds them from the workshop.
    banco.Executa(QStringLiteral("insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID_CICLO_TAB_PERIODICO, "
                                 "GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, QTD_MESES, MAODEOBRA) values (10, 2, 1, "
                                 "10000, 12, 501);"
                                 "update OFI_FICHA_SEGUIMENTO set QTD_MESES_ULTIMA_REVISAO = 36;"));
    // Item 1 is restored with 10,000 km and 12 months, and the vehicle's months are set to 36. The
    // fifth argument, true, asks for realised rows to be recalculated, and the checks show both
    // the realised row and the vehicle's 12 months rebuilt from the workshop's order instead of
    // the 36 being kept.
    Calcula(QStringLiteral("CH1"), 0, QString(), QString(), true);
    EXPECT_EQ(Agenda("CH1").first(), QStringLiteral("1:R:14500:12:2024-12-20:2024-12-20:A:100"));
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:T"));
}

TEST_F(PeriodicosManutencao, VehicleWithoutSaleDateLosesItsRowsOnlyWhenRunByChassis)
{
    // CH2 has no DTA_VENDA and gets two rows: a hand-made planned type 2 and an automatic realised
    // type 3.
    banco.Executa(QStringLiteral(
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO) values (1, 'CH2', 'KA', 2024);"
        "insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO) values ('CH2', 2, 'P', 'M');"
        "insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO) values ('CH2', 3, 'R', 'A');"));
    // The run over all vehicles keeps both CH2 rows and still rebuilds CH1's four.
    Calcula(QString());
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("CHASSI = 'CH2'")), 2);
    EXPECT_EQ(Agenda("CH1").size(), 4);
    EXPECT_TRUE(Sucesso()) << "a run without chassis ends with the success message";

    // A run by chassis removes both CH2 rows, whatever their origin or status.
    Calcula(QStringLiteral("CH2"));
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("CHASSI = 'CH2'")), 0);
}

TEST_F(PeriodicosManutencao, FiltersNarrowTheRebuildAndTravelAsValues)
{
    // A second vehicle, GOL1 of model GOL with a sale date, so each filter can be judged by which
    // chassis gets rows.
    banco.Executa(QStringLiteral(
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA) values (1, 'GOL1', 'GOL', "
        "2022, '2023-06-01 00:00:00');"));
    // One filter combination per case, with the schedule row counts expected for CH1 and for GOL1.
    struct Caso {
        const char *nome;
        QString chassi, marca, modelo, tabela;
        int ch1, gol1;
    };
    // The table code " 20 " with spaces still selects GOL1's cycle. Text carrying a quote selects
    // nothing, because it is compared as one whole value and does not change the statement's
    // conditions.
    const Caso casos[] = {
        {"brand FORD", QString(), QStringLiteral("FORD"), QString(), QString(), 4, 0},
        {"table 20", QString(), QString(), QString(), QStringLiteral(" 20 "), 0, 1},
        {"model of no cycle", QString(), QString(), QStringLiteral("UNO"), QString(), 0, 0},
        {"quote in a brand", QString(), QStringLiteral("FORD' or '1'='1"), QString(), QString(), 0, 0},
        {"quote in a chassis", QStringLiteral("CH1' or '1'='1"), QString(), QString(), QString(), 0, 0},
        {"every cycle", QString(), QString(), QString(), QString(), 4, 1},
    };
    // The last case is the unfiltered run, so the schedule left after the loop is the full one the
    // GOL1 check reads: the item at 15,000 km and 12 months falls on 2024-06-01, the 2023-06-01
    // sale plus a year.
    for (const Caso &c : casos) {
        // Emptying the schedule first means each count comes only from that case's own run.
        banco.Executa(QStringLiteral("delete from OFI_FICHA_PERIODICOS;"));
        Calcula(c.chassi, 0, c.marca, c.tabela, false, c.modelo);
        EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("CHASSI = 'CH1'")), c.ch1)
            << c.nome;
        EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS"), QStringLiteral("CHASSI = 'GOL1'")), c.gol1)
            << c.nome;
    }
    // The sale date of a vehicle without a first sale counts, as a date.
    EXPECT_EQ(Agenda("GOL1"), QStringList{QStringLiteral("1:P:15000:12:2024-06-01:-:A:-")});

    // Emptied so the count after the throw shows the rejected table code wrote no row.
    banco.Executa(QStringLiteral("delete from OFI_FICHA_PERIODICOS;"));
    EXPECT_THROW(Calcula(QString(), 0, QString(), QStringLiteral("10 or 1=1")), Exception);
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS")), 0) << "nothing runs for an invalid table code";
}

TEST_F(PeriodicosManutencao, AFailedInsertIsReportedAndTheRebuildGoesOn)
{
    // Two cycle assignments of the vehicle offer the same revision type twice.
    banco.Executa(QStringLiteral(
        "insert into OFI_CICLO_MODELO_ANO (ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) values (1, 20, 2024, "
        "2024);"
        "update OFI_CICLO_TAB_PERIODICOS_ITENS set KM = 11000 where ID_CICLO_TAB_PERIODICO = 20;"));
    // Run over all vehicles, where CH1 is offered the same revision type by both cycle
    // assignments.
    Calcula(QString());
    const QString textos = dialogos.Textos().join(QLatin1Char('|'));
    // Both the save error and the final success message appear: the failed insert is reported and
    // the run still finishes.
    EXPECT_TRUE(textos.contains(QString::fromUtf8("Erro ao gravar o Serviço Periódico"))) << textos.toStdString();
    EXPECT_TRUE(Sucesso());
    // The schedule stays empty; the workshop's realised revision still moves the vehicle's last revision.
    EXPECT_EQ(banco.Conta(QStringLiteral("OFI_FICHA_PERIODICOS")), 0);
    // The "-" in the fourth field is a null TIPO_PERIODICO. With no schedule rows the kind stays
    // unset, while the difference, months and date still come from the realised revision.
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:-"));
}

TEST_F(PeriodicosManutencao, FailedRowUpdatesAreReportedAndTheLoopGoesOn)
{
    // The database refuses to realise any row and to move type 2 to its restarted mileage.
    banco.Executa(QStringLiteral("create exception E_RECUSA 'linha recusada';"
                                 "SET TERM ^ ;"
                                 "create trigger T_RECUSA for OFI_FICHA_PERIODICOS before update as begin "
                                 "if (new.STATUS = 'R' or new.KILOMETRAGEM = 24500) then exception E_RECUSA; end^"
                                 "SET TERM ; ^"));
    // Run by chassis CH1; the trigger makes realising type 1 fail and moving type 2 to 24,500
    // fail.
    Calcula(QStringLiteral("CH1"));
    const QStringList textos = dialogos.Textos();
    // Each message is a dialog of its own, with chassis and type on "\r"-separated lines, so
    // contem checks whether any single text holds the fragment.
    const auto contem = [&](const QString &trecho) {
        return std::any_of(textos.begin(), textos.end(), [&](const QString &t) { return t.contains(trecho); });
    };
    EXPECT_TRUE(contem(QString::fromUtf8("Erro na atualização de contato.\r- CHASSI: CH1\r- TIPO REVISAO: 1")))
        << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(contem(QString::fromUtf8("Erro na atualização de quilometragem.\r- CHASSI: CH1\r- TIPO REVISAO: 2")));
    // The database exception's own text is kept in dmFuncoesGeraisServer->sPvMensagemErro.
    EXPECT_TRUE(dmFuncoesGeraisServer->sPvMensagemErro.contains(QStringLiteral("linha recusada")));
    // The vehicle's last revision still moved, and the rows after the refused one were updated.
    EXPECT_EQ(Agenda("CH1"), (QStringList{QStringLiteral("1:P:10000:12:2025-01-15:-:A:-"),
                                          QStringLiteral("2:P:20000:24:2025-12-20:-:A:-"),
                                          QStringLiteral("3:P:34500:36:2026-12-20:-:A:-"),
                                          QStringLiteral("4:P:5000:6:2024-07-15:-:A:-")}));
    EXPECT_EQ(Ficha("CH1"), QStringLiteral("4500:12:2024-12-20:T"));
}

TEST_F(PeriodicosManutencao, ContactsOfRealisedRevisionsAreLinkedToTheSchedule)
{
    // Builds CH1's schedule first, so the contact link has a type 2 row to attach to.
    Calcula(QStringLiteral("CH1"));
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 101, 'CH1');"
        "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_LANCAMENTO, SERVICO, SITUACAO) values (1, "
        "2, 101, 501, 1, 78, 'N');"));
    // With table code "10", contact 101 of company 1, branch 2 gets TIPO_REVISAO_SERVICO 2, and
    // the schedule row of type 2 stores that contact's company, branch and number.
    dmFuncoesGerais->AtualizaTipoRevisaoContatos(conexao->SQLConnection, QStringLiteral("10"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TIPO_REVISAO_SERVICO from CAC_CONTATO where CONTATO = 101")).toInt(),
              2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select EMPRESA_CONTATO || '/' || REVENDA_CONTATO || '/' || CONTATO from "
                                         "OFI_FICHA_PERIODICOS where CHASSI = 'CH1' and TIPO_REVISAO = 2"))
                  .toString(),
              QStringLiteral("1/2/101"));

    // A table that does not match the vehicle links nothing; a missing or invalid code raises before any statement.
    banco.Executa(QStringLiteral("update CAC_CONTATO set TIPO_REVISAO_SERVICO = null where CONTATO = 101;"));
    // The contact's type was cleared first, so a null afterwards shows that table "20" linked
    // nothing.
    dmFuncoesGerais->AtualizaTipoRevisaoContatos(conexao->SQLConnection, QStringLiteral("20"));
    EXPECT_TRUE(banco.Valor(QStringLiteral("select TIPO_REVISAO_SERVICO from CAC_CONTATO where CONTATO = 101")).isNull());
    // An empty table code raises Exception.
    EXPECT_THROW(dmFuncoesGerais->AtualizaTipoRevisaoContatos(conexao->SQLConnection, QString()), Exception);
}

} // namespace
