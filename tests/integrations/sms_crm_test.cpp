/*
 * Checks how the general-functions data module builds and stores CRM SMS traffic against a seeded
 * database. It covers contacts from message templates, providences on contacts, the pending-send
 * query, and sending a providence through a local SOAP provider. The SmsCRM fixture seeds one
 * branch's parameters, templates and customer 50. Its Gera helper sends every SMS to that
 * customer's phone, and its Textos helper reads back the stored texts. Results are asserted
 * through the stored rows and the dialogs recorded by the environment. EnvioSmsProvidencia adds a
 * providence on contact 60 and points provider "Zenvia" at a test SOAP server.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "tests/integrations/apoio_crm.h"
#include "tests/integrations/servidor_soap_teste.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace ombrexa;

namespace {

// Branch 1/2 sends SMS of every event with letter n (1 to 11) as the template of the n-th event; customer 50 is
// "MARIA D'ÁVILA SOUZA" and accepts SMS.
class SmsCRM : public teste::AmbienteCRM {
protected:
    // Template numbers 1 to 11 follow the *_CARTA column order, so A=1, C=3, P=4, G=10 and T=11.
    // Numbers 5 and 8 have no text and 7 is only blanks, which the warning tests rely on. The
    // customer name keeps its surrounding spaces so that trimming can be observed.
    void SetUp() override
    {
        AmbienteCRM::SetUp();
        banco.Executa(QString::fromUtf8(
            "insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_ABERTURA_OS, SMS_INICIO_OS, "
            "SMS_CONCLUSAO_OS, SMS_PECA_REQ, SMS_ORCAMENTO, SMS_SEGURO, SMS_REVISAO, SMS_ANIVER, SMS_RECALL, "
            "SMS_AGENDA, SMS_ENTREGA_VEI, SMS_OS_INTERNA, SMS_OS_EXTERNA, SMS_OS_GARANTIA, SMS_OS_REVISAO, "
            "SMS_ABERTURA_OS_CARTA, SMS_INICIO_OS_CARTA, SMS_CONCLUSAO_OS_CARTA, SMS_PECA_REQ_CARTA, "
            "SMS_ORCAMENTO_CARTA, SMS_SEGURO_CARTA, SMS_REVISAO_CARTA, SMS_ANIVER_CARTA, SMS_RECALL_CARTA, "
            "SMS_AGENDA_CARTA, SMS_ENTREGA_VEI_CARTA, TIPO_CONTATO_SMS, SUB_TIPO_CONTATO_SMS, ORIGEM_TRAFEGO_SMS, "
            "FORMA_CONTATO_SMS, SMS_AGENDA_TEMPO, SMS_ENTREGA_HORA, PAIS_CELULAR_PADRAO) values (1, 2, 'S', 'S', 'S', "
            "'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'N', 'S', 'N', 'S', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, "
            "22, 23, 24, 2, '2000-01-01 09:00:00', 55);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values (50, "
            "'  MARIA D''ÁVILA SOUZA ', 'S', '55', '11', '988887777');"
            "insert into CAC_TEXTO_CARTA values (1, 1, 'Sua O.S. <NRO OS> foi aberta.');"
            "insert into CAC_TEXTO_CARTA values (1, 2, 'Início <NRO OS>');"
            "insert into CAC_TEXTO_CARTA values (1, 4, 'Peça <DES ITEM ESTOQUE> chegou');"
            "insert into CAC_TEXTO_CARTA values (1, 3, 'O.S. <NRO OS> pronta, <PRIMEIRO NOME CLIENTE>! <NRO OS> / "
            "<NOME CLIENTE> / <PRIMEIRO NOME CLIENTE> / <MODELO>');"
            "insert into CAC_TEXTO_CARTA values (1, 10, 'Agendado para <DTA AGENDAMENTO> com <NOME CONSULTOR>');"
            "insert into CAC_TEXTO_CARTA values (1, 11, 'Olá <NOME CLIENTE>, seu <MODELO> chega com <NOME "
            "CONSULTOR>');"
            "insert into CAC_TEXTO_CARTA values (1, 7, '   ');"
            "insert into GER_USUARIO (USUARIO, NOME) values (8, 'JOAO PEDRO');"
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'RGR', 'RANGER XLT CABINE DUPLA');"
            "insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO) values (1, '900', 'RGR');"
            "insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, VEICULO, USUARIO) values (1, 2, 77, 900, 8);"
            "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, REVENDA) values (1, '9BWZZZ', 'RGR', 2);"
            "insert into OFI_FICHA_PROPRIETARIO values ('9BWZZZ', 50, 'S');"));
    }

    // Only the type letter, tag, order type, order number and prompt flag vary. The rest are
    // fixed: customer 50, country 0, DDD 11, no originating contact, branch 1/2 and proposal 77,
    // which matches the VEI_AGENDA_ENTREGA row. Extras are zero or empty.
    bool Gera(const char *tipo, const QString &tag, const QString &tipoOS = QString(), int os = 0,
              bool perguntar = false)
    {
        return dmFuncoesGerais->GeraContatoSMS(50, 0, 11, 988887777, QString::fromLatin1(tipo), tag, perguntar,
                                               tipoOS, os, 0, 1, 2, 77, 0, QString(), QString());
    }

    // Returns DES_CONTATO of every contact in CONTATO order, one row per query. The Firebird "rows
    // n to n" clause picks row n, so the list order is the insertion order of the numbers.
    QStringList Textos()
    {
        QStringList t;
        const int n = banco.Conta(QStringLiteral("CAC_CONTATO"));
        for (int i = 0; i < n; ++i)
            t << banco.Valor(QStringLiteral("select DES_CONTATO from CAC_CONTATO order by CONTATO rows %1 to %1")
                                 .arg(i + 1))
                     .toString();
        return t;
    }
};

// Mailing type M stores the tag as given, with no template lookup or tag replacement, even when it
// holds quotes or SQL-like text.
TEST_F(SmsCRM, MailingTextIsWrittenVerbatimWithTheContactsColumns)
{
    const QString texto = QString::fromUtf8("Promoção <NOME CLIENTE> D'ÁVILA; drop table X; <NRO OS>");
    ASSERT_TRUE(Gera("M", texto));
    EXPECT_EQ(Textos(), QStringList{texto});
    // Worked example: the extras (empty chassis, empty recall campaign and order 0) come back as
    // "-" and -1 through coalesce. Country 0 becomes 55 from PAIS_CELULAR_PADRAO, giving
    // 55+11+988887777. The four contact codes 21 to 24 come from the parameter row. STATUS_SMS
    // stays null, which is what puts the contact on the pending list.
    EXPECT_EQ(banco.Valor(QStringLiteral(
                              "select SITUACAO || ATIVO_PASSIVO || ORIGEM || FORMA_CADASTRO || TIPO_SMS || '|' || "
                              "TIPO_CONTATO || SUB_TIPO_CONTATO || ORIGEM_TRAFEGO || FORMA_CONTATO || '|' || "
                              "USUARIO_ABRIU || USUARIO_ENCAMINHADO_ORIGINAL || USUARIO_ENCAMINHADO || '|' || "
                              "PAIS_CELULAR_SMS || DDD_CELULAR_SMS || CELULAR_SMS || '|' || coalesce(NRO_OS, -1) || "
                              "coalesce(CHASSI, '-') || coalesce(CAMPANHA_RECALL, '-') || coalesce(TIPO_REVISAO_SERVICO, "
                              "-1) || '|' || coalesce(STATUS_SMS, 'nulo') from CAC_CONTATO"))
                  .toString(),
              QStringLiteral("APAAM|21222324|777|5511988887777|-1---1|nulo"))
        << "country 0 takes the branch's default; order 0 and empty extras stay null";
}

TEST_F(SmsCRM, GivenExtrasAreWrittenAndTheOriginatingContactLeadsToItsBranch)
{
    // The trailing 3, chassis and quoted recall code are stored as given. The P template number 4
    // turns FILTRO into "Peça FILTRO chegou".
    ASSERT_TRUE(dmFuncoesGerais->GeraContatoSMS(50, 55, 11, 988887777, QStringLiteral("P"), QStringLiteral("FILTRO"),
                                                false, QString(), 0, 0, 1, 2, 77, 3, QStringLiteral("9BWZZZ"),
                                                QStringLiteral("RC'01")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select TIPO_REVISAO_SERVICO || '|' || CHASSI || '|' || CAMPANHA_RECALL || '|' "
                                         "|| DES_CONTATO from CAC_CONTATO"))
                  .toString(),
              QString::fromUtf8("3|9BWZZZ|RC'01|Peça FILTRO chegou"));

    // Contact 500 of this customer lives in branch 1/5 only: the SMS goes there, with that contact's department.
    banco.Executa(QStringLiteral(
        "delete from CAC_CONTATO;insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DEPARTAMENTO, "
        "DTA_CONTATO) values (1, 5, 500, 50, 44, '2026-03-01 10:00:00');insert into CAC_PARAMETRO (EMPRESA, REVENDA, "
        "SMS_PECA_REQ_CARTA, PAIS_CELULAR_PADRAO) values (1, 5, 4, 55);"));
    // Passing 500 as the originating contact moves the SMS to that contact's branch 1/5 and
    // department 44, even though 1/2 is also passed. Branch 1/5 needs its own parameter row with
    // template 4 for this to succeed.
    ASSERT_TRUE(dmFuncoesGerais->GeraContatoSMS(50, 0, 11, 988887777, QStringLiteral("P"), QStringLiteral("PNEU"),
                                                false, QString(), 0, 500, 1, 2, 77, 0, QString(), QString()));
    EXPECT_EQ(banco.Valor(QStringLiteral("select EMPRESA || '/' || REVENDA || '|' || DEPARTAMENTO || '|' || "
                                         "CONTATO_ORIGEM_SMS from CAC_CONTATO where CONTATO <> 500"))
                  .toString(),
              QStringLiteral("1/5|44|500"));
}

// A second conclusion for the same order returns false without writing or showing anything. A
// different order number is accepted, leaving two rows.
TEST_F(SmsCRM, ConclusionSmsIsWrittenOncePerOrder)
{
    ASSERT_TRUE(Gera("C", QStringLiteral("123"), QStringLiteral("R"), 123));
    EXPECT_FALSE(Gera("C", QStringLiteral("123"), QStringLiteral("R"), 123));
    EXPECT_TRUE(Gera("C", QStringLiteral("124"), QStringLiteral("R"), 124));
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 2);
    EXPECT_TRUE(dialogos.Registros().empty()) << "the repeated conclusion is silent";
}

// Every occurrence of a tag is replaced. The customer name is trimmed, the first-name tag takes
// its first word, and the model tag takes the first word of DES_MODELO "RANGER XLT CABINE DUPLA".
TEST_F(SmsCRM, TagsAreReplacedEverywhere)
{
    ASSERT_TRUE(Gera("C", QStringLiteral("555"), QStringLiteral("R"), 555));
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(
                            "O.S. 555 pronta, MARIA! 555 / MARIA D'ÁVILA SOUZA / MARIA / RANGER")});
}

TEST_F(SmsCRM, DeliveryIsDatedTheNextDayAtTheConfiguredHour)
{
    // Delivery type T fills its tags from proposal 77: vehicle 900, model RGR, and user 8 "JOAO
    // PEDRO" as consultant, again cut to first words.
    ASSERT_TRUE(Gera("T", QString()));
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Olá MARIA, seu RANGER chega com JOAO")});
    // Only the 09:00 time of SMS_ENTREGA_HORA is used, and its 2000-01-01 date is dropped. The
    // expected 11/03/2026 is the day after the fixture's current date.
    EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_CONTATO from CAC_CONTATO")).toDateTime(),
              QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
}

// With SMS_AGENDA_TEMPO = 2, an appointment 3 hours ahead gets a reminder 2 hours before it, one
// hour from now, so two contacts are written. One hour ahead would put the reminder in the past,
// so only the confirmation is written.
TEST_F(SmsCRM, AppointmentReminderOnlyWhenItIsStillAhead)
{
    struct Caso {
        int horasAFrente;
        int contatos;
    };
    for (const Caso c : {Caso{3, 2}, Caso{1, 1}}) {
        SCOPED_TRACE(c.horasAFrente);
        banco.Executa(QStringLiteral("delete from CAC_CONTATO;"));
        // Whole seconds: the appointment travels as text without milliseconds.
        const QDateTime momento = FromDateTime(apl.DataHora(false, true));
        // Milliseconds are dropped so that the comparison of max(DTA_CONTATO) with agendamento
        // minus two hours is exact.
        const QDateTime agora(momento.date(), QTime(momento.time().hour(), momento.time().minute(),
                                                    momento.time().second()));
        const QDateTime agendamento = agora.addSecs(c.horasAFrente * 3600);
        const QString tag = agendamento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        ASSERT_TRUE(Gera("G", tag));
        const QStringList textos = Textos();
        ASSERT_EQ(textos.size(), c.contatos);
        // The G template replaces only the appointment date, so <NOME CONSULTOR> stays literal in
        // this path.
        EXPECT_EQ(textos.first(), QStringLiteral("Agendado para ") + tag + QStringLiteral(" com <NOME CONSULTOR>"));
        if (c.contatos == 2) {
            // The reminder reuses the first text with a "Lembrete: " prefix, and it is the
            // later-dated of the two rows.
            EXPECT_EQ(textos.at(1), QStringLiteral("Lembrete: ") + textos.first());
            EXPECT_EQ(banco.Valor(QStringLiteral("select max(DTA_CONTATO) from CAC_CONTATO")).toDateTime(),
                      agendamento.addSecs(-2 * 3600));
        }
    }
}

TEST_F(SmsCRM, BadAppointmentTextWritesNothing)
{
    // A tag that does not parse as a date makes G fail before any row is written, with exactly one
    // error dialog.
    EXPECT_FALSE(Gera("G", QStringLiteral("amanhã cedo")));
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 0);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtError);
}

TEST_F(SmsCRM, OrderTypeWithInternalAndExternal)
{
    // Internal orders are off and external ones on: the last of I, E, G, R decides.
    EXPECT_TRUE(dmFuncoesGerais->SMSConfigurado(1, 2, QStringLiteral("A"), QStringLiteral("'I','E'")));
    // A single "I" is off because SMS_OS_INTERNA is 'N'. The 'I','E' list is on because external
    // is 'S' and comes later in the I, E, G, R checking order.
    EXPECT_FALSE(dmFuncoesGerais->SMSConfigurado(1, 2, QStringLiteral("A"), QStringLiteral("I")));
    // Type P ignores the order-type list and follows only its own SMS_PECA_REQ flag.
    EXPECT_TRUE(dmFuncoesGerais->SMSConfigurado(1, 2, QStringLiteral("P"), QStringLiteral("I")));
    // An unknown type letter and a branch with no CAC_PARAMETRO row both give false.
    EXPECT_FALSE(dmFuncoesGerais->SMSConfigurado(1, 2, QStringLiteral("X"), QString()));
    EXPECT_FALSE(dmFuncoesGerais->SMSConfigurado(1, 3, QStringLiteral("P"), QString())) << "no parameter row";

    dialogos.RespondeMensagem(mrNo);
    // With prompting on, the question names the type and the deciding order type ("Externa").
    // Answering No returns false and writes no contact.
    EXPECT_FALSE(Gera("A", QStringLiteral("9"), QStringLiteral("'I','E'"), 9, true));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros().front().texto,
              QStringLiteral("Enviar mensagem SMS [Abertura de O.S. - Externa] ao cliente?"));
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 0);

    dialogos.Limpa();
    dialogos.RespondeMensagem(mrYes);
    // A type with no order-type label falls back to the generic confirmation question.
    EXPECT_TRUE(Gera("P", QStringLiteral("FILTRO"), QString(), 0, true));
    EXPECT_EQ(dialogos.Registros().front().texto, QString::fromUtf8("Confirma geração da mensagem SMS?"));
}

TEST_F(SmsCRM, MissingParametersAndTemplatesWarn)
{
    struct Caso {
        const char *preparo;
        const char *tipo;
        const char *aviso;
    };
    // The cases run in this order on shared data. The null SMS_SEGURO_CARTA stays in place for the
    // later cases, and deleting every parameter row comes last so that R and O still reach the
    // template check. R fails because template 7 is only blanks, and O because template 5 does not
    // exist.
    const Caso casos[] = {
        {"update CAC_PARAMETRO set SMS_SEGURO_CARTA = null;", "S",
         "Parâmetros não informados para o tipo de mensagem SMS selecionado [Vencimento de Seguro] (Parâmetros "
         "ROREdoz)."},
        {"", "R", "Carta não cadastrada para o tipo de mensagem SMS selecionado [Revisão]."},
        {"", "O", "Carta não cadastrada para o tipo de mensagem SMS selecionado [Orçamento]."},
        {"delete from CAC_PARAMETRO;", "N",
         "Parâmetros não informados para o tipo de mensagem SMS selecionado [Aniversário] (Parâmetros ROREdoz)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        // An empty setup string means the case runs on the data left by the earlier ones.
        if (*c.preparo)
            banco.Executa(QString::fromLatin1(c.preparo));
        dialogos.Limpa();
        EXPECT_FALSE(Gera(c.tipo, QStringLiteral("x")));
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialogos.Registros().front().texto, QString::fromUtf8(c.aviso));
    }
    EXPECT_EQ(banco.Conta(QStringLiteral("CAC_CONTATO")), 0);
}

TEST_F(SmsCRM, CustomerPhoneOnlyWhenBothSidesAcceptSms)
{
    int pais = -1, ddd = -1, celular = -1;
    // Succeeds only when the customer's ACEITA_SMS is 'S' and the branch's ENVIAR_MENSAGEM_SMS is
    // 'S'. On success the three stored phone parts are copied to the output arguments.
    ASSERT_TRUE(dmFuncoesGerais->SMSCliente(50, pais, ddd, celular));
    EXPECT_EQ(pais, 55);
    EXPECT_EQ(ddd, 11);
    EXPECT_EQ(celular, 988887777);
    banco.Executa(QStringLiteral("update FAT_CLIENTE set ACEITA_SMS = 'N';"));
    pais = -1;
    // On refusal the out-parameters are not written, so callers must not read them after a false
    // result.
    EXPECT_FALSE(dmFuncoesGerais->SMSCliente(50, pais, ddd, celular));
    EXPECT_EQ(pais, -1) << "left as it was";
    banco.Executa(QStringLiteral("update FAT_CLIENTE set ACEITA_SMS = 'S';update CAC_PARAMETRO set "
                                 "ENVIAR_MENSAGEM_SMS = 'N';"));
    EXPECT_FALSE(dmFuncoesGerais->SMSCliente(50, pais, ddd, celular));
}

TEST_F(SmsCRM, ProvidencesAreNumberedPerContact)
{
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, "
                                 "40, 50, 'A');"));
    // The SMS and the e-mail providence on contact 40 get numbers 1 and 2 in call order. Numbering
    // is per contact, not global.
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaSMS(1, 2, 40, 50, 55, 11, 988887777, 3,
                                                     QStringLiteral("10/03/2026 08:30:00"),
                                                     QStringLiteral("Peça d'água chegou"), QStringLiteral("P")));
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaEmail(1, 2, 40, 50, 0, 4, QStringLiteral("11/03/2026"),
                                                       QStringLiteral("Orçamento enviado")));
    // Worked example: the SMS row reads 1, user 7, form 3, passive P, C, N, SMS type P, no agenda,
    // phone 988887777. The e-mail row reads 2, user 7, form 4, active A, C, N, no SMS type, agenda
    // M, no phone. The e-mail call's 0 does not end up as the user.
    EXPECT_EQ(banco.Valor(QStringLiteral("select list(PROVIDENCIA || USUARIO || FORMA_CONTATO || ATIVO_PASSIVO || "
                                         "TIPO_PROVIDENCIA || SUB_TIPO_PROVIDENCIA || coalesce(TIPO_SMS, '-') || "
                                         "coalesce(AGENDA_TIPO_PROV, '-') || coalesce(CELULAR_SMS, 0), ',') from "
                                         "(select * from CAC_PROVIDENCIA order by PROVIDENCIA)"))
                  .toString(),
              QStringLiteral("173PCNP-988887777,274ACN-M0"));

    // 31/02/2026 is not a real date, so the e-mail providence fails and reports through an error
    // dialog whose text starts with the e-mail label.
    EXPECT_FALSE(dmFuncoesGerais->GravaProvidenciaEmail(1, 2, 40, 50, 0, 4, QStringLiteral("31/02/2026"),
                                                        QStringLiteral("x")));
    EXPECT_TRUE(dialogos.Textos().last().startsWith(QString::fromUtf8("Erro ao gravar a providência de E-mail")));
}

TEST_F(SmsCRM, DateTimeForwardersHandTheDateOverAsText)
{
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 2, "
                                 "42, 50, 'A');"));
    // These overloads take TDateTime values and forward them as text. A date-only value is stored
    // at midnight, as the second expected timestamp shows.
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaSMS(1, 2, 42, 50, 55, 11, 988887777, 3,
                                                     ToDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 30))),
                                                     QStringLiteral("Chegou"), QStringLiteral("P")));
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaEmail(1, 2, 42, 50, 0, 4, ToDateTime(QDate(2026, 3, 11)),
                                                       QStringLiteral("Enviado")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select list(cast(DTA_PROVIDENCIA as varchar(30)), ',') from (select * from "
                                         "CAC_PROVIDENCIA where CONTATO = 42 order by PROVIDENCIA)"))
                  .toString(),
              QStringLiteral("2026-03-10 08:30:00.0000,2026-03-11 00:00:00.0000"));
}

TEST_F(SmsCRM, SecondWriterOnOneContactTakesTheNextNumber)
{
    // Another session writes number 1 right as this one inserts it (committed on its own).
    banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 41, 50);"
                                 "create table RIVAL (FEITO integer);"));
    QSqlQuery gatilho(banco.Conexao());
    // The trigger fires once, guarded by the RIVAL row. Inside an autonomous transaction it
    // commits a 'rival' providence with the very number being inserted, so the outer insert
    // collides on that number. Its own insert skips the guard through the 'rival' description.
    ASSERT_TRUE(gatilho.exec(QStringLiteral(
        "create trigger TRG_RIVAL for CAC_PROVIDENCIA before insert as begin if (new.DES_PROVIDENCIA <> 'rival' and "
        "not exists (select 1 from RIVAL)) then in autonomous transaction do begin insert into RIVAL values (1); "
        "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DES_PROVIDENCIA) values (new.EMPRESA, "
        "new.REVENDA, new.CONTATO, new.PROVIDENCIA, 'rival'); end end")))
        << gatilho.lastError().text().toStdString();
    // The write still succeeds: after the clash it takes the next free number, giving rival 1 and
    // its own row 2.
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaSMS(1, 2, 41, 50, 55, 11, 1, 3, QStringLiteral("10/03/2026"),
                                                     QStringLiteral("meu"), QStringLiteral("M")));
    EXPECT_EQ(banco.Valor(QStringLiteral("select list(PROVIDENCIA || DES_PROVIDENCIA, ',') from (select * from "
                                         "CAC_PROVIDENCIA order by PROVIDENCIA)"))
                  .toString(),
              QStringLiteral("1rival,2meu"));
}

TEST_F(SmsCRM, PendingListHoldsUnsentContactsAndProvidences)
{
    ASSERT_TRUE(Gera("M", QStringLiteral("um")));
    ASSERT_TRUE(Gera("M", QStringLiteral("dois")));
    // Contact "dois" gets a status and drops out of the pending list. Contact "um" and its
    // providence still have none.
    banco.Executa(QStringLiteral("update CAC_CONTATO set STATUS_SMS = 'OK' where DES_CONTATO = 'dois';"));
    const int contato = banco.Valor(QStringLiteral("select CONTATO from CAC_CONTATO where DES_CONTATO = 'um'")).toInt();
    ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaSMS(1, 2, contato, 50, 55, 11, 9, 3, QStringLiteral("10/03/2026"),
                                                     QStringLiteral("três"), QStringLiteral("M")));
    // The client dataset is expected to expose four parameters. The server dataset is opened
    // directly with only the branch keys, so any earlier values are cleared first.
    dmFuncoesGerais->SetSQLsdsEnviaSMS();
    TClientDataSet *cds = dmFuncoesGerais->Cds(QStringLiteral("cdsEnviaSMS"));
    ASSERT_EQ(cds->Params().Count(), 4);
    TSQLDataSet *sds = dmFuncoesGeraisServer->SqlDataSet(QStringLiteral("sdsEnviaSMS"));
    sds->Params().Clear();
    sds->Params().Add(QStringLiteral("Empresa"), 1);
    sds->Params().Add(QStringLiteral("Revenda"), 2);
    sds->Open();
    QStringList linhas;
    for (sds->First(); !sds->Eof(); sds->Next())
        linhas << sds->FieldByName(QStringLiteral("SMS"))->AsString() + QLatin1Char('|') +
                      sds->FieldByName(QStringLiteral("DESTINO_SMS"))->AsString() + QLatin1Char('|') +
                      sds->FieldByName(QStringLiteral("ORIGEM"))->AsString() +
                      sds->FieldByName(QStringLiteral("PROVIDENCIA"))->AsString();
    // Sorted, because the query's row order is not part of the contract. Worked example: the
    // providence's destination is 55+11+9 = "55119". The contact row carries origin C and
    // providence 0, while the providence row carries P and its number 1.
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("três|55119|P1"), QStringLiteral("um|5511988887777|C0")}));
}

class EnvioSmsProvidencia : public SmsCRM {
protected:
    void SetUp() override
    {
        SmsCRM::SetUp();
        // Provider "Zenvia" is pointed at the local SOAP server before the providence on contact
        // 60 is written.
        DefineEnderecoProvedorSMS(QStringLiteral("Zenvia"), provedor.Endereco());
        banco.Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 60, "
                                     "50);"));
        ASSERT_TRUE(dmFuncoesGerais->GravaProvidenciaSMS(1, 2, 60, 50, 55, 11, 988887777, 3,
                                                         QStringLiteral("10/03/2026"), QStringLiteral("Seu carro"),
                                                         QStringLiteral("M")));
    }
    void TearDown() override
    {
        // The timeout variable is set by some tests and must not leak into later ones.
        qunsetenv("OMBREXA_SMS_TEMPO_LIMITE");
        SmsCRM::TearDown();
    }
    // Null STATUS_SMS means the providence is still waiting to be sent.
    QVariant Status()
    {
        return banco.Valor(QStringLiteral("select STATUS_SMS from CAC_PROVIDENCIA where CONTATO = 60"));
    }
    ServidorSoap provedor;
};

TEST_F(EnvioSmsProvidencia, ProviderAnswerIsTheResultAndTheStatus)
{
    provedor.Responde(200, "<ns2:sendSmsResp xmlns:ns2=\"x\"><status>OK</status></ns2:sendSmsResp>");
    // The provider name matches regardless of case. The returned status is stored on the
    // providence, and the request carries the joined phone and the providence text.
    EXPECT_EQ(dmFuncoesGerais->EnviaSMSProvidencia(1, 2, 60, 1, QStringLiteral("zenvia")), QStringLiteral("OK"));
    EXPECT_EQ(Status().toString(), QStringLiteral("OK"));
    EXPECT_NE(provedor.corpo.find("<to>5511988887777</to>"), std::string::npos) << provedor.corpo;
    EXPECT_NE(provedor.corpo.find("<msg>Seu carro</msg>"), std::string::npos);

    // Once a status is stored, a second send finds nothing to send and returns an empty string.
    EXPECT_EQ(dmFuncoesGerais->EnviaSMSProvidencia(1, 2, 60, 1, QStringLiteral("zenvia")), QString())
        << "already sent";
}

TEST_F(EnvioSmsProvidencia, FailuresLeaveTheProvidenceToBeSentAgain)
{
    struct Caso {
        const char *nome;
        int status;
        std::string resposta;
        int atrasoMs;
        const char *provedorNome;
    };
    const Caso casos[] = {
        {"fault", 500,
         "<S:Fault xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultcode>S:Server</faultcode><faultstring>"
         "recusado</faultstring></S:Fault>",
         0, "Zenvia"},
        {"late", 200, "<ns2:sendSmsResp xmlns:ns2=\"x\"><status>OK</status></ns2:sendSmsResp>", 2500, "Zenvia"},
        {"unknown provider", 200, "", 0, "Outro"},
    };
    // A one-unit limit together with a 2500 ms server delay makes the "late" case time out even
    // though its answer would be OK.
    qputenv("OMBREXA_SMS_TEMPO_LIMITE", "1");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        provedor.Responde(c.status, c.resposta);
        provedor.atrasoMs = c.atrasoMs;
        dialogos.Limpa();
        EXPECT_EQ(dmFuncoesGerais->EnviaSMSProvidencia(1, 2, 60, 1, QString::fromLatin1(c.provedorNome)), QString());
        // A SOAP fault, a timeout and an unregistered provider name each return empty and show one
        // error. The status stays null, so the providence remains pending.
        EXPECT_TRUE(Status().isNull());
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtError);
    }
    // The fixture's server outlives the loop, so the delay is reset.
    provedor.atrasoMs = 0;
}

} // namespace
