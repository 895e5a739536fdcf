/*
 * Decides, on the client side, whether a menu opens in the web front end, and launches the browser
 * for it. A menu counts as web when the web API lists it among the user's released web menus, or
 * when GER_USUARIO_MENU holds a released privilege for it. Both lists are cached on the module:
 * the first per company, branch and user, the second per user. Menus in the fixed web-only table
 * are refused on the desktop with a message. Opening a menu builds an external-login token, a
 * Base64 JSON payload with company, branch, login, password and route, and starts the browser in
 * app mode on that address.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/log_lgpd.h"
#include "data/tipos_web.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/json/base64.h"
#include "util/lancador.h"
#include "util/mensagens.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace ombrexa {

namespace {

// AbreMenuWeb swaps kPrincipal in the configured web URL for another web application's name.
// kFabrica selects the factory login payload.
const QString kPrincipal = QStringLiteral("VornDMSPrincipal");
const QString kFabrica = QStringLiteral("VornDMSFabrica");

// The menus that may only be used on the web, as ascending ranges (first, last).
constexpr std::pair<int, int> kMenusSomenteWeb[] = {
    {15020, 15020}, {15030, 15030}, {15040, 15040}, {15060, 15060}, {15065, 15065}, {15080, 15080}, {15104, 15104},
    {15115, 15115}, {15120, 15120}, {15151, 15151}, {15152, 15152}, {15160, 15160}, {15165, 15165}, {15170, 15170},
    {15175, 15175}, {15180, 15180}, {15185, 15185}, {15192, 15192}, {15200, 15200}, {15210, 15210}, {15215, 15215},
    {15231, 15233}, {15351, 15353}, {15371, 15371}, {15380, 15380}, {15400, 15400}, {15401, 15401}, {18350, 18350},
    {18421, 18424}, {18430, 18432}, {18435, 18435}, {18440, 18440}, {18441, 18441}, {18500, 18500}, {20300, 20300},
    {20822, 20822}, {20823, 20823}, {20852, 20852}, {20910, 20910}, {20915, 20918}, {20920, 20920}, {20924, 20924},
    {20925, 20925}, {20930, 20930}, {20942, 20942}, {20946, 20946}, {20950, 20950}, {20960, 20960}, {20965, 20965},
    {20971, 20971}, {20973, 20973}, {20975, 20975}, {20980, 20980}, {20987, 20987}, {20988, 20988}, {20995, 20995},
    {20996, 20996}, {30805, 30805}, {30810, 30810}, {30820, 30820}, {30830, 30830}, {30840, 30840}, {30845, 30845},
    {30860, 30860}, {30865, 30865}, {30920, 30920}, {52300, 52300}, {52315, 52315}, {55990, 55990}, {58050, 58050},
    {58100, 58100}, {58177, 58177}, {58200, 58200}, {58240, 58240}, {58250, 58250}, {58257, 58259}, {58300, 58300},
    {58349, 58349}, {58400, 58400}, {58454, 58454}, {58500, 58500}, {58535, 58535}, {58540, 58540}, {58545, 58545},
    {58546, 58546}, {58900, 58900}, {60196, 60196}, {60199, 60199}, {60250, 60250}, {60430, 60430}, {60491, 60491},
    {60710, 60710}, {60720, 60720}, {60740, 60740}, {60750, 60750}, {60753, 60753}, {60755, 60755}, {60756, 60756},
    {60785, 60785}, {60790, 60790}, {60795, 60795}, {60799, 60799}, {60811, 60813}, {60822, 60824}, {60826, 60826},
    {60827, 60827}, {60829, 60829}, {60830, 60830}, {60832, 60832}, {60841, 60841}, {60842, 60842}, {60850, 60852},
    {60901, 60901}, {60902, 60902}, {60911, 60911}, {60912, 60912}, {60915, 60918}, {70241, 70241}, {70250, 70250},
    {70410, 70410}, {70422, 70422}, {70562, 70562}, {70563, 70563}, {70790, 70790}, {70822, 70822}, {70905, 70905},
    {71015, 71015}, {71215, 71215}, {71403, 71403}, {71407, 71409}, {71411, 71411}, {71412, 71412}, {71415, 71417},
    {71420, 71420}, {71430, 71430}, {71436, 71438}, {71443, 71443}, {71445, 71445}, {71450, 71450}, {71455, 71455},
    {71457, 71457}, {71460, 71460}, {71463, 71463}, {71465, 71465}, {71468, 71468}, {71472, 71472}, {71474, 71474},
    {71475, 71475}, {71479, 71479}, {71510, 71510}, {71611, 71611}, {82201, 82210}, {82212, 82214}, {82218, 82218},
    {82219, 82219}, {82316, 82316}, {82318, 82318}, {82336, 82336}, {82344, 82344}, {82364, 82364}, {82530, 82530},
    {83095, 83095}, {84110, 84110}, {84140, 84140}, {84160, 84160}, {84210, 84210}, {84230, 84230}, {84250, 84250},
    {84260, 84260}, {84345, 84345}, {84346, 84346}, {85310, 85310}, {85320, 85320}, {85325, 85325}, {86210, 86210},
    {86220, 86220}, {89010, 89010}, {89015, 89015}, {89020, 89020}, {89030, 89030}, {89040, 89040}, {89045, 89045},
    {89050, 89050}, {89051, 89051}, {89070, 89070}, {89090, 89090}, {89095, 89095}, {89100, 89100}, {89104, 89107},
    {89125, 89125}, {89130, 89130}, {89140, 89140}, {89150, 89150}, {89155, 89155}, {89157, 89157}, {89160, 89160},
    {89170, 89170}, {89180, 89180}, {89190, 89190}, {89200, 89200}, {89210, 89210}, {89220, 89220}, {89230, 89230},
    {89240, 89240}, {89250, 89250}, {89260, 89260}, {89310, 89310}, {89903, 89903}, {89904, 89904}, {89950, 89950},
    {91130, 91130}, {91141, 91141}, {91310, 91310}, {91320, 91320}, {91340, 91340}, {91350, 91350}, {91370, 91370},
    {91380, 91380}, {91610, 91610}, {91620, 91620}, {91900, 91900}, {92300, 92300}, {93500, 93500}, {93930, 93930},
    {96130, 96130}, {96245, 96245}, {99005, 99005}, {99010, 99010}, {99020, 99020}, {99022, 99022}, {99025, 99027},
    {99030, 99032}, {99040, 99040}, {99050, 99050}, {99055, 99055}, {99061, 99064}, {99066, 99070}, {99073, 99073},
    {99078, 99078}, {99085, 99085}, {99090, 99090}, {99092, 99092}, {99095, 99095}, {99100, 99100}, {99110, 99110},
    {99112, 99112}, {99115, 99115}, {99116, 99116}, {99121, 99121}, {99211, 99211}, {99215, 99215}, {99217, 99217},
    {111010, 111010}, {113010, 113010}, {113020, 113020},
};

// Prefers the message of the program's own Exception type and falls back to what() for any other
// standard exception.
QString TextoExcecao(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// Base64 as the shared encoder writes it, without its CR LF: browsers drop line breaks from an address, so the web
// front end receives exactly these characters.
QString Base64ParaUrl(const QString &texto)
{
    QString b = CodificaBase64(texto);
    b.remove(QLatin1Char('\r'));
    b.remove(QLatin1Char('\n'));
    return b;
}

// Dados must offer empresa, revenda, user with login and senha, pathFrontend, data and ToJson. The
// login and password are taken from the application, so the token carries the user's credentials
// for the web login.
template <class Dados>
QString JsonExternalLogin(const TAplicacao &apl, const QString &rota, const IJsonObject &dadosTela = {})
{
    Dados dados;
    dados.empresa = apl.Empresa();
    dados.revenda = apl.Revenda();
    dados.user = std::make_unique<typename Dados::Usuario>();
    dados.user->login = apl.LoginUsuario();
    dados.user->senha = apl.sPbSenhaUsuario();
    dados.pathFrontend = rota;
    dados.data = dadosTela;
    return dados.ToJson()->AsString();
}

// One element unchanged; more: each non-empty one in double quotes, separated by commas.
QString TextoParametros(const QStringList &parametros)
{
    // {"42"} gives 42 as it stands, while {"a", "", "b"} gives "a","b" with the empty item
    // dropped. AbreMenuWeb wraps the result in brackets to form the parameter list.
    if (parametros.size() == 1)
        return parametros.first();
    QStringList citados;
    for (const QString &p : parametros)
        if (!p.isEmpty())
            citados << QLatin1Char('"') + p + QLatin1Char('"');
    return citados.join(QLatin1Char(','));
}

} // namespace

bool TdmGeral::MenuSomenteWeb(int iPfMenu)
{
    const auto fim = std::end(kMenusSomenteWeb);
    // lower_bound finds the first range whose last menu is not below iPfMenu, so the table must
    // stay in ascending order without overlaps. For 15232 it lands on {15231, 15233}, and 15231 <=
    // 15232 holds. For 15234 it lands on {15351, 15353}, whose first is above, so that menu is not
    // web-only.
    const auto it = std::lower_bound(std::begin(kMenusSomenteWeb), fim, iPfMenu,
                                     [](const std::pair<int, int> &faixa, int menu) { return faixa.second < menu; });
    return it != fim && it->first <= iPfMenu;
}

QString TdmGeral::TrataRetornoVornDMS(const QString &PRetorno) { return TdmGeralServer::TrataRetornoVornDMS(PRetorno); }

QString TdmGeral::RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                                 bool PAjustaCodificacao, bool PAutenticaVornDMS, QByteArray *PMemoryRetorno)
{
    // An authenticated call needs the password. When the application has none cached, it is read
    // from GER_USUARIO, decrypted and kept on the application for later calls. An empty stored
    // value leaves it empty, and the request goes ahead anyway.
    if (PAutenticaVornDMS && m_apl->sPbSenhaUsuario().isEmpty()) {
        const QString cifrada = dmConexao->ExecutaSQLString(
            QStringLiteral("select SENHA from GER_USUARIO where USUARIO = ?"), {m_apl->Usuario()});
        if (!cifrada.isEmpty())
            m_apl->SetsPbSenhaUsuario(DeCript(cifrada));
    }
    return Servidor()->RequisicaoJSON(PUrl, PTipo, PCorpo, PAjustaCodificacao, PAutenticaVornDMS, PMemoryRetorno);
}

bool TdmGeral::ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                           double dPfLimiteRequisitado, QString &sPfRetorno,
                                           bool bPfVerificarUtilizaIntegracao)
{
    return Servidor()->ConsultarAnaliseCreditoDeps(iPfEmpresa, iPfRevenda, iPfCliente, dPfLimiteRequisitado,
                                                   sPfRetorno, bPfVerificarUtilizaIntegracao);
}

bool TdmGeral::UtilizaNovaRefCTCFOP() { return Servidor()->UtilizaNovaRefCTCFOP(); }

void TdmGeral::SetsdsMenuAfterOpen(bool pbNulo) { Servidor()->SetsdsMenuAfterOpen(pbNulo); }

void TdmGeral::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                                int PSeveridade, const QString &PDescricao)
{
    Servidor()->GravaSisLogAsync(PEmpresa, PRevenda, PUsuario, PProcesso, POperacao, PSeveridade, PDescricao);
}

bool TdmGeral::VornDMSWebDesatualizado()
{
    try {
        const QString resposta = RequisicaoJSON(m_apl->APIVornDMS() + QStringLiteral("/Geral/InfoAplicacao/Obter"),
                                                QStringLiteral("GET"), QString(), true, true);
        TInfoAplicacaoVornDMSWeb info;
        TJsonObjectHelper::FromJson(info, resposta);
        const QString build = info.versaoBuildAplicacao;
        bool okAno = false, okMes = false, okDia = false;
        // The first eight characters are read as year, month and day. A non-numeric part or an
        // impossible date raises EConvertError, which is caught below.
        const QDate data(build.mid(0, 4).toInt(&okAno), build.mid(4, 2).toInt(&okMes), build.mid(6, 2).toInt(&okDia));
        if (!okAno || !okMes || !okDia || !data.isValid())
            throw EConvertError(QStringLiteral("'%1' não é uma data de build válida").arg(build.left(8)));
        // floor drops the time of day from the current value, so a build counts as outdated once
        // more than 10 days have passed since its date. A build from day D is outdated from day
        // D+11 onward.
        return ToDateTime(data) + 10 < std::floor(m_apl->DataHora(false, true));
    } catch (const std::exception &e) {
        // A failure while fetching, parsing or reading the date is logged when the general
        // functions module exists. It is then reported as not outdated.
        if (dmFuncoesGerais)
            dmFuncoesGerais->GravaLogErro(
                m_apl->Usuario(), QStringLiteral("udmGeral"), TextoExcecao(e), QString(),
                QStringLiteral("Não foi possível verificar a versão do Vorn DMS Web na abertura do programa."),
                m_apl->Empresa(), m_apl->Revenda(), QStringLiteral("N"));
        return false;
    }
}

bool TdmGeral::VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
    // MenuDisponivelWEB runs first and stores the matching web application in sPvAplicacaoWeb for
    // AbreMenuWeb. ForcarAberturaMenuWEB is tried only when that fails, and by then
    // sPvAplicacaoWeb has been cleared, so a forced menu opens in the principal application.
    if (MenuDisponivelWEB(iPfMenu, iPfMenuPai) || ForcarAberturaMenuWEB(iPfMenu)) {
        if (bPfAbreNavegador)
            AbreMenuWeb(QString::number(iPfMenu));
        // true means the web side handled the menu, whether or not a browser was started.
        return true;
    }
    // false tells the caller to open the menu on the desktop. A web-only menu instead gets the
    // message and true, so the caller does not open it locally.
    if (!MenuSomenteWeb(iPfMenu))
        return false;
    MensagemDlg(QStringLiteral("Este menu só pode ser acessado através do Vorn DMS (Web).\r\nContate o administrador "
                               "do sistema solicitando a instalação/atualização."),
                TMsgDlgType::mtError, mbOK);
    return true;
}

bool TdmGeral::MenuDisponivelWEB(int iPfMenu, int iPfMenuPai)
{
    sPvAplicacaoWeb.clear();
    // Without a configured web URL no request is made, and sPvAplicacaoWeb stays empty.
    if (m_apl->URLVornDMS().isEmpty())
        return false;
    CarregaMenusWeb(iPfMenuPai);
    // CarregaMenusWeb creates the list before asking the API. After a failed load the list exists
    // but is empty, so every menu reads as unavailable until company, branch or user changes.
    if (!ListaMenusVornDMS)
        return false;
    for (const auto &menu : ListaMenusVornDMS->Menus) {
        bool numero = false;
        // An id the web sends that is not a number cannot be this menu.
        if (!menu || menu->menu.trimmed().toInt(&numero) != iPfMenu || !numero)
            continue;
        sPvAplicacaoWeb = menu->aplicacao;
        return true;
    }
    return false;
}

void TdmGeral::CarregaMenusWeb(int iPfMenuPai)
{
    // The cache key is company, branch and user, and any change drops the list so it is fetched
    // again. iPfMenuPai is not part of the key, so the list loaded first, with or without a parent
    // filter, serves later calls for other parents.
    if (m_apl->Empresa() != iPvEmpresaAnt || m_apl->Revenda() != iPvRevendaAnt ||
        m_apl->Usuario() != iPvUsuarioMenusWebAnt)
        ListaMenusVornDMS.reset();
    iPvEmpresaAnt = m_apl->Empresa();
    iPvRevendaAnt = m_apl->Revenda();
    iPvUsuarioMenusWebAnt = m_apl->Usuario();
    if (ListaMenusVornDMS)
        return;
    ListaMenusVornDMS = std::make_unique<TListaMenus>();
    QString url = m_apl->APIVornDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?") +
                  QStringLiteral("empresa=%1&revenda=%2&usuario=%3")
                      .arg(m_apl->Empresa())
                      .arg(m_apl->Revenda())
                      .arg(m_apl->Usuario());
    // The parent filter is added only for positive codes.
    if (iPfMenuPai > 0)
        url += QStringLiteral("&menupai=%1").arg(iPfMenuPai);
    try {
        const QString resposta = RequisicaoJSON(url, QStringLiteral("GET"), QString(), true, true);
        const IJsonObject lista = TJsonObject::ParseString(resposta, true, false);
        TJsonRttiContext ctx;
        // The reply must parse to a JSON array that maps onto the menu list. Anything else raises
        // EConvertError with the first 100 characters of the reply.
        if (JsonTypeOf(lista) != stArray || !ctx.FromJson(lista, ListaMenusVornDMS->Menus))
            throw EConvertError(QStringLiteral(" A resposta não é uma lista de menus: %1").arg(resposta.left(100)));
    } catch (const std::exception &e) {
        // Errors are shown to the user and not rethrown, and the list stays in the cache as it
        // stands.
        Dialogos().Mensagem(QString(), QStringLiteral("Falha ao carregar os menus Web.") + TextoExcecao(e),
                            TMsgDlgType::mtCustom, mbOK, mbOK);
    }
}

bool TdmGeral::ForcarAberturaMenuWEB(int iPfMenu)
{
    if (m_apl->URLVornDMS().isEmpty())
        return false;
    CarregaMenusLiberados();
    // True only when the user's released privileges loaded and contain the menu; a failed load
    // gives false.
    return cdsPvMenuWeb && cdsPvMenuWeb->Locate(QStringLiteral("MENU"), {iPfMenu});
}

void TdmGeral::CarregaMenusLiberados()
{
    // Kept per user (a change of company alone keeps them), under a marker of its own: sharing the web menus'
    // marker would let one user's released menus answer for the next user.
    if (m_apl->Usuario() != iPvUsuarioMenuLiberadoAnt) {
        delete cdsPvMenuWeb;
        cdsPvMenuWeb = nullptr;
    }
    if (cdsPvMenuWeb)
        return;
    TClientDataSet *cds = nullptr;
    // When the query fails nothing is cached and the user marker is not moved, so the next call
    // tries again.
    if (!dmConexao->RetornaDataset(cds,
                                   QStringLiteral("select MENU, PRIVILEGIO from GER_USUARIO_MENU where EMPRESA = ? "
                                                  "and REVENDA = ? and USUARIO = ? and PRIVILEGIO = 'L' order by MENU"),
                                   QString(), QString(), {m_apl->Empresa(), m_apl->Revenda(), m_apl->Usuario()}))
        return;
    // The dataset becomes a child of the module, which ties its lifetime to the module. The delete
    // above releases the previous dataset when the user changes.
    cds->setParent(this);
    cdsPvMenuWeb = cds;
    iPvUsuarioMenuLiberadoAnt = m_apl->Usuario();
}

QString TdmGeral::TokenExternalLogin(const QString &sPfMenu, bool fabrica) const
{
    // The factory payload type is used only when the current web application is kFabrica.
    const QString json = fabrica ? JsonExternalLogin<TDadosExternalLoginFabrica>(*m_apl, sPfMenu)
                                 : JsonExternalLogin<TDadosExternalLogin>(*m_apl, sPfMenu);
    return Base64ParaUrl(json);
}

QString TdmGeral::TokenExternalLogin(const QString &sPfRota, const IJsonObject &dados) const
{
    // Always uses the standard payload, carrying the caller's screen data along with the route.
    return Base64ParaUrl(JsonExternalLogin<TDadosExternalLogin>(*m_apl, sPfRota, dados));
}

void TdmGeral::AbreMenuWeb(const QString &sPfMenu, const QStringList &sPfParametros)
{
    QString url = m_apl->URLVornDMS();
    // The principal name is replaced only when some other application name was stored. Every
    // occurrence of kPrincipal in the configured URL then becomes that name.
    if (!sPvAplicacaoWeb.isEmpty() && sPvAplicacaoWeb != kPrincipal)
        url.replace(kPrincipal, sPvAplicacaoWeb);
    url += QStringLiteral("/#/externallogin?token=") + TokenExternalLogin(sPfMenu, sPvAplicacaoWeb == kFabrica);
    // Parameters travel as Base64 of a bracketed list: {"a", "b"} becomes ["a","b"] before
    // encoding.
    if (!sPfParametros.isEmpty())
        url += QStringLiteral("&urlParams=") +
               Base64ParaUrl(QLatin1Char('[') + TextoParametros(sPfParametros) + QLatin1Char(']'));
    // The browser comes from the user's default-browser setting and runs in app mode, with the
    // full address as one argument.
    LancaPrograma(EscolheNavegador(m_apl->NavegadorPadrao()), {QStringLiteral("--app=") + url});
}

void TdmGeral::AbrirNavegador(const QString &pURL, const QString &pParametros)
{
    // pParametros is appended to the URL as it stands, with no separator added. The system browser
    // is used here, not the user's chosen one.
    LancaPrograma(NavegadorDoSistema(), {QStringLiteral("--app=") + pURL + pParametros});
}

bool TdmGeral::AbrirWebControleMenus()
{
    struct Modulo {
        const char *sistema;
        int menu;
        const char *aplicacao;
    };
    // Each system code maps to its control menu and web application. Any other system returns
    // false without a query.
    static constexpr Modulo modulos[] = {
        {"FO", 70000, "VornDMSOficina"}, {"VEP", 80000, "VornDMSVendasPecas"}, {"FAA", 90000, "VornDMSVeiculos"}};
    try {
        const auto it = std::find_if(std::begin(modulos), std::end(modulos), [&](const Modulo &m) {
            return m_apl->Sistema() == QLatin1String(m.sistema);
        });
        if (it == std::end(modulos))
            return false;
        TClientDataSet *cds = nullptr;
        if (!dmConexao->RetornaDataset(cds,
                                       QStringLiteral("select MENU from GER_CONTROLE_MENU where MENU = ? and "
                                                      "EMPRESA = ? and REVENDA = ?"),
                                       QString(), QString(), {it->menu, m_apl->Empresa(), m_apl->Revenda()}))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        // dono owns the dataset, so it is freed on every return path.
        const std::unique_ptr<TClientDataSet> dono(cds);
        // The web module opens only when GER_CONTROLE_MENU has that menu for the current company
        // and branch.
        if (cds->IsEmpty())
            return false;
        sPvAplicacaoWeb = QString::fromLatin1(it->aplicacao);
        // An empty menu gives a token with an empty route for the chosen application.
        AbreMenuWeb(QString());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TdmGeral::ConfiguracaoMicrosoftOAuth2()
{
    // Always uses the principal web URL with a fixed route, regardless of sPvAplicacaoWeb, and
    // opens it in the system browser.
    const QString url = m_apl->URLVornDMS() + QStringLiteral("/#/externallogin?token=") +
                        Base64ParaUrl(JsonExternalLogin<TDadosExternalLogin>(
                            *m_apl, QStringLiteral("mnt-email-microsoft-oauth2")));
    LancaPrograma(NavegadorDoSistema(), {QStringLiteral("--app=") + url});
}

} // namespace ombrexa
