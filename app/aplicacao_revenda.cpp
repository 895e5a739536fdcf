// Company, branch and user look-ups of the settings object: the user's branch, the branch's data, the processing
// month window, price policies, module switches, federated-login settings and the periodic password change.
#include "app/aplicacao.h"

#include "app/consulta_banco.h"
#include "platform/core/exception.h"
#include "util/datas.h"
#include "util/grava_log_arquivo.h"

#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ombrexa {

namespace {

// Texts reported by the branch look-ups. The %1 slots take the company or branch code, and
// kMesForaDaJanela takes the month after the closing date as MM/yyyy.
const QString kErro2005 = QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada.");
const QString kErro2006 = QStringLiteral("[Erro 2006] Empresa não encontrada. Código [%1]");
const QString kErro2007 = QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada.");
const QString kErro2008 = QStringLiteral("[Erro 2008] Revenda não encontrada. Código [%1]");
const QString kErro2009 = QStringLiteral(
    "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.");
const QString kErro2454 = QStringLiteral(
    "[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento.(Função 247)");
const QString kMesForaDaJanela = QStringLiteral(
    "Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de encerramento. \r\n\r\n"
    "Altere o login para Mês/Ano [%1] e execute a classificação em: [Peças - Gerenciamento do Estoque - "
    "Planejamento - Classificação por frequência e valor] selecione as empresas e clique em [Executar].");

QString Texto(const QSqlRecord &linha, const char *campo)
{
    return linha.value(QLatin1String(campo)).toString();
}

int Inteiro(const QSqlRecord &linha, const char *campo)
{
    return linha.value(QLatin1String(campo)).toInt();
}

// Exact, case-sensitive match on S, so a lowercase s or a null field reads as false.
bool Sim(const QSqlRecord &linha, const char *campo)
{
    return Texto(linha, campo) == QLatin1String("S");
}

// Year x 100 + month.
int AnoMes(TDateTime data)
{
    // Integer comparison of these codes orders months: December of year Y gives Y*100+12, and the
    // following January gives (Y+1)*100+1, which is larger.
    return Ano(data) * 100 + Mes(data);
}

TDateTime DataDoCampo(const QVariant &valor)
{
    // A null field maps to 0; date-only values and date-time values each take their own
    // conversion.
    if (valor.isNull())
        return 0;
    if (valor.typeId() == QMetaType::QDate)
        return ToDateTime(valor.toDate());
    return ToDateTime(valor.toDateTime());
}

// Delphi's StrToInt: surrounding blanks allowed, anything else refused.
int InteiroDoTexto(const QString &texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    // On failure EConvertError is thrown: ' 12 ' gives 12, while '12a' throws.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return valor;
}

} // namespace

// Reporting order: nothing happens when bLcExibeMsg is false. In hidden EIS mode the text goes to
// the EIS log file; for DMS callers it is handed back in pMensagem; otherwise a dialog shows it.
void TAplicacao::RelataMensagemRevenda(const QString &texto, TMsgDlgType tipo, bool bLcExibeMsg, bool pVornDMS,
                                       QString &pMensagem)
{
    if (!bLcExibeMsg)
        return;
    if (m_OcultoEIS)
        GravaLogArquivo(CaminhoLogEIS(), texto);
    else if (pVornDMS)
        pMensagem = texto;
    else
        Dialogos().Mensagem(QString(), texto, tipo, mbOK, mbOK);
}

bool TAplicacao::BuscaRevendaPadraoUsuarioWeb(const QString &EmpresaAutomatico, const QString &RevendaAutomatico,
                                              bool bLcExibeMsg, bool pVornDMS, QString &pMensagem)
{
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  where USUARIO = ?"),
        {m_Usuario});
    // A user with no linked branch reports error 2009 and returns false.
    if (linhas.isEmpty()) {
        RelataMensagemRevenda(kErro2009, TMsgDlgType::mtError, bLcExibeMsg, pVornDMS, pMensagem);
        return false;
    }
    // When both automatic codes are given, they are converted (EConvertError on non-numeric text)
    // and become the current company and branch even if no linked row matches. A matching row only
    // supplies the cash register and printer, which otherwise keep their previous values, and the
    // result is still true.
    if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
        m_Empresa = InteiroDoTexto(EmpresaAutomatico);
        m_Revenda = InteiroDoTexto(RevendaAutomatico);
        for (const QSqlRecord &linha : linhas) {
            if (Inteiro(linha, "EMPRESA") == m_Empresa && Inteiro(linha, "REVENDA") == m_Revenda) {
                m_CaixaUsuarioRevenda = Inteiro(linha, "CAIXA");
                m_ImpressoraUsuarioRomaneio = Inteiro(linha, "IMPRESSORA");
                break;
            }
        }
        return true;
    }
    // Without automatic codes, the first row whose PADRAO is S in either case wins; failing that,
    // the first row returned is used.
    const QSqlRecord *escolhida = &linhas.first();
    for (const QSqlRecord &linha : linhas) {
        if (Texto(linha, "PADRAO").toUpper() == QLatin1String("S")) {
            escolhida = &linha;
            break;
        }
    }
    m_Empresa = Inteiro(*escolhida, "EMPRESA");
    m_Revenda = Inteiro(*escolhida, "REVENDA");
    m_CaixaUsuarioRevenda = Inteiro(*escolhida, "CAIXA");
    m_ImpressoraUsuarioRomaneio = Inteiro(*escolhida, "IMPRESSORA");
    return true;
}

bool TAplicacao::BuscaRevendaPadraoUsuario(const QString &EmpresaAutomatico, const QString &RevendaAutomatico,
                                           bool bLcExibeMsg)
{
    QString mensagem;
    return BuscaRevendaPadraoUsuarioWeb(EmpresaAutomatico, RevendaAutomatico, bLcExibeMsg, false, mensagem);
}

// The fields cleared here stay empty after any failure, and m_sPbMsgKestorWeb then holds the
// failure text. The remaining fields are assigned only after every check passes, so a failure
// leaves them as they were.
bool TAplicacao::BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pVornDMS, QString &pMensagem)
{
    m_sPbMsgKestorWeb.clear();
    m_RazaoSocial.clear();
    m_NomeFantasia.clear();
    m_RevendaRodape.clear();
    m_QtdHorasDifServidor = 0;

    auto falha = [&](const QString &texto, TMsgDlgType tipo) {
        m_sPbMsgKestorWeb = texto;
        RelataMensagemRevenda(texto, tipo, bLcExibeMsg, pVornDMS, pMensagem);
        return false;
    };

    const QList<QSqlRecord> empresas =
        ConsultaBanco().Consulta(QStringLiteral("select EMPRESA from GER_EMPRESA order by EMPRESA"));
    // Reads the closing date for the current company and branch before they are validated;
    // ValidaDataProcessamento below depends on it.
    VerificaDataEncerramento();
    if (empresas.isEmpty())
        return falha(kErro2005, TMsgDlgType::mtError);
    const bool empresaExiste = std::any_of(empresas.begin(), empresas.end(),
                                           [this](const QSqlRecord &l) { return Inteiro(l, "EMPRESA") == m_Empresa; });
    if (!empresaExiste)
        return falha(kErro2006.arg(m_Empresa), TMsgDlgType::mtError);

    const QList<QSqlRecord> revendas = ConsultaBanco().Consulta(
        QStringLiteral("select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE, REVENDA_MONTADORA, NOME_FANTASIA, "
                       "USA_NOME_FANTASIA_RODAPE, QDT_HORAS_DIF_SERVIDOR, MARCA, TIPO_MARCA, DIR_ARQUIVOS, "
                       "DIR_ARQUIVOS_WEB, DIR_ARQUIVOS_EXPORTACAO, EXTENSAO_RELATORIO, UF, ESTPECAS_ST, IPI_VENDA, "
                       "USA_PAF_ECF, HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE, NFCE_ENDERECO, SISTEMA_SAT, URL_VORN_DMS, "
                       "DOWNLOAD_DOC_CNPJ_REVENDA from GER_REVENDA where EMPRESA = ? order by REVENDA"),
        {m_Empresa});
    if (revendas.isEmpty())
        return falha(kErro2007, TMsgDlgType::mtError);
    // The company name comes from branch 1's corporate name and stays empty when the company has
    // no branch 1.
    m_NomeEmpresa.clear();
    const QSqlRecord *revenda = nullptr;
    for (const QSqlRecord &linha : revendas) {
        if (Inteiro(linha, "REVENDA") == 1)
            m_NomeEmpresa = Texto(linha, "RAZAO_SOCIAL");
        if (Inteiro(linha, "REVENDA") == m_Revenda)
            revenda = &linha;
    }
    if (!revenda)
        return falha(kErro2008.arg(m_Revenda), TMsgDlgType::mtError);
    const QSqlRecord &r = *revenda;

    // User 0 is always permitted. Any other user needs function 247 to work on a processing date
    // other than the server's.
    bool permitido = true;
    if (m_Usuario != 0)
        permitido = !ConsultaBanco()
                         .ExecutaSQLString(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ? "
                                                          "and    FUNCAO =  247"),
                                           {m_Usuario})
                         .isEmpty();
    const int horasDif = Inteiro(r, "QDT_HORAS_DIF_SERVIDOR");
    const TDateTime dataServidor = DataServidorRevenda(horasDif);
    bool herdada = false;
    // When the date follows the server, an inherited date is kept if it equals the server date or
    // the day before it. Inherited day D with server day D+1 keeps D; server day D+2, or an
    // inherited date later than the server's, takes the server date.
    if (m_dataDoServidor) {
        const QDate servidor = FromDateTime(dataServidor).date();
        herdada = m_dataHerdada.isValid() && (m_dataHerdada == servidor || m_dataHerdada.addDays(1) == servidor);
        m_DataProcessamento = ToDateTime(herdada ? m_dataHerdada : servidor);
    }
    // Without function 247, a date that is neither inherited nor the branch's server day is
    // refused. dataServidor is already whole days, so only the date part of the processing date is
    // compared.
    if (!permitido && !herdada && std::trunc(m_DataProcessamento) != dataServidor)
        return falha(kErro2454, TMsgDlgType::mtError);
    // True here means the processing month lies outside the allowed window; the warning then
    // suggests the month after the closing date.
    if (ValidaDataProcessamento(horasDif)) {
        const QDate mes = FromDateTime(SomaMes(m_DataEncerramento, 1)).date();
        return falha(kMesForaDaJanela.arg(mes.toString(QStringLiteral("MM/yyyy"))), TMsgDlgType::mtWarning);
    }

    m_CNPJ = Texto(r, "CNPJ");
    m_ClienteRevenda = Inteiro(r, "CLIENTE");
    m_RevendaMontadora = Texto(r, "REVENDA_MONTADORA");
    m_RazaoSocial = Texto(r, "RAZAO_SOCIAL");
    m_NomeFantasia = Texto(r, "NOME_FANTASIA");
    m_RevendaRodape = Sim(r, "USA_NOME_FANTASIA_RODAPE") ? m_RazaoSocial : m_NomeFantasia;
    m_QtdHorasDifServidor = horasDif;
    m_TipoMarca = Texto(r, "TIPO_MARCA");
    // LX brand codes are stored as TOYO before any of the brand comparisons below.
    SetMarca(Texto(r, "MARCA").replace(QLatin1String("LX"), QLatin1String("TOYO")));
    m_MostrarAGCO = m_Marca == QLatin1String("MASS") || m_Marca == QLatin1String("FEND") || m_Marca == QLatin1String("VALT");
    m_DirArquivos = Texto(r, "DIR_ARQUIVOS");
    m_DirArquivosWeb = Texto(r, "DIR_ARQUIVOS_WEB");
    SetDirArquivosExportacao(Texto(r, "DIR_ARQUIVOS_EXPORTACAO"));
    // Any non-zero report extension setting selects .pdf; zero or null selects .rpf.
    m_Extensao_agendaProc = Inteiro(r, "EXTENSAO_RELATORIO") != 0 ? QStringLiteral(".pdf") : QStringLiteral(".rpf");
    m_UFRevenda = Texto(r, "UF");
    m_Regime_Pecas_ST = Sim(r, "ESTPECAS_ST");
    m_Tributa_IPI_Pecas = Sim(r, "IPI_VENDA");
    m_UsaPAFECF = Sim(r, "USA_PAF_ECF");
    m_Homologacao = Sim(r, "HOMOLOGACAO");
    m_IntegraICarros = !r.value(QStringLiteral("ID_NO_ICARROS")).isNull();
    // A non-blank m_URLAzure overrides the branch's URL. The API address is that URL with
    // VornDMSPrincipal replaced by VornDMS.
    m_URLVornDMS = m_URLAzure.trimmed().isEmpty() ? Texto(r, "URL_VORN_DMS") : m_URLAzure;
    m_APIVornDMS = QString(m_URLVornDMS).replace(QLatin1String("VornDMSPrincipal"), QLatin1String("VornDMS"));
    m_DownloadDocCnpjRevenda = Sim(r, "DOWNLOAD_DOC_CNPJ_REVENDA");

    // These three read settings per company and branch, so they run only after m_Empresa and
    // m_Revenda have passed the checks above.
    VerificaPolitica();
    VerificaParametrosVeiculos();
    VerificaUsaPPSoJSON();

    SetKestorVW((m_Marca == QLatin1String("VW") && m_TipoMarca == QLatin1String("A")) || m_Marca == QLatin1String("AUDI"));
    m_UsaNFCe = Sim(r, "USA_NFCE");
    m_UrlTolvClient = Texto(r, "NFCE_ENDERECO");
    m_SistemaSAT = Inteiro(r, "SISTEMA_SAT");
    // m_Usa_FordSEIS is assigned only for FORD, so other brands keep its earlier value.
    if (m_Marca == QLatin1String("FORD"))
        m_Usa_FordSEIS = VerificaFordSEIS();
    return true;
}

bool TAplicacao::BuscaDadosRevenda(bool bLcExibeMsg)
{
    QString mensagem;
    return BuscaDadosRevendaWeb(bLcExibeMsg, false, mensagem);
}

TDateTime TAplicacao::DataServidorRevenda(int horasDif)
{
    // Refreshes m_DataDB from the database clock as a side effect. The offset is multiplied in 64
    // bits and the result truncated to the day, so a negative offset near midnight can give the
    // previous day.
    m_DataDB = DataHora(true, false);
    return std::trunc(ToDateTime(FromDateTime(m_DataDB).addSecs(qint64(horasDif) * 3600)));
}

// Returns true when the processing month is not allowed. With closing month E, only two cases
// pass: processing month E while the server is still in E, or processing month E+1 with the server
// in E+1 or later. For closing month Y03, processing Y04 with server Y05 passes; processing Y03
// with server Y04 fails on the last clause; processing Y05 fails because n < p.
bool TAplicacao::ValidaDataProcessamento(int horasDif)
{
    const int p = AnoMes(m_DataProcessamento);
    const int e = AnoMes(m_DataEncerramento);
    const int s = AnoMes(DataServidorRevenda(horasDif));
    const int n = AnoMes(SomaMes(m_DataEncerramento, 1));
    static const QStringList semJanela = {QStringLiteral("AFX"), QStringLiteral("PDM"), QStringLiteral("NFE"),
                                          QStringLiteral("GMA")};
    // Systems AFX, PDM, NFE and GMA skip the window check entirely.
    if (semJanela.contains(m_Sistema))
        return false;
    return p < e || s < p || n < p || (s > p && p <= e);
}

void TAplicacao::VerificaDataEncerramento()
{
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select DATA_ENCERRAMENTO, PECA_MAIS_DE_UMA_TRIBUTACAO   from PEC_PARAMETRO where EMPRESA = ?   "
                       "and REVENDA = ?"),
        {m_Empresa, m_Revenda});
    // With no parameter row, the previous closing date and double-taxation flag stay as they were.
    if (linhas.isEmpty())
        return;
    m_DataEncerramento = DataDoCampo(linhas.first().value(0));
    m_Bitributacao = linhas.first().value(1).toString() == QLatin1String("S");
}

void TAplicacao::VerificaPolitica()
{
    m_Usa_Politica_Preco = false;
    // The user's fixed policy, as text; blank means none.
    m_Politica_Unica = ConsultaBanco().ExecutaSQLString(
        QStringLiteral("select POLITICA_VENDAPC from GER_USUARIO where USUARIO = ?"), {m_Usuario});
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select coalesce(PCT_POLITICA_1, 0), coalesce(PCT_POLITICA_2, 0), coalesce(PCT_POLITICA_3, 0), "
                       "coalesce(PCT_POLITICA_4, 0), coalesce(PCT_POLITICA1_GAR, 0), coalesce(PCT_POLITICA2_GAR, 0), "
                       "coalesce(PCT_POLITICA3_GAR, 0), coalesce(PCT_POLITICA4_GAR, 0), DES_POLITICA_1, "
                       "DES_POLITICA_2, DES_POLITICA_3, DES_POLITICA_4 from PEC_PARAMETRO where EMPRESA = ? and "
                       "REVENDA = ?"),
        {m_Empresa, m_Revenda});
    double *politicas[] = {&m_Politica_1, &m_Politica_2, &m_Politica_3, &m_Politica_4};
    QString *descricoes[] = {&m_Des_Politica_1, &m_Des_Politica_2, &m_Des_Politica_3, &m_Des_Politica_4};
    // Without a parameter row, every percentage is 0 and every description is empty.
    if (linhas.isEmpty()) {
        for (int i = 0; i < 4; ++i) {
            *politicas[i] = 0;
            descricoes[i]->clear();
        }
    } else {
        const QSqlRecord &l = linhas.first();
        // Columns 0 to 3 are the four percentages, 4 to 7 their warranty counterparts, and 8 to 11
        // the descriptions. A warranty value above the tolerance is enough on its own to turn
        // price policies on, though it is not stored.
        for (int i = 0; i < 4; ++i) {
            *politicas[i] = l.value(i).toDouble();
            *descricoes[i] = l.value(8 + i).toString();
            const double garantia = l.value(4 + i).toDouble();
            if (std::fabs(*politicas[i]) > 0.00001 || std::fabs(garantia) > 0.00001)
                m_Usa_Politica_Preco = true;
        }
        // Stored as fractions after the on/off test above: 5 becomes 0.05.
        for (double *p : politicas)
            *p /= 100;
    }
    // The current choice survives only while policies are in use and it lies between 1 and 4.
    if (!m_Usa_Politica_Preco || m_Politica_Atual < 1 || m_Politica_Atual > 4)
        m_Politica_Atual = 0;
    const bool algumaPolitica = std::any_of(std::begin(politicas), std::end(politicas),
                                            [](const double *p) { return *p > 0.00001; });
    // A user's fixed policy overrides the choice as long as one of the four stored fractions
    // exceeds the tolerance. Its text must be an integer, or EConvertError is thrown.
    if (!m_Politica_Unica.trimmed().isEmpty() && algumaPolitica) {
        m_Politica_Atual = InteiroDoTexto(m_Politica_Unica);
        m_Usa_Politica_Preco = true;
    }
}

void TAplicacao::VerificaUsaPPSoJSON()
{
    m_UsaPPSoJSON = false;
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select gpp.USA_PPSO_JSON from GER_PARAMETRO_PPS gpp where EMPRESA = ?   and REVENDA = ?"),
        {m_Empresa, m_Revenda});
    m_UsaPPSoJSON = !linhas.isEmpty() && linhas.first().value(0).toString() == QLatin1String("S");
}

void TAplicacao::VerificaParametrosVeiculos()
{
    m_Usa_Preco_Pacote = false;
    m_Usa_Preco_Edicao = false;
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO from VEI_PARAMETRO where EMPRESA = ? and "
                       "REVENDA = ?"),
        {m_Empresa, m_Revenda});
    if (linhas.isEmpty())
        return;
    m_Usa_Preco_Pacote = Sim(linhas.first(), "UTILIZA_PRECO_PACOTE");
    m_Usa_Preco_Edicao = Sim(linhas.first(), "UTILIZA_PRECO_EDICAO");
}

bool TAplicacao::BuscaUsuarioAutenticacaoFederada(const QString &email)
{
    // Reset first, so a failed look-up leaves default values.
    m_UsuarioAutenticacaoFederada = TUsuarioAutenticacaoFederada();
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = ?"), {email.toUpper()});
    if (linhas.isEmpty())
        return false;
    m_UsuarioAutenticacaoFederada.Usuario = Inteiro(linhas.first(), "USUARIO");
    m_UsuarioAutenticacaoFederada.Login = Texto(linhas.first(), "LOGIN");
    m_UsuarioAutenticacaoFederada.Passwd = DeCript(Texto(linhas.first(), "SENHA"));
    return true;
}

bool TAplicacao::VersaoBDValida()
{
    // Loads the federated-login settings as a side effect and always reports a valid database
    // version.
    CarregaAutenticacaoFederada();
    return true;
}

void TAplicacao::CarregaAutenticacaoFederada()
{
    try {
        // The settings come from company 1 only.
        const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
            QStringLiteral("select AUTENTICACAO_FEDERADA, TENANT_ID, APPLICATION_ID, URL_CALLBACK_WEB, "
                           "URL_CALLBACK_DESKTOP, ESCOPO_AUTH_FEDERADA from GER_EMPRESA where EMPRESA = 1"));
        // An empty result uses an empty record, whose missing fields read as empty text, so
        // federated login ends up off with blank settings.
        const QSqlRecord l = linhas.isEmpty() ? QSqlRecord() : linhas.first();
        m_UtilizaAutenticacaoFederada = Sim(l, "AUTENTICACAO_FEDERADA");
        m_Tenand_id = Texto(l, "TENANT_ID");
        m_Application_id = Texto(l, "APPLICATION_ID");
        m_Url_Callback_Web = Texto(l, "URL_CALLBACK_WEB");
        m_Url_Callback_Desktop = Texto(l, "URL_CALLBACK_DESKTOP");
        m_scopo = Texto(l, "ESCOPO_AUTH_FEDERADA");
    } catch (const Exception &) {
        // Only Exception is caught; when it is, every setting is cleared and federated login is
        // off.
        m_UtilizaAutenticacaoFederada = false;
        m_Tenand_id.clear();
        m_Application_id.clear();
        m_Url_Callback_Web.clear();
        m_Url_Callback_Desktop.clear();
        m_scopo.clear();
    }
}

bool TAplicacao::VerificaTrocaSenha(bool pergunta)
{
    // The periodic-change policy is read from company 1, branch 1, whatever the current branch.
    const QList<QSqlRecord> linhas = ConsultaBanco().Consulta(
        QStringLiteral("select TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, QTDE_DIAS_AVISA_TROCA from GER_REVENDA "
                       "where EMPRESA = 1 and REVENDA = 1"));
    m_UsuarioSenhaExpirada = false;
    // No row, the policy switched off, or no recorded last change (0) means no warning;
    // m_UsuarioTrocaSenha is not touched on this path.
    if (linhas.isEmpty() || !Sim(linhas.first(), "TROCA_SENHA_PERIODICA") || m_DtaUltTrocaSenha == 0)
        return false;
    const int diasTroca = Inteiro(linhas.first(), "QTDE_DIAS_TROCA_SENHA");
    const int diasAviso = Inteiro(linhas.first(), "QTDE_DIAS_AVISA_TROCA");
    // Whole days: a password changed on a day expires on the day the period ends, whatever the hour.
    const TDateTime limite = std::trunc(m_DtaUltTrocaSenha) + diasTroca;
    const TDateTime hoje = DataServidor();
    m_UsuarioTrocaSenha = false;
    // Expired from the limit day on: a change at day 100 with a 30-day period expires at day 130.
    if (hoje >= limite) {
        m_UsuarioSenhaExpirada = true;
        m_DiasTrocaSenha = 0;
        // The question defaults to No, and m_UsuarioTrocaSenha becomes true only when the user
        // answers Yes.
        if (pergunta)
            m_UsuarioTrocaSenha =
                Dialogos().Mensagem(QString(), QStringLiteral("Sua Senha expirou.\r\nDeseja alterá-la agora?"),
                                    TMsgDlgType::mtWarning, mbYesNo, mbNo) == mrYes;
        return true;
    }
    // Whole days left, rounded down: limit 130 and now 127.5 give 2. More days left than diasAviso
    // means no warning, and the result is false.
    const int restantes = static_cast<int>(std::trunc(limite - hoje));
    if (restantes > diasAviso)
        return false;
    m_DiasTrocaSenha = restantes;
    if (pergunta)
        m_UsuarioTrocaSenha =
            Dialogos().Mensagem(QString(),
                                QStringLiteral("Sua Senha expira em [%1] dias.\r\nDeseja alterá-la agora?").arg(restantes),
                                TMsgDlgType::mtConfirmation, mbYesNo, mbNo) == mrYes;
    // True means the password has expired or is inside the warning window, whether or not the user
    // was asked.
    return true;
}

} // namespace ombrexa
