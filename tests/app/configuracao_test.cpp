/*
 * Tests how TAplicacao reads its configuration, first one line of "conexao.dat" at a time through
 * LeLinhaConfiguracao, then whole files on disk through AbriArqIni and AbriArqDat. The
 * ArquivosConfiguracao fixture points the program folder and the current directory at temporary
 * folders, so each test writes its own "kestor.ini", whose first line names the server folder, and
 * a "conexao.dat" in that folder. AbriArqIni has to succeed before AbriArqDat, which looks in
 * LocalServidor. Messages are captured by GravadorDialogos and the "Local Servidor" dialog is
 * answered by RespondeLocalServidor through the modal executor hook, so no test waits on a user.
 */
#include "app/aplicacao.h"
#include "app/execucao_modal.h"
#include "app/frm_local_servidor.h"
#include "platform/core/programa.h"
#include "platform/core/exception.h"
#include "util/cp1252.h"
#include "util/texto_embaralhado.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

using Leitor = std::function<QVariant(const TAplicacao &)>;

// One configuration line, the getter to read after it, and the value that getter must give; a
// QVariant lets string, number and flag cases share one table.
struct CasoLinha {
    const char *linha;
    Leitor leitor;
    QVariant esperado;
};

// Builds a Leitor that calls the named getter, so each table row stays a single line.
#define LE(prop) [](const TAplicacao &a) { return QVariant::fromValue(a.prop()); }

// Writes the bytes unconverted, so each test picks the exact encoding and line endings; a failed
// ASSERT here returns only from this helper and the calling test goes on.
void Grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(bytes);
}

// Answers the "Local Servidor" dialog: types each text in turn and presses OK whenever it is enabled, until the
// dialog accepts; when the texts run out it presses "Cancelar". Keeps whether OK was enabled for each text.
class RespondeLocalServidor {
public:
    // Installs itself as the modal executor and keeps the one it replaced; the destructor puts
    // that one back, so the object must stay alive until every dialog of the test has run.
    explicit RespondeLocalServidor(QStringList textos)
        : m_textos(std::move(textos)), m_anterior(DefineExecutorModal([this](QDialog &d) { return Responde(d); }))
    {
    }
    ~RespondeLocalServidor() { DefineExecutorModal(std::move(m_anterior)); }

    // Number of dialogs executed; okHabilitado gets one entry per text typed, over all runs.
    int vezes = 0;
    QList<bool> okHabilitado;

private:
    // Dialogs of any other type are rejected untouched. A refused path leaves the dialog open, so
    // the loop types the next text; result() becomes Accepted only when the form itself accepts. A
    // click on a disabled OK does nothing, which is how blank texts are passed over.
    int Responde(QDialog &d)
    {
        ++vezes;
        auto *f = qobject_cast<TfrmLocalServidor *>(&d);
        if (!f)
            return QDialog::Rejected;
        for (const QString &t : m_textos) {
            f->edtLocalServidor->setText(t);
            // Recorded before the click, so the entry reflects the text just typed and not the
            // dialog's later state.
            okHabilitado << f->btnOk->isEnabled();
            f->btnOk->click();
            if (d.result() == QDialog::Accepted)
                return d.result();
        }
        // Reached when no text was accepted, the empty list included, which is how the tests make
        // AbriArqIni fail.
        f->btnCancelar->click();
        return d.result();
    }

    QStringList m_textos;
    TExecutorModal m_anterior;
};

} // namespace

// Each key is cut to a width of its own and some values are converted. A 24-digit BANCODADOS keeps
// its first 20 characters; TEMPO_LOCK takes a leading blank but gives -1 for a trailing one,
// letters or nothing; MEMORIA below 10 or not a number gives 85; AutenticaVornDMS is true only for
// exactly "True"; MONITORSQL ignores blanks but not case.
TEST(LeLinhaConfiguracao, CadaChaveComSeuValorELargura)
{
    // 160 characters, more than both widths checked at the end: URL_AZURE keeps 150 of them,
    // DESENVOLVIMENTO 100.
    const QString longo150 = QString(160, QLatin1Char('u'));
    const std::vector<CasoLinha> casos = {
        {"[BANCODADOS]=INTERBASE", LE(BancoDados), QString("INTERBASE")},
        {"[BANCODADOS]=SQLSERVER   ", LE(BancoDados), QString("SQLSERVER   ")},
        {"[BANCODADOS]=123456789012345678901234", LE(BancoDados), QString("12345678901234567890")},
        {"[DATABASE]=srv:/dados/kestor.fdb", LE(DataBase), QString("srv:/dados/kestor.fdb")},
        {"[ESPELHADO]=espelho", LE(Espelhado), QString("espelho")},
        {"[DESENVOLVIMENTO]=S", LE(Desenvolvimento), QString("S")},
        {"[URL_AZURE]=https://web", LE(URLAzure), QString("https://web")},
        {"[AutenticaVornDMS]=True", LE(AutenticaVornDMS), true},
        {"[AutenticaVornDMS]=true", LE(AutenticaVornDMS), false},
        {"[AUTENTICAVORNDMS]=True", LE(AutenticaVornDMS), false},
        {"[URL_API_VORN]=https://api", LE(URL_API_VORN), QString("https://api")},
        {"[REDIRECIONADOR]=S", LE(Redirecionador), QString("S")},
        {"[USUARIO_ORACLE]=KESTOR", LE(UsuarioOracle), QString("KESTOR")},
        {"[TEMPO_LOCK]=30", LE(TempoLock), 30},
        {"[TEMPO_LOCK]= 30", LE(TempoLock), 30},
        {"[TEMPO_LOCK]=30 ", LE(TempoLock), -1},
        {"[TEMPO_LOCK]=trinta", LE(TempoLock), -1},
        {"[TEMPO_LOCK]=", LE(TempoLock), -1},
        {"[LOGINPADRAO]=maria", LE(LoginPadrao), QString("maria")},
        {"[SENHAPADRAO]=x=y", LE(SenhaPadrao), QString("x=y")},
        {"[DIRATUALIZACAO]=\\\\srv\\atualiza\\", LE(DirAtualizacao), QString("\\\\srv\\atualiza\\")},
        {"[DIRATUALIZACAOSCRIPT]=/scripts", LE(DirAtualizacaoScript), QString("/scripts")},
        {"[DIRATUALIZACAOSCRIPT]=/scripts", LE(DirAtualizacao), QString()},
        {"[EDITOR]=notepad.exe", LE(EditorPadrao), QString("notepad.exe")},
        {"[USUARIOPADRAOFIREBIRD]=NAO", LE(UsuarioPadraoFirebird), false},
        {"[USUARIOPADRAOFIREBIRD]=nao", LE(UsuarioPadraoFirebird), false},
        {"[USUARIOPADRAOFIREBIRD]=NaoSei", LE(UsuarioPadraoFirebird), false},
        {"[USUARIOPADRAOFIREBIRD]= NAO", LE(UsuarioPadraoFirebird), true},
        {"[USUARIOPADRAOFIREBIRD]=S", LE(UsuarioPadraoFirebird), true},
        {"[MODULO_DANFE]=danfe.dll", LE(ModuloDanfe), QString("danfe.dll")},
        {"[MEMORIA]=70", LE(PctMaxMemoriaUsada), 70},
        {"[MEMORIA]=10", LE(PctMaxMemoriaUsada), 10},
        {"[MEMORIA]=5", LE(PctMaxMemoriaUsada), 85},
        {"[MEMORIA]=muito", LE(PctMaxMemoriaUsada), 85},
        {"[IDIOMA]= 2 ", LE(Idioma), 2},
        {"[NAVEGADOR]=chrome", LE(NavegadorPadrao), QString("chrome")},
        {"[MONITORSQL]= S ", LE(MonitorSQLNaAbertura), true},
        {"[MONITORSQL]=s", LE(MonitorSQLNaAbertura), false},
        {"[ABRIR_MENUSWEB_NODESKTOP]=S", LE(AbrirMenusWebNoDesktop), true},
        {"[ABRIR_MENUSWEB_NODESKTOP]=N", LE(AbrirMenusWebNoDesktop), false},
        // A line without "=" gives its text from the first character, cut to the key's width.
        {"[EDITOR]", LE(EditorPadrao), QString("[EDITOR]")},
        {"[BANCODADOS]INTERBASE", LE(BancoDados), QString("[BANCODADOS]INTERBAS")},
        // Keys are case-sensitive and found anywhere in the line.
        {"[bancodados]=ORACLE", LE(BancoDados), QString()},
        {"x [EDITOR]=vi", LE(EditorPadrao), QString("vi")},
        {" //[EDITOR]=vi", LE(EditorPadrao), QString("vi")},
        {"//[EDITOR]=vi", LE(EditorPadrao), QString()},
        {"// [BANCODADOS]=ORACLE", LE(BancoDados), QString()},
    };
    // A fresh TAplicacao per case, since the first line read for a key wins and an earlier case
    // would hide a later one.
    for (const CasoLinha &caso : casos) {
        SCOPED_TRACE(caso.linha);
        TAplicacao a;
        a.LeLinhaConfiguracao(QString::fromUtf8(caso.linha));
        EXPECT_EQ(caso.leitor(a), caso.esperado);
    }

    TAplicacao a;
    a.LeLinhaConfiguracao(QStringLiteral("[URL_AZURE]=") + longo150);
    EXPECT_EQ(a.URLAzure(), QString(150, QLatin1Char('u')));
    a.LeLinhaConfiguracao(QStringLiteral("[DESENVOLVIMENTO]=") + longo150);
    EXPECT_EQ(a.Desenvolvimento().size(), 100);
}

// The first value of each key is kept, while every "[DATABASE]=" line is also appended to
// lstServers in order read.
TEST(LeLinhaConfiguracao, PrimeiraLinhaVenceEListaDeServidores)
{
    TAplicacao a;
    for (const char *linha : {"[DATABASE]=primeiro", "[DATABASE]=segundo", "[ESPELHADO]=e1", "[ESPELHADO]=e2",
                              "[DESENVOLVIMENTO]=d1", "[DESENVOLVIMENTO]=d2"})
        a.LeLinhaConfiguracao(QString::fromLatin1(linha));
    EXPECT_EQ(a.DataBase(), QStringLiteral("primeiro"));
    EXPECT_EQ(a.lstServers(), (QStringList{QStringLiteral("primeiro"), QStringLiteral("segundo")}));
    EXPECT_EQ(a.Espelhado(), QStringLiteral("e1"));
    EXPECT_EQ(a.Desenvolvimento(), QStringLiteral("d1"));

    // "[DATABASE]" without "=" right after it is not a server of the list.
    TAplicacao b;
    // With a blank between the key and "=", the value after "=" still becomes DataBase, but no
    // server entry is added.
    b.LeLinhaConfiguracao(QStringLiteral("[DATABASE] =x"));
    EXPECT_EQ(b.DataBase(), QStringLiteral("x"));
    EXPECT_TRUE(b.lstServers().isEmpty());

    // Server list entries are 150 characters wide, the database 100.
    TAplicacao c;
    // One 200-character line: DataBase keeps 100 characters, its server list entry 150.
    c.LeLinhaConfiguracao(QStringLiteral("[DATABASE]=") + QString(200, QLatin1Char('d')));
    EXPECT_EQ(c.DataBase().size(), 100);
    EXPECT_EQ(c.lstServers().value(0).size(), 150);
}

TEST(LeLinhaConfiguracao, EnderecoDaWebAntesBloqueiaAsOutrasDuasDepoisNao)
{
    // URL_AZURE read first blocks both Vorn keys; read last, it leaves the two values already read
    // in place.
    TAplicacao antes;
    for (const char *linha : {"[URL_AZURE]=https://web", "[AutenticaVornDMS]=True", "[URL_API_VORN]=https://api"})
        antes.LeLinhaConfiguracao(QString::fromLatin1(linha));
    EXPECT_FALSE(antes.AutenticaVornDMS());
    EXPECT_EQ(antes.URL_API_VORN(), QString());

    TAplicacao depois;
    for (const char *linha : {"[AutenticaVornDMS]=True", "[URL_API_VORN]=https://api", "[URL_AZURE]=https://web"})
        depois.LeLinhaConfiguracao(QString::fromLatin1(linha));
    EXPECT_TRUE(depois.AutenticaVornDMS());
    EXPECT_EQ(depois.URL_API_VORN(), QStringLiteral("https://api"));
    EXPECT_EQ(depois.URLAzure(), QStringLiteral("https://web"));
}

// Unlike TEMPO_LOCK and MEMORIA, IDIOMA has no fallback: a non-number or empty value throws, and
// Idioma keeps 1.
TEST(LeLinhaConfiguracao, IdiomaQueNaoEhNumeroLevantaErroDeConversao)
{
    TAplicacao a;
    EXPECT_THROW(a.LeLinhaConfiguracao(QStringLiteral("[IDIOMA]=pt")), EConvertError);
    EXPECT_THROW(a.LeLinhaConfiguracao(QStringLiteral("[IDIOMA]=")), EConvertError);
    EXPECT_EQ(a.Idioma(), 1);
}

// DefinePastaPrograma makes the program look for "kestor.ini" in m_programa, and the current
// directory becomes m_corrente, where "logeis.txt" is written. TearDown restores both before the
// temporary folders are removed, so later tests see the usual folders again.
class ArquivosConfiguracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefinePastaPrograma(m_programa.path());
        m_anterior = QDir::currentPath();
        QDir::setCurrent(m_corrente.path());
    }
    void TearDown() override
    {
        DefinePastaPrograma(QString());
        QDir::setCurrent(m_anterior);
    }
    QString Programa(const QString &nome) const { return m_programa.filePath(nome); }
    QString Servidor(const QString &nome) const { return m_servidor.filePath(nome); }

    QTemporaryDir m_programa, m_servidor, m_corrente;
    QString m_anterior;
};

// Only the first line of "kestor.ini" is used, taken as it stands. "conexao.dat" may mix CRLF and
// LF endings; "//" comment lines and lines without a key are skipped. The byte 0xE3 in the login
// reads back as "ã", so the file is decoded in a single-byte code page.
TEST_F(ArquivosConfiguracao, KestorIniLidoComoEstaEConexaoDatComTodasAsRegras)
{
    Grava(Programa("kestor.ini"), (m_servidor.path() + "\r\nlinha ignorada\r\n").toLocal8Bit());
    Grava(Servidor("conexao.dat"),
          "// conex\xe3o de teste\r\n[BANCODADOS]=INTERBASE\r\n[DATABASE]=/dados/a.fdb\n[DATABASE]=/dados/b.fdb\r\n"
          "[USUARIOPADRAOFIREBIRD]=NAO\r\n[LOGINPADRAO]=Jo\xe3o\r\nqualquer coisa\r\n[IDIOMA]=1");
    GravadorDialogos dialogos;
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    EXPECT_EQ(a.LocalServidor(), m_servidor.path());
    ASSERT_TRUE(a.AbriArqDat());
    EXPECT_EQ(a.BancoDados(), QStringLiteral("INTERBASE"));
    EXPECT_EQ(a.DataBase(), QStringLiteral("/dados/a.fdb"));
    EXPECT_EQ(a.lstServers().size(), 2);
    EXPECT_FALSE(a.UsuarioPadraoFirebird());
    EXPECT_EQ(a.LoginPadrao(), QStringLiteral("João"));
    EXPECT_EQ(a.Porta(), QStringLiteral("211"));
    EXPECT_EQ(a.SenhadoBanco(), QStringLiteral("trovelpaxud"));
    // A clean reading shows no dialog of any kind.
    EXPECT_TRUE(dialogos.Registros().empty());
}

// A "conexao.dat" without the USUARIOPADRAOFIREBIRD key leaves that flag on.
TEST_F(ArquivosConfiguracao, ArquivoSemChaveDeUsuarioPadraoLigaOUsuarioFixo)
{
    Grava(Programa("kestor.ini"), m_servidor.path().toLocal8Bit());
    Grava(Servidor("conexao.dat"), "[BANCODADOS]=INTERBASE\n");
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    ASSERT_TRUE(a.AbriArqDat());
    EXPECT_TRUE(a.UsuarioPadraoFirebird());
}

// The trailing blank stays in LocalServidor, so the path built from it has a blank before
// "/conexao.dat"; opening fails with one error dialog naming that path.
TEST_F(ArquivosConfiguracao, KestorIniComBrancoNoFimLevaOBrancoAoCaminho)
{
    Grava(Programa("kestor.ini"), (m_servidor.path() + " \r\n").toLocal8Bit());
    Grava(Servidor("conexao.dat"), "[BANCODADOS]=INTERBASE\n");
    GravadorDialogos dialogos;
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    EXPECT_EQ(a.LocalServidor(), m_servidor.path() + " ");
    EXPECT_FALSE(a.AbriArqDat());
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
    EXPECT_EQ(dialogos.Registros()[0].texto,
              QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1 /conexao.dat].").arg(m_servidor.path()));
}

// Without "kestor.ini" the dialog runs once and every answer is given inside that run. The blank
// text keeps OK disabled; the empty folder and the folder with a trailing blank are each refused
// with the same warning, two in all; the last is accepted and written as the only line of a new
// "kestor.ini".
TEST_F(ArquivosConfiguracao, SemKestorIniPerguntaAPastaEAceitaSoAQueTemConexaoDat)
{
    Grava(Servidor("conexao.dat"), "[BANCODADOS]=INTERBASE\n");
    QTemporaryDir vazia;
    GravadorDialogos dialogos;
    // Blanks keep OK disabled; a folder with a blank after it is looked up as typed and refused.
    RespondeLocalServidor local({QStringLiteral("   "), vazia.path(), m_servidor.path() + QStringLiteral(" "),
                                 m_servidor.path()});
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    EXPECT_EQ(local.vezes, 1);
    EXPECT_EQ(local.okHabilitado, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(a.LocalServidor(), m_servidor.path());
    EXPECT_EQ(LeLinhasArquivoTexto(Programa("kestor.ini")), QStringList{m_servidor.path()});

    const auto &r = dialogos.Registros();
    ASSERT_EQ(r.size(), 2u);
    for (const auto &registro : r) {
        EXPECT_EQ(registro.chamada, GravadorDialogos::Registro::Mensagem);
        EXPECT_EQ(registro.tipo, TMsgDlgType::mtWarning);
        EXPECT_EQ(registro.texto, QStringLiteral("Caminho inválido. Arquivo [conexao.dat] não foi encontrado."));
    }
}

// "kestor.ini" is written in the code page older programs read: a folder whose path it cannot hold (an emoji, a
// Chinese name) would be stored with "?" in its place, and every later start would end at "[Erro 2001]". The dialog
// refuses it and waits for another; one of accented letters and the euro sign reads back as typed.
TEST_F(ArquivosConfiguracao, LocalServidorRecusaUmaPastaQueOKestorIniNaoGuarda)
{
    // Each case starts without "kestor.ini", so the dialog opens. The first answer is a subfolder
    // holding its own "conexao.dat", the fallback the server folder itself. A second TAplicacao
    // reads the file again to prove the path comes back as written.
    struct Caso {
        const char *nome;
        QString subpasta;
        const char *fora; // the characters the warning names, none for a folder it takes
    };
    // The warning names each character the code page lacks once, in the order first met, blanks
    // left out: in the second case the repeated character appears once.
    const Caso casos[] = {
        {"an emoji", QStringLiteral("dados \U0001F600"), "\U0001F600"},
        {"Chinese and a Cyrillic letter", QStringLiteral("\u6570\u636E \u0436 \u6570"), "\u6570\u636E\u0436"},
        {"accents and the euro sign", QStringLiteral("Concessionária € ção"), nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(Programa("kestor.ini"));
        const QString pasta = Servidor(caso.subpasta);
        ASSERT_TRUE(QDir().mkpath(pasta));
        Grava(pasta + QStringLiteral("/conexao.dat"), "[BANCODADOS]=INTERBASE\n");
        Grava(Servidor("conexao.dat"), "[BANCODADOS]=INTERBASE\n");
        GravadorDialogos dialogos;
        RespondeLocalServidor local({pasta, m_servidor.path()});
        TAplicacao a;
        ASSERT_TRUE(a.AbriArqIni());
        const QString aceita = caso.fora ? m_servidor.path() : pasta;
        EXPECT_EQ(a.LocalServidor(), aceita);
        TAplicacao outra;
        ASSERT_TRUE(outra.AbriArqIni());
        EXPECT_EQ(outra.LocalServidor(), aceita) << "kestor.ini does not read back as written";
        const auto &r = dialogos.Registros();
        if (!caso.fora) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].tipo, TMsgDlgType::mtWarning);
        EXPECT_EQ(r[0].texto, QStringLiteral("Caminho inválido: o arquivo kestor.ini não pode guardar os caracteres [%1] "
                                             "do caminho. Informe uma pasta cujo caminho não os tenha.")
                                  .arg(QString::fromUtf8(caso.fora)));
    }
}

// The dialog has a fixed size. OK is the default button and is enabled only while the text has a
// non-blank character, so " x " enables it and an empty text disables it again. Cancelar gives
// Rejected.
TEST(TfrmLocalServidor, FormaDoDialogo)
{
    TfrmLocalServidor f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Local Servidor"));
    EXPECT_EQ(f.size(), QSize(368, 122));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.font().family(), QFont(QStringLiteral("Tahoma")).family());
    EXPECT_EQ(f.lblLocalServidor->text(), QStringLiteral("Informe o caminho do servidor"));
    EXPECT_EQ(f.edtLocalServidor->width(), 321);
    EXPECT_EQ(f.focusProxy(), f.edtLocalServidor);
    EXPECT_EQ(f.btnOk->text(), QStringLiteral("OK"));
    EXPECT_TRUE(f.btnOk->isDefault());
    EXPECT_FALSE(f.btnOk->isEnabled());
    EXPECT_EQ(f.btnCancelar->text(), QStringLiteral("Cancelar"));
    f.edtLocalServidor->setText(QStringLiteral(" x "));
    EXPECT_TRUE(f.btnOk->isEnabled());
    f.edtLocalServidor->clear();
    EXPECT_FALSE(f.btnOk->isEnabled());
    f.btnCancelar->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// A folder written with a backslash before the subfolder name is still found and its "conexao.dat"
// read.
TEST_F(ArquivosConfiguracao, PastaComSeparadorDoWindowsTambemEhAceita)
{
    QDir(m_servidor.path()).mkdir(QStringLiteral("sub"));
    Grava(Servidor("sub/conexao.dat"), "[BANCODADOS]=INTERBASE\n");
    GravadorDialogos dialogos;
    RespondeLocalServidor local({m_servidor.path() + QStringLiteral("\\sub")});
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    ASSERT_TRUE(a.AbriArqDat());
    EXPECT_EQ(a.BancoDados(), QStringLiteral("INTERBASE"));
}

// Run with the responder cancelling, then with no executor installed; when there is no responder
// the count check compares 1 with 1. Either way no "kestor.ini" is created, and the error names
// the path where it was looked for.
TEST_F(ArquivosConfiguracao, CancelarODialogoDaOErro2001ComOCaminhoDoKestorIni)
{
    // Cancelled by the user, and without a display nobody to answer it: the same error either way.
    for (bool comExecutor : {true, false}) {
        SCOPED_TRACE(comExecutor);
        GravadorDialogos dialogos;
        std::unique_ptr<RespondeLocalServidor> local;
        if (comExecutor)
            local = std::make_unique<RespondeLocalServidor>(QStringList{});
        TAplicacao a;
        EXPECT_FALSE(a.AbriArqIni());
        EXPECT_EQ(local ? local->vezes : 1, 1);
        EXPECT_FALSE(QFile::exists(Programa("kestor.ini")));
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_EQ(dialogos.Registros()[0].texto,
                  QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(Programa("kestor.ini")));
    }
}

// In hidden mode each error is appended to "logeis.txt" in the current directory, ending with the
// same text a dialog would show; no Mensagem record is made. The second line comes from
// AbriArqDat, with LocalServidor still empty.
TEST_F(ArquivosConfiguracao, ModoOcultoEscreveOErroNoLogeisSemDialogo)
{
    GravadorDialogos dialogos;
    RespondeLocalServidor local({});
    TAplicacao a;
    a.SetOcultoEIS(true);
    EXPECT_FALSE(a.AbriArqIni());
    EXPECT_FALSE(a.AbriArqDat());
    const QStringList linhas = LeLinhasArquivoTexto(m_corrente.filePath(QStringLiteral("logeis.txt")));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("] : [Erro 2001] Não foi possível abrir o arquivo [%1].").arg(Programa("kestor.ini"))));
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("/conexao.dat].")));
    for (const auto &r : dialogos.Registros())
        EXPECT_NE(r.chamada, GravadorDialogos::Registro::Mensagem);
    EXPECT_EQ(TAplicacao::CaminhoLogEIS(), m_corrente.filePath(QStringLiteral("logeis.txt")));
}

// The update folder is named with a trailing backslash. The first line of "senhabd.dat" is
// unscrambled into SenhadoBanco and later lines ignored; the first MEMORIA line of "memoria.txt"
// overrides "conexao.dat".
TEST_F(ArquivosConfiguracao, SenhaEMemoriaDaPastaDeAtualizacao)
{
    QTemporaryDir atualiza;
    Grava(Programa("kestor.ini"), m_servidor.path().toLocal8Bit());
    Grava(Servidor("conexao.dat"), ("[DIRATUALIZACAO]=" + atualiza.path() + "\\\r\n").toLocal8Bit());
    Grava(atualiza.filePath("senhabd.dat"), (EmbaralhaTexto(QStringLiteral("masterkey"), 42) + "\r\noutra\r\n").toLatin1());
    Grava(atualiza.filePath("memoria.txt"), "[MEMORIA]=70\r\n[MEMORIA]=20\r\n");
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    ASSERT_TRUE(a.AbriArqDat());
    EXPECT_EQ(a.SenhadoBanco(), QStringLiteral("masterkey"));
    EXPECT_EQ(a.PctMaxMemoriaUsada(), 70);

    // Without a trailing separator "/" is put between; letters or a value below 10 give 85.
    QTemporaryDir outra;
    // Here "memoria.txt" gives "cinco", so the 50 from "conexao.dat" is replaced by 85; with no
    // "senhabd.dat", SenhadoBanco keeps the value seen in the first file test.
    Grava(Servidor("conexao.dat"), ("[MEMORIA]=50\r\n[DIRATUALIZACAO]=" + outra.path()).toLocal8Bit());
    Grava(outra.filePath("memoria.txt"), "[MEMORIA]=cinco");
    TAplicacao b;
    ASSERT_TRUE(b.AbriArqIni());
    ASSERT_TRUE(b.AbriArqDat());
    EXPECT_EQ(b.PctMaxMemoriaUsada(), 85);
    EXPECT_EQ(b.SenhadoBanco(), QStringLiteral("trovelpaxud"));

    // A first line without the key leaves the value read from "conexao.dat".
    Grava(outra.filePath("memoria.txt"), "MEMORIA=5\r\n[MEMORIA]=5");
    TAplicacao c;
    ASSERT_TRUE(c.AbriArqIni());
    ASSERT_TRUE(c.AbriArqDat());
    // Only the first line of "memoria.txt" is looked at: it lacks the bracketed key, so the later
    // "[MEMORIA]=5" is never read and 50 stays.
    EXPECT_EQ(c.PctMaxMemoriaUsada(), 50);
}

// AbriArqDat reports the missing file but still reads "memoria.txt" from the update folder set
// beforehand.
TEST_F(ArquivosConfiguracao, PastaDeAtualizacaoValeMesmoSemConexaoDat)
{
    // The update folder may already be known (a second reading) when "conexao.dat" is gone.
    QTemporaryDir atualiza;
    Grava(atualiza.filePath("memoria.txt"), "[MEMORIA]=40");
    GravadorDialogos dialogos;
    TAplicacao a;
    a.SetLocalServidor(m_servidor.path());
    a.SetDirAtualizacao(atualiza.path() + "/");
    EXPECT_FALSE(a.AbriArqDat());
    EXPECT_EQ(a.PctMaxMemoriaUsada(), 40);
}

// A folder named "conexao.dat" exists but cannot be read as a file; that throws, rather than
// returning false with a dialog.
TEST_F(ArquivosConfiguracao, ConexaoDatQueNaoSeLeLevantaErroDeEntradaESaida)
{
    Grava(Programa("kestor.ini"), m_servidor.path().toLocal8Bit());
    QDir(m_servidor.path()).mkdir(QStringLiteral("conexao.dat"));
    TAplicacao a;
    ASSERT_TRUE(a.AbriArqIni());
    EXPECT_THROW(a.AbriArqDat(), EInOutError);
}

// A "kestor.ini" whose first line names no folder is a configuration error of its own: the program neither looks for
// "conexao.dat" at the root of the file system nor shows bytes that are no text.
TEST_F(ArquivosConfiguracao, KestorIniSemPastaEErroDeConfiguracao)
{
    // Each kind of unusable first line has its own phrase in the message.
    struct Caso {
        QByteArray conteudo;
        const char *problema;
    };
    // Control bytes and bytes that are no text, ended by CRLF.
    static const char binario[] = "\x7f" "ELF\x02\x01\x01\x00\x00\x1b[2J\x9d\r\n";
    const Caso casos[] = {
        {QByteArray(), "está vazio"},
        {QByteArray("   \r\n\t\r\n"), "está vazio"},
        {QByteArray("\r\n") + m_servidor.path().toLocal8Bit(), "tem a primeira linha em branco"},
        {QByteArray(binario, sizeof binario - 1), "não é um arquivo de texto"},
        {m_servidor.path().toLocal8Bit() + "\x1b]0;x\x07", "não é um arquivo de texto"},
    };
    // Each case leaves LocalServidor empty, and the single message is the only dialog text. A file
    // of blank lines counts as empty, and an escape sequence after a valid path marks the file as
    // not text.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.problema);
        Grava(Programa("kestor.ini"), c.conteudo);
        GravadorDialogos dialogos;
        TAplicacao a;
        EXPECT_FALSE(a.AbriArqIni());
        EXPECT_EQ(a.LocalServidor(), QString());
        EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("O arquivo [%1] %2: a sua primeira linha deve trazer a "
                                                                "pasta do arquivo conexao.dat.")
                                                     .arg(Programa("kestor.ini"), QString::fromUtf8(c.problema))});
    }
}
