/*
 * Checks how the general module opens web screens, a browser page, two partner portals and two
 * HTTP API calls. Every launch is captured in lancados as a program name plus an argument list.
 * Token and Decodificado read the login token and URL parameters back out of the captured address.
 * The API tests configure replies on api for one route, call BuscaCodCliente or
 * CancelaNotaEntradaLoteXml, and check both the returned value and the request sent.
 */
#include "app/dm_conexao.h"
#include "data/tipos_web.h"
#include "tests/data/apoio_web.h"

using namespace ombrexa;

namespace {

class TelasWeb : public teste::AmbienteWeb {
protected:
    // QStringList::value returns an empty string when the index is out of range, so with no launch
    // or no argument the checks fail on content rather than by indexing an empty list.
    QString Endereco() const { return lancados.empty() ? QString() : lancados.back().argumentos.value(0); }
};

} // namespace

// An empty application name falls back to the main application. A named application puts its own
// name in the address path, before the hash route that receives the token.
TEST_F(TelasWeb, TokenCarriesTheLoginDataAndTheAddressItsApplication)
{
    struct Caso {
        const char *aplicacao;
        const char *inicio;
    } casos[] = {
        {"", "--app=http://front.local/VornDMSPrincipal/#/externallogin?token="},
        {"VornDMSPrincipal", "--app=http://front.local/VornDMSPrincipal/#/externallogin?token="},
        {"VornDMSOficina", "--app=http://front.local/VornDMSOficina/#/externallogin?token="},
        {"VornDMSFabrica", "--app=http://front.local/VornDMSFabrica/#/externallogin?token="},
    };
    // The password mixes spaces and accents and is long enough for the token encoder to break
    // lines. This lets the test check that no CR or LF reaches the address.
    apl.SetsPbSenhaUsuario(QStringLiteral("Sênha com espaço e acentos longa o bastante para quebrar a linha"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.aplicacao);
        // lancados is cleared on each pass, so the size check counts only this call's launch.
        lancados.clear();
        geral().sPvAplicacaoWeb = QString::fromLatin1(c.aplicacao);
        geral().AbreMenuWeb(QStringLiteral("ped-consulta"));
        ASSERT_EQ(lancados.size(), 1u);
        EXPECT_EQ(lancados[0].programa, QStringLiteral("chrome.exe"));
        ASSERT_EQ(lancados[0].argumentos.size(), 1);
        EXPECT_TRUE(Endereco().startsWith(QString::fromLatin1(c.inicio))) << Endereco().toStdString();
        // The encoder's line breaks never reach the address.
        EXPECT_FALSE(Endereco().contains(QLatin1Char('\r')) || Endereco().contains(QLatin1Char('\n')));
        EXPECT_FALSE(Endereco().contains(QLatin1String("urlParams")));
        // The token holds exactly five top-level keys: empresa, revenda, user (an object with
        // login and senha), pathFrontend, and data, which is present with a JSON null.
        const IJsonObject token = Token();
        EXPECT_EQ(token->AsObject()->Count(), 5);
        EXPECT_EQ(token->GetI(QStringLiteral("empresa")), 1);
        EXPECT_EQ(token->GetI(QStringLiteral("revenda")), 2);
        EXPECT_EQ(token->GetS(QStringLiteral("user.login")), QStringLiteral("JOAO"));
        EXPECT_EQ(token->GetS(QStringLiteral("user.senha")), apl.sPbSenhaUsuario());
        EXPECT_EQ(token->GetS(QStringLiteral("pathFrontend")), QStringLiteral("ped-consulta"));
        EXPECT_TRUE(token->AsObject()->Exists(QStringLiteral("data")));
        EXPECT_EQ(JsonTypeOf(token->GetO(QStringLiteral("data"))), stNull);
    }
    // The token text is exactly the JSON of the login data.
    geral().sPvAplicacaoWeb.clear();
    apl.SetsPbSenhaUsuario(QString());
    geral().AbreMenuWeb(QStringLiteral("r"));
    EXPECT_EQ(Decodificado(QStringLiteral("token")),
              QStringLiteral(R"({"pathFrontend":"r","revenda":2,"empresa":1,"user":{"login":"JOAO","senha":""},"data":null})"));
}

TEST_F(TelasWeb, ParametersOfTheScreen)
{
    struct Caso {
        QStringList parametros;
        const char *lista;
    } casos[] = {
        {{QStringLiteral("A")}, "[A]"},
        {{QStringLiteral("A"), QString(), QStringLiteral("B")}, "[\"A\",\"B\"]"},
        {{QStringLiteral("12"), QStringLiteral("x y")}, "[\"12\",\"x y\"]"},
        {{QString()}, "[]"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lista);
        geral().AbreMenuWeb(QStringLiteral("m"), c.parametros);
        EXPECT_EQ(Decodificado(QStringLiteral("urlParams")), QString::fromLatin1(c.lista));
        // The parameters go in a separate urlParams query item after the token.
        EXPECT_TRUE(Endereco().contains(QLatin1String("&urlParams=")));
    }
}

TEST_F(TelasWeb, UsersBrowserIsStartedAsOneProgramWhateverItsPath)
{
    // The whole configured path, spaces and the text that looks like an option included, must stay
    // the program name and not be split into arguments.
    apl.SetNavegadorPadrao(QStringLiteral("/opt/Meu Navegador/navegador --perigo"));
    geral().AbreMenuWeb(QStringLiteral("m"));
    ASSERT_EQ(lancados.size(), 1u);
    EXPECT_EQ(lancados[0].programa, QStringLiteral("/opt/Meu Navegador/navegador --perigo"));
    // The configured browser still gets a single argument: the application address.
    EXPECT_EQ(lancados[0].argumentos.size(), 1);

    // The other openers use the system's browser.
    lancados.clear();
    geral().AbrirNavegador(QStringLiteral("http://x/a"), QStringLiteral("?b=1"));
    ASSERT_EQ(lancados.size(), 1u);
    EXPECT_EQ(lancados[0].programa, QStringLiteral("chrome.exe"));
    EXPECT_EQ(lancados[0].argumentos, QStringList{QStringLiteral("--app=http://x/a?b=1")});
}

TEST_F(TelasWeb, ModuleWebApplicationOpensOnlyWhenTheBranchHasIt)
{
    // Menu 70000 is enabled for company 1, branch 2. Menu 80000 exists only for branch 9.
    banco.Executa(QStringLiteral("insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2);"
                                 "insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (80000, 1, 9)"));
    struct Caso {
        const char *sistema;
        bool abre;
        const char *aplicacao;
    } casos[] = {{"FO", true, "VornDMSOficina"}, {"VEP", false, ""}, {"FAA", false, ""}, {"XX", false, ""}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sistema);
        lancados.clear();
        // The application name is cleared on each pass, so an empty result shows the call set
        // nothing.
        geral().sPvAplicacaoWeb.clear();
        apl.SetSistema(QString::fromLatin1(c.sistema));
        EXPECT_EQ(geral().AbrirWebControleMenus(), c.abre);
        EXPECT_EQ(lancados.size(), c.abre ? 1u : 0u);
        EXPECT_EQ(geral().sPvAplicacaoWeb, QString::fromLatin1(c.aplicacao));
        if (c.abre) {
            EXPECT_TRUE(Endereco().startsWith(QStringLiteral("--app=http://front.local/VornDMSOficina/#/externallogin")));
            // The module application opens with an empty pathFrontend, that is, at the
            // application's start and not at a specific screen.
            EXPECT_EQ(Token()->GetS(QStringLiteral("pathFrontend")), QString());
        }
    }
}

TEST_F(TelasWeb, MicrosoftMailSettingsAlwaysUseTheMainApplication)
{
    // A different application and a user browser are set here to show that neither is used for the
    // mail OAuth2 settings screen.
    geral().sPvAplicacaoWeb = QStringLiteral("VornDMSFabrica");
    apl.SetNavegadorPadrao(QStringLiteral("outro"));
    geral().ConfiguracaoMicrosoftOAuth2();
    ASSERT_EQ(lancados.size(), 1u);
    EXPECT_EQ(lancados[0].programa, QStringLiteral("chrome.exe"));
    EXPECT_TRUE(Endereco().startsWith(QStringLiteral("--app=http://front.local/VornDMSPrincipal/#/externallogin?token=")));
    // The screen's route is fixed, whatever path the caller had before.
    EXPECT_EQ(Token()->GetS(QStringLiteral("pathFrontend")), QStringLiteral("mnt-email-microsoft-oauth2"));
}

TEST_F(TelasWeb, AvonalePortalLinks)
{
    // Branch 2 uses the integration and has a URL. Branch 3 has a URL but its flag is N. Seller 5
    // has CPF 123; seller 6 has none.
    banco.Executa(QStringLiteral(
        "insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) values (1, 2, 'S', 'http://fi.avonale');"
        "insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) values (1, 3, 'N', 'http://nao');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 2, 5, 123);"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR) values (1, 2, 6)"));
    const QString base = QStringLiteral("http://fi.avonale/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");
    const QString semUrl = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
    const QString semCpf = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
    struct Caso {
        const char *tipo;
        const char *cnpj;
        int vendedor;
        int revenda;
        int proposta;
        bool resposta;
        QString mensagem;
        QString link; // empty: nothing is started
    } casos[] = {
        {"I", "111", 5, 2, 9, true, {}, base + QStringLiteral("Proposta=9,cpf=00000000123,CnpjLoja=111")},
        {"I", "111", 5, 2, 0, false, QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado."), {}},
        {"S", "111", 5, 2, 0, true, {}, base + QStringLiteral("Proposta=0,cpf=00000000123,CnpjLoja=111")},
        {"M", "111", 5, 2, 0, true, {}, base + QStringLiteral("monitoracao=true,cpf=00000000123,CnpjLoja=111")},
        {"OD", "111", 5, 2, 0, true, {}, base + QStringLiteral("novodespachante=true,cpf=00000000123,CnpjLoja=111")},
        {"MD", "111", 5, 2, 0, true, {}, base + QStringLiteral("despachantemonitoracao=true,cpf=00000000123,CnpjLoja=111")},
        {"S", "111", 6, 2, 0, false, semCpf, {}},
        {"M", "", 5, 2, 0, false, semCpf, {}},
        {"X", "111", 5, 2, 0, true, {}, {}},
        {"S", "111", 5, 3, 0, false, semUrl, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.vendedor));
        lancados.clear();
        // The message starts as "antiga", so a successful case proves the call overwrites it with
        // an empty string.
        QString mensagem = QStringLiteral("antiga");
        EXPECT_EQ(geral().IntegracaoFIAvonale(QString::fromLatin1(c.tipo), QString::fromLatin1(c.cnpj), c.vendedor, 1,
                                              c.revenda, c.proposta, false, mensagem),
                  c.resposta);
        EXPECT_EQ(mensagem, c.mensagem);
        // The size is asserted before indexing, so a missing launch stops this case instead of
        // reading past the end.
        ASSERT_EQ(lancados.size(), c.link.isEmpty() ? 0u : 1u);
        if (!c.link.isEmpty()) {
            EXPECT_EQ(lancados[0].programa, QStringLiteral("chrome.exe"));
            EXPECT_EQ(lancados[0].argumentos, QStringList{c.link});
        }
    }
}

TEST_F(TelasWeb, ItauPanelAddress)
{
    // Branch 2's URL is mixed-case. Branch 3's URL holds only blanks, and branch 4 has no row.
    banco.Executa(QStringLiteral(
        "insert into GER_REVENDA (EMPRESA, REVENDA, WS_CAPTURA_LEADS_ITAU) values (1, 2, 'HTTPS://Leads.Itau/Captura-Lead.HTML');"
        "insert into GER_REVENDA (EMPRESA, REVENDA, WS_CAPTURA_LEADS_ITAU) values (1, 3, '  ')"));
    // The same CNPJ is used for both CNPJPDV and CNPJCORBAN in the expected address.
    apl.SetCNPJ(QStringLiteral("12345678000199"));
    struct Caso {
        int revenda;
        int usuario;
        bool resposta;
        const char *endereco;
    } casos[] = {
        {2, 7, true, "https://leads.itau/dashboard-cross.html?&CNPJPDV=12345678000199&CNPJCORBAN=12345678000199&Usuario=GERENTE"},
        {2, 0, true, "https://leads.itau/dashboard-cross.html?&CNPJPDV=12345678000199&CNPJCORBAN=12345678000199&Usuario=MASTER"},
        {3, 7, false, ""},
        {4, 7, false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.revenda);
        lancados.clear();
        QString mensagem;
        EXPECT_EQ(geral().IntegracaoItauPainelDeControle(1, c.revenda, c.usuario, mensagem), c.resposta);
        // A blank URL and a missing branch row give the same message and launch nothing.
        if (!c.resposta) {
            EXPECT_EQ(mensagem, QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba "
                                               "<iCarros/Itaú> campo \"URL Captura de Leads\"."));
            EXPECT_TRUE(lancados.empty());
            continue;
        }
        EXPECT_TRUE(mensagem.isEmpty());
        ASSERT_EQ(lancados.size(), 1u);
        // This panel opens with the system's opener and not with a browser program.
        EXPECT_EQ(lancados[0].programa, AbridorDoSistema());
        EXPECT_EQ(lancados[0].argumentos, QStringList{QString::fromLatin1(c.endereco)});
    }
}

TEST_F(TelasWeb, CustomerLookUpByCpfNeverRaises)
{
    const QString rota = QStringLiteral("/GerLogLgpd/BuscaCodCliente/");
    // A bare number in the body becomes the customer code. A JSON string or a 404 reply both give
    // 0 instead of throwing.
    api.Sucesso(rota + QStringLiteral("12345678900"), "42");
    api.Sucesso(rota + QStringLiteral("11122233344"), "\"quarenta\"");
    api.ErroTexto(rota + QStringLiteral("99999999999"), 404, "não achei");
    EXPECT_EQ(geral().BuscaCodCliente(QStringLiteral("12345678900")), 42);
    EXPECT_EQ(geral().BuscaCodCliente(QStringLiteral("11122233344")), 0);
    EXPECT_EQ(geral().BuscaCodCliente(QStringLiteral("99999999999")), 0);
    // Characters of the CPF cannot change the route.
    geral().BuscaCodCliente(QStringLiteral("1/../x?y=1"));
    const auto chamadas = api.Chamadas();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.back().Alvo, QStringLiteral("/GerLogLgpd/BuscaCodCliente/1%2F..%2Fx%3Fy%3D1"));
    EXPECT_TRUE(chamadas.back().Consulta.isEmpty());
    api.Fecha();
    // Once the API is closed, the lookup still returns 0 rather than raising.
    EXPECT_EQ(geral().BuscaCodCliente(QStringLiteral("12345678900")), 0);
}

TEST_F(TelasWeb, CancelledInboundInvoiceIsReported)
{
    const QString rota = QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema");
    NotaFiscalModel nota;
    nota.Empresa = 1;
    nota.Revenda = 2;
    nota.NumeroNotaFiscal = 123;
    nota.SerieNotaFiscal = QStringLiteral("1");
    nota.TipoTransacao = QStringLiteral("E21");
    nota.Contador = 4;
    nota.ChaveAcessoNfe = QStringLiteral("3526");
    nota.UsuarioCancelamento = 7;
    // A plain true or an object with sucesso true counts as success. A false body fails. A 400
    // error fails even when its message text is true.
    const std::pair<std::function<void()>, bool> casos[] = {
        {[&] { api.Sucesso(rota, "true"); }, true},
        {[&] { api.Sucesso(rota, "{\"sucesso\":true}"); }, true},
        {[&] { api.Sucesso(rota, "false"); }, false},
        {[&] { api.ErroComMensagem(rota, 400, QStringLiteral("true")); }, false},
    };
    for (const auto &[prepara, esperado] : casos) {
        prepara();
        EXPECT_EQ(geral().CancelaNotaEntradaLoteXml(nota), esperado);
    }
    // front() is the first call recorded for the route. Every case sends the same note, so any
    // call would show the same body.
    const auto chamada = api.ChamadasDe(rota).front();
    EXPECT_EQ(chamada.Metodo, QStringLiteral("POST"));
    const IJsonObject corpo = TJsonObject::ParseString(QString::fromUtf8(chamada.Corpo), true, false);
    // The body carries exactly the eight fields set on the model: company, branch, number, series,
    // transaction, counter, access key and cancelling user.
    EXPECT_EQ(corpo->AsObject()->Count(), 8);
    EXPECT_EQ(corpo->GetI(QStringLiteral("NumeroNotaFiscal")), 123);
    EXPECT_EQ(corpo->GetS(QStringLiteral("TipoTransacao")), QStringLiteral("E21"));
    EXPECT_EQ(corpo->GetI(QStringLiteral("UsuarioCancelamento")), 7);
}
