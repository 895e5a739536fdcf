#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// The program started from a folder of its own (it reads "kestor.ini" beside itself), without a display.
class InicioPrograma : public ::testing::Test {
protected:
    using Saida = teste::ProgramaTeste::Saida;

    Saida Executa(const QStringList &argumentos)
    {
        return instalado.Executa(argumentos, area.path(), ChaveDemo(area.filePath(QStringLiteral("dados"))));
    }

    void PreparaArea(int notas = 0)
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = instalado.Pasta();
        c.notas = notas;
        CriaCenarioDemo(c);
        // Only the files of the invoices: the demo's two odd files stay out of these runs.
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("sem-nota-de-entrada.xml")));
        QFile::remove(QDir(PastaXMLDemo(c.pasta)).filePath(QStringLiteral("arquivo-quebrado.xml")));
    }

    teste::ProgramaTeste instalado;
    QTemporaryDir area;
};

} // namespace

TEST_F(InicioPrograma, MissingConfigurationEndsWithError2001)
{
    const Saida s = Executa({});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Local Servidor"))) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo ["))) << s.erro.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(instalado.Pasta()).filePath(QStringLiteral("kestor.ini"))));
}

TEST_F(InicioPrograma, UnreachableDatabaseEndsWithError2004)
{
    GravaLinhasArquivoTexto(area.filePath(QStringLiteral("conexao.dat")),
                            {QStringLiteral("[BANCODADOS]=INTERBASE"),
                             QStringLiteral("[DATABASE]=") + area.filePath(QStringLiteral("nao-existe.fdb"))});
    GravaLinhasArquivoTexto(QDir(instalado.Pasta()).filePath(QStringLiteral("kestor.ini")), {area.path()});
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
