#include "ferramentas/cenario_demo.h"
#include "platform/closed/cifra.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ombrexa;

namespace {

// The program started from a folder of its own (it reads "kestor.ini" beside itself), without a display.
class InicioPrograma : public ::testing::Test {
protected:
    void SetUp() override
    {
        executavel = programa.filePath(QStringLiteral("ombrexa"));
        const QByteArray origem = QByteArrayLiteral(OMBREXA_EXECUTAVEL);
        if (::link(origem.constData(), QFile::encodeName(executavel).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(origem), executavel));
        }
    }

    struct Saida {
        int codigo = -1;
        QString erro;
        QString saida;
    };

    // chave: the key file named by OMBREXA_CHAVE; null for the demo's own, empty for none at all.
    Saida Executa(const QStringList &argumentos, const QString &chave = QString())
    {
        QProcess p;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (chave.isNull())
            amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(area.filePath(QStringLiteral("dados"))));
        else if (chave.isEmpty())
            amb.remove(QStringLiteral("OMBREXA_CHAVE"));
        else
            amb.insert(QStringLiteral("OMBREXA_CHAVE"), chave);
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(area.path());
        p.start(executavel, argumentos);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

    void PreparaArea(int notas = 0)
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = programa.path();
        c.notas = notas;
        CriaCenarioDemo(c);
        // Only the files of the invoices: the demo's two odd files stay out of these runs.
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("arquivo-quebrado.xml")));
    }

    QTemporaryDir programa;
    QTemporaryDir area;
    QString executavel;
};

} // namespace

TEST_F(InicioPrograma, MissingConfigurationEndsWithError2001)
{
    const Saida s = Executa({});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Local Servidor"))) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo ["))) << s.erro.toStdString();
    EXPECT_FALSE(QFile::exists(programa.filePath(QStringLiteral("kestor.ini"))));
}

TEST_F(InicioPrograma, Error2004NamesItsCauseOnTheNextLine)
{
    const QString conexao = area.filePath(QStringLiteral("conexao.dat"));
    const QString estranho = area.filePath(QStringLiteral("nao-e-banco.fdb"));
    {
        QFile f(estranho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
    }
    struct Caso {
        const char *nome;
        QByteArray conteudo;
        QString causa;
    };
    static const char lixo[] = "\x01\xFF\xFE garbage \x00\x9C\r\n=== ;;";
    const QByteArray interbase = "[BANCODADOS]=INTERBASE\r\n";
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
    GravaLinhasArquivoTexto(programa.filePath(QStringLiteral("kestor.ini")), {area.path()});
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile f(conexao);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO")});
        EXPECT_EQ(s.codigo, 3) << s.erro.toStdString();
        const QString primeira = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
        const qsizetype onde = s.erro.indexOf(primeira);
        ASSERT_GE(onde, 0) << s.erro.toStdString();
        // The cause follows on the next line.
        const QString depois = s.erro.mid(onde + primeira.size());
        EXPECT_TRUE(depois.startsWith(QLatin1Char('\n'))) << s.erro.toStdString();
        EXPECT_TRUE(depois.section(QLatin1Char('\n'), 1, 1).contains(c.causa)) << s.erro.toStdString();
    }
}

TEST_F(InicioPrograma, KeyFileFaultsAreNamedInsteadOfAWrongPassword)
{
    PreparaArea(1);
    const QString dados = area.filePath(QStringLiteral("dados"));
    const QString ausente = area.filePath(QStringLiteral("ausente.key"));
    const QString pasta = area.filePath(QStringLiteral("uma-pasta.key"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString quebrada = area.filePath(QStringLiteral("quebrada.key"));
    GravaLinhasArquivoTexto(quebrada, {QStringLiteral("nao e hexadecimal")});
    const QString outra = area.filePath(QStringLiteral("outra.key"));
    CriaArquivoChave(outra);
    struct Caso {
        const char *nome;
        QString chave;
        QString causa;
    };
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
        const Saida atendido = Executa({QStringLiteral("DEMO"), QStringLiteral("DEMO")}, c.chave);
        EXPECT_EQ(atendido.codigo, 4);
        EXPECT_TRUE(atendido.erro.contains(c.causa)) << atendido.erro.toStdString();
        EXPECT_FALSE(atendido.erro.contains(QStringLiteral("Usuário ou senha inválida."))) << atendido.erro.toStdString();
        // Unattended: the login's log file.
        QFile::remove(log);
        const Saida automatico = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"),
                                          QStringLiteral("/AUT=S")}, c.chave);
        EXPECT_NE(automatico.codigo, 0);
        EXPECT_FALSE(automatico.saida.contains(QStringLiteral("Atualizou")));
        ASSERT_TRUE(QFile::exists(log));
        const QString texto = LeLinhasArquivoTexto(log).join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(c.causa)) << texto.toStdString();
    }
    // The right key still logs on.
    const Saida certo = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
    EXPECT_EQ(certo.codigo, 0) << certo.erro.toStdString();
    EXPECT_TRUE(QFile::exists(ChaveDemo(dados)));
}

TEST_F(InicioPrograma, UnattendedRunFillsTheInvoicesAndEnds)
{
    PreparaArea(3);
    const Saida s = Executa({QStringLiteral("/usu=demo"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/aut=s")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 3) << s.saida.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Processo Concluído."))) << s.erro.toStdString();
    // The demo's update folder is configured: no notice about it.
    EXPECT_FALSE(s.erro.contains(QStringLiteral("diretório configurado para verificar"))) << s.erro.toStdString();
    const QStringList resumo = ResumoDemo(area.filePath(QStringLiteral("dados")));
    EXPECT_TRUE(resumo.filter(QStringLiteral("XMLLidos")).value(0).endsWith(QStringLiteral(" 3")));

    // The session row went with the program, and so did the workstation's address.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("verifica"));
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
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM")));
        ASSERT_TRUE(q.next());
        EXPECT_GT(q.value(0).toInt(), 0);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
}

TEST_F(InicioPrograma, FailedUnattendedLoginEndsWithoutRunning)
{
    PreparaArea(1);
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=ERRADA"), QStringLiteral("/AUT=S")});
    EXPECT_NE(s.codigo, 0);
    EXPECT_FALSE(s.saida.contains(QStringLiteral("Atualizou")));
    const QString log = area.filePath(QStringLiteral("logkestor.txt"));
    ASSERT_TRUE(QFile::exists(log));
    const QString texto = LeLinhasArquivoTexto(log).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Usuário ou senha inválida."))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ERRADA")));
}
