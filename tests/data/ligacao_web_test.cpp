/*
 * Tests the general data module's calls to a stubbed web API: JSON requests and their trace lines,
 * token authentication, the build-age check, cached web menus, opening web menus in the browser,
 * the system log post, the credit-limit queue and error rows. Each test prepares the fixture's api
 * stub, banco database and apl application state, calls geral(), dmGeralServer or dmFuncoesGerais,
 * and then checks the recorded calls, dialogs or table rows. LinhasWeb reads the connection
 * monitor's trace, so a test that uses it must turn the monitor on and clear TraceList before each
 * request.
 */
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_web.h"
#include "util/datas.h"
#include "util/requisicao_http.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace ombrexa;

namespace {

// Adds helpers over the web environment that read the request trace, set the processing date and
// count error rows.
class LigacaoWeb : public teste::AmbienteWeb {
protected:
    // The trace lines that the requests wrote (the statements the trace also holds are left out).
    QStringList LinhasWeb() const
    {
        QStringList linhas;
        static const QRegularExpression web(QStringLiteral("-  ((GET|POST|PUT|DELETE) - |Request: |Response: )"));
        for (const QString &l : dmConexao->SQLMonitor1.TraceList)
            if (web.match(l).hasMatch())
                linhas << l.mid(l.indexOf(QStringLiteral("-  ")) + 3);
        return linhas;
    }
    // Converts the date to a TDateTime and makes it the processing date that the build check
    // measures age against.
    void Processamento(const QDate &data) { apl.SetDataProcessamento(ToDateTime(data)); }
    // Counts every row of GER_LOG_ERRO, so callers compare it with a running total.
    int LinhasErro() { return banco.Conta(QStringLiteral("GER_LOG_ERRO")); }
};

// Routes that the stub answers. The menu route ends in "/" because the tests read its query string
// on its own.
const QString kMenus = QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/");
const QString kInfo = QStringLiteral("/Geral/InfoAplicacao/Obter");

} // namespace

// With the trace on, a request writes a verb line and a Request line when it has a body, plus a
// Response line when the reply is not empty. With the trace off it writes nothing. The lines are
// the same whether or not the request is authenticated.
TEST_F(LigacaoWeb, JsonRequestTraceLinesOnlyWhileTheTraceIsOn)
{
    api.Sucesso(QStringLiteral("/cheio"), "{\"ok\":true}");
    api.Vazio(QStringLiteral("/vazio"));
    struct Caso {
        bool trace;
        const char *rota;
        const char *corpo;
        QStringList esperadas;
    } casos[] = {
        {false, "/cheio", "{\"a\":1}", {}},
        {true, "/cheio", "", {QStringLiteral("GET - %1/cheio"), QStringLiteral("Response: {\"ok\":true}")}},
        {true, "/cheio", "{\"a\":1}",
         {QStringLiteral("POST - %1/cheio"), QStringLiteral("Request: {\"a\":1}"), QStringLiteral("Response: {\"ok\":true}")}},
        {true, "/vazio", "{\"a\":1}", {QStringLiteral("POST - %1/vazio"), QStringLiteral("Request: {\"a\":1}")}},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(std::string(c.rota) + " " + c.corpo);
        dmConexao->HabilitaMonitor(c.trace);
        // An empty body, whose first char is the terminator, sends GET. Any other body sends POST.
        const QString metodo = *c.corpo ? QStringLiteral("POST") : QStringLiteral("GET");
        for (const bool autenticada : {false, true}) {
            // Cleared before each request so that only this request's lines are compared.
            dmConexao->SQLMonitor1.TraceList.clear();
            geral().RequisicaoJSON(api.Base() + QLatin1String(c.rota), metodo, QString::fromLatin1(c.corpo), true,
                                   autenticada);
            QStringList esperadas;
            for (const QString &e : c.esperadas)
                esperadas << (e.contains(QLatin1String("%1")) ? e.arg(api.Base()) : e);
            EXPECT_EQ(LinhasWeb(), esperadas) << autenticada;
        }
    }
    // Turned off so that later tests do not keep writing trace lines.
    dmConexao->HabilitaMonitor(false);
}

// The user row holds the password only in encrypted form. The test expects an authenticated
// request to leave the plain password in apl and to send the stub's bearer token and the user code
// as headers.
TEST_F(LigacaoWeb, AuthenticatedRouteAndThePasswordKeptInTheUserRow)
{
    api.Sucesso(QStringLiteral("/Pecas/Consulta"), "1");
    banco.Executa(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA) values (7, 'JOAO', '%1')")
                      .arg(Cript(QStringLiteral("Guardada9"))));
    api.Credenciais(QStringLiteral("JOAO"), QStringLiteral("Guardada9"));
    // Emptied so that the password can only come from the GER_USUARIO row.
    apl.SetsPbSenhaUsuario(QString());

    // A URL under the base loses "<base>/"; one outside it goes as the route unchanged.
    geral().RequisicaoJSON(api.Base() + QStringLiteral("/Pecas/Consulta"), QStringLiteral("GET"), QString(), true, true);
    // A route without the base, which the comment above says is sent unchanged.
    geral().RequisicaoJSON(QStringLiteral("Pecas/Consulta"), QStringLiteral("GET"), QString(), true, true);
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("Guardada9"));
    const auto chamadas = api.ChamadasDe(QStringLiteral("/Pecas/Consulta"));
    // Both URL forms must reach the same stub route.
    ASSERT_EQ(chamadas.size(), 2u);
    for (const auto &c : chamadas) {
        EXPECT_EQ(c.Cabecalho("Authorization"), QStringLiteral("bearer tok-123"));
        EXPECT_EQ(c.Cabecalho("CodUser"), QStringLiteral("7"));
    }
    // One token request per authenticated call, so two calls give two token requests.
    EXPECT_EQ(api.ChamadasDe(QStringLiteral("/token")).size(), 2u);
}

// With the processing date set to 2026-03-20, a build dated 2026-03-10 (ten days earlier) is
// current, while one dated 2026-03-09 (eleven days earlier) is outdated. The cases also show that
// a suffix after the eight-digit date, such as "-1842" or ".5", does not stop the date from being
// read.
TEST_F(LigacaoWeb, BuildCheckCountsTenDaysAsCurrent)
{
    Processamento(QDate(2026, 3, 20));
    struct Caso {
        const char *build;
        bool desatualizado;
    } casos[] = {{"20260309-1842", true}, {"20260310.5", false}, {"20260319", false}, {"20250101", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.build);
        api.Sucesso(kInfo, QByteArray("{\"versaoBuildAplicacao\":\"") + c.build + "\"}");
        EXPECT_EQ(geral().VornDMSWebDesatualizado(), c.desatualizado);
    }
    // A check that answers, current or not, writes no error row.
    EXPECT_EQ(LinhasErro(), 0);
    // Only the last call is inspected. Every case goes to the same route.
    const auto chamada = api.ChamadasDe(kInfo).back();
    EXPECT_EQ(chamada.Metodo, QStringLiteral("GET"));
    EXPECT_TRUE(chamada.TemCabecalho("Authorization"));
}

// Four failures are covered: invalid JSON, HTTP 500 with a message, a build that is not a date,
// and a date with month 13. Each one must make the check answer false and add exactly one error
// row.
TEST_F(LigacaoWeb, BuildCheckFailureWritesItsErrorRowAndAnswersFalse)
{
    Processamento(QDate(2026, 3, 20));
    const std::function<void()> falhas[] = {
        [&] { api.JsonInvalido(kInfo); },
        [&] { api.ErroComMensagem(kInfo, 500, QStringLiteral("indisponível")); },
        [&] { api.Sucesso(kInfo, "{\"versaoBuildAplicacao\":\"versao-nova\"}"); },
        [&] { api.Sucesso(kInfo, "{\"versaoBuildAplicacao\":\"20261399\"}"); },
    };
    int linhas = 0;
    for (const auto &prepara : falhas) {
        prepara();
        EXPECT_FALSE(geral().VornDMSWebDesatualizado());
        // The row count is cumulative, so after the n-th failure there must be n rows.
        EXPECT_EQ(LinhasErro(), ++linhas);
    }
    QSqlQuery q(banco.Conexao());
    // Ordered by ID, so the first row comes from the invalid-JSON case and the second from the
    // HTTP 500 case.
    ASSERT_TRUE(q.exec(QStringLiteral("select USUARIO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, VORN_DMS "
                                      "from GER_LOG_ERRO order by ID_LOG_ERRO")));
    ASSERT_TRUE(q.next());
    // User 7, company 1 and branch 2 come from the fixture's application state. SQL stays null and
    // a fixed message is written.
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("udmGeral"));
    EXPECT_FALSE(q.value(2).toString().isEmpty());
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(q.value(4).toString(),
              QStringLiteral("Não foi possível verificar a versão do Vorn DMS Web na abertura do programa."));
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toInt(), 2);
    // Compared after trimming, so trailing blanks in the stored value do not matter.
    EXPECT_EQ(q.value(7).toString().trimmed(), QStringLiteral("N"));
    ASSERT_TRUE(q.next());
    // The error text of the HTTP 500 reply reaches the EMESSAGE column.
    EXPECT_TRUE(q.value(2).toString().contains(QStringLiteral("indisponível")));
}

// The menu list is loaded once per company, branch and user. After each lookup, sPvAplicacaoWeb
// holds the application of the menu that was found, or is empty when none was found.
TEST_F(LigacaoWeb, WebMenusAreCachedPerCompanyBranchAndUser)
{
    // The first entry has its id as text, the second has an id that is not a number, and the third
    // has a numeric id.
    api.Sucesso(kMenus, R"([{"menu":"15020","menuPai":"15000","desMenu":"Pedidos","rota":"ped","aplicacao":"VornDMSOficina"},
                            {"menu":"mnt-x","aplicacao":"VornDMSFabrica"},
                            {"menu":77,"aplicacao":"VornDMSVeiculos"}])");
    EXPECT_TRUE(geral().MenuDisponivelWEB(15020, 0));
    EXPECT_EQ(geral().sPvAplicacaoWeb, QStringLiteral("VornDMSOficina"));
    EXPECT_TRUE(geral().MenuDisponivelWEB(77, 40)); // numbers as well as texts; a parent changes nothing cached
    EXPECT_EQ(geral().sPvAplicacaoWeb, QStringLiteral("VornDMSVeiculos"));
    EXPECT_FALSE(geral().MenuDisponivelWEB(555, 0)); // the id that is not a number is skipped, not raised
    EXPECT_EQ(geral().sPvAplicacaoWeb, QString());
    auto chamadas = api.ChamadasDe(kMenus);
    ASSERT_EQ(chamadas.size(), 1u);
    // A parent of 0 leaves menupai out of the query.
    EXPECT_EQ(chamadas[0].Consulta, QStringLiteral("empresa=1&revenda=2&usuario=7"));
    EXPECT_EQ(chamadas[0].Cabecalho("CodUser"), QStringLiteral("7"));

    // Each change of company, branch or user forces a new load. menupai is added to the query only
    // when the parent is not 0, as with 40 and 1 here.
    struct Troca {
        std::function<void()> aplica;
        int menuPai;
        const char *consulta;
    } trocas[] = {
        {[&] { apl.SetEmpresa(3); }, 40, "empresa=3&revenda=2&usuario=7&menupai=40"},
        {[&] { apl.SetRevenda(5); }, 0, "empresa=3&revenda=5&usuario=7"},
        {[&] { apl.SetUsuario(8); }, 1, "empresa=3&revenda=5&usuario=8&menupai=1"},
    };
    for (const Troca &t : trocas) {
        t.aplica();
        EXPECT_TRUE(geral().MenuDisponivelWEB(15020, t.menuPai));
        chamadas = api.ChamadasDe(kMenus);
        EXPECT_EQ(chamadas.back().Consulta, QString::fromLatin1(t.consulta));
    }
    // One first load plus one load per change: 1 + 3 = 4.
    EXPECT_EQ(api.ChamadasDe(kMenus).size(), 4u);
}

// A failed load shows one dialog that holds the server's text. The empty list is then kept, so a
// later successful stub is never asked and no second dialog appears.
TEST_F(LigacaoWeb, FailedMenuLoadShowsOneMessageAndServesAnEmptyList)
{
    api.ErroTexto(kMenus, 500, "fora do ar");
    EXPECT_FALSE(geral().MenuDisponivelWEB(15020, 0));
    ASSERT_EQ(dialogos.Textos().size(), 1);
    EXPECT_TRUE(dialogos.Textos()[0].startsWith(QStringLiteral("Falha ao carregar os menus Web.")));
    EXPECT_TRUE(dialogos.Textos()[0].contains(QLatin1String("fora do ar")));
    api.Sucesso(kMenus, R"([{"menu":"15020"}])");
    EXPECT_FALSE(geral().MenuDisponivelWEB(15020, 0));
    // Still the single failed call. The cached empty list answered the second lookup.
    EXPECT_EQ(api.ChamadasDe(kMenus).size(), 1u);
    EXPECT_EQ(dialogos.Textos().size(), 1);
}

// VerificaMenuWebEAbreNavegador answers true for a menu in the web list, a menu released in
// GER_USUARIO_MENU, or a web-only id. It opens the browser only when asked to and the menu is
// available, and it shows an error for a web-only id that is not available.
TEST_F(LigacaoWeb, MenuOnTheWebOpensInTheBrowserAndWebOnlyMenusAreRefusedOnTheDesktop)
{
    api.Sucesso(kMenus, R"([{"menu":"15020","aplicacao":"VornDMSPrincipal"}])");
    banco.Executa(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA, PRIVILEGIO) "
                                 "values (7, 4242, 1, 2, 'L');"
                                 "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA, PRIVILEGIO) "
                                 "values (7, 4243, 1, 2, 'N')"));
    // The exact text and type of the refusal dialog for a web-only menu.
    const QString kSoWeb = QStringLiteral("Este menu só pode ser acessado através do Vorn DMS (Web).\r\nContate o "
                                          "administrador do sistema solicitando a instalação/atualização.");
    struct Caso {
        int menu;
        bool abre;
        bool resposta;
        bool lancado;
        bool mensagem;
    } casos[] = {
        {15020, true, true, true, false},  // released on the web
        {15020, false, true, false, false},
        {4242, true, true, true, false},   // released to the user on the desktop's rights
        {15030, true, true, false, true},  // web-only, not released: refused with the message
        {113020, true, true, false, true}, // last web-only id
        {4243, true, false, false, false}, // not released, not web-only
        {15031, true, false, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.menu);
        // Reset before each case, so the counts below cover only that case.
        lancados.clear();
        dialogos.Limpa();
        EXPECT_EQ(geral().VerificaMenuWebEAbreNavegador(c.menu, c.abre, 0), c.resposta);
        EXPECT_EQ(lancados.size(), c.lancado ? 1u : 0u);
        if (c.lancado) {
            // The launched front-end path is the menu number.
            EXPECT_EQ(Token()->GetS(QStringLiteral("pathFrontend")), QString::number(c.menu));
        }
        ASSERT_EQ(dialogos.Registros().size(), c.mensagem ? 1u : 0u);
        if (c.mensagem) {
            EXPECT_EQ(dialogos.Registros()[0].texto, kSoWeb);
            EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
        }
    }

    // Without a web address nothing is asked of the web API; only web-only menus answer true.
    apl.SetURLVornDMS(QString());
    // Recorded calls are cleared, so the check below proves that neither call reached the API.
    api.LimpaChamadas();
    EXPECT_TRUE(geral().VerificaMenuWebEAbreNavegador(15020, true, 0));
    // Released to the user, but not web-only, so without an address it answers false.
    EXPECT_FALSE(geral().VerificaMenuWebEAbreNavegador(4242, true, 0));
    EXPECT_TRUE(api.Chamadas().empty());
}

// Counts every web-only id from 0 to 199999, then checks ids at the edges of the ranges and their
// outside neighbours, including 0 and -1.
TEST_F(LigacaoWeb, WebOnlyListHoldsItsRangesAndNothingBeside)
{
    int total = 0;
    for (int menu = 0; menu < 200000; ++menu)
        total += TdmGeral::MenuSomenteWeb(menu) ? 1 : 0;
    EXPECT_EQ(total, 309);
    for (const int menu : {15020, 15231, 15232, 15233, 82201, 82210, 99070, 111010, 113010, 113020})
        EXPECT_TRUE(TdmGeral::MenuSomenteWeb(menu)) << menu;
    for (const int menu : {15019, 15021, 15230, 15234, 82211, 99071, 113021, 0, -1})
        EXPECT_FALSE(TdmGeral::MenuSomenteWeb(menu)) << menu;
}

// Released menus are kept per user: changing the company still finds the row for company 1, but
// changing the user does not.
TEST_F(LigacaoWeb, ReleasedMenusStayWithTheUserAcrossCompanies)
{
    banco.Executa(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA, PRIVILEGIO) "
                                 "values (7, 4242, 1, 2, 'L')"));
    EXPECT_TRUE(geral().ForcarAberturaMenuWEB(4242));
    apl.SetEmpresa(9);
    EXPECT_TRUE(geral().ForcarAberturaMenuWEB(4242));
    apl.SetUsuario(8);
    EXPECT_FALSE(geral().ForcarAberturaMenuWEB(4242));
    // The web menus of another user must not reuse the released menus of the first.
    apl.SetEmpresa(1);
    apl.SetUsuario(7);
    api.Sucesso(kMenus, "[]");
    // The result is ignored. The call only drives a menu load for each user in turn.
    geral().MenuDisponivelWEB(1, 0);
    apl.SetUsuario(8);
    geral().MenuDisponivelWEB(1, 0);
    // After loads for users 7 and 8, user 8 must still not see user 7's released menu.
    EXPECT_FALSE(geral().ForcarAberturaMenuWEB(4242));
}

// The severity argument picks the route suffix, here /2. The body holds the six other values but
// not the severity.
TEST_F(LigacaoWeb, ApplicationLogLinePostsToItsSeverityRoute)
{
    api.Sucesso(QStringLiteral("/SisLog/GravarLogAplicacaoAsync/2"), "erro ignorado");
    geral().GravaSisLogAsync(1, 2, 7, 30, 4, 2, QStringLiteral("Importação concluída"));
    const auto chamadas = api.ChamadasDe(QStringLiteral("/SisLog/GravarLogAplicacaoAsync/2"));
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].Metodo, QStringLiteral("POST"));
    EXPECT_EQ(chamadas[0].Cabecalho("CodUser"), QStringLiteral("7"));
    const IJsonObject corpo = TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true, false);
    ASSERT_EQ(JsonTypeOf(corpo), stObject);
    // Exactly six members, so the severity is not also sent in the body.
    EXPECT_EQ(corpo->AsObject()->Count(), 6);
    EXPECT_EQ(corpo->GetI(QStringLiteral("Empresa")), 1);
    EXPECT_EQ(corpo->GetI(QStringLiteral("Revenda")), 2);
    EXPECT_EQ(corpo->GetI(QStringLiteral("Usuario")), 7);
    EXPECT_EQ(corpo->GetI(QStringLiteral("Processo")), 30);
    EXPECT_EQ(corpo->GetI(QStringLiteral("Operacao")), 4);
    EXPECT_EQ(corpo->GetS(QStringLiteral("Descricao")), QStringLiteral("Importação concluída"));
}

// A client is queued in REN_LIMITE_CREDITO only when it is asked to check, the client is not 0,
// and the branch has UTILIZA_PLR_API 'S'. A client already queued has its DTA_ENVIO emptied
// instead of getting a second row.
TEST_F(LigacaoWeb, CreditLimitQueue)
{
    banco.Executa(QStringLiteral("insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 2, 'S');"
                                 "insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 3, 'N');"
                                 "insert into REN_PARAMETRO (EMPRESA, REVENDA) values (1, 4);"
                                 "insert into REN_LIMITE_CREDITO (CLIENTE, DTA_ENVIO) values (50, current_timestamp)"));
    struct Caso {
        int revenda;
        int cliente;
        bool verifica;
        // The expected counts are cumulative across cases, because the table is never cleared.
        int linhas;         // rows queued afterwards
        int esperandoEnvio; // rows with DTA_ENVIO empty
    } casos[] = {
        {3, 60, true, 1, 0},  // branch without the integration
        {4, 60, true, 1, 0},  // missing flag counts as "N"
        {2, 60, false, 1, 0}, // not asked to check: nothing
        {2, 0, true, 1, 0},
        {2, 50, true, 1, 1},  // already queued: sent again, no second row
        {2, 60, true, 2, 2},
        {2, 60, true, 2, 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.revenda) + "/" + std::to_string(c.cliente));
        dmGeralServer->GravaLimiteCredito(1, c.revenda, c.cliente, c.verifica);
        // Client 50 already had a sent row, so its case leaves one row waiting. Client 60 then
        // adds a second waiting row, and repeating it adds nothing.
        EXPECT_EQ(banco.Conta(QStringLiteral("REN_LIMITE_CREDITO")), c.linhas);
        EXPECT_EQ(banco.Conta(QStringLiteral("REN_LIMITE_CREDITO"), QStringLiteral("DTA_ENVIO is null")),
                  c.esperandoEnvio);
    }
}

// GravaLogErro stores quotes in the form and message unchanged. It stores a blank SQL as null, and
// a company or branch of 0 makes both columns null. It always fills the user, date and the last
// argument's flag.
TEST_F(LigacaoWeb, ErrorRowOfTheBusinessModule)
{
    struct Caso {
        const char *sql;
        int empresa;
        int revenda;
        bool sqlNulo;
        bool revendaNula;
    } casos[] = {{"select 1", 1, 2, false, false}, {"   ", 1, 2, true, false}, {"x", 5, 0, false, true},
                 {"x", 0, 3, false, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql);
        // Emptied so that each case reads only its own row.
        banco.Executa(QStringLiteral("delete from GER_LOG_ERRO"));
        EXPECT_TRUE(dmFuncoesGerais->GravaLogErro(7, QStringLiteral("frm'X"), QStringLiteral("erro ' aspas"),
                                                  QString::fromLatin1(c.sql), QString(), c.empresa, c.revenda,
                                                  QStringLiteral("S")));
        QSqlQuery q(banco.Conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("select FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, VORN_DMS, "
                                          "USUARIO, DTA_ERRO from GER_LOG_ERRO")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("frm'X"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("erro ' aspas"));
        EXPECT_EQ(q.value(2).isNull(), c.sqlNulo);
        // MENSAGEM was passed as an empty QString and is stored as null.
        EXPECT_TRUE(q.value(3).isNull());
        EXPECT_EQ(q.value(4).isNull(), c.revendaNula);
        EXPECT_EQ(q.value(5).isNull(), c.revendaNula);
        EXPECT_EQ(q.value(6).toString().trimmed(), QStringLiteral("S"));
        EXPECT_EQ(q.value(7).toInt(), 7);
        EXPECT_FALSE(q.value(8).isNull());
    }
}
