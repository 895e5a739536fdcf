/*
 * Black-box tests that start the built program as a child process and check what it leaves behind:
 * its exit code, standard output and standard error, the log file, the XML folders and the rows of
 * the demo database. SetUp places the executable in a temporary program folder. PreparaArea builds
 * a demo workspace with a chosen number of invoices in a second temporary folder. Inicia sets up
 * the environment and starts a QProcess, and Executa waits for it and captures all three outputs.
 * NoDemo opens a separate Firebird (QIBASE) connection to change rows before a run or read them
 * after it. Changes made through NoDemo must come before Executa so the program sees them.
 */
#include "app/atualiza_xprod.h"
#include "app/telas/frm_atualiza_dados.h"
#include "app/telas/frm_menu.h"
#include "app/trava_pasta.h"
#include "ferramentas/cenario_demo.h"
#include "ferramentas/gerador_nfe.h"
#include "platform/closed/cifra.h"
#include "tests/app/atualizador_falso.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ombrexa;

namespace {

// The program started from a folder of its own (it reads "kestor.ini" beside itself), without a display.
class InicioPrograma : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The executable gets a folder of its own so each test can put kestor.ini or an updater
        // beside it, and so ProgramaRodando can find running copies by this exact path.
        executavel = programa.filePath(QStringLiteral("ombrexa"));
        // OMBREXA_EXECUTAVEL is a build-time path to the program under test; it is turned into
        // bytes for the POSIX link call.
        const QByteArray origem = QByteArrayLiteral(OMBREXA_EXECUTAVEL);
        // A hard link is tried first because it is cheap. When link returns nonzero (for instance
        // across file systems), the file is copied instead, and only a failed copy stops the test.
        if (::link(origem.constData(), QFile::encodeName(executavel).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(origem), executavel));
        }
    }

    // Result of one finished run: the exit code, which stays -1 until filled, and the text of
    // standard error and standard output, decoded with the local 8-bit codec.
    struct Saida {
        int codigo = -1;
        QString erro;
        QString saida;
    };

    // chave: the key file named by OMBREXA_CHAVE; null for the demo's own, empty for none at all.
    void Inicia(QProcess &p, const QStringList &argumentos, const QStringList &ambiente = {},
                const QString &chave = QString())
    {
        // Null and empty are told apart by testing isNull before isEmpty. The default QString() is
        // both null and empty, so testing isEmpty first would drop the key for every caller that
        // passes nothing.
        QProcessEnvironment amb = teste::ProgramaTeste::AmbienteAgendador();
        if (chave.isNull())
            amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(area.filePath(QStringLiteral("dados"))));
        else if (chave.isEmpty())
            amb.remove(QStringLiteral("OMBREXA_CHAVE"));
        else
            amb.insert(QStringLiteral("OMBREXA_CHAVE"), chave);
        // Each extra entry is split at its first '=': section 0 is the name and section 1 onward
        // is the value, so "A=b=c" sets A to "b=c". These entries are applied after the key, so an
        // OMBREXA_CHAVE given here wins.
        for (const QString &variavel : ambiente)
            amb.insert(variavel.section(QLatin1Char('='), 0, 0), variavel.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(amb);
        // The workspace root is the working directory; it is also where the tests look for
        // logkestor.txt and write conexao.dat.
        p.setWorkingDirectory(area.path());
        teste::IniciaComParadasPadrao(p);
        // start returns at once. Executa then waits for the end, while
        // AStopSignalSettlesTheFileInHandAndEnds reads the output live from the same running
        // process.
        p.start(executavel, argumentos);
    }

    // Waits up to 60 seconds. A timeout only records a failed expectation, so the exit code and
    // output read afterward may belong to a process that has not finished.
    Saida Executa(const QStringList &argumentos, const QStringList &ambiente = {}, const QString &chave = QString())
    {
        QProcess p;
        Inicia(p, argumentos, ambiente, chave);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

    // Statements on the demo database from a connection of the test's own.
    QList<QVariantList> NoDemo(const QString &sql)
    {
        // The connection has the fixed name "demo", so every call must remove it before the next
        // one can add it again.
        QList<QVariantList> linhas;
        {
            // The inner block destroys this QSqlDatabase and the QSqlQuery before removeDatabase
            // runs; Qt warns when a connection is removed while objects still use it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("demo"));
            db.setDatabaseName(BancoDemo(area.filePath(QStringLiteral("dados"))));
            db.setUserName(QStringLiteral("SYSDBA"));
            // A failed open or exec is only recorded, not fatal. The method then returns an empty
            // list, and a caller's value(0).value(0) gives an invalid QVariant (0 as int) instead
            // of crashing.
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            // Rows are copied column by column into plain QVariantLists so they outlive the
            // connection. Statements without a result set, such as update or insert, simply give
            // no rows.
            while (q.next()) {
                QVariantList linha;
                for (int i = 0; i < q.record().count(); ++i)
                    linha << q.value(i);
                linhas << linha;
            }
            // finish releases the statement's cursor while the connection is still open, before
            // close.
            q.finish();
            db.close();
        }
        // Runs after the block, when no handle to "demo" is left, so the next NoDemo call can add
        // the name again.
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        return linhas;
    }

    // True while any copy of the program started from this test's folder runs (restarted copies included).
    bool ProgramaRodando() const
    {
        // Compared as an absolute path because the targets of /proc/<pid>/exe links are absolute
        // paths.
        const QString alvo = QFileInfo(executavel).absoluteFilePath();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Skips the entries of /proc that are not process numbers, since their toInt is 0.
            if (pid.toInt() == 0)
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == alvo)
                return true;
        }
        return false;
    }

    // Recomputed on each call because tests remove the XML folder or replace it with a file.
    QString PastaXML() { return PastaXMLDemo(area.filePath(QStringLiteral("dados"))); }

    // notas is the number of invoices the scenario creates. Several tests call this once per case
    // so the files and rows of one case do not reach the next.
    void PreparaArea(int notas = 0)
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = programa.path();
        c.notas = notas;
        teste::CriaCenarioDemoDoModelo(c);
        // Only the files of the invoices: the demo's two odd files stay out of these runs.
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("arquivo-quebrado.xml")));
    }

    // Two separate temporary folders. programa holds the executable and whatever is read beside it
    // (kestor.ini, the updater). area holds the workspace: dados, the log and conexao.dat. Both
    // are deleted when the fixture ends.
    QTemporaryDir programa;
    QTemporaryDir area;
    QString executavel;
};

} // namespace

TEST_F(InicioPrograma, MissingConfigurationEndsWithError2001)
{
    // There is no kestor.ini beside the executable and no arguments. The run must fail, name the
    // setting and the file it could not open, and must not create kestor.ini itself.
    const Saida s = Executa({});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Local Servidor"))) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo ["))) << s.erro.toStdString();
    EXPECT_FALSE(QFile::exists(programa.filePath(QStringLiteral("kestor.ini"))));
}

TEST_F(InicioPrograma, Error2004NamesItsCauseOnTheNextLine)
{
    // conexao.dat is rewritten for every case below, while kestor.ini keeps pointing at the folder
    // that holds it.
    const QString conexao = area.filePath(QStringLiteral("conexao.dat"));
    const QString estranho = area.filePath(QStringLiteral("nao-e-banco.fdb"));
    {
        // 64 KiB of 'x' makes a file that exists and has content but is no database, so the open
        // fails for a different reason than a missing file.
        QFile f(estranho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
    }
    struct Caso {
        const char *nome;
        QByteArray conteudo;
        QString causa;
    };
    // sizeof lixo - 1 keeps the embedded zero byte and drops only the terminator; building from
    // the pointer alone would stop at the first zero.
    static const char lixo[] = "\x01\xFF\xFE garbage \x00\x9C\r\n=== ;;";
    const QByteArray interbase = "[BANCODADOS]=INTERBASE\r\n";
    // semBanco has no line end of its own; it is always the last line of the cases that use it.
    const QByteArray semBanco = "[DATABASE]=" + QFile::encodeName(area.filePath(QStringLiteral("nao-existe.fdb")));
    const Caso casos[] = {
        {"empty file", QByteArray(), QStringLiteral("A chave [BANCODADOS] não foi informada em [%1].").arg(conexao)},
        {"garbled file", QByteArray(lixo, sizeof lixo - 1),
         QStringLiteral("A chave [BANCODADOS] não foi informada em [%1].").arg(conexao)},
        {"no [DATABASE]", interbase, QStringLiteral("A chave [DATABASE] não foi informada em [%1].").arg(conexao)},
        {"unknown kind", "[BANCODADOS]=MYSQL\r\n" + semBanco,
         QStringLiteral("[BANCODADOS]=MYSQL em [%1] não é um tipo de banco de dados conhecido").arg(conexao)},
        {"missing database file", interbase + semBanco, area.filePath(QStringLiteral("nao-existe.fdb"))},
        {"file that is no database", interbase + "[DATABASE]=" + QFile::encodeName(estranho), estranho},
    };
    // kestor.ini gets one line, the workspace path. The expected causes name conexao.dat in that
    // same folder.
    GravaLinhasArquivoTexto(programa.filePath(QStringLiteral("kestor.ini")), {area.path()});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile f(conexao);
        // Truncate so a shorter content does not keep the tail of the previous case.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO")});
        // Every connection fault, from an empty file to a file that is no database, must end with
        // exit code 3.
        EXPECT_EQ(s.codigo, 3) << s.erro.toStdString();
        const QString primeira = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
        const qsizetype onde = s.erro.indexOf(primeira);
        ASSERT_GE(onde, 0) << s.erro.toStdString();
        // The cause follows on the next line.
        const QString depois = s.erro.mid(onde + primeira.size());
        EXPECT_TRUE(depois.startsWith(QLatin1Char('\n'))) << s.erro.toStdString();
        // The remainder starts with '\n', so section 1 to 1 is exactly the line after the
        // error-2004 line. The cause must be there, not somewhere later in the output.
        EXPECT_TRUE(depois.section(QLatin1Char('\n'), 1, 1).contains(c.causa)) << s.erro.toStdString();
    }
}

TEST_F(InicioPrograma, KeyFileFaultsAreNamedInsteadOfAWrongPassword)
{
    // One invoice, so a run that wrongly got past the key would print an "Atualizou" line that the
    // checks below would catch.
    PreparaArea(1);
    const QString dados = area.filePath(QStringLiteral("dados"));
    const QString ausente = area.filePath(QStringLiteral("ausente.key"));
    const QString pasta = area.filePath(QStringLiteral("uma-pasta.key"));
    // A folder in place of the key file exists but cannot be opened as a file; it must give the
    // same message as a missing file.
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString quebrada = area.filePath(QStringLiteral("quebrada.key"));
    GravaLinhasArquivoTexto(quebrada, {QStringLiteral("nao e hexadecimal")});
    const QString outra = area.filePath(QStringLiteral("outra.key"));
    // A well-formed key that does not belong to the demo's stored password; it gets past opening
    // and parsing and fails only when the password is read.
    CriaArquivoChave(outra);
    struct Caso {
        const char *nome;
        QString chave;
        QString causa;
    };
    // The empty but non-null string of the first case makes Inicia remove OMBREXA_CHAVE entirely,
    // which is how "not configured" is produced.
    const Caso casos[] = {
        {"no key file configured", QStringLiteral(""),
         QStringLiteral("Arquivo de chave de senhas não configurado (OMBREXA_CHAVE).")},
        {"missing key file", ausente, QStringLiteral("Não foi possível abrir o arquivo de chave de senhas [%1].").arg(ausente)},
        {"unreadable key file", pasta, QStringLiteral("Não foi possível abrir o arquivo de chave de senhas [%1].").arg(pasta)},
        {"malformed key file", quebrada, QStringLiteral("O arquivo de chave de senhas [%1] é inválido.").arg(quebrada)},
        {"another installation's key", outra,
         QStringLiteral("A senha gravada do usuário não pôde ser lida: Senha cifrada inválida ou cifrada com outra "
                        "chave. Arquivo de chave de senhas: [%1].")
             .arg(outra)},
    };
    const QString log = area.filePath(QStringLiteral("logkestor.txt"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Attended (user and password as the two arguments): the dialog, on standard error without a display.
        const Saida atendido = Executa({QStringLiteral("DEMO"), QStringLiteral("DEMO")}, {}, c.chave);
        EXPECT_EQ(atendido.codigo, 4);
        EXPECT_TRUE(atendido.erro.contains(c.causa)) << atendido.erro.toStdString();
        EXPECT_FALSE(atendido.erro.contains(QStringLiteral("Usuário ou senha inválida."))) << atendido.erro.toStdString();
        // Unattended: the login's log file.
        QFile::remove(log);
        // The log was deleted just before this run, so its existence afterward proves this run
        // wrote it.
        const Saida automatico = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"),
                                          QStringLiteral("/AUT=S")}, {}, c.chave);
        EXPECT_EQ(automatico.codigo, 4);
        EXPECT_TRUE(automatico.erro.contains(c.causa)) << automatico.erro.toStdString();
        EXPECT_FALSE(automatico.saida.contains(QStringLiteral("Atualizou")));
        ASSERT_TRUE(QFile::exists(log));
        const QString texto = LeLinhasArquivoTexto(log).join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(c.causa)) << texto.toStdString();
    }
    // The right key still logs on.
    const Saida certo = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
    // The same user and password with the demo's own key end 0, which shows the failures above
    // came from the key alone.
    EXPECT_EQ(certo.codigo, 0) << certo.erro.toStdString();
    EXPECT_TRUE(QFile::exists(ChaveDemo(dados)));
}

TEST_F(InicioPrograma, UnattendedRunFillsTheInvoicesAndEnds)
{
    PreparaArea(3);
    // Lowercase /usu=demo and /aut=s check that switches and the user name are accepted in any
    // case. Three invoices must give exactly three success lines.
    const Saida s = Executa({QStringLiteral("/usu=demo"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/aut=s")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 3) << s.saida.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Processo Concluído."))) << s.erro.toStdString();
    // A scheduler mails or logs the output: a run that did its work shows no notice of Qt's own there.
    for (const char *aviso : {"QStandardPaths:", "XDG_RUNTIME_DIR", "propagateSizeHints"})
        EXPECT_FALSE(s.erro.contains(QLatin1String(aviso))) << s.erro.toStdString();
    // The demo's update folder is configured: no notice about it.
    EXPECT_FALSE(s.erro.contains(QStringLiteral("diretório configurado para verificar"))) << s.erro.toStdString();
    const QStringList resumo = ResumoDemo(area.filePath(QStringLiteral("dados")));
    // ResumoDemo lines are picked by name, and the XMLLidos line must end in " 3", one per
    // invoice. value(0) gives an empty string when no line matches, so a missing line fails the
    // check instead of crashing.
    EXPECT_TRUE(resumo.filter(QStringLiteral("XMLLidos")).value(0).endsWith(QStringLiteral(" 3")));

    // The session row went with the program, and so did the workstation's address.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("verifica"));
    // A connection named "verifica", separate from NoDemo's "demo" and opened only after the run
    // ended.
    db.setDatabaseName(BancoDemo(area.filePath(QStringLiteral("dados"))));
    db.setUserName(QStringLiteral("SYSDBA"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        ASSERT_TRUE(q.exec(QStringLiteral("select IP from GER_USUARIO where LOGIN = 'DEMO'")));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).isNull()) << q.value(0).toString().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is null or "
                                          "XPROD_XML = ''")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        // There must be some items at all; otherwise the zero count of unfilled items above would
        // pass on an empty table.
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM")));
        ASSERT_TRUE(q.next());
        EXPECT_GT(q.value(0).toInt(), 0);
    }
    db.close();
    // Assigning an empty QSqlDatabase drops this handle, so removeDatabase finds no copy of
    // "verifica" still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
}

// Malformed documents sorted ahead of the good ones (no Id, so a key longer than any stored one is built from their
// fields) neither stop the run nor stay in the folder for the next one: they go to XMLNaoLidos and the run ends 0.
TEST_F(InicioPrograma, MalformedDocumentsAheadOfGoodOnesGoToXMLNaoLidosAndTheRunEndsWell)
{
    // Three good invoices, plus the five malformed documents added below.
    PreparaArea(3);
    for (int i = 0; i < 5; ++i) {
        TNotaDemo nota;
        // Numbers from 1234567000 upward stay clear of the scenario's invoices. Odd i gets the
        // wider cUF and serie values and even i the narrower ones, so both forms of built key are
        // covered.
        nota.nNF = 1234567000 + i;
        nota.cUF = i % 2 ? 350 : 35;
        nota.serie = i % 2 ? 1000 : 1;
        nota.itens << TItemNotaDemo{QStringLiteral("P1"), QStringLiteral("X")};
        QByteArray xml = GeraXMLNFe(nota);
        // The Id is emptied by replacing the exact attribute text built from the same TNotaDemo.
        // If the text were not found, the document would keep its Id and the count of ignored
        // files below would fail.
        xml.replace("Id=\"NFe" + ChaveAcessoDemo(nota).toLatin1() + '"', "Id=\"\"");
        // The "0-" prefix puts these names before the scenario's "NFe..." files, since '0' sorts
        // before 'N'.
        QFile f(QDir(PastaXML()).filePath(QStringLiteral("0-malformada-%1.xml").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    const Saida s = Executa({QStringLiteral("/USU=demo"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 3) << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("foi ignorado pois não atende os critérios")), 5) << s.saida.toStdString();
    // entryList with Files counts only loose files, not the XMLLidos and XMLNaoLidos subfolders.
    // Zero means the good files went to one and the malformed ones to the other.
    EXPECT_EQ(QDir(PastaXML()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(PastaXML() + QStringLiteral("/XMLNaoLidos")).entryList(QDir::Files).size(), 5);
    // value(0).value(0) reads the single count. coalesce treats null and empty XPROD_XML alike, so
    // any unfilled item makes the count nonzero.
    EXPECT_EQ(NoDemo(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where coalesce(XPROD_XML, '') = ''"))
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
}

// A display named in the environment that cannot be opened (a session's leftover DISPLAY, a QT_QPA_PLATFORM that
// names one) neither aborts the program nor stops the run: the program says so and works headless.
TEST_F(InicioPrograma, ADisplayThatCannotBeOpenedIsNamedAndTheRunGoesOnHeadless)
{
    PreparaArea(1);
    const QString pasta = PastaXML();
    struct Caso {
        const char *nome;
        QStringList ambiente;
    };
    const Caso casos[] = {
        {"DISPLAY", {QStringLiteral("DISPLAY=:9734")}},
        {"QT_QPA_PLATFORM=xcb", {QStringLiteral("DISPLAY=:9734"), QStringLiteral("QT_QPA_PLATFORM=xcb")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Before each case, the file read by the previous case is moved back from XMLLidos, so
        // both cases have the same single invoice to process.
        for (const QString &nome : QDir(QDir(pasta).filePath(QStringLiteral("XMLLidos"))).entryList(QDir::Files))
            QFile::rename(QDir(pasta).filePath(QStringLiteral("XMLLidos/") + nome), QDir(pasta).filePath(nome));
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")},
                                caso.ambiente);
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        // The program's own message must appear; its position is kept to check that Qt's messages
        // do not come before it.
        const qsizetype nossa = s.erro.indexOf(QStringLiteral("Não foi possível abrir a tela (DISPLAY=:9734); o "
                                                              "programa segue sem tela."));
        EXPECT_GE(nossa, 0) << s.erro.toStdString();
        // Qt's own words on it, in English, come after the program's line, not before.
        EXPECT_FALSE(s.erro.left(nossa).contains(QStringLiteral("qt.qpa"))) << s.erro.toStdString();
        // Exactly one success line shows that the run did its work after failing to open the
        // display.
        EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 1) << s.saida.toStdString();
    }
}

TEST_F(InicioPrograma, FailedUnattendedLoginEndsWithoutRunning)
{
    PreparaArea(1);
    // A wrong password in the unattended form; the one invoice must stay unprocessed.
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=ERRADA"), QStringLiteral("/AUT=S")});
    EXPECT_EQ(s.codigo, 4);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Usuário ou senha inválida."))) << s.erro.toStdString();
    EXPECT_FALSE(s.saida.contains(QStringLiteral("Atualizou")));
    const QString log = area.filePath(QStringLiteral("logkestor.txt"));
    ASSERT_TRUE(QFile::exists(log));
    const QString texto = LeLinhasArquivoTexto(log).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Usuário ou senha inválida."))) << texto.toStdString();
    // The log must carry the reason but never the rejected password text.
    EXPECT_FALSE(texto.contains(QStringLiteral("ERRADA")));
}

// Every refusal of an unattended login ends 4 with its reason on standard error and in "logkestor.txt"; a log file
// that cannot be written (here a folder of that name) only adds its own line to standard error. Nothing is run.
TEST_F(InicioPrograma, AnUnattendedRefusalEndsFourWithItsReasonWhateverBecomesOfTheLog)
{
    struct Caso {
        const char *nome;
        QStringList preparo;
        QString senha;
        QString chave; // null: the demo's key file
        QString motivo;
    };
    // A folder used as the key path; it lives in the area root, beside dados.
    const QString pastaChave = area.filePath(QStringLiteral("uma-pasta.key"));
    const Caso casos[] = {
        {"wrong password", {}, QStringLiteral("ERRADA"), QString(), QStringLiteral("Usuário ou senha inválida.")},
        {"unreadable key file", {}, QStringLiteral("DEMO"), pastaChave,
         QStringLiteral("Não foi possível abrir o arquivo de chave de senhas [%1].").arg(pastaChave)},
        {"expired password",
         {QStringLiteral("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, "
                         "QTDE_DIAS_AVISA_TROCA = 5"),
          QStringLiteral("update GER_USUARIO set DTA_ULT_TROCA_SENHA = dateadd(-60 day to current_timestamp)")},
         QStringLiteral("DEMO"), QString(),
         QStringLiteral("A senha do usuário [DEMO] expirou, e sem ninguém na tela não há como trocá-la: login recusado.")},
        {"password to change at the first access",
         {QStringLiteral("update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'S'"),
          QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S'")},
         QStringLiteral("DEMO"), QString(),
         QStringLiteral("O usuário [DEMO] precisa trocar a senha no primeiro acesso, e sem ninguém na tela não há como "
                        "trocá-la: login recusado.")},
        {"stock count in progress",
         {QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, STATUS, GRUPO) values (20, 'CONT', "
                         "'Contador', 'A', 0)"),
          QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) values (950, "
                         "20, 1, 1, 'S')")},
         QStringLiteral("DEMO"), QString(),
         QStringLiteral("O usuário Contador está executando o processo de Apuração de quantidades e saldos do estoque, "
                        "para todo o estoque. Login cancelado.")},
    };
    const QString log = area.filePath(QStringLiteral("logkestor.txt"));
    for (const Caso &c : casos) {
        // The workspace is rebuilt for each case, so the database changes of one case do not
        // affect the next.
        PreparaArea(1);
        // mkpath also succeeds when the folder already exists, so calling it on every case is
        // harmless.
        ASSERT_TRUE(QDir().mkpath(pastaChave));
        // Applied after PreparaArea and before the runs, so the expired password, first-access
        // change or ongoing stock count is in place when the program logs in.
        for (const QString &sql : c.preparo)
            NoDemo(sql);
        // Each case runs twice: once with a writable log, and once with a folder named
        // logkestor.txt in its place.
        for (const bool gravavel : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (gravavel ? "" : ", log not writable"));
            // The previous iteration left either a file or a folder at this path. Each of these
            // two calls removes only its own kind and does nothing to the other, so both are
            // needed.
            QFile::remove(log);
            QDir(log).removeRecursively();
            if (!gravavel) {
                ASSERT_TRUE(QDir().mkpath(log));
            }
            const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=") + c.senha,
                                     QStringLiteral("/AUT=S")},
                                    {}, c.chave);
            EXPECT_EQ(s.codigo, 4) << s.erro.toStdString();
            EXPECT_TRUE(s.erro.contains(c.motivo)) << s.erro.toStdString();
            // The change-password question must never be asked when nobody is at the screen.
            EXPECT_FALSE(s.erro.contains(QStringLiteral("Deseja alterá-la agora?"))) << s.erro.toStdString();
            // No "XML [" line on standard output means no file was processed.
            EXPECT_FALSE(s.saida.contains(QStringLiteral("XML ["))) << s.saida.toStdString();
            // The one invoice file must still be waiting in the folder.
            EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 1);
            if (gravavel) {
                EXPECT_TRUE(QFile::exists(log));
                const QString texto = QFile::exists(log) ? LeLinhasArquivoTexto(log).join(QLatin1Char('\n')) : QString();
                EXPECT_TRUE(texto.contains(c.motivo)) << texto.toStdString();
                EXPECT_FALSE(s.erro.contains(QStringLiteral("Não foi possível gravar"))) << s.erro.toStdString();
            } else {
                // Only the part of the write-error message that carries the log's path is matched.
                EXPECT_TRUE(s.erro.contains(QStringLiteral("o arquivo [%1]: ").arg(log))) << s.erro.toStdString();
            }
        }
    }
    // Removes the folder left in place of the log by the last not-writable iteration.
    QDir(log).removeRecursively();
}

// An unattended run given a company without a branch, or a branch without a company, would work on the user's
// default branch instead: it is refused before the login, and no file is touched.
TEST_F(InicioPrograma, AnUnattendedRunGivenACompanyWithoutABranchIsRefused)
{
    PreparaArea(1);
    struct Caso {
        QStringList argumentos;
        QStringList ambiente;
        QString mensagem;
    };
    // The second case has no /SEN=, since its password comes from OMBREXA_SENHA_REINICIO, so the
    // refusal is also checked on that path. Only the start of its message is matched.
    const Caso casos[] = {
        {{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S"), QStringLiteral("/EMP=1")},
         {},
         QStringLiteral("Login automático com /EMP=1 sem /REV=: informe a empresa e a revenda juntas (/EMP= e /REV=), "
                        "ou nenhuma das duas para usar a revenda padrão do usuário.")},
        {{QStringLiteral("/USU=DEMO"), QStringLiteral("/AUT=S"), QStringLiteral("/REV=1")},
         {QStringLiteral("OMBREXA_SENHA_REINICIO=DEMO")},
         QStringLiteral("Login automático com /REV=1 sem /EMP=:")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        const Saida s = Executa(c.argumentos, c.ambiente);
        // Both half-given cases end with the same status as a headless start that cannot finish
        // alone.
        EXPECT_EQ(s.codigo, kSaidaSemTelaIncompleto) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(c.mensagem)) << s.erro.toStdString();
        // Empty standard output, together with the one file still waiting, shows nothing ran
        // before the refusal.
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 1);
    }
    // Both, or neither, log on.
    const Saida ambas = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S"),
                                 QStringLiteral("/EMP=1"), QStringLiteral("/REV=1")});
    EXPECT_EQ(ambas.codigo, 0) << ambas.erro.toStdString();
    // With both /EMP= and /REV= given, the run processes the one file and the folder is left with
    // none.
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 0);
}

// A newer program in the update folder hands the start over to the updater beside the program: the run says so on
// standard error and ends with a status of its own, touching nothing.
TEST_F(InicioPrograma, AStartHandedOverToTheUpdaterSaysSoAndEndsEighteen)
{
    PreparaArea(1);
    const QString novo = area.filePath(QStringLiteral("dados/atualizacao/ombrexa"));
    {
        QFile f(novo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content does not matter; what counts is the modification time, set below to one day
        // after the executable's.
        f.write("nova versão");
        f.close();
        // Reopened because setFileTime needs an open file. It is set after the write, so the write
        // cannot move the time back to now.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(executavel).lastModified().addDays(1), QFileDevice::FileModificationTime));
    }
    const QString atualizador = programa.filePath(QStringLiteral("TAVUpd.exe"));
    // A fake updater beside the program records the arguments it is started with.
    teste::CriaAtualizadorFalso(atualizador);
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
    EXPECT_EQ(s.codigo, kSaidaAtualizador) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Nova versão do programa encontrada em [%1]; o atualizador [%2] foi "
                                               "iniciado e esta execução termina sem processar nada.")
                                    .arg(novo, atualizador)))
        << s.erro.toStdString();
    EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 1);
    // No log file is created, so the handover happens before any step that writes the log.
    EXPECT_FALSE(QFile::exists(area.filePath(QStringLiteral("logkestor.txt"))));
    // The arguments the updater got, in order: the new file, the running executable and the bare
    // program name.
    EXPECT_EQ(teste::ArgumentosDoAtualizadorFalso(atualizador),
              QStringList({novo, executavel, QStringLiteral("ombrexa")}));
}

TEST_F(InicioPrograma, AnUnattendedRunThatCannotStartEndsWithItsOwnStatus)
{
    // <pasta> stands for the workspace's folder of XML files.
    struct Caso {
        const char *nome;
        int codigo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"sem pasta", kSaidaPastaInvalida, "Informe um diretório de entrada válido. Pasta [<pasta>]: não existe.\n"},
        {"sem revendas", kSaidaSemRevendas, "Informe as revendas."},
        {"subpasta impossível", kSaidaSubpastaNaoCriada, "Não conseguiu criar "},
        {"pasta ocupada", kSaidaPastaOcupada, "está sendo processada por outra execução do programa."},
    };
    for (const auto &caso : casos) {
        PreparaArea(2);
        const QString nome = QString::fromUtf8(caso.nome);
        // The lock object exists in every case but takes the folder only in "pasta ocupada". It
        // lives until the end of the iteration and so covers the whole run.
        TTravaPasta outraExecucao;
        if (nome == QStringLiteral("sem pasta"))
            ASSERT_TRUE(QDir(PastaXML()).removeRecursively());
        else if (nome == QStringLiteral("sem revendas"))
            NoDemo(QStringLiteral("update GER_DEFAULT set CONFIGURACAO = replace(CONFIGURACAO, 'edtRevendas||1;;', "
                                  "'edtRevendas||;;')"));
        else if (nome == QStringLiteral("subpasta impossível"))
            GravaLinhasArquivoTexto(QDir(PastaXML()).filePath(QStringLiteral("XMLLidos")), {QStringLiteral("x")});
        else if (nome == QStringLiteral("pasta ocupada")) {
            ASSERT_TRUE(outraExecucao.Trava(PastaXML()));
        }

        QElapsedTimer relogio;
        relogio.start();
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        EXPECT_EQ(s.codigo, caso.codigo) << caso.nome << s.erro.toStdString();
        // Each refusal must come within 30 seconds, so a held lock cannot make the run wait
        // indefinitely.
        EXPECT_LT(relogio.elapsed(), 30000) << caso.nome;
        EXPECT_TRUE(s.erro.contains(QString::fromUtf8(caso.mensagem).replace(QStringLiteral("<pasta>"), PastaXML())))
            << caso.nome << s.erro.toStdString();
        EXPECT_FALSE(s.saida.contains(QStringLiteral("Atualizou"))) << caso.nome;
        // When the folder was removed there is nothing to count; otherwise both invoice files must
        // still be waiting.
        if (QDir(PastaXML()).exists()) {
            EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 2) << caso.nome;
        }
    }
}

// Nobody reads the folder field of a run without a person: its message names the folder it looked for and why it
// cannot be used, or the row whose values named none, whether an "/AUT=S" run's saved values or a scheduled run's.
TEST_F(InicioPrograma, TheFolderAnUnattendedRunCannotUseIsNamed)
{
    // <pasta> stands for the workspace's folder of XML files; each message is the whole line, but for the one that
    // ends with a blank (the user's number follows).
    struct Caso {
        const char *nome;
        const char *mensagem;
        bool agendada;
    };
    const Caso casos[] = {
        {"sem pasta agendada", "Pasta [<pasta>]: não existe.", true},
        {"pasta é arquivo", "Pasta [<pasta>]: existe, mas não é uma pasta.", false},
        {"caminho com arquivo", "Pasta [<pasta>/sub]: não existe (parte do caminho não é uma pasta).", false},
        {"pasta não informada",
         "Nenhuma pasta em edtDirEntradaXML (valores salvos: GER_DEFAULT, tela frmAtualizaDados, usuário ", false},
        {"pasta não informada agendada",
         "Nenhuma pasta em edtDirEntradaXML (agenda: GER_AGENDAMENTO, menu 42900, contador 1).", true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        PreparaArea(2);
        const QString nome = QString::fromUtf8(caso.nome);
        const QString pasta = PastaXML();
        // The folder the run is given; it starts as the real folder and is changed per case below.
        QString pastaDaExecucao = pasta;
        if (nome == QStringLiteral("sem pasta agendada"))
            ASSERT_TRUE(QDir(pasta).removeRecursively());
        else if (nome.startsWith(QStringLiteral("pasta não informada")))
            pastaDaExecucao.clear();
        else {
            // The XML folder is replaced by a plain file. "pasta é arquivo" names that file
            // directly; "caminho com arquivo" names a path beneath it.
            ASSERT_TRUE(QDir(pasta).removeRecursively());
            GravaLinhasArquivoTexto(pasta, {QStringLiteral("x")});
            if (nome == QStringLiteral("caminho com arquivo"))
                pastaDaExecucao = pasta + QStringLiteral("/sub");
        }
        QStringList argumentos{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};
        if (caso.agendada) {
            NoDemo(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, CONFIGURACAO, PANEL, BOTAO) "
                                  "values (42900, 1, 'frmAtualizaDados', 'edtDirEntradaXML||%1;;edtDataIni||01/01/2020;;"
                                  "edtDataFim||31/12/2030;;edtRevendas||1;;', 'pnlGeral', 'btnExecutar')")
                       .arg(pastaDaExecucao));
            // /AUT=S is swapped for /MEN= and /PRO=, so the run reads the schedule row instead of
            // the saved values.
            argumentos.last() = QStringLiteral("/MEN=42900");
            argumentos << QStringLiteral("/PRO=1");
        } else {
            // Swaps the folder in the saved row by exact text. If the pattern were absent, the run
            // would use the real folder and end 0, failing the status check.
            NoDemo(QStringLiteral("update GER_DEFAULT set CONFIGURACAO = replace(CONFIGURACAO, 'edtDirEntradaXML||%1;;', "
                                  "'edtDirEntradaXML||%2;;')")
                       .arg(pasta, pastaDaExecucao));
        }

        const Saida s = Executa(argumentos);
        EXPECT_EQ(s.codigo, kSaidaPastaInvalida) << s.erro.toStdString();
        QString mensagem = QStringLiteral("Informe um diretório de entrada válido. ") +
                           QString::fromUtf8(caso.mensagem).replace(QStringLiteral("<pasta>"), pasta);
        // A message ending in a blank is matched as a prefix because the user's number follows.
        // Every other message gets a newline so the whole line is matched; for example "...: não
        // existe." becomes "...: não existe.\n".
        if (!mensagem.endsWith(QLatin1Char(' ')))
            mensagem += QLatin1Char('\n');
        EXPECT_TRUE(s.erro.contains(mensagem)) << s.erro.toStdString();
        EXPECT_FALSE(s.saida.contains(QStringLiteral("Atualizou")));
    }
}

// The password comes as the scheduler's "$(cat senha)" gives it: from a file written on Windows it keeps the CR of
// its CR LF line end, which is no part of the password.
TEST_F(InicioPrograma, ASchedulerPassesThePasswordInTheEnvironment)
{
    for (const char *senha : {"DEMO", "DEMO\r"}) {
        // Percent-encoding shows the CR as %0D in the trace, so the two cases can be told apart in
        // a failure report.
        SCOPED_TRACE(QByteArray(senha).toPercentEncoding().toStdString());
        PreparaArea(2);
        // No /SEN= argument: the password reaches the program only through OMBREXA_SENHA_REINICIO,
        // with or without the trailing CR.
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/AUT=S")},
                                {QStringLiteral("OMBREXA_SENHA_REINICIO=") + QLatin1String(senha)});
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 2) << s.saida.toStdString();
    }
}

TEST_F(InicioPrograma, AStopSignalSettlesTheFileInHandAndEnds)
{
    for (const int sinal : {SIGTERM, SIGINT}) {
        // 200 invoices, so the run is still busy when the signal arrives.
        PreparaArea(200);
        QProcess p;
        Inicia(p, {QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        QByteArray saida;
        // Reads standard output until the first success line, so the signal falls while files are
        // being processed. waitForReadyRead returns false on timeout, which ends the loop and
        // leads to the assertion below.
        while (!saida.contains("/OK: Atualizou") && p.waitForReadyRead(teste::kEsperaMaquinaMs))
            saida += p.readAllStandardOutput();
        ASSERT_TRUE(saida.contains("/OK: Atualizou")) << saida.toStdString();
        // The signal is sent straight to the process id with kill, which allows SIGINT as well as
        // SIGTERM.
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sinal), 0);
        ASSERT_TRUE(p.waitForFinished(20000)) << "the program must end soon after the signal";
        saida += p.readAllStandardOutput();
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sinal;
        // A normal exit with 128 plus the signal number, for example 143 for SIGTERM (15) and 130
        // for SIGINT (2). The program must catch the signal and exit on its own, not be ended by
        // it.
        EXPECT_EQ(p.exitCode(), 128 + sinal) << erro.toStdString();
        EXPECT_TRUE(saida.contains("Processamento interrompido (sinal ")) << saida.toStdString();
        EXPECT_FALSE(saida.contains("connection shutdown")) << saida.toStdString();

        // Every invoice is either wholly filled with its file in "XMLLidos", or untouched with its file waiting.
        const QList<QVariantList> notas = NoDemo(QStringLiteral(
            "select C.NFE_CHAVE_ACESSO, count(L.NUMERO_NOTA_FISCAL), count(L.XPROD_XML) from FAT_MOVIMENTO_CAPA C join "
            "(select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, XPROD_XML "
            "from FAT_MOVIMENTO_ITEM union all select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, XPROD_XML from FAT_MOVIMENTO_VEICULO) L on (L.EMPRESA = C.EMPRESA and "
            "L.REVENDA = C.REVENDA and L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = "
            "C.SERIE_NOTA_FISCAL and L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR) group by 1"));
        // The query groups each invoice header with its item and vehicle lines, counting the lines
        // and the filled XPROD_XML per access key. That gives 200 groups, one per invoice.
        ASSERT_EQ(notas.size(), 200);
        int feitas = 0;
        for (const QVariantList &nota : notas) {
            const QString arquivo = QStringLiteral("NFe%1-nfe.xml").arg(nota[0].toString().trimmed());
            // cheia means every line is filled, for example 3 lines with 3 filled. An invoice with
            // 3 lines and 1 filled is neither full nor untouched, and fails the next check.
            const bool cheia = nota[1].toInt() == nota[2].toInt();
            EXPECT_TRUE(cheia || nota[2].toInt() == 0) << arquivo.toStdString();
            // A full invoice's file must be in XMLLidos and not in the folder, and an untouched
            // invoice's file the other way round.
            EXPECT_EQ(QFile::exists(QDir(PastaXML()).filePath(QStringLiteral("XMLLidos/") + arquivo)), cheia);
            EXPECT_EQ(QFile::exists(QDir(PastaXML()).filePath(arquivo)), !cheia);
            feitas += cheia ? 1 : 0;
        }
        EXPECT_LT(feitas, 50) << "the signal came during the first batch";
        // No file may have been moved to XMLNaoLidos because of the interruption.
        EXPECT_TRUE(QDir(QDir(PastaXML()).filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());

        // SIGINT stops here; only after SIGTERM does a new run finish the remaining files.
        if (sinal == SIGINT)
            continue;
        // A new run, restarting itself batch after batch, finishes the rest.
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        QElapsedTimer relogio;
        relogio.start();
        // The run may continue in new processes after this one exits, so the test polls every 200
        // ms until no copy runs and no XML waits, for at most five minutes.
        while ((ProgramaRodando() || TAtualizaXProd::ContaXMLs(PastaXML()) > 0) && relogio.elapsed() < 300000)
            QThread::msleep(200);
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 0);
        EXPECT_EQ(NoDemo(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is null"))[0][0].toInt(), 0);
        // All 200 files end in XMLLidos, the ones settled before the signal included.
        EXPECT_EQ(QDir(QDir(PastaXML()).filePath(QStringLiteral("XMLLidos"))).entryList({QStringLiteral("*.xml")}, QDir::Files).size(),
                  200);
    }
}

TEST_F(InicioPrograma, AScheduledRunRestoresTheTaskFiltersPressesRunAndEnds)
{
    PreparaArea(2);
    // ULTIMA_GERACAO is set three days back; the dates the run saves below depend on it.
    const QDate anterior = QDate::currentDate().addDays(-3);
    // Saved period 01/03/2024 to 31/03/2024. The expected saved value moves both ends by the same
    // three days as ULTIMA_GERACAO: 01/03 becomes 04/03 and 31/03 becomes 03/04.
    const QString config = QStringLiteral("edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;edtDirEntradaXML||%1;;")
                               .arg(PastaXML());
    NoDemo(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, CONFIGURACAO, PANEL, BOTAO, "
                          "FREQUENCIA, DIA_GERACAO, DIRETORIO, PERIODO, ULTIMA_GERACAO) values (42900, 1, "
                          "'frmAtualizaDados', '%1', 'pnlGeral', 'btnExecutar', 'S', '9', '/saida', 'AU', '%2')")
               .arg(config, anterior.toString(QStringLiteral("yyyy-MM-dd"))));
    const Saida s = Executa({QStringLiteral("/USU=demo"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=42900"),
                             QStringLiteral("/PRO=1")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    const QList<QVariantList> linha =
        NoDemo(QStringLiteral("select CONFIGURACAO, ULTIMA_GERACAO, FREQUENCIA, DIA_GERACAO, DIRETORIO, PERIODO "
                              "from GER_AGENDAMENTO where MENU = 42900 and CONTADOR = 1"));
    ASSERT_EQ(linha.size(), 1);
    const QString salvo = linha[0][0].toString();
    // The run rewrites CONFIGURACAO with the moved period; contains is used because the row also
    // holds the folder.
    EXPECT_TRUE(salvo.contains(QStringLiteral("edtDataIni||04/03/2024;;edtDataFim||03/04/2024;;")))
        << salvo.toStdString();
    // ULTIMA_GERACAO becomes today's date.
    EXPECT_EQ(linha[0][1].toDateTime().date(), QDate::currentDate());
    // The frequency, day, folder and period code columns must come back unchanged.
    EXPECT_EQ(QStringList({linha[0][2].toString(), linha[0][3].toString(), linha[0][4].toString(),
                           linha[0][5].toString()}),
              QStringList({QStringLiteral("S"), QStringLiteral("9"), QStringLiteral("/saida"), QStringLiteral("AU")}));
    // The run button did its work: the files of the period were read.
    EXPECT_TRUE((s.saida + s.erro).contains(QStringLiteral("Processo Concluído."))) << (s.saida + s.erro).toStdString();

    // /PRO=2 matches no schedule row, so the run ends with its own status and message.
    const Saida semLinha = Executa({QStringLiteral("/USU=demo"), QStringLiteral("/SEN=DEMO"),
                                    QStringLiteral("/MEN=42900"), QStringLiteral("/PRO=2")});
    EXPECT_EQ(semLinha.codigo, kSaidaAgendaInvalida) << semLinha.erro.toStdString();
    EXPECT_TRUE(semLinha.erro.contains(QStringLiteral("Função Inválida. Opção: 0"))) << semLinha.erro.toStdString();
}

// A monthly schedule moves both ends of the task's period to the run's month; a period that ends before it starts
// matches no invoice, so such a run touches no file and ends with a status of its own.
TEST_F(InicioPrograma, AMonthlyScheduleMovesThePeriodAndAReversedOneRefusesToStart)
{
    const QDate hoje = QDate::currentDate();
    const QDate mesPassado = hoje.addMonths(-1);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    struct Caso {
        const char *nome;
        QString periodo;
        QDate ini, fim;
        int codigo;
        QString salvo;
    };
    // "mensal" saves last month's first to last day and expects this month's to be saved. For
    // example, a run in May moves 01/04 to 30/04 to 01/05 to 31/05.
    const Caso casos[] = {
        {"mensal", QStringLiteral("ME"), QDate(mesPassado.year(), mesPassado.month(), 1),
         QDate(mesPassado.year(), mesPassado.month(), mesPassado.daysInMonth()), 0,
         QStringLiteral("edtDataIni||%1;;edtDataFim||%2;;")
             .arg(QDate(hoje.year(), hoje.month(), 1).toString(formato),
                  QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(formato))},
        // A code that moves no date keeps the saved reversed period as it is.
        {"invertido", QStringLiteral("X"), QDate(2024, 3, 10), QDate(2024, 3, 1), kSaidaPeriodoInvertido, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PreparaArea(2);
        const QString config = QStringLiteral("edtDataIni||%1;;edtDataFim||%2;;edtDirEntradaXML||%3;;")
                                   .arg(c.ini.toString(formato), c.fim.toString(formato), PastaXML());
        // The row has no DIA_GERACAO or DIRETORIO, and ULTIMA_GERACAO falls in last month.
        NoDemo(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, CONFIGURACAO, PANEL, BOTAO, "
                              "FREQUENCIA, PERIODO, ULTIMA_GERACAO) values (42900, 1, 'frmAtualizaDados', '%1', "
                              "'pnlGeral', 'btnExecutar', 'M', '%2', '%3')")
                   .arg(config, c.periodo, mesPassado.toString(QStringLiteral("yyyy-MM-dd"))));
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=42900"),
                                 QStringLiteral("/PRO=1")});
        EXPECT_EQ(s.codigo, c.codigo) << s.erro.toStdString();
        const QString salvo =
            NoDemo(QStringLiteral("select CONFIGURACAO from GER_AGENDAMENTO where MENU = 42900 and CONTADOR = 1"))
                .value(0)
                .value(0)
                .toString();
        // Only the saved period is checked for the successful case.
        if (c.codigo == 0) {
            EXPECT_TRUE(salvo.contains(c.salvo)) << salvo.toStdString();
            continue;
        }
        EXPECT_TRUE(s.erro.contains(QStringLiteral("Período inválido: a data inicial (10/03/2024) é posterior à data "
                                                   "final (01/03/2024).")))
            << s.erro.toStdString();
        // The reversed period refuses to start, so both invoice files stay where they were.
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 2);
        EXPECT_FALSE(s.saida.contains(QStringLiteral("XML [")));
    }
}

// Without a display nobody types a password or closes the program: a start that cannot finish alone says what is
// missing and ends at once instead of waiting forever.
TEST_F(InicioPrograma, AHeadlessStartThatCannotFinishAloneSaysWhatIsMissing)
{
    PreparaArea(1);
    struct Caso {
        QStringList argumentos;
        bool faltaLogin;
    };
    // Only the first case lacks a password, so only its message must name /SEN=. The other two
    // have user and password but no /AUT=S.
    const Caso casos[] = {
        {{QStringLiteral("/USU=DEMO"), QStringLiteral("/PRO=1")}, true},
        {{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO")}, false},
        {{QStringLiteral("DEMO"), QStringLiteral("DEMO")}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        const Saida s = Executa(c.argumentos);
        EXPECT_EQ(s.codigo, kSaidaSemTelaIncompleto) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(QStringLiteral("/AUT=S"))) << s.erro.toStdString();
        // EXPECT_EQ on the result of contains checks both ways: /SEN= is named when the login is
        // incomplete and absent otherwise.
        EXPECT_EQ(s.erro.contains(QStringLiteral("/SEN=")), c.faltaLogin) << s.erro.toStdString();
    }
    // Checked once after all three cases: none of them processed the one file.
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 1);
}

// A command of the main window given with an unattended run: the about box opens beside the run and goes with the
// program; a number that is no integer is refused in Portuguese, and the run goes on.
TEST_F(InicioPrograma, AMainWindowCommandBesideAnUnattendedRun)
{
    struct Caso {
        const char *menu;
        const char *mensagem;
    };
    // nullptr means no message is checked for the valid number.
    const Caso casos[] = {{"/MEN=999000", nullptr}, {"/MEN=abc", "'abc' não é um valor inteiro válido."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.menu);
        PreparaArea(1);
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S"),
                                 QString::fromLatin1(c.menu)});
        // Even with the invalid number, the run ends 0 and processes its one file.
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 1) << s.saida.toStdString();
        if (c.mensagem) {
            EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.mensagem))) << s.erro.toStdString();
        }
    }
}

// A scheduled start nobody attends whose ordinary saved values cannot be restored (a date not written dd/mm/yyyy)
// runs on its schedule's own values and leaves the saved row for someone to mend: only an attended window drops a
// row it cannot restore.
TEST_F(InicioPrograma, AScheduledRunKeepsSavedValuesItCannotRestore)
{
    PreparaArea(2);
    // Rewrites the start date in the saved row to yyyy-mm-dd so it cannot be restored. If
    // "01/11/2026" were absent, replace would change nothing, and the next assertion would stop
    // the test.
    NoDemo(QStringLiteral("update GER_DEFAULT set CONFIGURACAO = replace(CONFIGURACAO, 'edtDataIni||01/11/2026', "
                          "'edtDataIni||2026-01-01') where FORMULARIO = 'frmAtualizaDados'"));
    const QList<QVariantList> antes =
        NoDemo(QStringLiteral("select CONFIGURACAO from GER_DEFAULT where FORMULARIO = 'frmAtualizaDados'"));
    ASSERT_EQ(antes.size(), 1);
    ASSERT_TRUE(antes[0][0].toString().contains(QStringLiteral("2026-01-01")));
    // The schedule's values as the window saves them, every control of the panel.
    const QString config = QStringLiteral("edtDirEntradaXML||%1;;edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;"
                                          "edtRevendas||1;;")
                               .arg(PastaXML());
    // The schedule row carries its own complete values, so the run does not need the broken saved
    // row.
    NoDemo(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, CONFIGURACAO, PANEL, BOTAO, "
                          "FREQUENCIA, DIA_GERACAO, DIRETORIO, PERIODO) values (42900, 1, 'frmAtualizaDados', '%1', "
                          "'pnlGeral', 'btnExecutar', 'S', '9', '/saida', 'AU')")
               .arg(config));
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=42900"),
                             QStringLiteral("/PRO=1")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_FALSE(s.erro.contains(QStringLiteral("Não foi possível restaurar"))) << s.erro.toStdString();
    // The saved row must come back identical, compared as whole rows of QVariant, so the run
    // neither dropped nor rewrote it.
    EXPECT_EQ(NoDemo(QStringLiteral("select CONFIGURACAO from GER_DEFAULT where FORMULARIO = 'frmAtualizaDados'")),
              antes);
}
