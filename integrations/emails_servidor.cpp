// Automatic mails of the server modules: each reads the current branch's mail settings, fills a message and sends
// it through TEmailVornObject; failures go to the branch's return user as an internal message.

#include "app/aplicacao.h"
#include "data/campos_execucao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "integrations/email_vorn.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "platform/db/dataset.h"
#include "util/datas.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

namespace ombrexa {

namespace {

// The subject of the internal message the return user receives when most automatic mails fail.
const QString kAvisoGeracao = QStringLiteral("Erro ao enviar e-mail de geração autom.");
const QString kDetalhesAgendado =
    QStringLiteral("Ocorreu um erro ao enviar o relatório agendado \nAbaixo seguem maiores detalhes sobre o ocorrido:\n");

// One of the branch's two mail settings sets (general, or the NF-e one prefixed NFE_).
struct TConfigEmail {
    QString servidor, usuario, senha, remetente, assunto, modelo;
    int porta = 0;
    // Ten seconds unless the branch row gives a positive READTIMEOUT.
    int tempo = 10;
    bool ssl = false, tls = false, office365 = false;
    // Stays null when the column is null or no branch row exists. AvisaFalha then stays silent.
    QVariant usuarioRetorno;
};

QString Campo(TClientDataSet &ds, const QString &nome)
{
    return ds.FieldByName(nome)->AsString();
}

TConfigEmail LeConfigEmail(bool nfe)
{
    TAplicacao *apl = Aplicacao();
    // The prefix picks the NF-e column set: with nfe true, %3USUARIO_EMAIL becomes
    // NFE_USUARIO_EMAIL. The server, port and sender columns have names of their own and are
    // chosen separately.
    const QString p = nfe ? QStringLiteral("NFE_") : QString();
    const QString servidor = nfe ? QStringLiteral("NFE_SERVIDOR_EMAIL") : QStringLiteral("HOST_EMAIL");
    const QString porta = nfe ? QStringLiteral("NFE_PORTA_EMAIL") : QStringLiteral("PORT_EMAIL");
    const QString remetente = nfe ? QStringLiteral("NFE_EMAIL_ENVIO") : QStringLiteral("EMAIL_AGENDA");
    auto ds = AbreConsultaConexao(
        QStringLiteral("select %1 as SERVIDOR, %2 as PORTA, %3USUARIO_EMAIL as USUARIO, %3SENHA_EMAIL as SENHA, "
                       "%3UTILIZA_SSL_EMAIL as SSL, %3REQUER_TLS_EMAIL as TLS, %3UTILIZA_OFFICE_365 as O365, "
                       "READTIMEOUT, %4 as REMETENTE, USUARIO_RETORNO, NFE_ASSUNTO_EMAIL, NFE_MENSAGEM_EMAIL "
                       "from GER_REVENDA where EMPRESA = ? and REVENDA = ?")
            .arg(servidor, porta, p, remetente),
        {apl->Empresa(), apl->Revenda()});
    TConfigEmail c;
    // With no row for the current company and branch, the defaults come back: empty server and
    // addresses, a timeout of 10 and no return user. The send then fails inside the caller's try.
    if (ds->IsEmpty())
        return c;
    c.servidor = Campo(*ds, QStringLiteral("SERVIDOR"));
    c.porta = ds->FieldByName(QStringLiteral("PORTA"))->AsInteger();
    c.usuario = Campo(*ds, QStringLiteral("USUARIO"));
    // The stored password goes through DeCript before it is used, so it is never sent in its
    // stored form.
    c.senha = DeCript(Campo(*ds, QStringLiteral("SENHA")));
    // Only an exact "S" turns a flag on. Any other value, null included, means off.
    c.ssl = Campo(*ds, QStringLiteral("SSL")) == QLatin1String("S");
    c.tls = Campo(*ds, QStringLiteral("TLS")) == QLatin1String("S");
    c.office365 = Campo(*ds, QStringLiteral("O365")) == QLatin1String("S");
    const int tempo = ds->FieldByName(QStringLiteral("READTIMEOUT"))->AsInteger();
    c.tempo = tempo > 0 ? tempo : 10;
    c.remetente = Campo(*ds, QStringLiteral("REMETENTE")).trimmed();
    if (!ds->FieldByName(QStringLiteral("USUARIO_RETORNO"))->IsNull())
        c.usuarioRetorno = ds->FieldByName(QStringLiteral("USUARIO_RETORNO"))->AsInteger();
    c.assunto = Campo(*ds, QStringLiteral("NFE_ASSUNTO_EMAIL"));
    // The NF-e subject and template are read in both modes, but only the callers that use the NF-e
    // set read them.
    c.modelo = Campo(*ds, QStringLiteral("NFE_MENSAGEM_EMAIL"));
    return c;
}

// The road the branch chose; a false answer of the sender raises its text, so every caller reports it as it
// reports any other failure.
void Envia(const TConfigEmail &c, const TMensagemEmail &m)
{
    TAplicacao *apl = Aplicacao();
    TEmailVornObject email;
    // Office 365 branches go through Enviar365 with the application's company, branch and API
    // address. Every other branch goes through Enviar with its SSL and TLS flags.
    const bool ok = c.office365 ? email.Enviar365(c.servidor, c.usuario, c.senha, c.porta, m, c.tempo, apl->Empresa(),
                                                  apl->Revenda(), apl->APIVornDMS())
                                : email.Enviar(c.servidor, c.usuario, c.senha, c.porta, c.ssl, m, c.tempo, c.tls);
    if (!ok)
        throw Exception(email.MensagemErro);
}

void AvisaFalha(const TConfigEmail &c, const QString &assunto, const QString &texto)
{
    // No return user, or no server data module, means the failure goes nowhere.
    if (c.usuarioRetorno.isNull() || !dmGeralServer)
        return;
    dmGeralServer->GravaMensagem(0, c.usuarioRetorno.toInt(), assunto, texto);
}

QString SemAspas(QString texto)
{
    // Removes every apostrophe: "can't" becomes "cant".
    return texto.remove(QLatin1Char('\''));
}

// "Name <address>" or a bare address, in lists separated by ";" or ",".
QList<TEnderecoEmail> Enderecos(const QString &lista)
{
    QList<TEnderecoEmail> r;
    static const QRegularExpression separador(QStringLiteral("[;,]"));
    // Names that contain a comma or a semicolon are split apart, because both characters separate
    // items.
    for (const QString &item : lista.split(separador, Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (t.isEmpty())
            continue;
        const qsizetype abre = t.indexOf(QLatin1Char('<'));
        // An item such as "Sales <x>" gives the name "Sales" and the address "x". An item with '<'
        // but no closing '>' is taken whole as the address.
        if (abre >= 0 && t.endsWith(QLatin1Char('>')))
            r.append({t.left(abre).trimmed(), t.mid(abre + 1, t.size() - abre - 2).trimmed()});
        else
            r.append({QString(), t});
    }
    return r;
}

TEnderecoEmail Endereco(const QString &nome, const QString &endereco)
{
    return {nome, endereco.trimmed()};
}

QString ListaDeLinhas(TClientDataSet &ds, const QString &campo)
{
    QStringList enderecos;
    // Walks from First to Eof, so the dataset is left at its end. A caller that reads it again
    // must go back to First.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString e = Campo(ds, campo).trimmed();
        if (!e.isEmpty())
            enderecos << e;
    }
    return enderecos.join(QLatin1Char(';'));
}

QString Valor(double v)
{
    // Brazilian format with two decimals: 1234.5 gives "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

QString Html(const QString &texto)
{
    return texto.toHtmlEscaped();
}

QString SubstituiTodos(QString texto, const QString &marca, const QString &valor)
{
    // Case-insensitive and replaces every occurrence, so "@numero_nota@" in a template also
    // matches.
    return texto.replace(marca, valor, Qt::CaseInsensitive);
}

// The frame of the HTML mails: each text line becomes one paragraph.
QString MolduraHtml(const QString &conteudo)
{
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<html><head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
        "<style type=\"text/css\"><!--\r\n"
        "body { margin: 5px 5px 5px 5px; background-color: #ffffff; }\r\n"
        "hr { color: #000000; }\r\n"
        "body, table, span.rvts0 { font-size: 10pt; font-family: 'Arial', 'Helvetica', sans-serif; "
        "font-style: normal; font-weight: normal; color: #000000; text-decoration: none; }\r\n"
        "span.rvts1 { font-weight: bold; }\r\n"
        "p, ul, ol { text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px; }\r\n"
        "--></style>\r\n</head>\r\n<body>\r\n");
    QString texto = conteudo;
    // CRLF pairs become line breaks inside a paragraph before the split. Only a bare "\n" starts a
    // new paragraph: "a\r\nb\nc" gives "<p>a<br>b</p>" and "<p>c</p>".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    for (const QString &linha : texto.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + linha + QStringLiteral("</p><br>\r\n");
    return html + QStringLiteral("</body></html>");
}

const QString kTabela = QStringLiteral("<div><table border=1 cellpadding=1 cellspacing=2 style=\"border-color: "
                                       "#000000; border-style: solid; border-spacing: 2px;\">");

QString Celula(int largura, const QString &conteudo, const char *alinhamento = "center")
{
    return QStringLiteral("<td width=%1 style=\"border-color: #000000; border-style: solid; padding: 1px;\" "
                          "align=\"%2\">%3</td>")
        .arg(largura)
        .arg(QLatin1String(alinhamento), conteudo);
}

QString Cabecalho(const QList<QPair<QString, int>> &colunas)
{
    QString linha = QStringLiteral("<tr valign=top>");
    for (const auto &[rotulo, largura] : colunas)
        linha += Celula(largura, QStringLiteral("<span class=rvts1>") + rotulo + QStringLiteral("</span>"));
    return linha + QStringLiteral("</tr>");
}

// Reads a data packet by column name; a missing column reads as null.
class TLeitorPacote {
public:
    // Keeps a reference, so the packet must outlive the reader.
    explicit TLeitorPacote(const TPacoteDados &p) : m_p(p)
    {
        for (int i = 0; i < p.campos.size(); ++i)
            m_indices.insert(p.campos[i].nome.toUpper(), i);
    }
    int Linhas() const { return int(m_p.linhas.size()); }
    QVariant Valor(int linha, const char *campo) const
    {
        const int i = m_indices.value(QString::fromLatin1(campo), -1);
        // A name not found reads as an invalid QVariant, which Texto turns into "" and Inteiro and
        // Numero turn into 0.
        return i < 0 ? QVariant() : m_p.linhas[linha].value(i);
    }
    QString Texto(int linha, const char *campo) const
    {
        const QVariant v = Valor(linha, campo);
        // Dates come out as dd/MM/yyyy, and a datetime keeps only its date, so grouping and
        // comparison use these texts.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        return v.toString();
    }
    int Inteiro(int linha, const char *campo) const { return Valor(linha, campo).toInt(); }
    double Numero(int linha, const char *campo) const { return Valor(linha, campo).toDouble(); }
    // Groups in packet order: a new one at every change of the column's value.
    QList<int> InicioDosGrupos(const char *campo) const
    {
        QList<int> inicios;
        for (int i = 0; i < Linhas(); ++i)
            if (i == 0 || Texto(i, campo) != Texto(i - 1, campo))
                inicios << i;
        return inicios;
    }
    QList<int> LinhasCom(const char *campo, const QString &valor) const
    {
        QList<int> r;
        for (int i = 0; i < Linhas(); ++i)
            if (Texto(i, campo) == valor)
                r << i;
        return r;
    }

private:
    const TPacoteDados &m_p;
    QMap<QString, int> m_indices;
};

// Link data of one bank of the branch: set when at least one of the three columns is filled.
struct TBancoLink {
    QString nome, url, instrucao;
};

std::optional<TBancoLink> BancoLink(int empresa, int revenda, int banco)
{
    // Bank 0 means no bank, so the query is skipped.
    if (banco == 0)
        return std::nullopt;
    auto ds = AbreConsultaConexao(QStringLiteral("select LINKBOLETO_NOMEBANCO, LINKBOLETO_URLBANCO, LINKBOLETO_INSTRUCAO "
                                                 "from FIN_BANCO where EMPRESA = ? and REVENDA = ? and BANCO = ?"),
                                  {empresa, revenda, banco});
    if (ds->IsEmpty())
        return std::nullopt;
    TBancoLink b{Campo(*ds, QStringLiteral("LINKBOLETO_NOMEBANCO")), Campo(*ds, QStringLiteral("LINKBOLETO_URLBANCO")),
                 Campo(*ds, QStringLiteral("LINKBOLETO_INSTRUCAO"))};
    if (b.nome.isEmpty() && b.url.isEmpty() && b.instrucao.isEmpty())
        return std::nullopt;
    return b;
}

// The HTML reminders: the frame around the content, answers to the user who sends them.
TMensagemEmail MensagemHtml(const QString &assunto, const QString &conteudo, const QString &emailUsuario,
                            const QString &destinatarios)
{
    // Lets pending Qt events run before each HTML message is built, since callers build them in
    // loops.
    QCoreApplication::processEvents();
    TMensagemEmail m;
    m.ContentType = QStringLiteral("multipart/mixed; charset=\"utf-8\"");
    m.AdicionaTexto(QStringLiteral("text/html;charset=\"utf-8\""), MolduraHtml(conteudo));
    m.Date = AgoraLocal();
    m.Recipients = Enderecos(destinatarios);
    // Replies go to the user who sends the reminder. From is left to each caller.
    m.ReplyTo = Enderecos(emailUsuario);
    m.Subject = assunto;
    return m;
}

} // namespace

// Supplier payment notice ---------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::EnviaEmailPagar(const QString &PDestinatario, const QString &pempresa,
                                             const QString &prevenda, const QString &PNrotitulo,
                                             const QString &pnroduplicata, double pvalor, const QString &pdatapagto)
{
    bool numero = false;
    const int fornecedor = PDestinatario.trimmed().toInt(&numero);
    // The recipient must be a numeric supplier code. Any other text returns quietly without
    // sending.
    if (!numero)
        return;
    auto ds = AbreConsultaConexao(QStringLiteral("select E.E_MAIL, C.NOME from FAT_CLIENTE_EMAIL E join FAT_CLIENTE C on "
                                                 "C.CLIENTE = E.CLIENTE where E.CLIENTE = ? and "
                                                 "E.RECEBE_EMAIL_TITULOS_PAGAR = 'S'"),
                                  {fornecedor});
    QString nome;
    // Keeps the name from the last row that has an address. Every row belongs to the same
    // supplier.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (!Campo(*ds, QStringLiteral("E_MAIL")).trimmed().isEmpty())
            nome = Campo(*ds, QStringLiteral("NOME")).trimmed();
    const QString destinatarios = ListaDeLinhas(*ds, QStringLiteral("E_MAIL"));
    if (destinatarios.isEmpty())
        return;
    // Supplier notices use the NF-e mail settings, and the sender is the configured user name,
    // used as both name and address.
    const TConfigEmail c = LeConfigEmail(true);
    TMensagemEmail m;
    m.From = Endereco(c.usuario, c.usuario);
    m.Date = AgoraLocal();
    // Replies go back to the supplier's own addresses.
    m.ReplyTo = Enderecos(destinatarios);
    m.Recipients = Enderecos(destinatarios);
    m.Subject = QStringLiteral("Pagamento de Título");
    const QString quebra = QStringLiteral("\n\r");
    m.Body = {QStringLiteral("Prezado Fornecedor ") + nome + QStringLiteral(", ") + quebra +
              QStringLiteral("Pagamento de seu Título: ") + PNrotitulo + QLatin1Char('/') + pnroduplicata + quebra +
              QStringLiteral(" Pago em ") + pdatapagto + quebra + QStringLiteral(" Valor de ") + Valor(pvalor) +
              quebra + QStringLiteral(" Empresa: ") + pempresa + QStringLiteral(", Revenda:") + prevenda +
              QLatin1Char('.')};
    try {
        Envia(c, m);
    } catch (const std::exception &) {
        // The payment is already booked; a notice that did not go out changes nothing for it.
    }
}

// Generic mail, scheduled report, NFS-e batch and rental receipt ---------------------------------------------------

void TdmFuncoesGeraisServer::EnviaEmailGenerico(const QString &sPfDestinatario, const QString &sPfAssunto,
                                                const QString &sPfCorpo, const QString &sPfAnexo)
{
    // Declared outside the try so the catch can still reach the return user when the failure comes
    // after the settings were read.
    TConfigEmail c;
    try {
        c = LeConfigEmail(false);
        TMensagemEmail m;
        m.ContentType = QStringLiteral("multipart/mixed;charset=\"utf-8\"");
        m.Body = {sPfCorpo};
        m.From = Endereco(c.remetente, c.remetente);
        m.ReplyTo = {Endereco(QString(), c.remetente)};
        m.Subject = QStringLiteral("E-mail Automático - ") + sPfAssunto;
        m.Recipients = Enderecos(sPfDestinatario);
        // A missing attachment file is left out silently and the body is still sent.
        if (!sPfAnexo.trimmed().isEmpty() && QFileInfo::exists(sPfAnexo))
            m.AdicionaAnexo(sPfAnexo);
        Envia(c, m);
    } catch (const std::exception &e) {
        AvisaFalha(c, kAvisoGeracao,
                   QStringLiteral("Ocorreu um erro ao enviar o e-mail.\nAbaixo seguem mais detalhes sobre o ocorrido:\n") +
                       SemAspas(QString::fromUtf8(e.what())));
    }
}

namespace {

// The row of the running schedule; its codes come from the command line and must be numbers.
std::unique_ptr<TClientDataSet> AgendaAtual()
{
    TAplicacao *apl = Aplicacao();
    bool menuOk = false, contadorOk = false;
    const int menu = apl->MenuLoginAutomatico().trimmed().toInt(&menuOk);
    const int contador = apl->ProcessoLoginAutomatico().trimmed().toInt(&contadorOk);
    // Both codes must parse as integers. Otherwise the raised text names the raw values and the
    // caller's catch reports it.
    if (!menuOk || !contadorOk)
        throw Exception(QStringLiteral("Agendamento não informado (menu \"%1\", processo \"%2\").")
                            .arg(apl->MenuLoginAutomatico(), apl->ProcessoLoginAutomatico()));
    // Ordered by FREQUENCIA, and callers read only the current, first row.
    return AbreConsultaConexao(QStringLiteral("select CORPO_MENSAGEM, CORPO_NO_ASSUNTO from GER_AGENDAMENTO where "
                                              "MENU = ? and CONTADOR = ? order by FREQUENCIA"),
                               {menu, contador});
}

TMensagemEmail MensagemAgendada(const TConfigEmail &c)
{
    TMensagemEmail m;
    m.From = Endereco(c.remetente, c.remetente);
    m.ReplyTo = {Endereco(QString(), c.remetente)};
    // Scheduled mails go to the application's schedule recipients, not to an address the caller
    // passes.
    m.Recipients = Enderecos(Aplicacao()->AgendDest());
    m.ContentType = QStringLiteral("multipart/mixed");
    return m;
}

} // namespace

void TdmFuncoesGeraisServer::EnviaEmails(const QString &Anexo, const QString &Padrao)
{
    TConfigEmail c;
    try {
        c = LeConfigEmail(false);
        auto agenda = AgendaAtual();
        const QString corpo = agenda->IsEmpty() ? QString() : Campo(*agenda, QStringLiteral("CORPO_MENSAGEM"));
        TMensagemEmail m = MensagemAgendada(c);
        m.Body = {corpo};
        // Subject choice: when a pattern is given, the attachment's file name is the subject.
        // Otherwise a schedule flagged with CORPO_NO_ASSUNTO = 'S' puts its body after the prefix,
        // and in every other case the fixed text is used.
        if (!Padrao.isEmpty())
            m.Subject = QFileInfo(Anexo).fileName();
        else if (!agenda->IsEmpty() && Campo(*agenda, QStringLiteral("CORPO_NO_ASSUNTO")) == QLatin1String("S"))
            m.Subject = QStringLiteral("E-mail Automático - ") + corpo;
        else
            m.Subject = QStringLiteral("E-mail Automático");
        if (!Anexo.trimmed().isEmpty() && QFileInfo::exists(Anexo))
            m.AdicionaAnexo(Anexo);
        Envia(c, m);
    } catch (const std::exception &e) {
        AvisaFalha(c, kAvisoGeracao,
                   QStringLiteral("Ocorreu um erro ao enviar o relatório agendado ") + Anexo +
                       QStringLiteral("\nAbaixo seguem maiores detalhes sobre o ocorrido:\n") +
                       SemAspas(QString::fromUtf8(e.what())));
    }
}

void TdmFuncoesGeraisServer::EnviaEmailsNFSe(const QStringList &pMensagem)
{
    TConfigEmail c;
    try {
        c = LeConfigEmail(false);
        // The schedule row is not used here. The call only makes sure the command-line codes are
        // numbers before anything is sent.
        AgendaAtual();
        TMensagemEmail m = MensagemAgendada(c);
        m.Body = pMensagem;
        m.Subject = QStringLiteral("E-mail Automático");
        Envia(c, m);
    } catch (const std::exception &e) {
        AvisaFalha(c, kAvisoGeracao, kDetalhesAgendado + SemAspas(QString::fromUtf8(e.what())));
    }
}

void TdmFuncoesGeraisServer::EnviaEmailsLocacao(const QString &Anexo, int, const QString &DataEmissao,
                                                QString &Retorno, const QString &NumeroNota, const QString &,
                                                const QString &NomeCliente)
{
    // Empty on success. Failures are reported to the caller only through this text, not as an
    // internal message.
    Retorno.clear();
    try {
        // Receipts use the NF-e settings, which hold their subject and template.
        const TConfigEmail c = LeConfigEmail(true);
        QString corpo = c.modelo;
        corpo = SubstituiTodos(corpo, QStringLiteral("<@#>"), QStringLiteral("\n"));
        corpo = SubstituiTodos(corpo, QStringLiteral("<@$>"), QStringLiteral("\r"));
        corpo = SubstituiTodos(corpo, QStringLiteral("@NUMERO_NOTA@"), NumeroNota);
        corpo = SubstituiTodos(corpo, QStringLiteral("@DATA_EMISSAO@"), DataEmissao);
        // The client marker is first widened to "client / transporter", then the transporter part
        // is emptied and finally the name goes in. A template "@NOME_CLIENTE@" therefore ends up
        // as the name followed by " / ".
        corpo = SubstituiTodos(corpo, QStringLiteral("@NOME_CLIENTE@"),
                               QStringLiteral("@NOME_CLIENTE@ / @NOME_TRANSPORTADOR@"));
        // No transporter reaches the receipt: its marker is left empty rather than shown to the customer.
        corpo = SubstituiTodos(corpo, QStringLiteral("@NOME_TRANSPORTADOR@"), QString());
        corpo = SubstituiTodos(corpo, QStringLiteral("@NOME_CLIENTE@"), NomeCliente);
        TMensagemEmail m = MensagemAgendada(c);
        m.Body = {corpo};
        m.Subject = c.assunto;
        // Unlike the other senders, the attachment is added without checking that the file exists.
        if (!Anexo.trimmed().isEmpty())
            m.AdicionaAnexo(Anexo);
        Envia(c, m);
    } catch (const std::exception &e) {
        Retorno = QStringLiteral("Erro ao enviar e-mail do recibo de locação.\nAbaixo seguem maiores detalhes sobre o "
                                 "ocorrido:\n") +
                  QString::fromUtf8(e.what());
    }
}

// HTML reminders ---------------------------------------------------------------------------------------------------

bool TdmFuncoesGeraisServer::EnviaEmailsarmazenagem(const QString &pAssunto, const QString &pConteudo,
                                                    const QString &pEmailUsuario, const QString &pDestinatarios)
{
    try {
        // Failures are not reported to the return user. The caller sees only false.
        const TConfigEmail c = LeConfigEmail(false);
        TMensagemEmail m = MensagemHtml(pAssunto, pConteudo, pEmailUsuario, pDestinatarios);
        const QList<TEnderecoEmail> usuario = Enderecos(pEmailUsuario);
        // The sender is the first address of the user's list, used as both name and address. An
        // empty list leaves From blank.
        m.From = usuario.isEmpty() ? TEnderecoEmail() : Endereco(usuario.first().Endereco, usuario.first().Endereco);
        Envia(c, m);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TdmFuncoesGeraisServer::EnviaEmailsTitulosReceber(const QString &pAssunto, const QString &pConteudo,
                                                       const QString &pEmailUsuario, const QString &pDestinatarios,
                                                       const TPacoteDados &pArquivos, bool pEnvUsuario)
{
    TConfigEmail c;
    // The boletos are the customer's documents: they live in a folder of this send only, gone on every path.
    QTemporaryDir pasta;
    try {
        c = LeConfigEmail(false);
        if (!pasta.isValid())
            throw Exception(QStringLiteral("Não foi possível criar a pasta temporária dos boletos."));
        TMensagemEmail m = MensagemHtml(pAssunto, pConteudo, pEmailUsuario, pDestinatarios);
        // The user's text becomes the display name, and the branch's sender is the address.
        m.From = Endereco(pEmailUsuario, c.remetente);
        if (pEnvUsuario)
            m.CCList = Enderecos(pEmailUsuario);
        const TLeitorPacote arquivos(pArquivos);
        for (int i = 0; i < arquivos.Linhas(); ++i) {
            // Only the last path component is kept, so every file is written inside the temporary
            // folder. Rows without a name are skipped.
            const QString nome = QFileInfo(arquivos.Texto(i, "PDF_NOME")).fileName();
            if (nome.isEmpty())
                continue;
            QFile f(pasta.filePath(nome));
            // A file that cannot be opened or written aborts the whole send, so no mail goes out
            // with some boletos missing.
            if (!f.open(QIODevice::WriteOnly) || f.write(arquivos.Valor(i, "PDF_BOLETO").toByteArray()) < 0)
                throw Exception(QStringLiteral("Não foi possível gravar o boleto %1.").arg(nome));
            f.close();
            // Closed before it is attached, so the written bytes are on disk when the message
            // reads the file.
            m.AdicionaAnexo(f.fileName());
        }
        Envia(c, m);
        return true;
    } catch (const std::exception &e) {
        AvisaFalha(c, kAvisoGeracao, kDetalhesAgendado + SemAspas(QString::fromUtf8(e.what())));
        return false;
    }
}

void TdmFuncoesGeraisServer::PreparaEmailarmazenagem(const TPacoteDados &pcdsPvAux)
{
    const TLeitorPacote pacote(pcdsPvAux);
    // Nothing supplies the storage template: the salesperson and the list, each on a line of its own.
    const QString modelo = QStringLiteral("<NOME_VENDEDOR>\r\n<RELACAO_NOTAS>");
    // One mail per salesperson group, with that salesperson's rows collected from the whole
    // packet.
    for (const int inicio : pacote.InicioDosGrupos("CODVENDEDOR")) {
        const QString codigo = pacote.Texto(inicio, "CODVENDEDOR");
        QString tabela = kTabela + Cabecalho({{QStringLiteral("T&#237;nota"), 115},
                                              {QStringLiteral("serie"), 134},
                                              {QStringLiteral("nome"), 134},
                                              {QStringLiteral("Data de Vencimento"), 137},
                                              {QStringLiteral("Valor"), 126}});
        for (const int i : pacote.LinhasCom("CODVENDEDOR", codigo))
            tabela += QStringLiteral("<tr valign=top>") + Celula(115, Html(pacote.Texto(i, "NUMERO_NOTA_FISCAL"))) +
                      Celula(115, Html(pacote.Texto(i, "SERIE_NOTA_FISCAL"))) +
                      Celula(115, Html(pacote.Texto(i, "NOME_CLIENTE"))) +
                      Celula(115, Html(pacote.Texto(i, "DTA_DEVOLUCAO"))) +
                      Celula(115, Valor(pacote.Numero(i, "TOT_NOTA_FISCAL")), "right") + QStringLiteral("</tr>");
        tabela += QStringLiteral("</table></div>");
        QString corpo = SubstituiTodos(modelo, QStringLiteral("<NOME_VENDEDOR>"),
                                       QStringLiteral("<span class=rvts1><b>") + Html(pacote.Texto(inicio, "VENDEDOR")) +
                                           QStringLiteral("</span></b>"));
        corpo = SubstituiTodos(corpo, QStringLiteral("<RELACAO_NOTAS>"), tabela);
        // Looks up the salesperson's user email for the current company and branch. The addresses
        // found are the recipients, the reply address and the sender.
        auto ds = AbreConsultaConexao(QStringLiteral("select U.EMAIL from FAT_VENDEDOR V join GER_USUARIO U on U.USUARIO "
                                                     "= V.USUARIO where V.EMPRESA = ? and V.REVENDA = ? and "
                                                     "V.VENDEDOR = ?"),
                                      {Aplicacao()->Empresa(), Aplicacao()->Revenda(), pacote.Inteiro(inicio, "CODVENDEDOR")});
        const QString enderecos = ListaDeLinhas(*ds, QStringLiteral("EMAIL"));
        if (!enderecos.isEmpty())
            EnviaEmailsarmazenagem(QStringLiteral(" Verificar prazo de retornos de armazenagem"), corpo, enderecos,
                                   enderecos);
    }
}

bool TdmFuncoesGeraisServer::ValidaDadosLinkBoleto(const TPacoteDados &pcdsPvAux, int pCliente)
{
    const TLeitorPacote pacote(pcdsPvAux);
    // True as soon as any title of the customer has a bank with link data. The customer code is
    // compared in its printed form.
    for (const int i : pacote.LinhasCom("CLIENTE", QString::number(pCliente)))
        if (BancoLink(pacote.Inteiro(i, "EMPRESA"), pacote.Inteiro(i, "REVENDA"), pacote.Inteiro(i, "BANCO")))
            return true;
    return false;
}

void TdmFuncoesGeraisServer::PreparaEmailTitulosReceber(const TPacoteDados &pcdsPvAux, bool pEnvUsuario,
                                                        bool pSenhaBoleto)
{
    TAplicacao *apl = Aplicacao();
    auto parametro = AbreConsultaConexao(QStringLiteral("select EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO from "
                                                        "FIN_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                                         {apl->Empresa(), apl->Revenda()});
    // With no parameter row, both the subject and the template are empty.
    const QString assunto = parametro->IsEmpty() ? QString() : Campo(*parametro, QStringLiteral("EMAIL_TITULOS_ASSUNTO"));
    const QString modelo = parametro->IsEmpty() ? QString() : Campo(*parametro, QStringLiteral("EMAIL_TITULOS_CONTEUDO"));
    auto usuario = AbreConsultaConexao(QStringLiteral("select EMAIL from GER_USUARIO where USUARIO = ?"), {apl->Usuario()});
    // Every address of the logged user, joined by ';'. It is used for replies, the display name
    // and the optional copy.
    const QString emailUsuario = ListaDeLinhas(*usuario, QStringLiteral("EMAIL"));

    const TLeitorPacote pacote(pcdsPvAux);
    for (const int inicio : pacote.InicioDosGrupos("CLIENTE")) {
        const int cliente = pacote.Inteiro(inicio, "CLIENTE");
        const QList<int> titulos = pacote.LinhasCom("CLIENTE", pacote.Texto(inicio, "CLIENTE"));
        // Decides for the whole customer whether the two bank columns and the closing link block
        // appear.
        const bool link = ValidaDadosLinkBoleto(pcdsPvAux, cliente);
        bool saldo = false;
        for (const int i : titulos)
            saldo = saldo || pacote.Numero(i, "SALDO") != pacote.Numero(i, "VAL_TITULO");

        QList<QPair<QString, int>> colunas = {{QStringLiteral("T&#237;tulo"), 115},
                                              {QStringLiteral("Parcela"), 134},
                                              {QStringLiteral("Data de Vencimento"), 137},
                                              {QStringLiteral("Valor"), 126}};
        if (saldo)
            colunas.append({QStringLiteral("Saldo"), 126});
        if (link)
            colunas << QPair<QString, int>{QStringLiteral("Nome do Banco"), 300}
                    << QPair<QString, int>{QStringLiteral("Nosso N&#250;mero/DV"), 115};
        QString tabela = kTabela + Cabecalho(colunas);
        QMap<int, TBancoLink> bancos;
        TPacoteDados anexos;
        // Builds a packet with the two columns EnviaEmailsTitulosReceber reads, one row per title
        // that carries a PDF.
        anexos.campos = {{QStringLiteral("PDF_BOLETO"), TFieldType::ftBlob, 0},
                         {QStringLiteral("PDF_NOME"), TFieldType::ftString, 50}};
        for (const int i : titulos) {
            tabela += QStringLiteral("<tr valign=top>") + Celula(115, Html(pacote.Texto(i, "TITULO"))) +
                      Celula(134, Html(pacote.Texto(i, "DUPLICATA"))) +
                      Celula(137, Html(pacote.Texto(i, "DTA_VENCIMENTO"))) +
                      Celula(126, Valor(pacote.Numero(i, "VAL_TITULO")), "right");
            if (saldo)
                tabela += Celula(126, Valor(pacote.Numero(i, "SALDO")), "right");
            if (link) {
                QString nomeBanco, nossoNumero;
                const int banco = pacote.Inteiro(i, "BANCO");
                // The bank columns of a title stay empty when its bank has no link data, while the
                // row keeps its full width.
                if (const auto b = BancoLink(pacote.Inteiro(i, "EMPRESA"), pacote.Inteiro(i, "REVENDA"), banco)) {
                    nomeBanco = b->nome;
                    const QString nosso = pacote.Texto(i, "NOSSONUMERO");
                    if (!nosso.isEmpty())
                        nossoNumero = nosso + QLatin1Char('/') + pacote.Texto(i, "DV_NOSSO_NUMERO");
                    // Keyed by bank code, so a bank used by several titles is listed once. The URL
                    // and instruction are cut to 250 and 595 characters.
                    bancos.insert(banco, {b->nome, b->url.left(250), b->instrucao.left(595)});
                }
                tabela += Celula(300, Html(nomeBanco)) + Celula(115, Html(nossoNumero));
            }
            tabela += QStringLiteral("</tr>");
            const QVariant pdf = pacote.Valor(i, "PDF_BOLETO");
            if (!pdf.isNull())
                anexos.linhas.append({pdf, QStringLiteral("CR-%1-%2.pdf").arg(pacote.Texto(i, "TITULO"),
                                                                             pacote.Texto(i, "DUPLICATA"))});
        }
        tabela += QStringLiteral("</table></div>");
        if (link)
            for (const TBancoLink &b : bancos)
                tabela += QStringLiteral("<br />") + b.url + QStringLiteral("<br />") + b.instrucao +
                          QStringLiteral("<br />");

        QString corpo = SubstituiTodos(modelo, QStringLiteral("<NOME_CLIENTE>"),
                                       QStringLiteral("<span class=rvts1><b>") + Html(pacote.Texto(inicio, "NOME")) +
                                           QStringLiteral("</span></b>"));
        if (pSenhaBoleto)
            corpo += QStringLiteral("<br><hr>Para conferir a Fatura em anexo, no campo senha, é necessário digitar os 4 "
                                    "últimos dígitos do seu CPF ou CGC. Por exemplo, se seu CPF é 123.456.789-01, sua "
                                    "senha será 8901. Caso não consiga abrir, entre em contato com nossa revenda.");
        corpo = SubstituiTodos(corpo, QStringLiteral("<RELACAO_TITULOS>"), tabela);

        auto emails = AbreConsultaConexao(QStringLiteral("select E_MAIL from FAT_CLIENTE_EMAIL where CLIENTE = ? and "
                                                         "RECEBE_EMAIL_TITULOS_RECEBER = 'S'"),
                                          {cliente});
        QString destinatarios = ListaDeLinhas(*emails, QStringLiteral("E_MAIL"));
        // Without flagged addresses, the work email is used, and the home email only when the work
        // one is empty.
        if (destinatarios.isEmpty()) {
            auto cadastro = AbreConsultaConexao(
                QStringLiteral("select E_MAIL_TRABALHO, E_MAIL_CASA from FAT_CLIENTE where CLIENTE = ?"), {cliente});
            if (!cadastro->IsEmpty()) {
                const QString trabalho = Campo(*cadastro, QStringLiteral("E_MAIL_TRABALHO")).trimmed();
                destinatarios = !trabalho.isEmpty() ? trabalho : Campo(*cadastro, QStringLiteral("E_MAIL_CASA")).trimmed();
            }
        }
        // A customer without any address is skipped, and its titles stay unmarked.
        if (destinatarios.isEmpty())
            continue;
        // Titles are marked only after a successful send. A failed send leaves them unmarked.
        if (!EnviaEmailsTitulosReceber(assunto, corpo, emailUsuario, destinatarios, anexos, pEnvUsuario))
            continue;
        // One timestamp is used for all of the customer's titles.
        const QDateTime agora = AgoraLocal();
        for (const int i : titulos)
            ExecutaComandoConexao(QStringLiteral("update FIN_TITULO set ENVIADO_EMAIL_AUTOMATICO = 'S', "
                                                 "DTA_ENVIO_EMAIL_AUTOMATICO = ? where EMPRESA = ? and REVENDA = ? and "
                                                 "TITULO = ? and DUPLICATA = ? and CLIENTE = ? and TIPO = 'CR'"),
                                  {agora, pacote.Inteiro(i, "EMPRESA"), pacote.Inteiro(i, "REVENDA"),
                                   pacote.Inteiro(i, "TITULO"), pacote.Texto(i, "DUPLICATA"), cliente});
    }
}

// Payment link ------------------------------------------------------------------------------------------------------

QString TdmFuncoesGeraisServer::EnviaEmailCardex(const QString &pEmail, const QString &pUrl, const QString &pAnexo,
                                                 int pNroOS, const QByteArray &, const QString &pTipo,
                                                 const QString &pStatus)
{
    TConfigEmail c;
    try {
        c = LeConfigEmail(false);
        // The date in the text is today's date, not a date taken from the order.
        const QString nroOS = QString::number(pNroOS);
        const QString hoje = AgoraLocal().date().toString(QStringLiteral("dd/MM/yyyy"));
        const QString fantasia = Aplicacao()->NomeFantasia();
        QStringList linhas = {QStringLiteral("Prezado(a) cliente,\r\n")};
        QString assunto;
        // "R" is the payment query, "B" the parts link, and any other value the service order
        // link.
        if (pTipo == QLatin1String("R")) {
            linhas << QStringLiteral("O pagamento, do atentimento de número ") + nroOS +
                          QStringLiteral(" realizado em nossa concessionária, na data de ") + hoje +
                          QStringLiteral(",\r\n")
                   << pStatus + QStringLiteral("\r\n");
            assunto = QStringLiteral(" - Consulta Pagamento");
        } else if (pTipo == QLatin1String("B")) {
            linhas << QStringLiteral("Segue em anexo link para pagamento do atentimento de número ") + nroOS +
                          QStringLiteral(" referente a(s) peça(s) orçados por nossa concessionária na data de ") +
                          hoje + QStringLiteral(".\r\n")
                   << QStringLiteral("Para sua conferência, relacionamos o(s) item(ns) solicitado(s) na página que "
                                     "será aberta no link.\r\n")
                   << QStringLiteral("Para conferência e proceder com o pagamento, clique no link abaixo : ");
            assunto = QStringLiteral(" - Link para pagamento de peças");
        } else {
            linhas << QStringLiteral("Segue em anexo link para pagamento da Ordem de Serviço de número ") + nroOS +
                          QStringLiteral(" referente a serviços prestados por nossa concessionária na data de ") +
                          hoje + QStringLiteral(".\r\n")
                   << QStringLiteral("Para sua conferência, enviamos a OS em anexo neste e-mail.\r\n")
                   << QStringLiteral("Para proceder com o pagamento, clique no link abaixo : ");
            assunto = QStringLiteral(" - Link para pagamento de serviços");
        }
        // The URL and the trade name close the body in every case.
        linhas << pUrl + QStringLiteral("\r\n") << fantasia;
        TMensagemEmail m;
        // Plain text unless an attachment path is given, in which case the message becomes
        // multipart.
        m.ContentType = QStringLiteral("text/plain; charset=iso-8859-1");
        m.Body = linhas;
        m.From = Endereco(c.remetente, c.remetente);
        m.Recipients = Enderecos(pEmail);
        m.Subject = fantasia + assunto;
        m.Date = AgoraLocal();
        if (!pAnexo.trimmed().isEmpty()) {
            m.ContentType = QStringLiteral("multipart/mixed");
            // A file that is gone is left out; the link alone still lets the customer pay.
            if (QFileInfo::exists(pAnexo))
                m.AdicionaAnexo(pAnexo);
        }
        Envia(c, m);
        // An empty result means sent. On failure the exception text is returned and also sent to
        // the return user.
        return QString();
    } catch (const std::exception &e) {
        const QString erro = QString::fromUtf8(e.what());
        AvisaFalha(c, QStringLiteral("Erro ao enviar e-mail de Pagamento via Link de Pagamento."),
                   kDetalhesAgendado + SemAspas(erro));
        return erro;
    }
}

// Mail of the screens -----------------------------------------------------------------------------------------------

void TdmGeralServer::EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                                const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                                const QString &pNomeConsultor)
{
    TConfigEmail c;
    try {
        c = LeConfigEmail(false);
        TMensagemEmail m;
        // The same text goes in as an HTML part and as the body.
        m.AdicionaTexto(QStringLiteral("text/html; charset=UTF-8"), pMensagem);
        m.Body = {pMensagem};
        // A consultant's name becomes the display name in initial capitals, and the address is
        // always the branch's sender.
        m.From = pNomeConsultor.isEmpty() ? Endereco(c.remetente, c.remetente)
                                          : Endereco(IniciaisMaiusculas(pNomeConsultor), c.remetente);
        m.ReplyTo = Enderecos(pEmailResposta.isEmpty() ? c.remetente : pEmailResposta);
        if (!pEmailCopia.isEmpty())
            m.BccList = Enderecos(pEmailCopia);
        m.Subject = pAssunto;
        m.Recipients = Enderecos(pDestinatario);
        m.ContentType = QStringLiteral("multipart/mixed");
        // The attachment is added without checking that the file exists, so a missing file
        // surfaces as a send failure.
        if (!pAnexo.trimmed().isEmpty())
            m.AdicionaAnexo(pAnexo);
        Envia(c, m);
    } catch (const std::exception &e) {
        AvisaFalha(c, QStringLiteral("Erro ao enviar e-mail"), QString::fromUtf8(e.what()));
    }
}

void TdmGeral::EnviaEmail(const QString &pAssunto, const QString &pMensagem, const QString &pDestinatario,
                          const QString &pAnexo, const QString &pEmailResposta, const QString &pEmailCopia,
                          const QString &pNomeConsultor)
{
    // Passes every argument unchanged to the server module returned by Servidor().
    Servidor()->EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo, pEmailResposta, pEmailCopia, pNomeConsultor);
}

} // namespace ombrexa
