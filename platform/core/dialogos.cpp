/*
 * Provides the process-wide dialog service and the line writers for standard output and error.
 * Dialogos hands out the installed service or the headless one, which writes each dialog to
 * standard error, answers messages with the default button and inputs with false. GravadorDialogos
 * installs itself for its lifetime and replays scripted answers. SeguraDescritoresPadrao must run
 * first: it fills closed descriptors 0 to 2 with /dev/null and records which streams were closed,
 * and EscreveSaida then refuses a closed standard output.
 */
#include "platform/core/dialogos.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ombrexa {

namespace {
DialogosSemTela g_semTela;
IDialogos *g_instalado = nullptr;

// Set once at the start of the program: its standard output, or its standard error, was closed when it started.
bool g_saidaFechada = false;
bool g_erroFechado = false;

QByteArray BytesDaLinha(const QString &linha)
{
    QString texto = linha;
    // "\r\n" must be replaced before the lone "\r", or each CRLF would become two line breaks.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto.toLocal8Bit() + '\n';
}

// False with errno telling why when the line could not be written.
bool Escreve(std::FILE *fluxo, const QByteArray &bytes)
{
    // Cleared first so that a failed write that leaves errno untouched is reported as EIO rather
    // than a stale cause.
    errno = 0;
    const auto tamanho = static_cast<size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, tamanho, fluxo) == tamanho && std::fflush(fluxo) == 0)
        return true;
    const int erro = errno == 0 ? EIO : errno;
    // The cause is saved and set again around clearerr, so the stream's error flag is reset for
    // later writes while the caller still sees why this one failed.
    std::clearerr(fluxo);
    errno = erro;
    return false;
}
} // namespace

void SeguraDescritoresPadrao()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor that fcntl reports as EBADF counts as closed; open ones and other
        // failures are left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        g_saidaFechada = g_saidaFechada || fd == 1;
        g_erroFechado = g_erroFechado || fd == 2;
        // open takes the lowest free number, which is fd itself when the lower ones are open;
        // otherwise the new descriptor is duplicated onto fd and closed.
        const int nulo = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (nulo >= 0 && nulo != fd) {
            ::dup2(nulo, fd);
            ::close(nulo);
        }
    }
}

bool SaidaPadraoFechada()
{
    return g_saidaFechada;
}

bool ErroPadraoFechado()
{
    return g_erroFechado;
}

void EscreveErro(const QString &linha)
{
    // A failure here is ignored: there is nowhere else to report it.
    Escreve(stderr, BytesDaLinha(linha));
}

bool EscreveSaida(const QString &linha, QString *causa)
{
    // A closed output now points at /dev/null, where writes would succeed without anyone seeing
    // them, so it fails with EBADF without writing.
    if (g_saidaFechada)
        errno = EBADF;
    else if (Escreve(stdout, BytesDaLinha(linha)))
        return true;
    if (causa)
        *causa = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

TModalResult ResultadoDoBotao(TMsgDlgBtn botao)
{
    switch (botao) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    // Values that are not one of the listed buttons, such as several bits combined, give mrNone.
    return mrNone;
}

QString TituloDoTipo(TMsgDlgType tipo)
{
    switch (tipo) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Aviso");
    case TMsgDlgType::mtError: return QStringLiteral("Erro");
    case TMsgDlgType::mtInformation: return QStringLiteral("Informação");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmação");
    case TMsgDlgType::mtCustom: break;
    }
    return QString();
}

IDialogos &Dialogos()
{
    // The cast gives both branches of the conditional the same type.
    return g_instalado ? *g_instalado : static_cast<IDialogos &>(g_semTela);
}

IDialogos *InstalaDialogos(IDialogos *servico)
{
    IDialogos *anterior = g_instalado;
    g_instalado = servico;
    return anterior;
}

bool SemTela()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // With no application, or only a core one, there are no windows to show.
    if (!app || !app->inherits("QGuiApplication"))
        return true;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    // startsWith also matches these platform names when options follow them.
    return plataforma.startsWith("offscreen") || plataforma.startsWith("minimal");
}

int DialogosSemTela::Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons,
                              TMsgDlgBtn padrao)
{
    // A custom kind with no title has an empty caption, so only the text is written.
    const QString caption = titulo.isEmpty() ? TituloDoTipo(tipo) : titulo;
    EscreveErro(caption.isEmpty() ? texto : caption + QStringLiteral(": ") + texto);
    return ResultadoDoBotao(padrao);
}

bool DialogosSemTela::Entrada(const QString &titulo, const QString &pergunta, QString &)
{
    EscreveErro(titulo + QStringLiteral(": ") + pergunta);
    // Nobody can answer, so it acts as a cancel and leaves the value unchanged.
    return false;
}

bool DialogosSemTela::Pasta(const QString &titulo, const QString &, QString &)
{
    EscreveErro(titulo);
    return false;
}

GravadorDialogos::GravadorDialogos() : m_anterior(InstalaDialogos(this)) {}

GravadorDialogos::~GravadorDialogos()
{
    InstalaDialogos(m_anterior);
}

QStringList GravadorDialogos::Textos() const
{
    QStringList textos;
    for (const auto &r : m_registros)
        textos << r.texto;
    return textos;
}

int GravadorDialogos::Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons,
                               TMsgDlgBtn padrao)
{
    m_registros.push_back({Registro::Mensagem, tipo, titulo.isEmpty() ? TituloDoTipo(tipo) : titulo, texto});
    // Scripted answers are taken in the order they were given; once they run out, the default
    // button answers.
    if (m_respostas.empty())
        return ResultadoDoBotao(padrao);
    const int resposta = m_respostas.front();
    m_respostas.pop_front();
    return resposta;
}

bool GravadorDialogos::ProximoTexto(QString &valor)
{
    if (m_textos.empty())
        return false;
    // A cancelled entry is used up too, and it returns false with the value unchanged.
    const Texto t = m_textos.front();
    m_textos.pop_front();
    if (t.cancelado)
        return false;
    valor = t.valor;
    return true;
}

bool GravadorDialogos::Entrada(const QString &titulo, const QString &pergunta, QString &valor)
{
    m_registros.push_back({Registro::Entrada, TMsgDlgType::mtCustom, titulo, pergunta});
    return ProximoTexto(valor);
}

bool GravadorDialogos::Pasta(const QString &titulo, const QString &, QString &pasta)
{
    // Folder answers come from the same queue as Entrada, so the script must list both in call
    // order.
    m_registros.push_back({Registro::Pasta, TMsgDlgType::mtCustom, titulo, QString()});
    return ProximoTexto(pasta);
}

} // namespace ombrexa
