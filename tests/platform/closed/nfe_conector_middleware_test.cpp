/*
 * Tests for the connector's service functions against a local HTTP server. For middleware types,
 * each status, query, event, inutilization and distribution call must post its unsigned request to
 * a route and return the reply envelope unchanged, and transport or envelope failures raise
 * Exception prefixed with the function's name. Other tests cover the JSON sale and conciliation
 * calls, the distribution call that returns "null" or an envelope, and the internet-access probe.
 * MiddlewareTest installs a configuration before each test and clears it afterwards, and the last
 * test checks that configuration set in code beats the environment, which beats the defaults.
 */
#include "platform/closed/vorndmsnfecon.h"

#include "platform/core/exception.h"
#include "tests/support/autoridade_fake.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

std::string S(const QString &t)
{
    return t.toStdString();
}

// kEnvelope is what the server replies, and every routed call must hand it back exactly.
const QString kEnvelope = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VornDmNfeRet><NfeStatus>0000</NfeStatus><NfeCStat>107</NfeCStat>"
    "<NfeXMotivo>Servico em Operacao</NfeXMotivo></VornDmNfeRet>");
const QString kChave = QStringLiteral("35260112345678000195550010000001231000001234");

// The request is built with @Versao@ placeholders, and the body that reaches the server must no
// longer contain them (checked at 674).
QString Cancelamento()
{
    return QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"@Versao@\"><idLote>1</idLote>"
                          "<evento versao=\"@Versao@\"><infEvento Id=\"ID110111%101\"><chNFe>%1</chNFe>"
                          "<tpEvento>110111</tpEvento><verEvento>@Versao@</verEvento></infEvento></evento></envEvento>")
        .arg(kChave);
}

class MiddlewareTest : public ::testing::Test {
protected:
    // SetUp uses short timeouts and event version 1.00. TearDown clears the configuration so the
    // defaults checked at 827 are not affected.
    void SetUp() override
    {
        TConfiguracaoNfeCon cfg;
        cfg.TempoLimiteSegundos = 5;
        cfg.TempoAcessoSegundos = 2;
        cfg.VersaoEvento = QStringLiteral("1.00");
        DefineConfiguracaoNfeCon(cfg);
    }
    void TearDown() override { LimpaConfiguracaoNfeCon(); }
    ServicoHttpFake fake;
};

// Each case gives the middleware type, the call to make, the route the request must reach and the
// root element the posted body must start with.
struct CasoRota {
    const char *nome;
    const char *tipo;
    std::function<QString(ServicoHttpFake &, const QString &tipo)> chamada;
    const char *caminho; // where the request must arrive
    const char *raiz;    // root of the unsigned request
};

TEST_F(MiddlewareTest, TiposDoMiddlewarePostamOPedidoSemAssinaturaERecebemOEnvelope)
{
    // The lowercase "mi" case expects the same middleware routing as "MI".
    const CasoRota casos[] = {
        {"status pelo caminho do middleware", "MI",
         [](ServicoHttpFake &f, const QString &t) {
             QString r;
             // With no service address, the status call goes to its fixed middleware route.
             ConsultaStatus(r, QStringLiteral("4.00"), t, f.Url(), 2, 35, QString(), QString(), QString(), QString());
             return r;
         },
         "/Tolv/Consulta_Status", "<consStatServ"},
        {"consulta no endereco dado", "MD",
         [](ServicoHttpFake &f, const QString &t) {
             QString r;
             // A service address given in the call replaces the route, so this request must reach
             // /mw/consulta.
             ConsultaNfe(r, QStringLiteral("4.00"), t, f.Url(), 2, 35, f.Url(QStringLiteral("mw/consulta")), QString(),
                         QString(), QString(), kChave);
             return r;
         },
         "/mw/consulta", "<consSitNFe"},
        {"cancelamento pelo caminho do tipo do evento", "SS",
         [](ServicoHttpFake &f, const QString &t) {
             QString r;
             EventoNfe(r, QStringLiteral("4.00"), t, f.Url(), 2, 35, QString(), QString(), QString(), QString(),
                       Cancelamento());
             return r;
         },
         "/NFe/CancelaXML", "<envEvento"},
        {"inutilizacao", "mi",
         [](ServicoHttpFake &f, const QString &t) {
             QString r;
             InutilizaNfe(r, QStringLiteral("4.00"), t, f.Url(), 2, 35, QString(), QString(), QString(), QString(),
                          QStringLiteral("<infInut Id=\"ID1\"><tpAmb>2</tpAmb></infInut>"));
             return r;
         },
         "/NFe/Inutiliza", "<inutNFe"},
        {"distribuicao", "MI",
         [](ServicoHttpFake &f, const QString &t) {
             QString r;
             DistribuicaoNFe(r, QStringLiteral("4.00"), t, f.Url(), 2, 35, 7, QStringLiteral("12345678000195"), QString(),
                             QString(), QString(), QString());
             return r;
         },
         "/NFe/GetChaves_Destinacao", "<distDFeInt"},
    };
    for (const CasoRota &caso : casos) {
        SCOPED_TRACE(caso.nome);
        fake.Responde(QString::fromLatin1(caso.caminho), 200, kEnvelope);
        // The request count is taken first so each call is shown to make exactly one request.
        const int antes = fake.Pedidos().size();
        EXPECT_EQ(S(caso.chamada(fake, QString::fromLatin1(caso.tipo))), S(kEnvelope));
        const auto pedidos = fake.Pedidos();
        ASSERT_EQ(pedidos.size(), antes + 1);
        const PedidoRecebido &p = pedidos.last();
        EXPECT_EQ(S(p.metodo), "POST");
        EXPECT_EQ(S(p.caminho), caso.caminho);
        EXPECT_TRUE(p.corpo.startsWith(QString::fromLatin1(caso.raiz))) << S(p.corpo);
        // The middleware receives the request unsigned.
        EXPECT_FALSE(p.corpo.contains(QStringLiteral("<Signature")));
        EXPECT_FALSE(p.corpo.contains(QStringLiteral("@Versao@")));
    }
    // The last request is the distribution call, whose NSU 7 is sent zero-padded to 15 digits.
    EXPECT_TRUE(fake.Pedidos().last().corpo.contains(QStringLiteral("<ultNSU>000000000000007</ultNSU>")));
}

TEST_F(MiddlewareTest, FalhasDoMiddlewareLevantamExcecao)
{
    // /erro answers 500, and /lixo answers 200 with a body that is not the expected envelope.
    fake.Responde(QStringLiteral("/erro"), 500, QStringLiteral("falhou"));
    fake.Responde(QStringLiteral("/lixo"), 200, QStringLiteral("<html>ok</html>"));
    struct Caso {
        const char *nome;
        QString url;
        const char *trecho;
    } casos[] = {
        {"HTTP 500", fake.Url(QStringLiteral("erro")), "o middleware respondeu HTTP 500"},
        {"sem envelope", fake.Url(QStringLiteral("lixo")), "resposta mal formada do middleware"},
        {"sem endereco", QString(), "endereço do serviço não informado"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            QString r;
            DistribuicaoCTe(r, QStringLiteral("4.00"), QStringLiteral("MI"), fake.Url(), 2, 35, 0,
                            QStringLiteral("12345678000195"), caso.url, QString(), QString(), QString());
            ADD_FAILURE() << "sem exceção";
        } catch (const Exception &e) {
            // Every failure message starts with the function name, followed by the cause.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("VornDmsNfeCon.DistribuicaoCTe: "))) << S(e.Message());
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.trecho))) << S(e.Message());
        }
    }
}

TEST_F(MiddlewareTest, VendaMfeEnviaJsonELeOsIdentificadores)
{
    fake.Responde(QStringLiteral("/venda"), 200,
                  QStringLiteral("{\"idPagamento\":\"PG-1\",\"idReferenciaClient\":\"REF-9\"}"),
                  QStringLiteral("application/json"));
    QString retorno, idPagamento, idReferencia;
    // The two monetary arguments map to icmsBase (100.5) and valorTotalVenda (250.25), as the
    // decoded request body shows below. Both identifiers are read from the JSON reply.
    IniciaVendaTolvSat(retorno, fake.Url(QStringLiteral("venda")), QStringLiteral("{A1B2}"), QStringLiteral("EST1"),
                       QStringLiteral("POS-77"), QStringLiteral("12345678000195"), 100.5, 250.25,
                       QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("BRL"), QStringLiteral("false"),
                       QStringLiteral("false"), idPagamento, idReferencia);
    EXPECT_EQ(S(idPagamento), "PG-1");
    EXPECT_EQ(S(idReferencia), "REF-9");
    EXPECT_TRUE(retorno.contains(QStringLiteral("REF-9")));
    const QJsonObject pedido = QJsonDocument::fromJson(fake.Pedidos().last().corpo.toUtf8()).object();
    EXPECT_EQ(S(pedido.value(QStringLiteral("serialPos")).toString()), "POS-77");
    EXPECT_DOUBLE_EQ(pedido.value(QStringLiteral("valorTotalVenda")).toDouble(), 250.25);
    EXPECT_DOUBLE_EQ(pedido.value(QStringLiteral("icmsBase")).toDouble(), 100.5);
    EXPECT_EQ(S(pedido.value(QStringLiteral("codigoMoeda")).toString()), "BRL");

    struct Caso {
        const char *nome;
        int status;
        QString corpo;
        const char *trecho;
    } casos[] = {
        {"resposta que nao e JSON", 200, QStringLiteral("<ok/>"), "resposta mal formada"},
        {"HTTP 500", 500, QStringLiteral("{}"), "HTTP 500"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        fake.Responde(QStringLiteral("/venda"), caso.status, caso.corpo, QStringLiteral("application/json"));
        // The identifier outputs are preset so the check at 745 can show a failed call leaves them
        // unchanged.
        QString a = QStringLiteral("antes"), b = QStringLiteral("antes");
        try {
            IniciaVendaTolvSat(retorno, fake.Url(QStringLiteral("venda")), QString(), QString(), QString(), QString(), 0,
                               0, QString(), QString(), QString(), QString(), QString(), a, b);
            ADD_FAILURE() << "sem exceção";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.trecho))) << S(e.Message());
        }
        EXPECT_EQ(S(a), "antes");
    }
}

TEST_F(MiddlewareTest, ConciliacaoMfeDevolveOTextoDoServico)
{
    const QString resposta = QStringLiteral("[{\"idPagamento\":\"PG-1\",\"autorizacao\":\"123\"}]");
    fake.Responde(QStringLiteral("/conciliacao"), 200, resposta, QStringLiteral("application/json"));
    QString retorno, saida;
    // The query string in the address is kept, the call is a GET, and the key goes in the "chave"
    // header. The reply body is returned verbatim.
    ConciliarCFeMFE(retorno, fake.Url(QStringLiteral("conciliacao?data=2026-01-10")), kChave, saida);
    EXPECT_EQ(S(saida), S(resposta));
    EXPECT_EQ(S(fake.Pedidos().last().metodo), "GET");
    EXPECT_EQ(S(fake.Pedidos().last().cabecalhos.value(QStringLiteral("chave"))), S(kChave));

    fake.Responde(QStringLiteral("/conciliacao"), 404, QStringLiteral("{}"), QStringLiteral("application/json"));
    // A 404 reply raises Exception.
    EXPECT_THROW(ConciliarCFeMFE(retorno, fake.Url(QStringLiteral("conciliacao")), kChave, saida), Exception);
}

TEST_F(MiddlewareTest, DistribuicaoDomeDevolveNullOuEnvelope)
{
    struct Caso {
        const char *nome;
        QString resposta;
        QString corpo;
        // A null expectation means the call must raise Exception.
        const char *esperado; // nullptr: raises
    } casos[] = {
        {"sem documentos", QStringLiteral("null"), QStringLiteral("{\"nsu\":1}"), "null"},
        {"envelope", kEnvelope, QStringLiteral("{\"nsu\":1}"), "envelope"},
        {"resposta estranha", QStringLiteral("{\"x\":1}"), QStringLiteral("{\"nsu\":1}"), nullptr},
        {"corpo JSON mal formado", kEnvelope, QStringLiteral("{nsu"), nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        fake.Responde(QStringLiteral("/dome"), 200, caso.resposta, QStringLiteral("application/json"));
        QString r;
        // A "null" reply or an envelope is returned as is. Other JSON and a malformed request body
        // raise Exception.
        if (!caso.esperado) {
            EXPECT_THROW(DistribuicaoDome(r, 1, 2, fake.Url(QStringLiteral("dome")), QStringLiteral("DM"),
                                          QStringLiteral("12345678000195"), caso.corpo),
                         Exception);
            continue;
        }
        DistribuicaoDome(r, 1, 2, fake.Url(QStringLiteral("dome")), QStringLiteral("DM"),
                         QStringLiteral("12345678000195"), caso.corpo);
        EXPECT_EQ(S(r), S(caso.resposta));
        // The second numeric argument, 2, is sent in the "revenda" header, and the body is posted
        // unchanged.
        EXPECT_EQ(S(fake.Pedidos().last().cabecalhos.value(QStringLiteral("revenda"))), "2");
        EXPECT_EQ(S(fake.Pedidos().last().corpo), S(caso.corpo));
    }
}

TEST_F(MiddlewareTest, AcessoInternet)
{
    QString fechada;
    {
        // The temporary server is destroyed at the end of the block, so its address points to a
        // port no longer listening.
        ServicoHttpFake temporario;
        fechada = temporario.Url(QStringLiteral("ping"));
    }
    struct Caso {
        const char *nome;
        QString url;
        const char *esperado; // nullptr: raises
    } casos[] = {
        {"endereco que responde, mesmo com 404", fake.Url(QStringLiteral("ping")), "S"},
        {"porta fechada", fechada, "N"},
        {"endereco vazio", QString(), nullptr},
        {"esquema que nao e http", QStringLiteral("ftp://127.0.0.1/"), nullptr},
    };
    // A server that answers at all, even with 404, gives "S" and a closed port gives "N". An empty
    // address or a scheme other than http raises Exception.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString r;
        if (!caso.esperado) {
            EXPECT_THROW(AcessoInternet(r, QStringLiteral("MI"), caso.url), Exception);
            continue;
        }
        AcessoInternet(r, QStringLiteral("MI"), caso.url);
        EXPECT_EQ(S(r), caso.esperado);
    }
}

} // namespace

namespace {

// Without code or environment settings, the defaults are a 60-second limit and event version 1.00.
// The environment is read on each call, and a limit of "0" is ignored. A configuration defined in
// code replaces the whole configuration, so ArquivoCA is empty even though the variable is still
// set.
TEST(ConfiguracaoNfeCon, CodigoVenceAmbienteQueVencePadrao)
{
    LimpaConfiguracaoNfeCon();
    qunsetenv("OMBREXA_NFE_CA");
    qunsetenv("OMBREXA_NFE_TEMPO_LIMITE");
    qunsetenv("OMBREXA_NFE_VERSAO_EVENTO");
    EXPECT_EQ(ConfiguracaoNfeCon().TempoLimiteSegundos, 60);
    EXPECT_EQ(S(ConfiguracaoNfeCon().VersaoEvento), "1.00");

    qputenv("OMBREXA_NFE_CA", "/tmp/ca-teste.pem");
    qputenv("OMBREXA_NFE_TEMPO_LIMITE", "7");
    qputenv("OMBREXA_NFE_VERSAO_EVENTO", "1.01");
    EXPECT_EQ(S(ConfiguracaoNfeCon().ArquivoCA), "/tmp/ca-teste.pem");
    EXPECT_EQ(ConfiguracaoNfeCon().TempoLimiteSegundos, 7);
    EXPECT_EQ(S(ConfiguracaoNfeCon().VersaoEvento), "1.01");
    qputenv("OMBREXA_NFE_TEMPO_LIMITE", "0"); // not a usable limit: the default stays
    EXPECT_EQ(ConfiguracaoNfeCon().TempoLimiteSegundos, 60);

    TConfiguracaoNfeCon definida;
    definida.TempoLimiteSegundos = 3;
    DefineConfiguracaoNfeCon(definida);
    EXPECT_EQ(ConfiguracaoNfeCon().TempoLimiteSegundos, 3);
    EXPECT_EQ(S(ConfiguracaoNfeCon().ArquivoCA), "");
    // The configuration and variables are cleared at the end so later tests see the defaults.
    LimpaConfiguracaoNfeCon();
    qunsetenv("OMBREXA_NFE_CA");
    qunsetenv("OMBREXA_NFE_TEMPO_LIMITE");
    qunsetenv("OMBREXA_NFE_VERSAO_EVENTO");
}

} // namespace
