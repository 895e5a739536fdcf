#include "ferramentas/cenario_demo.h"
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

    Saida Executa(const QStringList &argumentos)
    {
        QProcess p;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(area.filePath(QStringLiteral("dados"))));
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

TEST_F(InicioPrograma, UnreachableDatabaseEndsWithError2004)
{
    GravaLinhasArquivoTexto(area.filePath(QStringLiteral("conexao.dat")),
                            {QStringLiteral("[BANCODADOS]=INTERBASE"),
                             QStringLiteral("[DATABASE]=") + area.filePath(QStringLiteral("nao-existe.fdb"))});
    GravaLinhasArquivoTexto(programa.filePath(QStringLiteral("kestor.ini")), {area.path()});
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO")});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")))
        << s.erro.toStdString();
}

TEST_F(InicioPrograma, UnattendedRunFillsTheInvoicesAndEnds)
{
    PreparaArea(3);
    const Saida s = Executa({QStringLiteral("/usu=demo"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/aut=s")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString() << s.saida.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 3) << s.saida.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Processo Concluído."))) << s.erro.toStdString();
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
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU")));
        ASSERT_TRUE(q.next());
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
    EXPECT_FALSE(texto.contains(QStringLiteral("ERRADA")));
}
