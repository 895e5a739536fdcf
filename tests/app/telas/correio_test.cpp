/*
 * Tests the mail screens against a seeded test database: the new-message dialog, the recipient
 * picker, the mailbox with its inbox, sent and deleted boxes, the options dialog and the printed
 * message. The Correio fixture seeds users, groups and dealerships from kUsuarios, starts the
 * application as user 7 and pins the clock to kAgora, so stored dates and printed weekdays are
 * fixed. Tests drive each form by calling its click handlers directly. The dialogos log records
 * the message boxes, and DefineExecutorModal replaces the running of child dialogs. TearDown
 * clears both hooks so a later test does not inherit them.
 */
#include "app/execucao_modal.h"
#include "app/telas/frm_correio.h"
#include "app/telas/frm_nova_mensagem.h"
#include "app/telas/frm_opcoes_correio.h"
#include "app/telas/rel_correio.h"
#include "data/dm_geral_bd.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"
#include "tests/support/impressao_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

// Every stored or printed date derives from this moment. 20/06/2024 is a Thursday, which is why
// the quote header reads "Quinta" and the day before prints as "Quarta, 19/06/2024".
const QDateTime kAgora(QDate(2024, 6, 20), QTime(10, 30, 0));

// Users: EU (7, the logged-on one), ANA and CAIO active, BETO and DIO inactive; ANA and BETO have an address
// recorded; CAIO and DIO receive corrective actions; group 1 "Vendas" holds EU, ANA and BETO (and the system's own
// user -1, which is never a recipient).
const char *const kUsuarios =
    "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO) values (7, 'EU', 'Eu Mesmo', 'S', 1);"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (8, 'ANA', 'Ana Lima', 'S', 1, "
    "'10.0.0.1');"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (9, 'BETO', 'Beto Reis', 'N', 1, "
    "'10.0.0.2');"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, RECEBE_ACAO_CORRETIVA) values (10, 'CAIO', "
    "'Caio Dias', 'S', 2, 'S');"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, RECEBE_ACAO_CORRETIVA) values (11, 'DIO', "
    "'Dio Melo', 'N', 2, 'S');"
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO) values (-1, 'SISTEMA', 'Sistema', 'S', 1);"
    "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (1, 'Vendas');"
    "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (2, 'Oficina');"
    "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'Loja Centro');"
    "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, 'Loja Norte');"
    "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (8, 1, 2);"
    "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (9, 1, 2);"
    "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (10, 1, 3);";

// Fixture whose helpers write GER_MENSAGEM rows directly and read them back, so tests can set up a
// mailbox without going through the send dialog.
class Correio : public teste::AmbienteDados {
protected:
    // The order matters: the base environment opens the database before the rows are inserted, and
    // the rows must exist before Inicia logs on.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QString::fromLatin1(kUsuarios));
        // ASSERT_TRUE stops SetUp here, so no test body runs against an application that failed to
        // start.
        ASSERT_TRUE(Inicia().ok);
        // Group 1 is "Vendas", which the recipient picker later shows as the preselected group.
        apl.SetGrupoUsu(1);
        apl.SetDataProcessamento(ToDateTime(kAgora.date()));
        // With the clock pinned, a sent message gets DTA_MENSAGEM '2024-06-20 10:30:00' and the
        // mailbox's 30-day window is measured from that moment.
        DefineRelogio([] { return kAgora; });
    }
    void TearDown() override
    {
        // Empty functions drop the test's hooks, so the next fixture starts with the real clock
        // and real modal dialogs.
        DefineRelogio({});
        DefineExecutorModal({});
        AmbienteDados::TearDown();
    }

    // Inserts a message row straight into the table. The date is formatted as yyyy-MM-dd HH:mm:ss,
    // the same form the send test matches against.
    void Mensagem(const QDateTime &quando, int origem, int destino, const QString &assunto, const QString &situacao,
                  const QString &texto = QStringLiteral("texto"))
    {
        // The last arg call fills %4, %5 and %6 in order with assunto, texto and situacao. That
        // matches the column order ASSUNTO, MENSAGEM, SITUACAO, even though the parameters list
        // situacao before texto.
        banco.Executa(QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, "
                                     "ASSUNTO, MENSAGEM, SITUACAO) values ('%1', %2, %3, '%4', '%5', '%6');")
                          .arg(quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                          .arg(origem)
                          .arg(destino)
                          .arg(assunto, texto, situacao));
    }
    // Counts rows matching an SQL condition. The tests call it with no condition to check the
    // table as a whole.
    int Mensagens(const QString &condicao = QString())
    {
        return banco.Conta(QStringLiteral("GER_MENSAGEM"), condicao);
    }
    // Reads one column of the row whose subject matches, so subjects must be unique within a test.
    // A null column reads back as an empty string, which the tests use to check that
    // SITUACAO_ORIGEM is unset.
    QString Situacao(const QString &assunto, const char *coluna = "SITUACAO")
    {
        return banco.Valor(QStringLiteral("select %1 from GER_MENSAGEM where ASSUNTO = '%2'")
                               .arg(QString::fromLatin1(coluna), assunto))
            .toString()
            .trimmed();
    }
    // Collects the subjects of a box's grid rows in their displayed order, so tests compare both
    // which rows show and how they are sorted.
    QStringList Visiveis(TfrmCorreio &c, TfrmCorreio::TPagina p)
    {
        QStringList assuntos;
        for (int i = 0; i < c.LinhasVisiveis(p); ++i)
            assuntos << c.TextoVisivel(p, i, QStringLiteral("ASSUNTO"));
        return assuntos;
    }
};

} // namespace

// Sending to two logins writes two rows, each with state N, no sender-side state, and the pinned
// timestamp. No dialog is raised.
TEST_F(Correio, SendingWritesOneNewRowPerRecipient)
{
    TfrmNovaMensagem nova;
    EXPECT_EQ(nova.windowTitle(), QStringLiteral("Nova Mensagem"));
    EXPECT_EQ(nova.btnAbrir->toolTip(), QStringLiteral("Abri arquivo de mensagem"));
    // The space after the comma shows that each login is trimmed before lookup.
    nova.edtPara->setText(QStringLiteral("ANA, CAIO"));
    nova.edtAssunto->setText(QStringLiteral("Reunião"));
    nova.mmoMensagem->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    nova.btnEnviarClick();
    EXPECT_EQ(nova.result(), QDialog::Accepted);
    EXPECT_EQ(Mensagens(QStringLiteral("USUARIO_ORIGEM = 7 and SITUACAO = 'N' and SITUACAO_ORIGEM is null and "
                                       "ASSUNTO = 'Reunião' and DTA_MENSAGEM = '2024-06-20 10:30:00'")),
              2);
    EXPECT_EQ(Mensagens(QStringLiteral("USUARIO_DESTINO in (8, 10)")), 2);
    // The editor's "\n" is stored as "\r\n".
    EXPECT_EQ(banco.Valor(QStringLiteral("select MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 8")).toString(),
              QStringLiteral("linha 1\r\nlinha 2"));
    EXPECT_TRUE(dialogos.Registros().empty());
}

// Each invalid input raises exactly one warning and leaves the dialog unaccepted. After all six
// cases the table is still empty.
TEST_F(Correio, SendingStopsBeforeWritingAnything)
{
    struct Caso {
        const char *para, *assunto, *corpo, *aviso;
    };
    // A trailing comma yields an empty login, reported as "[]". SISTEMA exists as user -1 but is
    // still refused as a recipient.
    const Caso casos[] = {
        {"  ", "a", "b", "Campo requerido não informado. [Para]"},
        {"ANA", "   ", "b", "Campo requerido não informado. [Assunto]"},
        {"ANA", "a", " \n ", "Campo requerido não informado. [Mensagem]"},
        {"ANA, ZECA", "a", "b", "Usuário não encontrado. [ZECA]."},
        {"ANA,", "a", "b", "Usuário não encontrado. []."},
        {"SISTEMA", "a", "b", "Usuário não encontrado. [SISTEMA]."},
    };
    for (const Caso &c : casos) {
        // Clearing the log per case lets each case expect exactly one record.
        dialogos.Limpa();
        TfrmNovaMensagem nova;
        nova.edtPara->setText(QString::fromUtf8(c.para));
        nova.edtAssunto->setText(QString::fromUtf8(c.assunto));
        nova.mmoMensagem->setPlainText(QString::fromUtf8(c.corpo));
        nova.btnEnviarClick();
        EXPECT_NE(nova.result(), QDialog::Accepted) << c.aviso;
        ASSERT_EQ(dialogos.Registros().size(), 1u) << c.aviso;
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.aviso));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtWarning);
    }
    EXPECT_EQ(Mensagens(), 0);
}

// Repeated logins collapse to one row. When one recipient's row is refused, the whole send is
// dropped.
TEST_F(Correio, RepeatedLoginGetsOneRowAndARefusedApplySendsNothing)
{
    TfrmNovaMensagem nova;
    // "ANA,ANA" writes one row, not two.
    nova.edtPara->setText(QStringLiteral("ANA,ANA"));
    nova.edtAssunto->setText(QStringLiteral("Dupla"));
    nova.mmoMensagem->setPlainText(QStringLiteral("x"));
    nova.btnEnviarClick();
    EXPECT_EQ(Mensagens(QStringLiteral("ASSUNTO = 'Dupla'")), 1);

    // Same moment, same sender and recipient: the key refuses CAIO's row, so ANA's is not sent either.
    Mensagem(kAgora, 7, 10, QStringLiteral("Antes"), QStringLiteral("N"));
    TfrmNovaMensagem outra;
    outra.edtPara->setText(QStringLiteral("EU,CAIO"));
    outra.edtAssunto->setText(QStringLiteral("Recusada"));
    outra.mmoMensagem->setPlainText(QStringLiteral("x"));
    outra.btnEnviarClick();
    EXPECT_NE(outra.result(), QDialog::Accepted);
    // The streamed values only explain a failure: the recipient of any stray row and the dialog
    // texts.
    EXPECT_EQ(Mensagens(QStringLiteral("ASSUNTO = 'Recusada'")), 0)
        << banco.Valor(QStringLiteral("select USUARIO_DESTINO from GER_MENSAGEM where ASSUNTO = 'Recusada'")).toInt()
        << dialogos.Textos().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_FALSE(dialogos.Registros()[0].texto.isEmpty());
    // The send dataset ends with no pending changes, so nothing from the refused send is left
    // queued to be applied later.
    EXPECT_EQ(dmGeralBD->Cds(QStringLiteral("cdsMensagemEnv"))->ChangeCount(), 0);
}

// Each picker choice lists its users sorted by login. Ticking inactives adds the inactive ones,
// and SISTEMA never appears.
TEST_F(Correio, RecipientChoicesListTheirUsers)
{
    struct Caso {
        const char *nome;
        std::function<void(TfrmSelUsuario &)> escolhe;
        bool inativos;
        QStringList logins;
    };
    // Traced from the seed: "grupo" is group 1 minus inactive BETO, giving ANA and EU. "revenda"
    // uses Loja Centro, which holds ANA and BETO. "logados" means having an IP, giving ANA (plus
    // BETO with inactives). "acao" means RECEBE_ACAO_CORRETIVA, giving CAIO (plus DIO).
    const QList<Caso> casos = {
        {"inicial", [](TfrmSelUsuario &) {}, false, {"ANA", "CAIO", "EU"}},
        {"todos", [](TfrmSelUsuario &s) { s.radTodosClick(); }, true, {"ANA", "BETO", "CAIO", "DIO", "EU"}},
        {"logados", [](TfrmSelUsuario &s) { s.radLogadosClick(); }, false, {"ANA"}},
        {"logados+inativos", [](TfrmSelUsuario &s) { s.radLogadosClick(); }, true, {"ANA", "BETO"}},
        {"grupo", [](TfrmSelUsuario &s) { s.radGrupoClick(); }, false, {"ANA", "EU"}},
        {"grupo+inativos", [](TfrmSelUsuario &s) { s.radGrupoClick(); }, true, {"ANA", "BETO", "EU"}},
        {"revenda", [](TfrmSelUsuario &s) { s.radRevendaClick(); }, false, {"ANA"}},
        {"revenda+inativos", [](TfrmSelUsuario &s) { s.radRevendaClick(); }, true, {"ANA", "BETO"}},
        {"acao", [](TfrmSelUsuario &s) { s.rbtAcaoCorretivaClick(); }, false, {"CAIO"}},
        {"acao+inativos", [](TfrmSelUsuario &s) { s.rbtAcaoCorretivaClick(); }, true, {"CAIO", "DIO"}},
    };
    for (const Caso &c : casos) {
        TfrmSelUsuario sel;
        sel.show();
        c.escolhe(sel);
        if (c.inativos) {
            // Ticking "Incluir Inativos" runs the ticked choice again.
            sel.chkInativos->setChecked(true);
            // Both the box state and the handler are set, because the handler reads the box and
            // re-runs the current choice.
            sel.chkInativosClick();
        }
        EXPECT_EQ(sel.Logins(), c.logins) << c.nome;
    }
    TfrmSelUsuario sel;
    EXPECT_EQ(sel.windowTitle(), QStringLiteral("Seleção de Usuários"));
    sel.show();
    EXPECT_FALSE(sel.radTodos->isChecked());
    sel.radGrupoClick();
    // The group combo starts on the logged-on user's group and is enabled only while the group
    // choice is ticked.
    EXPECT_EQ(sel.cbxGrupo->currentText(), QStringLiteral("Vendas"));
    EXPECT_TRUE(sel.cbxGrupo->isEnabled());
    sel.radRevendaClick();
    EXPECT_FALSE(sel.cbxGrupo->isEnabled());
    // The dealership combo starts on Loja Centro, the dealership whose users the "revenda" case
    // lists.
    EXPECT_EQ(sel.cbxRevenda->currentText(), QStringLiteral("Loja Centro"));
}

// The picker fills "Para" with the marked logins joined by commas without spaces. A second pick
// replaces the field rather than appending to it.
TEST_F(Correio, ChosenRecipientsFillTheRecipientField)
{
    int vez = 0;
    // The executor stands in for running the dialog. The first call marks every listed user, and
    // the second marks none, which clears the field.
    DefineExecutorModal([&vez](QDialog &d) {
        auto &sel = dynamic_cast<TfrmSelUsuario &>(d);
        sel.show();
        if (vez++ == 0)
            sel.Marca(true);
        sel.btnOkClick();
        // Returning the dialog's result lets the caller react to OK as if the dialog had really
        // been run.
        return sel.result();
    });
    TfrmNovaMensagem nova;
    nova.btnParaClick();
    EXPECT_EQ(nova.edtPara->text(), QStringLiteral("ANA,CAIO,EU"));
    nova.btnParaClick();
    EXPECT_EQ(nova.edtPara->text(), QString());
}

// Four rows set up the boxes. Nova is 5 days old and unread, Antiga is 31 days old and read, Lixo
// is already deleted, and Enviada was sent by user 7.
TEST_F(Correio, BoxesFollowTheThirtyDayWindowAndTheDeleteRules)
{
    Mensagem(kAgora.addDays(-5), 8, 7, QStringLiteral("Nova"), QStringLiteral("N"));
    Mensagem(kAgora.addDays(-31), 8, 7, QStringLiteral("Antiga"), QStringLiteral("L"));
    Mensagem(kAgora.addDays(-2), 10, 7, QStringLiteral("Lixo"), QStringLiteral("E"));
    Mensagem(kAgora.addDays(-1), 7, 8, QStringLiteral("Enviada"), QStringLiteral("N"));

    TfrmCorreio correio;
    EXPECT_EQ(correio.windowTitle(), QStringLiteral("Correio Eletrônico"));
    correio.show();
    EXPECT_EQ(correio.CampoIndice, QStringLiteral("DTA_MENSAGEM"));
    // Antiga falls outside the 30-day window and Lixo, in state E, belongs to the deleted box, so
    // only Nova shows at first.
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgEntrada), QStringList{QStringLiteral("Nova")});
    EXPECT_EQ(correio.TextoVisivel(TfrmCorreio::pgEntrada, 0, QStringLiteral("LIDA")), QStringLiteral("N"));
    EXPECT_EQ(correio.TextoVisivel(TfrmCorreio::pgEntrada, 0, QStringLiteral("ENVIADOPOR")), QStringLiteral("ANA"));
    // "Todas" drops the window. Rows sort by DTA_MENSAGEM ascending, so the 31-day-old Antiga
    // comes before the 5-day-old Nova.
    correio.ckbTodas->setChecked(true);
    correio.btnReceberClick();
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgEntrada), (QStringList{"Antiga", "Nova"}));
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgLixeira), QStringList{QStringLiteral("Lixo")});

    // Clicking the new message marks it as read.
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 1);
    // Reading turns state N into L in the table, and the grid's LIDA column turns from "N" to "S".
    correio.MarcaLida();
    EXPECT_EQ(Situacao(QStringLiteral("Nova")), QStringLiteral("L"));
    EXPECT_EQ(correio.TextoVisivel(TfrmCorreio::pgEntrada, 1, QStringLiteral("LIDA")), QStringLiteral("S"));

    // Deleting in the inbox moves the message to the deleted box; the sender's side is untouched.
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 1);
    // Deleting from the inbox sets only the recipient's state, to E.
    correio.btnExcluirClick();
    EXPECT_EQ(Situacao(QStringLiteral("Nova")), QStringLiteral("E"));
    EXPECT_EQ(Situacao(QStringLiteral("Nova"), "SITUACAO_ORIGEM"), QString());
    // Nova (5 days old) sorts before Lixo (2 days old).
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgLixeira), (QStringList{"Nova", "Lixo"}));

    // The deleted box needs function 342.
    correio.SelecionaPagina(TfrmCorreio::pgLixeira);
    // Without function 342 the button is disabled, and its caption names the function.
    EXPECT_FALSE(correio.btnExcluir->isEnabled());
    EXPECT_EQ(correio.btnExcluir->text(), QStringLiteral("Ex&cluir (342)"));
    banco.Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 342);"));
    // The page-change handler re-reads the permission, so the grant inserted just above takes
    // effect without reopening the screen.
    correio.pgcCorreioChange();
    ASSERT_TRUE(correio.btnExcluir->isEnabled());
    correio.SelecionaLinha(TfrmCorreio::pgLixeira, 1);
    // Row 1 of the deleted box is Lixo. Answering No leaves it in state E. Answering Yes sets D,
    // which removes it from every box.
    dialogos.RespondeMensagem(mrNo);
    correio.btnExcluirClick();
    EXPECT_EQ(Situacao(QStringLiteral("Lixo")), QStringLiteral("E"));
    dialogos.RespondeMensagem(mrYes);
    correio.btnExcluirClick();
    EXPECT_EQ(Situacao(QStringLiteral("Lixo")), QStringLiteral("D"));
    EXPECT_EQ(dialogos.Registros().back().texto, QStringLiteral("Deseja excluir permanentemente esta mensagem?"));
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgLixeira), QStringList{QStringLiteral("Nova")});
    EXPECT_FALSE(Visiveis(correio, TfrmCorreio::pgEntrada).contains(QStringLiteral("Lixo")));

    // Deleting in the sent box hides it for the sender only.
    correio.SelecionaPagina(TfrmCorreio::pgEnviados);
    // Replying is disabled in the sent box.
    EXPECT_FALSE(correio.btnResponder->isEnabled());
    EXPECT_EQ(Visiveis(correio, TfrmCorreio::pgEnviados), QStringList{QStringLiteral("Enviada")});
    correio.SelecionaLinha(TfrmCorreio::pgEnviados, 0);
    // Deleting a sent message sets SITUACAO_ORIGEM to E and leaves the recipient's state N.
    correio.btnExcluirClick();
    EXPECT_EQ(Situacao(QStringLiteral("Enviada"), "SITUACAO_ORIGEM"), QStringLiteral("E"));
    EXPECT_EQ(Situacao(QStringLiteral("Enviada")), QStringLiteral("N"));
    EXPECT_EQ(correio.LinhasVisiveis(TfrmCorreio::pgEnviados), 0);
}

// Titles and values show whole, and the subject uses the width the grid has to spare.
TEST_F(Correio, InboxColumnsShowTheirTitlesAndValuesWhole)
{
    Mensagem(kAgora.addDays(-1), 8, 7, QStringLiteral("Revisão dos preços de peças do mês de novembro"),
             QStringLiteral("N"));
    TfrmCorreio correio;
    // A fixed window size makes the width the grid has to spare the same on every run.
    correio.resize(1000, 500);
    correio.show();
    auto *grade = correio.findChild<QTableView *>(QStringLiteral("grdEntrada"));
    ASSERT_TRUE(grade);
    ASSERT_EQ(grade->model()->rowCount(), 1);
    int total = 0;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        if (grade->isColumnHidden(c))
            continue;
        SCOPED_TRACE(grade->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        // Each visible column must fit both its header and its value.
        EXPECT_GE(grade->columnWidth(c), grade->horizontalHeader()->sectionSizeHint(c));
        EXPECT_GE(grade->columnWidth(c),
                  grade->fontMetrics().horizontalAdvance(grade->model()->index(0, c).data().toString()));
        total += grade->columnWidth(c);
    }
    // The visible widths together fit the viewport, so the grid needs no horizontal scroll.
    EXPECT_LE(total, grade->viewport()->width());
}

TEST_F(Correio, AnswersAndForwardsQuoteTheOriginal)
{
    Mensagem(QDateTime(QDate(2024, 6, 17), QTime(9, 0)), 8, 7, QStringLiteral("Pedido"), QStringLiteral("L"),
             QStringLiteral("Preciso do relatório"));
    Mensagem(QDateTime(QDate(2024, 6, 18), QTime(9, 0)), 8, 7, QStringLiteral("Assinada"), QStringLiteral("L"),
             QStringLiteral("Oi\r\nAna Lima"));
    struct Aberto {
        QString para, assunto, corpo;
    };
    QList<Aberto> abertos;
    // The executor records the fields each opened dialog shows and rejects it, so nothing is sent.
    DefineExecutorModal([&abertos](QDialog &d) {
        auto &nova = dynamic_cast<TfrmNovaMensagem &>(d);
        abertos << Aberto{nova.edtPara->text(), nova.edtAssunto->text(), nova.mmoMensagem->toPlainText()};
        return int(QDialog::Rejected);
    });
    TfrmCorreio correio;
    correio.show();
    // The quote header is two blank lines, the logged-on user's name, today's date with its
    // weekday, and the separator line.
    const QString cabecalho = QStringLiteral("\n\nEu Mesmo\nQuinta, 20/06/2024 10:30:00\n"
                                             "-------------- MENSAGEM ORIGINAL --------------\n");
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 0);
    correio.btnResponderClick();
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 1);
    correio.btnResponderClick();
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 0);
    correio.btnEncaminharClick();
    correio.btnNovaClick();
    ASSERT_EQ(abertos.size(), 4);
    EXPECT_EQ(abertos[0].para, QStringLiteral("ANA"));
    EXPECT_EQ(abertos[0].assunto, QStringLiteral("RESPOSTA: Pedido"));
    // A reply quotes the original, then the original sender's name and date. 17/06/2024 is a
    // Monday, hence "Segunda".
    EXPECT_EQ(abertos[0].corpo,
              cabecalho + QStringLiteral("Preciso do relatório\nAna Lima\nSegunda, 17/06/2024 09:00:00"));
    // This body already ends with the sender's name, so no name or date is added, and its "\r\n"
    // is shown as "\n".
    EXPECT_EQ(abertos[1].corpo, cabecalho + QStringLiteral("Oi\nAna Lima"));
    // A forward leaves "Para" empty and prefixes the subject with "ENC.: ".
    EXPECT_EQ(abertos[2].para, QString());
    EXPECT_EQ(abertos[2].assunto, QStringLiteral("ENC.: Pedido"));
    // A new message gets only the signature, without the separator.
    EXPECT_EQ(abertos[3].corpo, QStringLiteral("\n\nEu Mesmo\nQuinta, 20/06/2024 10:30:00"));
    EXPECT_EQ(abertos[3].para, QString());
}

TEST_F(Correio, PrintWrapsLongLinesAtTheFieldWidth)
{
    TfrmCorreio vazio;
    vazio.show();
    // With no row selected, printing only reports that there is no message to print.
    vazio.btnImprimeEmailClick();
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Mensagem a ser impressa não encontrada!"));
    vazio.close();

    QString longa;
    // Sixty numbered words form one line too long for the report field, so it must wrap.
    for (int i = 1; i <= 60; ++i)
        longa += QStringLiteral("palavra%1 ").arg(i);
    Mensagem(kAgora.addDays(-1), 8, 7, QStringLiteral("Longa"), QStringLiteral("L"), longa.trimmed());
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("mensagem.pdf"));
    // MostraImpressao is a static hook, so the test writes a PDF instead of showing a preview and
    // restores the viewer afterwards.
    TfrmCorreio::MostraImpressao = [&pdf](TRelCorreio &rel) { rel.GeraPDF(pdf); };
    TfrmCorreio correio;
    correio.show();
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 0);
    correio.btnImprimeEmailClick();
    TfrmCorreio::MostraImpressao = [](TRelCorreio &rel) { rel.Visualiza(); };

    EXPECT_EQ(correio.labMensagem->text(), QStringLiteral("Mensagem Recebida"));
    // Each wrapped line fits kLarguraCampo in the message font and has no trailing space. Joining
    // the lines with single spaces gives the text back, so no word is split or lost.
    const QStringList linhas = TRelCorreio::QuebraTexto(longa.trimmed());
    ASSERT_GT(linhas.size(), 2);
    // The report's dataset holds one record per wrapped line.
    EXPECT_EQ(correio.cdsMensagem->RecordCount(), linhas.size());
    const QFontMetricsF medida(TRelCorreio::FonteMensagem());
    for (const QString &l : linhas) {
        EXPECT_LE(medida.horizontalAdvance(l), TRelCorreio::kLarguraCampo) << l.toStdString();
        EXPECT_FALSE(l.endsWith(QLatin1Char(' ')));
    }
    EXPECT_EQ(linhas.join(QLatin1Char(' ')), longa.trimmed());

    QProcess texto;
    // The external pdftotext tool extracts the text, with "-" sending it to standard output.
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString conteudo = QString::fromUtf8(texto.readAllStandardOutput());
    // The message was dated the day before kAgora, which prints as "Quarta, 19/06/2024 10:30:00".
    for (const QString &esperado : {QStringLiteral("Email´s do Correio Eletrônico do Vorn DMS"),
                                    QStringLiteral("Mensagem Recebida"), QStringLiteral("Ana Lima"),
                                    QStringLiteral("Eu Mesmo"), QStringLiteral("Quarta, 19/06/2024 10:30:00"),
                                    linhas.first(), linhas.last()})
        EXPECT_TRUE(conteudo.contains(esperado)) << esperado.toStdString() << "\n" << conteudo.toStdString();
}

// The dialog loads the stored interval and enables OK only after the value changes. Saving writes
// the new value and shows one information box asking for a restart.
TEST_F(Correio, OptionsStoreTheIntervalAndAskForARestart)
{
    banco.Executa(QStringLiteral("update GER_USUARIO set INTERVALO_MSG = 3 where USUARIO = 7;"));
    TfrmOpcoesCorreio opcoes;
    EXPECT_EQ(opcoes.windowTitle(), QStringLiteral("Opções de Correio Eletrônico"));
    opcoes.show();
    EXPECT_EQ(opcoes.edtIntervaloMsg->value(), 3);
    EXPECT_FALSE(opcoes.btnOk->isEnabled());
    opcoes.edtIntervaloMsg->setValue(5);
    EXPECT_TRUE(opcoes.btnOk->isEnabled());
    opcoes.btnOkClick();
    EXPECT_EQ(banco.Valor(QStringLiteral("select INTERVALO_MSG from GER_USUARIO where USUARIO = 7")).toInt(), 5);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtInformation);
}

// The static file choosers are replaced and restored before any assertion, so a failing check
// cannot leave them replaced for later tests.
TEST_F(Correio, BodySavedToAndOpenedFromATextFile)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("mensagem.txt"));
    QStringList pedidos;
    auto escolhe = [&](QWidget *, const QString &titulo, const QString &extensao) {
        // Each request is recorded as title plus extension, so the order "Salvar.txt" then
        // "Abrir.txt" is checked.
        pedidos << titulo + QLatin1Char('.') + extensao;
        return arquivo;
    };
    const auto abrir = TfrmNovaMensagem::EscolheArquivoAbrir;
    const auto salvar = TfrmNovaMensagem::EscolheArquivoSalvar;
    TfrmNovaMensagem::EscolheArquivoAbrir = escolhe;
    TfrmNovaMensagem::EscolheArquivoSalvar = escolhe;
    TfrmNovaMensagem nova;
    nova.mmoMensagem->setPlainText(QStringLiteral("Atenção\nsegunda linha"));
    nova.btnSalvarClick();
    nova.mmoMensagem->clear();
    nova.btnAbrirClick();
    TfrmNovaMensagem::EscolheArquivoAbrir = abrir;
    TfrmNovaMensagem::EscolheArquivoSalvar = salvar;
    EXPECT_EQ(nova.mmoMensagem->toPlainText(), QStringLiteral("Atenção\nsegunda linha"));
    EXPECT_EQ(pedidos, (QStringList{"Salvar.txt", "Abrir.txt"}));
    QFile bruto(arquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    // The file holds single-byte text with CRLF line ends, a final one included, yet reading it
    // back restores the editor's text exactly.
    EXPECT_EQ(bruto.readAll(), QByteArray("Aten\xe7\xe3o\r\nsegunda linha\r\n"));
}

// Double-clicking a "Solicitação Atendimento" message must reach the "Atendimento &Balcão" action
// under the main window's "&Peças" menu.
TEST_F(Correio, DoubleClickOnACounterRequestOpensTheCounterScreen)
{
    Mensagem(kAgora.addDays(-1), 8, 7, QStringLiteral("Solicitação Atendimento 4711"), QStringLiteral("L"));
    QMainWindow principal;
    // The window and menu bar carry the object names frmMenu and mnuPrincipal, and the action's
    // slot builds frmRecepcaoPecas with an edtContato field.
    principal.setObjectName(QStringLiteral("frmMenu"));
    auto *barra = new QMenuBar(&principal);
    barra->setObjectName(QStringLiteral("mnuPrincipal"));
    principal.setMenuBar(barra);
    QMenu *pecas = barra->addMenu(QStringLiteral("&Peças"));
    QLineEdit *contato = nullptr;
    QObject::connect(pecas->addAction(QStringLiteral("Atendimento &Balcão")), &QAction::triggered, &principal,
                     [&principal, &contato]() {
                         auto *tela = new QWidget(&principal);
                         tela->setObjectName(QStringLiteral("frmRecepcaoPecas"));
                         contato = new QLineEdit(tela);
                         contato->setObjectName(QStringLiteral("edtContato"));
                     });
    TfrmCorreio correio;
    correio.show();
    correio.SelecionaLinha(TfrmCorreio::pgEntrada, 0);
    // The number at the end of the subject, 4711, lands in edtContato.
    correio.grdEntradaDblClick();
    ASSERT_NE(contato, nullptr);
    EXPECT_EQ(contato->text(), QStringLiteral("4711"));
    // An open counter screen is reused.
    QLineEdit *primeiro = contato;
    contato->clear();
    // The pointer stays the same, so the second double-click refills the open screen. Had the
    // action fired again, contato would point to a new field.
    correio.grdEntradaDblClick();
    EXPECT_EQ(contato, primeiro);
    EXPECT_EQ(contato->text(), QStringLiteral("4711"));
}
