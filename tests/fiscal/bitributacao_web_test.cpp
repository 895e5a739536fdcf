/*
 * Drives TBitributacaoMetodos against the fake web API, with the log and the error folder in the
 * temporary folder. Each operation posts its JSON body unchanged to its own route, returns the
 * reply text and writes one log line. Reprocessing is judged by the first element of the reply
 * array. Failures leave one error file each, and a dialog appears only when the reply is not JSON
 * or the port is closed. The movement screen is launched with its filters in a base64 JSON token.
 */
#include "data/dm_geral_server.h"
#include "fiscal/bitributacao_metodos.h"
#include "tests/fiscal/apoio_reforma.h"
#include "util/json/base64.h"
#include "util/lancador.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kRaiz = QStringLiteral("/Pecas/PecPecaDuasTributacoes/");

class BitributacaoWebTest : public AmbienteReforma {
protected:
    void SetUp() override
    {
        AmbienteReforma::SetUp();
        IniciaModulos();
        log = pasta.filePath(QStringLiteral("bitributacao.txt"));
        dmGeralServer->sPvArquivoLogBitributacao = log;
    }

    QStringList ArquivosErro() const
    {
        // Error files land in BitributacaoErrors under the temporary folder, which is also the
        // current folder.
        return QDir(pasta.filePath(QStringLiteral("BitributacaoErrors"))).entryList(QDir::Files);
    }

    QString log;
};

TEST_F(BitributacaoWebTest, EachOperationPostsToItsRouteAndLogsTheReply)
{
    using Operacao = QString (TBitributacaoMetodos::*)(const QString &);
    const struct {
        Operacao operacao;
        const char *rota;
    } casos[] = {
        {&TBitributacaoMetodos::ExclusaoNotaEntrada, "ExcluiNotaEntrada"},
        {&TBitributacaoMetodos::GravaNotaPecPecaDuasTributacoes, "GravaNotaPecPecaDuasTributacoes"},
        {&TBitributacaoMetodos::PermiteCancelarExcluirNotaPecPecaDuasTributacoes,
         "PermiteCancelarExcluirNotaPecPecaDuasTributacoes"},
        {&TBitributacaoMetodos::CancelaNotaPecPecaDuasTributacoes, "CancelaNotaPecPecaDuasTributacoes"},
        {&TBitributacaoMetodos::SelecionaNotaBiTributacoesPendetes, "SelecionaNotaBiTributacoesPendetes"},
    };
    for (const auto &c : casos) {
        const QString rota = kRaiz + QLatin1String(c.rota);
        api.Sucesso(rota, "{\"Codigo\":0,\"Mensagem\":\"feito\"}");
        TBitributacaoMetodos metodos;
        // The reply text comes back unchanged, and the body is posted exactly as given.
        EXPECT_EQ((metodos.*c.operacao)(QStringLiteral("{\"a\":1}")), QStringLiteral("{\"Codigo\":0,\"Mensagem\":\"feito\"}"));
        ASSERT_EQ(api.ChamadasDe(rota).size(), 1u) << c.rota;
        EXPECT_EQ(api.ChamadasDe(rota).front().Metodo, QStringLiteral("POST"));
        EXPECT_EQ(api.ChamadasDe(rota).front().Corpo, QByteArray("{\"a\":1}"));
    }
    const QStringList linhas = Linhas(log);
    // Five calls give five log lines; a Codigo of 0 logs "Retorno OK" followed by the Mensagem.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" : Retorno OK feito")));

    api.Sucesso(kRaiz + QStringLiteral("CancelaNotaPecPecaDuasTributacoes"), "{\"Codigo\":3,\"Mensagem\":\"não\"}");
    TBitributacaoMetodos metodos;
    metodos.CancelaNotaPecPecaDuasTributacoes(QStringLiteral("{}"));
    // A non-zero Codigo logs the whole reply as an error.
    EXPECT_TRUE(Linhas(log).last().endsWith(QStringLiteral(" : Retorno com Erro : {\"Codigo\":3,\"Mensagem\":\"não\"}")));
    EXPECT_TRUE(metodos.ChamaGravaOSOfiPecaDuasTributacoes(QStringLiteral("{}")).isEmpty());
    // Six calls are the five above plus the cancel, so ChamaGravaOSOfiPecaDuasTributacoes answered
    // empty without calling the API.
    EXPECT_EQ(api.Chamadas().size(), 6u);
    EXPECT_TRUE(TextosDialogos().isEmpty());
}

TEST_F(BitributacaoWebTest, ReprocessingReplyIsJudgedByItsFirstCode)
{
    const QString rota = kRaiz + QStringLiteral("ReprocessaNotasPendentes");
    const struct {
        const char *corpo, *linha;
    } casos[] = {{"[{\"Codigo\":0,\"Mensagem\":\"\"}]", "ReprocessaNotasPendentes Retorno OK "},
                 {"[{\"Codigo\":2,\"Mensagem\":\"\"}]", "ReprocessaNotasPendentes Retorno não OK "},
                 {"[]", "ReprocessaNotasPendentes Retorno não OK "}};
    for (const auto &c : casos) {
        api.Sucesso(rota, c.corpo);
        TBitributacaoMetodos().ReprocessaNotasPendentes(QStringLiteral("{}"));
        EXPECT_TRUE(Linhas(log).last().endsWith(QString::fromUtf8(c.linha) + QString::fromUtf8(c.corpo))) << c.corpo;
    }
}

TEST_F(BitributacaoWebTest, FailuresWriteAnErrorFileEachAndOnlyNonHttpOnesWarn)
{
    const QString rota = kRaiz + QStringLiteral("GravaNotaPecPecaDuasTributacoes");
    api.ErroTexto(rota, 500, "\"linha1\\r\\nlinha2\"");
    TBitributacaoMetodos metodos;
    // The 500 body is a JSON string, decoded into the result after "Código Erro:500" and closed by
    // "}"; an HTTP error raises no dialog.
    EXPECT_EQ(metodos.GravaNotaPecPecaDuasTributacoes(QStringLiteral("{\"n\":1}")),
              QStringLiteral("Código Erro:500linha1\r\nlinha2}"));
    EXPECT_EQ(metodos.Error.error.code, QStringLiteral("500"));
    EXPECT_TRUE(TextosDialogos().isEmpty());
    EXPECT_TRUE(Linhas(log).join(QLatin1Char('\n')).contains(QStringLiteral("Erro do retorno do Envio JSON Exception 1:")));
    // Two failures within the same second keep both files.
    metodos.GravaNotaPecPecaDuasTributacoes(QStringLiteral("{\"n\":2}"));
    QStringList arquivos = ArquivosErro();
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_TRUE(arquivos[0].startsWith(QStringLiteral("Bitributacao-")));
    const QStringList conteudo =
        Linhas(pasta.filePath(QStringLiteral("BitributacaoErrors/") + arquivos[0]));
    ASSERT_GE(conteudo.size(), 2);
    EXPECT_TRUE(conteudo[0].startsWith(QStringLiteral("Envio: {\"n\":")));
    EXPECT_TRUE(conteudo[1].startsWith(QStringLiteral("Erro: linha1")));

    // A reply that is not JSON and a closed port warn the user.
    for (const bool fechada : {false, true}) {
        dialogos.Limpa();
        // The closed port comes second because the fake API stays closed afterwards.
        if (fechada)
            api.Fecha();
        else
            api.JsonInvalido(rota);
        const QString r = metodos.GravaNotaPecPecaDuasTributacoes(QStringLiteral("{}"));
        EXPECT_TRUE(r.startsWith(QStringLiteral("Código Erro:"))) << r.toStdString();
        EXPECT_TRUE(r.endsWith(QLatin1Char('}')));
        EXPECT_EQ(TextosDialogos(), QStringList{QStringLiteral("Informação da BITRIBUTAÇÃO não foi gravada\r\nPossível "
                                                               "causa - acesso ao VORN DMS WEB")});
        EXPECT_TRUE(Linhas(log).last().contains(QStringLiteral("Erro do retorno do Envio JSON Exception 2:")));
    }
    // Four error files: two from the 500 replies and one from each warning case.
    EXPECT_EQ(ArquivosErro().size(), 4);
}

TEST_F(BitributacaoWebTest, MovementScreenOpensWithTheFiltersInTheToken)
{
    QString programa;
    QStringList argumentos;
    // The launcher is replaced so it captures the program and arguments instead of starting
    // anything, and it is restored right after.
    DefineLancador([&](const QString &p, const QStringList &a) {
        programa = p;
        argumentos = a;
    });
    apl.SetURLVornDMS(QStringLiteral("https://web.exemplo"));
    apl.SetLoginUsuario(QStringLiteral("JOAO"));
    apl.SetsPbSenhaUsuario(QStringLiteral("segredo"));
    // Filters (1, 2) put 2 in data.Revenda, and NumeroNotaFiscal is -1 in the token.
    TBitributacaoMetodos().AbreTelaExternaConsultaMovimentoBiTributacao(TFiltrosConsultaMovimentoBiTributacao(1, 2));
    DefineLancador({});
    ASSERT_EQ(argumentos.size(), 1);
    const QString prefixo = QStringLiteral("--app=https://web.exemplo/#/externallogin?token=");
    ASSERT_TRUE(argumentos[0].startsWith(prefixo));
    const IJsonObject token = TJsonObject::ParseString(
        QString::fromUtf8(QByteArray::fromBase64(argumentos[0].mid(prefixo.size()).toLatin1())), true);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetS(QStringLiteral("pathFrontend")), QStringLiteral("consulta-bi-tributacao"));
    EXPECT_EQ(token->GetS(QStringLiteral("user.senha")), QStringLiteral("segredo"));
    EXPECT_EQ(token->GetI(QStringLiteral("data.NumeroNotaFiscal")), -1);
    EXPECT_EQ(token->GetI(QStringLiteral("data.Revenda")), 2);
    // The password travels in the token but must never reach the log.
    EXPECT_FALSE(Linhas(log).join(QString()).contains(QStringLiteral("segredo")));
}

} // namespace
