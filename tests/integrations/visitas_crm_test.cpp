/*
 * Tests the CRM visit routines of dmFuncoesGerais on the AmbienteCRM database. At their centre is
 * AjustaVisitas: it balances a user's open visit contacts and providences against the user's daily
 * quota by moving the lowest-propensity ones, with their time cleared, to the next working day of
 * the calendar, and that day is balanced in turn. The fixture seeds user 8 with a quota of 5 and a
 * calendar. Its helpers insert visits, read dates back as "dd HH:mm" and collect the messages
 * recorded by dialogos. Further cases cover half days, next-visit frequency, fleet size, purchase
 * propensity, the existence checks and ExecutaDML of the server module.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "fiscal/regras_fiscais_padrao.h"
#include "platform/core/exception.h"
#include "tests/integrations/apoio_crm.h"

using namespace ombrexa;

namespace {

// Salesperson user 8 of branch 1/2 plans the visits of fleet customers; the branch works from Tuesday 10/03/2026
// to Friday 13/03/2026 (Saturday 14 and Sunday 15 off) and on Monday 16 and Tuesday 17.
class VisitasCRM : public teste::AmbienteCRM {
protected:
    // The base SetUp runs first, before the user and calendar rows below are inserted; the day
    // types "N", "S" and "D" stand for working day, Saturday and Sunday in the calendar the class
    // comment describes.
    void SetUp() override
    {
        AmbienteCRM::SetUp();
        InstalaRegrasFiscaisPadrao();
        banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, QTD_VISITAS_DIA) values (8, 'VENDEDOR', "
                                     "5);"));
        for (int d : {10, 11, 12, 13, 16, 17})
            Calendario(d, "N");
        Calendario(14, "S");
        Calendario(15, "D");
    }

    // An open visit contact of the user on the day at 14:30, with the given chance of closing (-1: no interest).
    void Visita(int contato, int dia, int propensao, int usuario = 8, const char *extra = "")
    {
        // The extra SQL is appended after the insert in the same Executa call, so a case can alter
        // the row it just created; the day is padded to two digits, so 9 would give "09".
        banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, "
                                     "TIPO_FROTA, USUARIO_ENCAMINHADO_ORIGINAL, DTA_CONTATO) values (1, 2, %1, 50, "
                                     "'V', 'A', 1, %2, '2026-03-%3 14:30:00');")
                          .arg(contato)
                          .arg(usuario)
                          .arg(dia, 2, 10, QLatin1Char('0')) +
                      QString::fromLatin1(extra));
        // A negative propensity inserts no interest row, which gives a contact with no interest at
        // all.
        if (propensao >= 0)
            banco.Executa(QStringLiteral("insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, "
                                         "POSSIBILIDADE_FECHAR) values (1, 2, %1, 1, %2);")
                              .arg(contato)
                              .arg(propensao));
    }

    QString DataContato(int contato)
    {
        // An unmoved visit reads "10 14:30"; the tests expect moved visits to read "dd 00:00".
        return banco.Valor(QStringLiteral("select DTA_CONTATO from CAC_CONTATO where CONTATO = %1").arg(contato))
            .toDateTime()
            .toString(QStringLiteral("dd HH:mm"));
    }

    bool Ajusta(int usuario = 8, int dia = 10)
    {
        // Passes the day at midnight and the user, with every flag false and both numbers 0; the
        // weekend test calls AjustaVisitas directly with the first flag true.
        return dmFuncoesGerais->AjustaVisitas(ToDateTime(QDate(2026, 3, dia)), usuario, false, false, false, 0, 0);
    }

    // Texts of every dialog shown so far, in order; the tests expect an empty list when balancing
    // succeeds.
    QStringList Mensagens() const { return dialogos.Textos(); }
};

TEST_F(VisitasCRM, VisitsAboveTheQuotaMoveLowestFirstAndTheNextDayIsBalancedInTurn)
{
    // Eight visits on the 10th: six contacts, one without interests (-1), and an open providence of contact 107.
    const int propensoes[] = {3, 7, -1, 5, 9, 1, 8};
    // Contacts 101 to 107 get the propensities 3, 7, -1, 5, 9, 1 and 8 in that order; 103 has no
    // interest row.
    for (int i = 0; i < 7; ++i)
        Visita(101 + i, 10, propensoes[i]);
    // Contact 107 loses its fleet type, so it is no visit itself, but its two providences, one
    // marked 'N' and one null, both count on the 10th: six contacts plus two providences make
    // eight against a quota of 5.
    banco.Executa(QStringLiteral(
        "update CAC_CONTATO set TIPO_FROTA = null where CONTATO = 107;"
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA, TIPO_FROTA, "
        "USUARIO_ENCAMINHADO, PROVIDENCIA_ENCERRADA) values (1, 2, 107, 1, '2026-03-10 09:15:00', 1, 8, 'N');"
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA, TIPO_FROTA, "
        "USUARIO_ENCAMINHADO, PROVIDENCIA_ENCERRADA) values (1, 2, 107, 2, '2026-03-10 10:00:00', 1, 8, null);"));
    // Not visits of this balance: closed, another user, another origin, no fleet type, closed providence.
    Visita(120, 10, 0, 8, "update CAC_CONTATO set SITUACAO = 'F' where CONTATO = 120;");
    // User 9 is not the user being balanced.
    Visita(121, 10, 0, 9);
    Visita(122, 10, 0, 8, "update CAC_CONTATO set ORIGEM = 'C' where CONTATO = 122;");
    Visita(123, 10, 0, 8, "update CAC_CONTATO set TIPO_FROTA = null where CONTATO = 123;");
    // A providence marked 'S' is closed and is not counted.
    banco.Executa(QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, "
                                 "DTA_PROVIDENCIA, TIPO_FROTA, USUARIO_ENCAMINHADO, PROVIDENCIA_ENCERRADA) values (1, "
                                 "2, 107, 3, '2026-03-10 11:00:00', 1, 8, 'S');"));
    // Three strong visits already on the 11th.
    for (int c : {130, 131, 132})
        Visita(c, 11, 10);

    // Eight visits against a quota of 5 send three to the 11th, which then holds 130, 131 and 132
    // plus 101, 103 and 106: six against 5, so the lowest, 103, goes on to the 12th.
    ASSERT_TRUE(Ajusta());
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
    // Lowest first: 103 (-1), then the two providences and 106 (propensity 1)... the providences of 107 carry the
    // contact's propensity 8, so the three leaving are 103 (-1), 106 (1) and 101 (3), date only.
    EXPECT_EQ(DataContato(103), QStringLiteral("12 00:00")) << "moved to the 11th, then on to the 12th";
    // With propensity 1, 106 is the second lowest and stays on the 11th at midnight.
    EXPECT_EQ(DataContato(106), QStringLiteral("11 00:00"));
    EXPECT_EQ(DataContato(101), QStringLiteral("11 00:00"));
    for (int c : {102, 104, 105})
        EXPECT_EQ(DataContato(c), QStringLiteral("10 14:30")) << c;
    // All three providences of 107, the closed one included, stay on the 10th.
    EXPECT_EQ(banco.Valor(QStringLiteral("select list(extract(day from DTA_PROVIDENCIA)) from CAC_PROVIDENCIA where "
                                         "CONTATO = 107"))
                  .toString(),
              QStringLiteral("10,10,10"));
    for (int c : {120, 121, 122, 123})
        EXPECT_EQ(DataContato(c), QStringLiteral("10 14:30")) << c;
    // The propensity-10 visits already on the 11th stay where they were.
    for (int c : {130, 131, 132})
        EXPECT_EQ(DataContato(c), QStringLiteral("11 14:30")) << c;
}

// The quota of a half day is halved by integer division, so 3 gives 1 and 5 gives 2; quota 0 moves
// every visit.
TEST_F(VisitasCRM, TheQuotaOfTheDay)
{
    struct Caso {
        const char *nome;
        const char *tipoDia;
        int cota;
        int visitas;
        int ficam;
    };
    const Caso casos[] = {
        {"quota not reached", "N", 5, 4, 4},
        {"half day 3 gives 1", "1", 3, 3, 1},
        {"half day of the other kind", "2", 3, 3, 1},
        {"odd half", "1", 5, 4, 2},
        {"quota 0 empties the day", "N", 0, 3, 0},
    };
    int contato = 200;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case clears contacts and interests and sets the quota anew, while contato keeps
        // counting, so no id repeats across cases.
        banco.Executa(QStringLiteral("delete from CAC_CONTATO; delete from CAC_INTERESSE; update GER_USUARIO set "
                                     "QTD_VISITAS_DIA = %1 where USUARIO = 8;")
                          .arg(c.cota));
        Calendario(10, c.tipoDia);
        // Propensities run 0, 1, 2..., so the visits that leave are those inserted first.
        for (int i = 0; i < c.visitas; ++i)
            Visita(++contato, 10, i);
        // One visit already on the 11th stays where it is: the 10th never reaches its quota exactly.
        Visita(++contato, 11, 0);
        ASSERT_TRUE(Ajusta());
        // Conta counts the rows that match the condition; here it counts the visits left on the
        // 10th.
        EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("extract(day from DTA_CONTATO) = 10")),
                  c.ficam);
        // In every case the single 14:30 visit on the 11th is expected to stay put.
        EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("DTA_CONTATO = '2026-03-11 14:30:00'")),
                  1);
    }
    EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(VisitasCRM, WeekendIsSkippedUnlessSaturdayCounts)
{
    // Quota 1 with two visits on Friday the 13th means one of them must move.
    banco.Executa(QStringLiteral("update GER_USUARIO set QTD_VISITAS_DIA = 1 where USUARIO = 8;"));
    Visita(301, 13, 1);
    Visita(302, 13, 2);
    ASSERT_TRUE(Ajusta(8, 13));
    // Saturday 14 ("S") and Sunday 15 ("D") are skipped, so the lower visit, 301, lands on Monday
    // 16.
    EXPECT_EQ(DataContato(301), QStringLiteral("16 00:00"));

    // 301 goes back to the 13th, Saturday becomes a working day and the first flag is set, so the
    // same balance now stops on the 14th.
    banco.Executa(QStringLiteral("update CAC_CONTATO set DTA_CONTATO = '2026-03-13 08:00:00' where CONTATO = 301;"));
    Calendario(14, "N");
    ASSERT_TRUE(dmFuncoesGerais->AjustaVisitas(ToDateTime(QDate(2026, 3, 13)), 8, true, false, false, 0, 0));
    EXPECT_EQ(DataContato(301), QStringLiteral("14 00:00"));
}

// A user with no row, a null quota and a negative quota each make AjustaVisitas return false with
// one error dialog naming the user, and contact 401 stays on the 10th.
TEST_F(VisitasCRM, AMissingQuotaReportsError2441AndMovesNothing)
{
    Visita(401, 10, 1);
    Visita(402, 10, 2);
    struct Caso {
        const char *nome;
        const char *ajuste;
        int usuario;
    };
    const Caso casos[] = {
        {"no user", "", 99},
        {"null quota", "update GER_USUARIO set QTD_VISITAS_DIA = null where USUARIO = 8;", 8},
        {"negative quota", "update GER_USUARIO set QTD_VISITAS_DIA = -1 where USUARIO = 8;", 8},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Dialogs are cleared per case, while the quota changes to user 8 carry over to the next
        // case.
        dialogos.Limpa();
        // An empty adjustment text runs no SQL.
        if (*c.ajuste)
            banco.Executa(QString::fromLatin1(c.ajuste));
        EXPECT_FALSE(Ajusta(c.usuario));
        ASSERT_EQ(Mensagens().size(), 1);
        EXPECT_EQ(Mensagens().first(),
                  QStringLiteral("[Erro 2441] Não foi possível obter a quantidade de visitas diárias do usuário "
                                 "[%1]!")
                      .arg(c.usuario));
        EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtError);
        EXPECT_EQ(DataContato(401), QStringLiteral("10 14:30"));
    }
}

TEST_F(VisitasCRM, ACalendarWithoutANextDayEndsWithError2442)
{
    // Deleting every calendar day after the 10th leaves the visit that must move, 501, with
    // nowhere to go.
    banco.Executa(QStringLiteral("update GER_USUARIO set QTD_VISITAS_DIA = 1 where USUARIO = 8; delete from "
                                 "GER_CALENDARIO where DTA_CALENDARIO > '2026-03-10';"));
    Visita(501, 10, 1);
    Visita(502, 10, 2);
    EXPECT_FALSE(Ajusta());
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens().first().startsWith(
        QStringLiteral("[Erro 2442] Erro ao agendar as visitas da sistemática!\n")))
        << Mensagens().first().toStdString();
    // The message is expected to go on past its fixed first line with the cause of the failure.
    EXPECT_GT(Mensagens().first().size(), 60) << "the cause follows";
    EXPECT_EQ(DataContato(501), QStringLiteral("10 14:30"));

    // A day balanced exactly moves on to the next one, which the calendar does not have either.
    dialogos.Limpa();
    // Only 501 remains, which exactly fills the quota of 1; the dialogs were cleared just above,
    // so the one message counted comes from this call alone.
    banco.Executa(QStringLiteral("delete from CAC_CONTATO where CONTATO = 502;"));
    EXPECT_FALSE(Ajusta());
    EXPECT_EQ(Mensagens().size(), 1);
}

TEST_F(VisitasCRM, HalfWorkingDay)
{
    struct Caso {
        const char *tipo;
        bool meio;
    };
    // Day types "1" and "2" are half days, while "N" and "F" are not.
    const Caso casos[] = {{"1", true}, {"2", true}, {"N", false}, {"F", false}};
    for (const Caso &c : casos) {
        Calendario(11, c.tipo);
        // The 15:00 time is expected not to matter: only the day is matched.
        EXPECT_EQ(dmFuncoesGerais->DiaMeioExpediente(ToDateTime(QDateTime(QDate(2026, 3, 11), QTime(15, 0)))), c.meio)
            << c.tipo;
    }
    EXPECT_FALSE(dmFuncoesGerais->DiaMeioExpediente(ToDateTime(QDate(2026, 4, 1)))) << "day not in the calendar";
    // After the application switches to branch 3, the half day that Calendario writes on the 11th
    // is expected not to count.
    apl.SetRevenda(3);
    Calendario(11, "1");
    EXPECT_FALSE(dmFuncoesGerais->DiaMeioExpediente(ToDateTime(QDate(2026, 3, 11)))) << "another branch's calendar";
}

TEST_F(VisitasCRM, DaysToTheNextVisit)
{
    // Fleet class 1 covers 1 to 5 vehicles and class 2 covers 6 to 20; for propensity 3 the
    // frequencies are 30, 15 and, for class -1, 90, and region 7 with class 2 has 10.
    banco.Executa(QStringLiteral(
        "insert into OFI_TAMANHO_FROTA (TAMANHO_FROTA, MINIMO, MAXIMO) values (1, 1, 5);"
        "insert into OFI_TAMANHO_FROTA (TAMANHO_FROTA, MINIMO, MAXIMO) values (2, 6, 20);"
        "insert into CAC_FREQUENCIA_VISITA (TAMANHO_FROTA, PROPENSAO_COMPRA, FREQUENCIA) values (1, 3, 30);"
        "insert into CAC_FREQUENCIA_VISITA (TAMANHO_FROTA, PROPENSAO_COMPRA, FREQUENCIA) values (2, 3, 15);"
        "insert into CAC_FREQUENCIA_VISITA (TAMANHO_FROTA, PROPENSAO_COMPRA, FREQUENCIA) values (-1, 3, 90);"
        "insert into CAC_FREQUENCIA_VISITA_REGIAO (REGIAO, TAMANHO_FROTA, PROPENSAO_COMPRA, FREQUENCIA) values (7, "
        "2, 3, 10);"));
    struct Caso {
        const char *nome;
        int frota;
        int propensao;
        const char *regiao;
        int dias;
    };
    // A count of 5 and a count of 6 sit on either side of the class bound; a count of 40 falls in
    // no class and uses -1; a region with no row for class 1 and a propensity with no row both
    // give 0.
    const Caso casos[] = {
        {"no fleet class: the first frequency of the propensity", -1, 3, "= 7", 90},
        {"class covering 5 (bounds included)", 5, 3, "", 30},
        {"class covering 6", 6, 3, "", 15},
        {"uncovered count looks up class -1", 40, 3, "", 90},
        {"region", 6, 3, "= 7", 10},
        {"region quoted", 6, 3, " = '7' ", 10},
        {"region without a row", 5, 3, "= 7", 0},
        {"propensity without a row", 5, 4, "", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dmFuncoesGerais->ObtemQtdDiasProximaVisita(1, 2, c.frota, c.propensao, QString::fromLatin1(c.regiao)),
                  c.dias)
            << c.nome;
    // The region text only ever carries an equals sign and one code.
    for (const char *regiao : {"= 7 or 1 = 1", "in (7, 8)", "> 0", "=7; delete from CAC_CONTATO"})
        EXPECT_THROW(dmFuncoesGerais->ObtemQtdDiasProximaVisita(1, 2, 6, 3, QString::fromLatin1(regiao)), EConvertError)
            << regiao;
}

TEST_F(VisitasCRM, FleetSizePropensityAndFollowUps)
{
    // Client 50 currently owns A1 and A2 (fleet type 3) and A3 (type 4); it once owned A4 (type 3)
    // but no longer does. Client 51 owns nothing, and contact 600 has two interests with chances 2
    // and 4.
    banco.Executa(QStringLiteral(
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, 600, 50, 'V');"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, 601, 51, 'V');"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, TIPO_FROTA) values (1, 'A1', 3);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, TIPO_FROTA) values (1, 'A2', 3);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, TIPO_FROTA) values (1, 'A3', 4);"
        "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, TIPO_FROTA) values (1, 'A4', 3);"
        "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('A1', 50, 'S');"
        "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('A2', 50, 'S');"
        "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('A3', 50, 'S');"
        "insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL) values ('A4', 50, 'N');"
        "insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, POSSIBILIDADE_FECHAR) values (1, 2, 600, 1, "
        "2);"
        "insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, POSSIBILIDADE_FECHAR) values (1, 2, 600, 2, "
        "4);"
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 2, 601, 1);"));
    // A4 is not counted because its owner is no longer current, so type 3 gives 2.
    EXPECT_EQ(dmFuncoesGerais->ObtemTamanhoFrota(1, 2, 600, 3), 2) << "current owner, fleet type 3";
    EXPECT_EQ(dmFuncoesGerais->ObtemTamanhoFrota(1, 2, 600, 4), 1);
    EXPECT_EQ(dmFuncoesGerais->ObtemTamanhoFrota(1, 2, 601, 3), 0);
    // Of the two interests the propensity is expected as 4, the larger chance; a contact without
    // interests gives 0.
    EXPECT_EQ(dmFuncoesGerais->ObtemPropensaoCompra(1, 2, 600), 4);
    EXPECT_EQ(dmFuncoesGerais->ObtemPropensaoCompra(1, 2, 601), 0);
    EXPECT_TRUE(dmFuncoesGerais->ExisteInteresse(1, 2, 600));
    EXPECT_FALSE(dmFuncoesGerais->ExisteInteresse(1, 2, 601));
    // The same contact under branch 3 is not found, so the lookup is expected to depend on the
    // branch.
    EXPECT_FALSE(dmFuncoesGerais->ExisteInteresse(1, 3, 600));
    EXPECT_TRUE(dmFuncoesGerais->ExisteProvidencia(1, 2, 601));
    EXPECT_FALSE(dmFuncoesGerais->ExisteProvidencia(1, 2, 600));
}

TEST_F(VisitasCRM, StatementRunnerKeepsTheErrorInsteadOfRaising)
{
    // Given a null connection, ExecutaDML still applies the update, which is read back through
    // banco.
    ASSERT_TRUE(dmFuncoesGeraisServer->ExecutaDML(nullptr, QStringLiteral("update GER_USUARIO set QTD_VISITAS_DIA = "
                                                                          "3 where USUARIO = 8")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select QTD_VISITAS_DIA from GER_USUARIO where USUARIO = 8")).toInt(), 3);
    // An update on a table that does not exist is expected to return false, without raising, and
    // to leave the database's message in sPvMensagemErro.
    EXPECT_FALSE(dmFuncoesGeraisServer->ExecutaDML(conexao->SQLConnection, QStringLiteral("update TABELA_QUE_NAO_HA "
                                                                                          "set X = 1")));
    EXPECT_TRUE(dmFuncoesGeraisServer->sPvMensagemErro.contains(QLatin1String("TABELA_QUE_NAO_HA")))
        << dmFuncoesGeraisServer->sPvMensagemErro.toStdString();
}

} // namespace
