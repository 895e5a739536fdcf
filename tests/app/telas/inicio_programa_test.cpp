#include "app/atualiza_xprod.h"
#include "app/telas/frm_atualiza_dados.h"
#include "app/trava_pasta.h"
#include "ferramentas/cenario_demo.h"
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

    void Inicia(QProcess &p, const QStringList &argumentos, const QStringList &ambiente = {})
    {
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(area.filePath(QStringLiteral("dados"))));
        for (const QString &variavel : ambiente)
            amb.insert(variavel.section(QLatin1Char('='), 0, 0), variavel.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(area.path());
        p.start(executavel, argumentos);
    }

    Saida Executa(const QStringList &argumentos, const QStringList &ambiente = {})
    {
        QProcess p;
        Inicia(p, argumentos, ambiente);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

    // Statements on the demo database from a connection of the test's own.
    QList<QVariantList> NoDemo(const QString &sql)
    {
        QList<QVariantList> linhas;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("demo"));
            db.setDatabaseName(BancoDemo(area.filePath(QStringLiteral("dados"))));
            db.setUserName(QStringLiteral("SYSDBA"));
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            while (q.next()) {
                QVariantList linha;
                for (int i = 0; i < q.record().count(); ++i)
                    linha << q.value(i);
                linhas << linha;
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        return linhas;
    }

    // True while any copy of the program started from this test's folder runs (restarted copies included).
    bool ProgramaRodando() const
    {
        const QString alvo = QFileInfo(executavel).absoluteFilePath();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (pid.toInt() == 0)
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == alvo)
                return true;
        }
        return false;
    }

    QString PastaXML() { return PastaXMLDemo(area.filePath(QStringLiteral("dados"))); }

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

TEST_F(InicioPrograma, AnUnattendedRunThatCannotStartEndsWithItsOwnStatus)
{
    struct Caso {
        const char *nome;
        int codigo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"sem pasta", kSaidaPastaInvalida, "Informe um diretório de entrada válido."},
        {"sem revendas", kSaidaSemRevendas, "Informe as revendas."},
        {"subpasta impossível", kSaidaSubpastaNaoCriada, "Não conseguiu criar "},
        {"pasta ocupada", kSaidaPastaOcupada, "está sendo processada por outra execução do programa."},
    };
    for (const auto &caso : casos) {
        PreparaArea(2);
        const QString nome = QString::fromUtf8(caso.nome);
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
        EXPECT_LT(relogio.elapsed(), 30000) << caso.nome;
        EXPECT_TRUE(s.erro.contains(QString::fromUtf8(caso.mensagem))) << caso.nome << s.erro.toStdString();
        EXPECT_FALSE(s.saida.contains(QStringLiteral("Atualizou"))) << caso.nome;
        if (QDir(PastaXML()).exists()) {
            EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 2) << caso.nome;
        }
    }
}

TEST_F(InicioPrograma, ASchedulerPassesThePasswordInTheEnvironment)
{
    PreparaArea(2);
    const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/AUT=S")},
                            {QStringLiteral("OMBREXA_SENHA_REINICIO=DEMO")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), 2) << s.saida.toStdString();
}

TEST_F(InicioPrograma, AStopSignalSettlesTheFileInHandAndEnds)
{
    for (const int sinal : {SIGTERM, SIGINT}) {
        PreparaArea(200);
        QProcess p;
        Inicia(p, {QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        QByteArray saida;
        while (!saida.contains("/OK: Atualizou") && p.waitForReadyRead(60000))
            saida += p.readAllStandardOutput();
        ASSERT_TRUE(saida.contains("/OK: Atualizou")) << saida.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sinal), 0);
        ASSERT_TRUE(p.waitForFinished(20000)) << "the program must end soon after the signal";
        saida += p.readAllStandardOutput();
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sinal;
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
        ASSERT_EQ(notas.size(), 200);
        int feitas = 0;
        for (const QVariantList &nota : notas) {
            const QString arquivo = QStringLiteral("NFe%1-nfe.xml").arg(nota[0].toString().trimmed());
            const bool cheia = nota[1].toInt() == nota[2].toInt();
            EXPECT_TRUE(cheia || nota[2].toInt() == 0) << arquivo.toStdString();
            EXPECT_EQ(QFile::exists(QDir(PastaXML()).filePath(QStringLiteral("XMLLidos/") + arquivo)), cheia);
            EXPECT_EQ(QFile::exists(QDir(PastaXML()).filePath(arquivo)), !cheia);
            feitas += cheia ? 1 : 0;
        }
        EXPECT_LT(feitas, 50) << "the signal came during the first batch";
        EXPECT_TRUE(QDir(QDir(PastaXML()).filePath(QStringLiteral("XMLNaoLidos"))).isEmpty());

        if (sinal == SIGINT)
            continue;
        // A new run, restarting itself batch after batch, finishes the rest.
        const Saida s = Executa({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        QElapsedTimer relogio;
        relogio.start();
        while ((ProgramaRodando() || TAtualizaXProd::ContaXMLs(PastaXML()) > 0) && relogio.elapsed() < 300000)
            QThread::msleep(200);
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(PastaXML()), 0);
        EXPECT_EQ(NoDemo(QStringLiteral("select count(*) from FAT_MOVIMENTO_ITEM where XPROD_XML is null"))[0][0].toInt(), 0);
        EXPECT_EQ(QDir(QDir(PastaXML()).filePath(QStringLiteral("XMLLidos"))).entryList({QStringLiteral("*.xml")}, QDir::Files).size(),
                  200);
    }
}
