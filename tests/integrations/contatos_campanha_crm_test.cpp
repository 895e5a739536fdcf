/*
 * Integration tests for writing and choosing CRM contacts through dmGeral and dmGeralServer, on a
 * fixture that extends teste::AmbienteCRM with two salespersons, contact-form parameters and a
 * March 2026 calendar. Each test seeds rows with banco.Executa, calls one data-module method, then
 * reads CAC_CONTATO back through Linha and Data. Linha joins several columns with || so a single
 * string comparison checks a whole row. The tests cover origin defaults, moving a contact off a
 * full day, campaign validity, recent survey answers, revision and post-sale contacts, validity
 * dates and the choice of a customer's salesperson. Dialog texts are captured by dialogos and
 * checked where a message is or is not expected.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/vinculo_modulos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "tests/integrations/apoio_crm.h"

using namespace ombrexa;

namespace {

// Branch 1/2 on Tuesday 10/03/2026: salesperson 30 is user 8 ("VEND8", department 4, three contacts a day),
// salesperson 31 is user 9 without a limit; the calendar works on the 10th to the 13th and the 16th to the 18th.
class ContatosCampanha : public teste::AmbienteCRM {
protected:
    // The base environment runs first, then the rows. VEI_PARAMETRO holds forms 11..14 and
    // CAC_PARAMETRO holds 21..24, so an expected "11121314" or "21222324" shows which table
    // supplied the defaults. Salesperson 30 has NRO_CONTATOS 3, the limit the capacity tests fill.
    // Salesperson 31 has 0, which the tests treat as no limit.
    void SetUp() override
    {
        AmbienteCRM::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (8, 'VEND8', 'VENDEDOR OITO');"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, NRO_CONTATOS, FUNCAO, ATIVO) "
            "values (1, 2, 30, 8, 4, 3, 'V', 'S');"
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, NRO_CONTATOS, FUNCAO) "
            "values (1, 2, 31, 9, 5, 0, 'O');"
            "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, "
            "ORIGEM_TRAFEGO) values (1, 2, 11, 12, 13, 14);"
            "insert into CAC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO_CON, TIPO_CONTATO_CON, SUB_TIPO_CONTATO_CON, "
            "ORIGEM_TRAFEGO_CON, MOSTRAR_CAMPANHAS) values (1, 2, 21, 22, 23, 24, 'S');"));
        // Days flagged "N" are working days. The 14th and 15th are flagged "F", and the tests
        // expect them to be skipped, for example a full 13th moving to the 16th.
        for (int d : {10, 11, 12, 13, 16, 17, 18})
            Calendario(d, "N");
        for (int d : {14, 15})
            Calendario(d, "F");
    }

    void Campanha(const char *inicio, const char *fim)
    {
        // Campaign 5 of company 1 has type 'V' and destination 'T'. The doubled quote in the SQL
        // stores the description Revisão D'ÁVILA, which later comes back as DES_CONTATO. The dates
        // are ISO text put in through arg.
        banco.Executa(QString::fromUtf8("insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, "
                                        "DTA_VALIDADE_INI, DTA_VALIDADE_FIM, DESTINO) values (1, 5, 'V', 'Revisão "
                                        "D''ÁVILA', '%1', '%2', 'T');")
                          .arg(QLatin1String(inicio), QLatin1String(fim)));
    }

    // A contact of the campaign or of the origin given, by salesperson, on the date text, without pending repair.
    int Grava(int campanha, int vendedor, const QString &origem, const QString &data, int ano = 2026, int mes = 4,
              int revisao = 0, const QString &questionarios = QString(), int periodo = 0)
    {
        // Company 1, branch 2 and customer 50 are fixed. The name and the chassi contain
        // apostrophes, so quoting is exercised. Passing -1 in the last three arguments leaves the
        // pending-repair columns null, which the first test's coalesce sum of 0 confirms.
        return dmGeral->GravaContatoCampanha(1, 2, 50, campanha, vendedor, QString::fromUtf8("Olá D'ÁVILA"), origem,
                                             revisao, QStringLiteral("9BW'01"), -1, -1, ano, mes, 0, 0, periodo,
                                             questionarios, data, -1, -1, -1);
    }

    QString Linha(int contato, const char *colunas)
    {
        // The columns argument is a SQL expression and the result is trimmed. A null anywhere in a
        // || concatenation makes the whole expression null, so tests wrap nullable columns in
        // coalesce.
        return banco.Valor(QStringLiteral("select %1 from CAC_CONTATO where EMPRESA = 1 and REVENDA = 2 and CONTATO = "
                                          "%2")
                               .arg(QLatin1String(colunas))
                               .arg(contato))
            .toString()
            .trimmed();
    }

    QDate Data(int contato)
    {
        // Only the date part is returned. There is no branch filter, so contact numbers must not
        // repeat across branches in a test.
        return banco.Valor(QStringLiteral("select DTA_CONTATO from CAC_CONTATO where CONTATO = %1").arg(contato))
            .toDateTime()
            .date();
    }

    void ContatosAbertos(int usuario, int dia, int quantos, int primeiro)
    {
        // Inserts quantos open ('A') contacts of origin 'R', forwarded to usuario at 10:00 on
        // March dia, numbered from primeiro. The day is padded to two digits, so 5 gives
        // "2026-03-05". Callers move primeiro so that numbers don't clash.
        for (int i = 0; i < quantos; ++i)
            banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, "
                                         "USUARIO_ENCAMINHADO, DTA_CONTATO) values (1, 2, %1, 'R', 'A', %2, "
                                         "'2026-03-%3 10:00:00');")
                              .arg(primeiro + i)
                              .arg(usuario)
                              .arg(dia, 2, 10, QLatin1Char('0')));
    }
};

// Reading the expected string: ORIGEM is 'V', the campaign's type, not the 'C' passed in;
// SITUACAO, ATIVO_PASSIVO and FORMA_CADASTRO are each 'A'; the department is 4; user 8 fills all
// three user columns; the forms are 11121314; the year and month are stored as 0 and 0 even though
// Grava passes 2026 and 4.
TEST_F(ContatosCampanha, CampaignContactTakesTheCampaignsOriginTextAndDefaults)
{
    Campanha("2026-03-01", "2026-03-31");
    const int contato = Grava(5, 30, QStringLiteral("C"), QStringLiteral("12/03/2026"));
    // The table starts empty, so the branch's numbering gives 1.
    EXPECT_EQ(contato, 1) << "first number of the branch's numbering";
    EXPECT_EQ(Linha(contato, "ORIGEM || '|' || DES_CONTATO || '|' || SITUACAO || ATIVO_PASSIVO || FORMA_CADASTRO || "
                             "'|' || DEPARTAMENTO || '|' || USUARIO_ABRIU || USUARIO_ENCAMINHADO_ORIGINAL || "
                             "USUARIO_ENCAMINHADO || '|' || FORMA_CONTATO || TIPO_CONTATO || SUB_TIPO_CONTATO || "
                             "ORIGEM_TRAFEGO || '|' || ANO_AGENDAMENTO || MES_AGENDAMENTO || '|' || CAMPANHA || '|' "
                             "|| CHASSI || '|' || CLIENTE"),
              QString::fromUtf8("V|Revisão D'ÁVILA|AAA|4|888|11121314|00|5|9BW'01|50"));
    EXPECT_EQ(Data(contato), QDate(2026, 3, 12));
    EXPECT_EQ(Linha(contato, "coalesce(TIPO_REVISAO_SERVICO, 0) + coalesce(CONTATO_REPARO_PEND, 0) + "
                             "coalesce(EMPRESA_REPARO_PEND, 0) + coalesce(REVENDA_REPARO_PEND, 0)"),
              QStringLiteral("0"));
    // A successful write shows no dialog.
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(ContatosCampanha, OriginDefaultsAndSchedulingMonth)
{
    struct Caso {
        const char *origem;
        const char *esperado; // forms and types, then year and month
    };
    // The "O" expectation "0-1-10" is the values 0, -1, -1, 0 as passed by Grava, and only this
    // origin keeps 2026/4 as the scheduling month. The unknown origin "X" keeps the same forms but
    // stores month 0. Campaign 0 leaves CAMPANHA null.
    const Caso casos[] = {
        {"C", "21222324|00"},
        {"V", "11121314|00"},
        {"O", "0-1-10|20264"}, // no workshop parameters: the arguments stay
        {"X", "0-1-10|00"},
    };
    for (const Caso &c : casos) {
        // Salesperson 31 has no limit, so each contact stays on the 10th.
        const int contato = Grava(0, 31, QString::fromLatin1(c.origem), QStringLiteral("10/03/2026"));
        EXPECT_EQ(Linha(contato, "FORMA_CONTATO || TIPO_CONTATO || SUB_TIPO_CONTATO || ORIGEM_TRAFEGO || '|' || "
                                 "ANO_AGENDAMENTO || MES_AGENDAMENTO"),
                  QString::fromLatin1(c.esperado))
            << c.origem;
        EXPECT_EQ(Linha(contato, "coalesce(CAMPANHA, -1)"), QStringLiteral("-1"));
    }
    // Without a date the processing date is the contact's.
    EXPECT_EQ(Data(Grava(0, 31, QStringLiteral("C"), QString())), QDate(2026, 3, 10));
}

TEST_F(ContatosCampanha, AFullDayMovesTheContactToTheNextWorkingDay)
{
    struct Caso {
        const char *nome;
        int diaPedido;
        int abertos; // open contacts of user 8 on the asked day
        QDate esperado;
    };
    // Salesperson 30 allows 3 contacts a day. With 2 open there is room on the 11th. With 3 open
    // the contact goes to the 12th. A full Friday the 13th skips the 14th and 15th (flag "F") and
    // lands on the 16th.
    const Caso casos[] = {
        {"room left", 11, 2, QDate(2026, 3, 11)},
        {"full day", 11, 3, QDate(2026, 3, 12)},
        {"full Friday skips the weekend holidays", 13, 3, QDate(2026, 3, 16)},
    };
    int primeiro = 500;
    // Commands sent to GER_CALENDARIO during the loop are collected here and checked after it by
    // teste::EsperaSemLimiteDeLinhas.
    teste::ComandosEnviados calendario(QStringLiteral("GER_CALENDARIO"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clearing the table keeps earlier cases, and the contacts Grava wrote, from counting
        // toward this case's day.
        banco.Executa(QStringLiteral("delete from CAC_CONTATO;"));
        ContatosAbertos(8, c.diaPedido, c.abertos, primeiro);
        primeiro += 10;
        const int contato =
            Grava(0, 30, QStringLiteral("V"), QStringLiteral("%1/03/2026").arg(c.diaPedido, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(Data(contato), c.esperado);
        // Whatever the day, the contact keeps the time of day it was written at.
        const QTime hora =
            banco.Valor(QStringLiteral("select DTA_CONTATO from CAC_CONTATO where CONTATO = %1").arg(contato))
                .toDateTime()
                .time();
        // The written time must be within 60 seconds of apl.DataHora, so only the date is moved.
        EXPECT_LE(std::abs(hora.secsTo(FromDateTime(apl.DataHora(false, true)).time())), 60);
    }
    teste::EsperaSemLimiteDeLinhas(calendario.lista);
    // Closed contacts and a rescheduled one (its new date counts) do not fill the day.
    banco.Executa(QStringLiteral("delete from CAC_CONTATO;"));
    ContatosAbertos(8, 11, 3, 600);
    // Contact 600 is closed and 601 counts on the 20th, its new date. Only 602 is left on the
    // 11th, which is 1 of 3, so the contact stays on the 11th.
    banco.Executa(QStringLiteral("update CAC_CONTATO set SITUACAO = 'F' where CONTATO = 600; update CAC_CONTATO set "
                                 "DTA_NOVO_CONTATO = '2026-03-20 08:00:00' where CONTATO = 601;"));
    EXPECT_EQ(Data(Grava(0, 30, QStringLiteral("V"), QStringLiteral("11/03/2026"))), QDate(2026, 3, 11));
}

TEST_F(ContatosCampanha, AFullCalendarAbortsSilently)
{
    // The 18th is the last working day in the calendar. Once it is full, no later day exists, so
    // the write aborts with no row and no dialog.
    ContatosAbertos(8, 18, 3, 700);
    const int antes = banco.Conta(QStringLiteral("CAC_CONTATO"));
    EXPECT_THROW(Grava(0, 30, QStringLiteral("V"), QStringLiteral("18/03/2026")), EAbortaSilencioso);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), antes);
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(ContatosCampanha, CampaignDates)
{
    Campanha("2026-03-01", "2026-03-09");
    // The campaign ended on the 9th, before the processing date. The result is an error dialog of
    // type mtError, a silent abort and no row written.
    EXPECT_THROW(Grava(5, 30, QStringLiteral("C"), QStringLiteral("10/03/2026")), EAbortaSilencioso);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Campanha 5 encerrada em 09/03/2026.")});
    EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtError);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 0);

    banco.Executa(QStringLiteral("update CAC_CAMPANHA set DTA_VALIDADE_INI = '2026-03-17', DTA_VALIDADE_FIM = "
                                 "'2026-03-31';"));
    // Asking for the 11th while the campaign starts on the 17th moves the contact to the start
    // date.
    EXPECT_EQ(Data(Grava(5, 31, QStringLiteral("C"), QStringLiteral("11/03/2026"))), QDate(2026, 3, 17));
    banco.Executa(QStringLiteral("update CAC_CAMPANHA set DTA_VALIDADE_FIM = '2026-03-10';"));
    // An end date equal to the processing date, the 10th, does not abort. This holds even though
    // the asked day is the 11th and the start is now after the end.
    EXPECT_NO_THROW(Grava(5, 31, QStringLiteral("C"), QStringLiteral("11/03/2026"))) << "the end day still counts";
}

TEST_F(ContatosCampanha, ARecentSurveyAnswerAbortsWithoutAMessage)
{
    // Customer 50 answered questionnaire 3 two days before the processing date with no motive.
    // Questionnaire 4 was answered the same day but has motive 7. Questionnaire 5 is two months
    // old. Questionnaire 6 belongs to customer 51.
    banco.Executa(QStringLiteral(
        "insert into CAC_RESPOSTA (RESPOSTA, CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (1, 50, 3, "
        "'2026-03-08 10:00:00', null);"
        "insert into CAC_RESPOSTA (RESPOSTA, CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (2, 50, 4, "
        "'2026-03-08 10:00:00', 7);"
        "insert into CAC_RESPOSTA (RESPOSTA, CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (3, 50, 5, "
        "'2026-01-08 10:00:00', null);"
        "insert into CAC_RESPOSTA (RESPOSTA, CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (4, 51, 6, "
        "'2026-03-08 10:00:00', null);"));
    struct Caso {
        const char *questionarios;
        int periodo;
        bool aborta;
    };
    // These cases abort: "2,3" within 30 days, and " 3 " within 5 days, which shows spaces are
    // accepted. These do not: a 1-day period (the answer is 2 days old), questionnaire 4 (it has a
    // motive), 5 (too old), 6 (another customer), an empty list, and period 0.
    const Caso casos[] = {
        {"2,3", 30, true}, {" 3 ", 5, true}, {"3", 1, false},   {"4", 30, false},
        {"5", 30, false},  {"6", 30, false}, {"", 30, false},   {"3", 0, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.questionarios);
        const int antes = banco.Conta(QStringLiteral("CAC_CONTATO"));
        if (c.aborta)
            EXPECT_THROW(Grava(0, 31, QStringLiteral("C"), QString(), 0, 0, 0, QString::fromLatin1(c.questionarios),
                               c.periodo),
                         EAbortaSilencioso);
        else
            Grava(0, 31, QStringLiteral("C"), QString(), 0, 0, 0, QString::fromLatin1(c.questionarios), c.periodo);
        // An abort leaves the count unchanged; any other case adds exactly one row.
        EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), antes + (c.aborta ? 0 : 1));
    }
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // The list is converted to numbers, so text that is not a list of numbers raises EConvertError
    // before any contact is written.
    EXPECT_THROW(Grava(0, 31, QStringLiteral("C"), QString(), 0, 0, 0, QStringLiteral("3) or (1 = 1"), 30),
                 EConvertError);
}

TEST_F(ContatosCampanha, RevisionContactNeedsTheSalespersonInTheTargetBranch)
{
    banco.Executa(QStringLiteral("insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO) values "
                                 "(2, '20.000 KM');"));
    // Origin "R" with revision 2 stores department 4 and user 8 from salesperson 30, and keeps the
    // scheduling year/month 2026/5 given.
    const int contato = Grava(0, 30, QStringLiteral("R"), QStringLiteral("10/03/2026"), 2026, 5, 2);
    EXPECT_EQ(Linha(contato, "DEPARTAMENTO || '|' || USUARIO_ENCAMINHADO || '|' || TIPO_REVISAO_SERVICO || '|' || "
                             "ANO_AGENDAMENTO || MES_AGENDAMENTO"),
              QStringLiteral("4|8|2|20265"));
    // The description gets a " - " prefix; an unknown revision gives an empty string.
    EXPECT_EQ(dmGeralServer->DescricaoRevisaoServico(2), QStringLiteral(" - 20.000 KM"));
    EXPECT_EQ(dmGeralServer->DescricaoRevisaoServico(3), QString());

    // Salesperson 30 exists only in branch 2. In branch 3 the write names the user's login and
    // "1.3" in the message, aborts, and leaves branch 3 without contacts.
    EXPECT_THROW(dmGeral->GravaContatoCampanha(1, 3, 50, 0, 30, QStringLiteral("x"), QStringLiteral("R"), 2,
                                               QString(), -1, -1, 0, 0, 0, 0, 0, QString(),
                                               QStringLiteral("10/03/2026"), -1, -1, -1),
                 EAbortaSilencioso);
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QString::fromUtf8("O vendedor vinculado ao usuário VEND8 não está cadastrado na revenda "
                                            "1.3!\rInclua o cadastro de um vendedor para este usuário para continuar "
                                            "o encaminhamento.")});
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO"), QStringLiteral("REVENDA = 3")), 0);
}

TEST_F(ContatosCampanha, PendingRepairColumnsAreWrittenFromZeroOn)
{
    // The last three arguments are 77, 0 and -1. The 77 and the 0 are written, while -1 leaves
    // REVENDA_REPARO_PEND null. The empty chassi also stays null.
    const int contato = dmGeral->GravaContatoCampanha(1, 2, 50, 0, 31, QStringLiteral("x"), QStringLiteral("C"), 0,
                                                      QString(), -1, -1, 0, 0, 0, 0, 0, QString(), QString(), 77, 0,
                                                      -1);
    EXPECT_EQ(Linha(contato, "CONTATO_REPARO_PEND || '|' || EMPRESA_REPARO_PEND || '|' || coalesce(REVENDA_REPARO_PEND, "
                             "-9) || '|' || coalesce(CHASSI, '-')"),
              QStringLiteral("77|0|-9|-"));
}

TEST_F(ContatosCampanha, CampaignSwitchAndChosenCampaign)
{
    // The setting is read from CAC_PARAMETRO of the current branch: 'S' gives true, 'N' gives
    // false, and branch 3, which has no row, gives false.
    EXPECT_TRUE(dmGeral->MostrarCampanhas());
    banco.Executa(QStringLiteral("update CAC_PARAMETRO set MOSTRAR_CAMPANHAS = 'N';"));
    EXPECT_FALSE(dmGeral->MostrarCampanhas());
    apl.SetRevenda(3);
    EXPECT_FALSE(dmGeral->MostrarCampanhas()) << "no parameter row";

    // The campaign number and type stored here are what BuscaNroCampanha returns, the type through
    // its out-parameter.
    dmGeral->SetaNroCampanha(12, QStringLiteral("V"));
    QString tipo;
    EXPECT_EQ(dmGeral->BuscaNroCampanha(tipo), 12);
    EXPECT_EQ(tipo, QStringLiteral("V"));
}

TEST_F(ContatosCampanha, CampaignContactsOfTheCustomerToAnswer)
{
    Campanha("2026-03-01", "2026-03-31");
    // Customer 50 has four campaign contacts. Contact 2 already has a RETORNO_CAMPANHA. Contact
    // 3's campaign 6 has destination 'A'. Contact 4's campaign 7 expired in February. Contact 5
    // belongs to customer 51. Only contact 1 is expected back.
    banco.Executa(QStringLiteral(
        "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, DESTINO) values (1, 6, "
        "'V', '2026-03-01', '2026-03-31', 'A');"
        "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, DESTINO) values (1, 7, "
        "'V', '2026-02-01', '2026-02-28', 'M');"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA) values (1, 2, 1, 50, 5);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA, RETORNO_CAMPANHA) values (1, 2, 2, "
        "50, 5, 1);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA) values (1, 2, 3, 50, 6);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA) values (1, 2, 4, 50, 7);"
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA) values (1, 2, 5, 51, 5);"));
    TClientDataSet *cds = dmGeral->Cds(QStringLiteral("cdsConCampanha"));
    cds->Params().ParamByName(QStringLiteral("Empresa")).valor = 1;
    cds->Params().ParamByName(QStringLiteral("Revenda")).valor = 2;
    cds->Params().ParamByName(QStringLiteral("Cliente")).valor = 50;
    cds->Params().ParamByName(QStringLiteral("DataValidade")).valor = QDate(2026, 3, 10);
    cds->Open();
    ASSERT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CONTATO"))->AsInteger(), 1);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("DES_CAMPANHA"))->AsString(), QString::fromUtf8("Revisão D'ÁVILA"));
    // CONTATO is part of the key, and DES_CAMPANHA has no provider flags, so the joined campaign
    // text is not written back.
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("CONTATO"))->ProviderFlags() & pfInKey);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("DES_CAMPANHA"))->ProviderFlags(), 0u);

    // Only the contact's own columns go back to the database.
    cds->Edit();
    cds->FieldByName(QStringLiteral("RETORNO_CAMPANHA"))->SetValue(3);
    cds->Post();
    // ApplyUpdates returns the error count, 0 here, and the new RETORNO_CAMPANHA reaches the
    // table.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(banco.Valor(QStringLiteral("select RETORNO_CAMPANHA from CAC_CONTATO where CONTATO = 1")).toInt(), 3);
    cds->Close();
}

TEST_F(ContatosCampanha, ExpiredOpenCounterAttendances)
{
    // All attendances are for salesperson 30. 901 is open and expired on the 9th. 902 has
    // situation 1 and belongs to customer 51. 903 has situation 2. 904 is valid until the
    // processing day. 905 has a service order. 906 has origin 'O'.
    banco.Executa(QStringLiteral(
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 901, 'B', 0, 30, 50, '2026-03-09 10:00:00');"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 902, 'B', 1, 30, 51, '2026-03-01 10:00:00');"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 903, 'B', 2, 30, 50, '2026-03-01 10:00:00');"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 904, 'B', 0, 30, 50, '2026-03-10 10:00:00');"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 905, 'B', 0, 30, 50, '2026-03-01 10:00:00');"
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 2, 1, 905);"
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF, "
        "DTA_VALIDADE) values (1, 2, 906, 'O', 0, 30, 50, '2026-03-01 10:00:00');"));
    struct Caso {
        int cliente;
        const char *antes;
        bool possui;
        const char *depois;
    };
    // Customer 0 matches any customer and gives 901, 902. Customer 50 gives only 901. Existing
    // text is extended with ", " after it. Customer 52 gives false and leaves the text unchanged.
    const Caso casos[] = {
        {0, "", true, "901, 902"},
        {50, "", true, "901"},
        {50, "800, ", true, "800, 901"},
        {52, "", false, ""},
    };
    for (const Caso &c : casos) {
        QString contatos = QString::fromLatin1(c.antes);
        EXPECT_EQ(dmGeral->PossuiAtendimentoAberto(1, 2, 30, QStringLiteral("B"), contatos, c.cliente), c.possui);
        EXPECT_EQ(contatos, QString::fromLatin1(c.depois)) << c.cliente;
    }
}

TEST_F(ContatosCampanha, ValidityDateSkipsHolidaysInARow)
{
    struct Caso {
        QDateTime base;
        int dias;
        QDateTime esperado;
    };
    // Three days from the 11th at 9:30 count the 12th, the 13th and the 16th, skipping the "F"
    // days. Four days from midnight also land on the 16th. The 20th plus 5 gives the 25th,
    // although the calendar has no rows after the 18th.
    const Caso casos[] = {
        {QDateTime(QDate(2026, 3, 11), QTime(9, 30)), 3, QDateTime(QDate(2026, 3, 16), QTime(9, 30))},
        {QDateTime(QDate(2026, 3, 11), QTime(0, 0)), 4, QDateTime(QDate(2026, 3, 16), QTime(0, 0))},
        {QDateTime(QDate(2026, 3, 10), QTime(8, 0)), 1, QDateTime(QDate(2026, 3, 11), QTime(8, 0))},
        {QDateTime(QDate(2026, 3, 20), QTime(8, 0)), 5, QDateTime(QDate(2026, 3, 25), QTime(8, 0))},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(FromDateTime(dmGeral->CalculaDataValidade(1, 2, c.dias, ToDateTime(c.base))), c.esperado)
            << c.base.toString().toStdString();
    // Another branch's holidays do not count.
    EXPECT_EQ(FromDateTime(dmGeral->CalculaDataValidade(1, 3, 3, ToDateTime(QDate(2026, 3, 11)))).date(),
              QDate(2026, 3, 14));
}

TEST_F(ContatosCampanha, PostSaleContactIsWrittenLinkedAndClosed)
{
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO) values (1, 2, "
                                 "100, 50, 'F');"));
    // A new contact is written, and its number is stored in CONTATO_POSVENDA of sale contact 100.
    // The new contact is open, for customer 50, forwarded to user 8, with the chassi given.
    dmGeral->GravaContatoPosVenda(1, 2, 50, 100, 8, QStringLiteral("V"), QStringLiteral("INTERBASE"),
                                  QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("CH'1"));
    const int posVenda = banco.Valor(QStringLiteral("select CONTATO_POSVENDA from CAC_CONTATO where CONTATO = 100")).toInt();
    ASSERT_GT(posVenda, 0);
    EXPECT_EQ(Linha(posVenda, "SITUACAO || '|' || CLIENTE || '|' || USUARIO_ENCAMINHADO || '|' || CHASSI"),
              QStringLiteral("A|50|8|CH'1"));

    // A sale's contact that does not exist leaves nothing behind.
    const int antes = banco.Conta(QStringLiteral("CAC_CONTATO"));
    // For missing sale contact 999, an EDatabaseError is raised and the row count shows that no
    // new contact was kept.
    EXPECT_THROW(dmGeral->GravaContatoPosVenda(1, 2, 50, 999, 8, QStringLiteral("V"), QStringLiteral("INTERBASE"),
                                               QString(), QString(), QString()),
                 EDatabaseError);
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), antes);

    // A survey of another type keeps it open; the contact's own survey type closes it with the day's date.
    banco.Executa(QStringLiteral("insert into CAC_AGENDA_PESQUISA (AGENDA_PESQUISA, TIPO_PESQUISA) values (40, 2);"
                                 "update CAC_CONTATO set AGENDA_PESQUISA = 40 where CONTATO = %1;")
                      .arg(posVenda));
    // The post-sale contact's agenda has survey type 2, so type 3 leaves it open. Type 2 closes
    // it, with DTA_FECHAMENTO set to today at midnight.
    dmGeral->FechaContatoPosVenda(1, 2, 100, QStringLiteral("INTERBASE"), 3);
    EXPECT_EQ(Linha(posVenda, "SITUACAO"), QStringLiteral("A"));
    dmGeral->FechaContatoPosVenda(1, 2, 100, QStringLiteral("INTERBASE"), 2);
    EXPECT_EQ(Linha(posVenda, "SITUACAO"), QStringLiteral("F"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_FECHAMENTO from CAC_CONTATO where CONTATO = %1").arg(posVenda))
                  .toDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));

    // Without a post-sale contact nothing is closed.
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO) values (1, 2, 101, "
                                 "'A');"));
    // Contact 101 has no CONTATO_POSVENDA, so its own situation stays 'A'.
    dmGeral->FechaContatoPosVenda(1, 2, 101, QStringLiteral("INTERBASE"), 0);
    EXPECT_EQ(Linha(101, "SITUACAO"), QStringLiteral("A"));
}

TEST_F(ContatosCampanha, FirstCalendarDayUnderTheSalespersonsLimit)
{
    // The calendar comes from this in-memory dataset, not from GER_CALENDARIO, and holds the 10th,
    // 11th, 12th, 13th and 16th.
    TClientDataSet calendario;
    calendario.DefineCampos({{QStringLiteral("DTA_CALENDARIO"), TFieldType::ftDateTime, 0}});
    calendario.CreateDataSet();
    for (int d : {10, 11, 12, 13, 16}) {
        calendario.Append();
        calendario.FieldByName(QStringLiteral("DTA_CALENDARIO"))->SetAsDateTime(QDateTime(QDate(2026, 3, d), QTime()));
        calendario.Post();
    }
    ContatosAbertos(8, 10, 3, 800);
    ContatosAbertos(8, 11, 4, 810);
    ContatosAbertos(9, 12, 5, 820);
    // The function returns the first calendar date from inicio on where the salesperson's user has
    // fewer open contacts than the limit. It returns 0 when there is no limit or no such day.
    const auto dia = [&](int vendedor, int inicio) {
        return FromDateTime(dmGeralServer->ContaContatosVendedor(vendedor, calendario,
                                                                ToDateTime(QDate(2026, 3, inicio))))
            .date();
    };
    // User 8 has 3 contacts on the 10th and 4 on the 11th, both at or over the limit of 3, and
    // none on the 12th.
    EXPECT_EQ(dia(30, 10), QDate(2026, 3, 12)) << "a day without contacts counts 0";
    EXPECT_EQ(dia(30, 11), QDate(2026, 3, 12));
    ContatosAbertos(8, 12, 2, 830);
    EXPECT_EQ(dia(30, 10), QDate(2026, 3, 12)) << "2 of 3";
    ContatosAbertos(8, 12, 1, 840);
    // With 3 contacts the 12th is full, so the 13th is the first day under the limit.
    EXPECT_EQ(dia(30, 10), QDate(2026, 3, 13));
    // Salesperson 31 (user 9) has limit 0 and returns 0 even though user 9 has 5 contacts on the
    // 12th.
    EXPECT_EQ(dmGeralServer->ContaContatosVendedor(31, calendario, ToDateTime(QDate(2026, 3, 10))), 0)
        << "no limit";
    ContatosAbertos(8, 13, 3, 850);
    ContatosAbertos(8, 16, 3, 860);
    EXPECT_EQ(dmGeralServer->ContaContatosVendedor(30, calendario, ToDateTime(QDate(2026, 3, 10))), 0)
        << "the calendar runs out";
}

TEST_F(ContatosCampanha, CustomersOwnOrLastSalesperson)
{
    TClientDataSet venCliente;
    // venCliente assigns salesperson 30 to customer 50 and salesperson 31 to customer 51.
    venCliente.SetData(Pacote({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"),
                               QStringLiteral("CLIENTE")},
                              {{1, 2, 30, 50}, {1, 2, 31, 51}}));
    // Customer 51 was last attended by user 9 (salesperson 31, an operator, department 5).
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, "
                                 "USUARIO_ENCAMINHADO_ORIGINAL) values (1, 2, 1, 51, 8);"
                                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, "
                                 "USUARIO_ENCAMINHADO_ORIGINAL) values (1, 2, 2, 51, 9);"));
    using P = TPrioridadeEncaminhamento;
    using T = TTipoEncaminhamento;
    struct Caso {
        const char *nome;
        int cliente;
        const char *lista;
        const char *departamentos;
        P prioridade;
        T tipo;
        bool ultimo;
        int vendedor;
    };
    // List and department entries are quoted company.branch.number texts. With type Vendedor, the
    // last user 9 (function 'O') is passed over for user 8 of contact 1, who is salesperson 30.
    // The department filter '1.2.4' likewise gives 30. With ultimo false, the cases expect 0.
    const Caso casos[] = {
        {"own salesperson in the list", 50, "'1.2.31', '1.2.30'", "", P::VendedorCadastroCliente, T::Ambos, true, 30},
        {"not in the list", 50, "1.2.31", "", P::VendedorCadastroCliente, T::Ambos, false, 0},
        {"last user when none of his own", 51, "", "", P::VendedorCadastroCliente, T::Ambos, true, 31},
        {"last user of another function", 51, "", "", P::VendedorCadastroCliente, T::Vendedor, true, 30},
        {"last user preferred", 51, "1.2.31", "", P::UltimoUsuario, T::Operador, true, 31},
        {"department filter", 51, "", "'1.2.4'", P::UltimoUsuario, T::Ambos, true, 30},
        {"switch off", 51, "", "", P::UltimoUsuario, T::Ambos, false, 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dmGeralServer->VendedorDoCliente(c.cliente, QString::fromLatin1(c.lista),
                                                   QString::fromLatin1(c.departamentos), c.prioridade, c.tipo,
                                                   venCliente, c.ultimo),
                  c.vendedor)
            << c.nome;
    banco.Executa(QStringLiteral("update FAT_VENDEDOR set ATIVO = 'N' where VENDEDOR = 31;"));
    // Once salesperson 31 is inactive, the result is 0; it does not fall back to user 8.
    EXPECT_EQ(dmGeralServer->VendedorDoCliente(51, QString(), QString(), P::UltimoUsuario, T::Ambos, venCliente, true),
              0)
        << "an inactive last salesperson is not taken";
}

} // namespace
