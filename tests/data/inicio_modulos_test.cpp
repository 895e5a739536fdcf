/*
 * Checks the start-up chain that the fixture's Inicia runs: the order of its hooks, which modules
 * exist at each hook, the opening of the database and of the three library sessions, and their
 * closing when the owner object is released. Other tests refuse a library's version handshake,
 * either by the refusal list or by an environment variable, and expect a single error dialog whose
 * text names the versions, with the chain stopped at that point. Connection failures are expected
 * to end after a second attempt with the standard driver, carrying error 2004 followed by the
 * driver's message.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "data/dm_geral_server.h"
#include "data/dm_relatorios_kestor.h"
#include "data/mensagem_callback.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/closed/vxgeral01.h"
#include "platform/closed/vxpecas01.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;

using InicioModulos = teste::AmbienteDados;

TEST_F(InicioModulos, CreatesEveryModuleInOrderAndOpensTheDatabase)
{
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19.0', 'S');"));
    QStringList ordem;
    TPassosModulosDados passos;
    // CriaLogin runs after dmGeral exists and before dmFuncoesGerais is created.
    passos.CriaLogin = [&] {
        ordem << QStringLiteral("login");
        EXPECT_NE(dmGeral, nullptr);
        EXPECT_EQ(dmFuncoesGerais, nullptr);
    };
    // AntesConexao runs once the functions, BD and report modules exist, the last two owned by
    // dono.
    passos.AntesConexao = [&] {
        ordem << QStringLiteral("antes da conexão");
        EXPECT_NE(dmFuncoesGerais, nullptr);
        ASSERT_NE(dmGeralBD, nullptr);
        ASSERT_NE(dmRelatoriosKestor, nullptr);
        EXPECT_EQ(dmGeralBD->parent(), dono.get());
        EXPECT_EQ(dmRelatoriosKestor->parent(), dono.get());
    };
    const TResultadoModulosDados r = Inicia(passos);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(ordem, (QStringList{"login", "antes da conexão"}));
    EXPECT_TRUE(conexao->SQLConnection->Connected());
    EXPECT_NE(cbMensagem, nullptr);
    // The successful first attempt keeps its own driver, unlike the fallback that the failure
    // tests expect.
    EXPECT_EQ(apl.DriverBanco(), QStringLiteral("dbexpida40.dll"));
    TClientDataSet *versao = dmGeral->Cds(QStringLiteral("cdsDBVersao"));
    ASSERT_TRUE(versao->Active());
    EXPECT_EQ(versao->FieldByName(QStringLiteral("VERSAO"))->AsString(), QStringLiteral("5.19.0"));
    EXPECT_TRUE(SessaoGeral01Aberta(0));
    EXPECT_TRUE(SessaoPecas01Aberta(0));
    EXPECT_TRUE(SessaoFuncoesGerais01Aberta(0));
    EXPECT_TRUE(dmGeralBD->dtsspreparados);
    EXPECT_NE(dmGeralBD->Cds(QStringLiteral("cdsMensagemRec"))->FindField(QStringLiteral("ENVIADOPOR")), nullptr);
    EXPECT_TRUE(dialogos.Registros().empty());
    // Releasing dono destroys the owned modules, and with them the three library sessions close.
    dono.reset();
    EXPECT_FALSE(SessaoGeral01Aberta(0));
    EXPECT_FALSE(SessaoPecas01Aberta(0));
    EXPECT_FALSE(SessaoFuncoesGerais01Aberta(0));
}

// recusadas is a comma-separated list of libraries to refuse, and the two flags say whether the
// parts session stays open and whether login and the functions module get created.
struct CasoRecusa {
    const char *recusadas;
    const char *versaoBD;
    const char *mensagem;
    bool pecasIniciada;
    bool funcoesCriado;
};

TEST_F(InicioModulos, RefusedHandshakeShowsTheVersionsAndStopsTheChain)
{
    // A parts refusal adds " e VXPecas01.dll ..." to the general library's text. An empty list
    // with database 5.20.1 is still refused on the version alone. Refusing VXFuncoesGerais01
    // happens later in the chain, after the parts session opens and login runs.
    const CasoRecusa casos[] = {
        {"VXGeral01", "5.19.3", "Versão da DLL VXGeral01.dll 5.19.2.14 incompatível com banco versão 5.19.3", false,
         false},
        {"VXPecas01", "5.19.3",
         "Versão da DLL VXGeral01.dll 5.19.2.14 e VXPecas01.dll 5.19.1.7 incompatível com banco versão 5.19.3", false,
         false},
        {"", "5.20.1", "Versão da DLL VXGeral01.dll 5.19.2.14 incompatível com banco versão 5.20.1", false, false},
        {"VXFuncoesGerais01", "",
         "Versão da DLL VXFuncoesGerais01.dll 5.19.3.2 incompatível com banco versão ", true, true},
    };
    for (const CasoRecusa &c : casos) {
        SCOPED_TRACE(c.recusadas);
        // Refusals persist between runs, so each case starts from an empty list.
        LimpaRecusasBibliotecas();
        for (const QString &b : QString::fromLatin1(c.recusadas).split(QLatin1Char(','), Qt::SkipEmptyParts))
            DefineRecusaBiblioteca(b, true);
        apl.SetVersaoBD(QString::fromLatin1(c.versaoBD));
        dialogos.Limpa();
        bool loginCriado = false;
        TPassosModulosDados passos;
        passos.CriaLogin = [&] { loginCriado = true; };
        const TResultadoModulosDados r = Inicia(passos);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Erro"));
        EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        EXPECT_EQ(SessaoPecas01Aberta(0), c.pecasIniciada);
        EXPECT_EQ(loginCriado, c.funcoesCriado);
        EXPECT_EQ(dmFuncoesGerais != nullptr, c.funcoesCriado);
        // No refusal gets as far as the BD module or an open connection.
        EXPECT_EQ(dmGeralBD, nullptr);
        EXPECT_FALSE(conexao->SQLConnection->Connected());
        // Releasing the modules lets the next case start clean.
        dono.reset();
    }
}

TEST_F(InicioModulos, RefusalFromTheEnvironmentSetting)
{
    // The lowercase name still matches VXPecas01, and the variable is removed right after start-up
    // so it cannot reach other tests.
    qputenv("OMBREXA_BIBLIOTECAS_RECUSADAS", "vxpecas01");
    const TResultadoModulosDados r = Inicia();
    qunsetenv("OMBREXA_BIBLIOTECAS_RECUSADAS");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral(" e VXPecas01.dll 5.19.1.7 incompatível"))) << r.mensagem.toStdString();
}

TEST_F(InicioModulos, DatabaseThatCannotBeOpenedTwiceEndsWithError2004)
{
    apl.SetDataBase(banco.Pasta() + QStringLiteral("/nao-existe.fdb"));
    // The connection is rebuilt so that it takes the missing-file path.
    conexao = std::make_unique<TdmConexao>(&apl);
    conexao->AtribuiConexao();
    const TResultadoModulosDados r = Inicia();
    EXPECT_FALSE(r.ok);
    // The driver's own message, naming the file, follows on the next line.
    const QStringList linhas = r.mensagem.split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 2) << r.mensagem.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
    EXPECT_TRUE(linhas[1].contains(banco.Pasta() + QStringLiteral("/nao-existe.fdb"))) << r.mensagem.toStdString();
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Textos().first(), r.mensagem);
    // The second attempt ran with the standard drivers.
    EXPECT_EQ(apl.DriverBanco(), QStringLiteral("dbxint30.dll"));
}

TEST_F(InicioModulos, ConnectionFailureStaysSilentWhenAsked)
{
    apl.SetDataBase(banco.Pasta() + QStringLiteral("/nao-existe.fdb"));
    conexao = std::make_unique<TdmConexao>(&apl);
    conexao->AtribuiConexao();
    dono = std::make_unique<QObject>();
    auto *geral = new TdmGeral(&apl, dono.get());
    // This flag suppresses the error dialog, so the message must be read back from the module.
    geral->bPbNaoMostraTela = true;
    EXPECT_FALSE(geral->ConexaoOK());
    EXPECT_TRUE(dialogos.Registros().empty());
    // The cause waits for the caller.
    EXPECT_TRUE(geral->MensagemFalhaConexao().startsWith(
        QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n")));
}

TEST_F(InicioModulos, FailureAfterOpeningRunsTheSecondAttempt)
{
    // Without GER_DBVERSAO the first attempt opens the connection and fails on the version dataset; the second
    // attempt fails the same way, so the start-up ends with the connection message.
    banco.Executa(QStringLiteral("drop table GER_DBVERSAO;"));
    const TResultadoModulosDados r = Inicia();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(apl.DriverBanco(), QStringLiteral("dbxint30.dll"));
    ASSERT_EQ(dialogos.Textos().size(), 1);
    const QStringList linhas = dialogos.Textos().first().split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0], QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
    // The second line carries the driver's error that names the missing table.
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("GER_DBVERSAO"))) << linhas[1].toStdString();
}
