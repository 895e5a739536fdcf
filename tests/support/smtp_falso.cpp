/*
 * Runs a fake SMTP server for tests. The constructor starts a thread running Serve, which listens
 * on an ephemeral loopback port and publishes it through the atomic m_porta, or -1 if listening
 * failed. Serve takes connections one at a time, and Atende handles each one fully before the next
 * is accepted. Atende wraps the descriptor in a QSslSocket, does TLS where the mode asks for it
 * and runs a line-by-line dialogue, appending each finished DATA to m_mensagens under m_trava. The
 * test thread sets codes through atomics, reads the messages through Mensagens, and stops the
 * thread in the destructor by setting m_para and joining.
 */
#include "tests/support/smtp_falso.h"

#include <cctype>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <chrono>
#include <stdexcept>

namespace ombrexa::teste {

namespace {

// Keeps the descriptor of each accepted connection, so it can be opened as a TLS-capable socket.
class ServidorDescritores : public QTcpServer {
public:
    // Reset to -1 before each wait, so a value of 0 or more means a connection came during that
    // wait.
    qintptr descritor = -1;

protected:
    // Keeping the descriptor instead of letting QTcpServer wrap it lets Atende hand it to a
    // QSslSocket.
    void incomingConnection(qintptr d) override { descritor = d; }
};

class Sessao {
public:
    explicit Sessao(QSslSocket &s) : m_s(s) {}
    bool Envia(const QByteArray &linha)
    {
        if (m_s.state() != QAbstractSocket::ConnectedState)
            return false;
        m_s.write(linha + "\r\n");
        // True when the line was written within 5 s or nothing was left pending.
        return m_s.waitForBytesWritten(5000) || m_s.bytesToWrite() == 0;
    }
    // One line without its CR LF; false when the peer went away.
    bool Le(QByteArray &linha)
    {
        // Waits until a whole line is buffered. Returns false when the peer has gone with nothing
        // buffered, or when no data arrives within 10 s.
        while (!m_s.canReadLine()) {
            if (m_s.state() != QAbstractSocket::ConnectedState && m_s.bytesAvailable() == 0)
                return false;
            if (!m_s.waitForReadyRead(10000))
                return false;
        }
        linha = m_s.readLine();
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        return true;
    }

private:
    QSslSocket &m_s;
};

} // namespace

SmtpFalso::SmtpFalso(Modo modo, const QString &certificado, const QString &chave)
    : m_modo(modo), m_certificado(certificado), m_chave(chave)
{
    m_linha = std::thread([this] { Serve(); });
    // Waits up to about 5 s, 5000 steps of 1 ms, for Serve to set the port. A value of 0 means not
    // yet set, and -1 means listen failed.
    for (int i = 0; i < 5000 && m_porta.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m_porta.load() <= 0)
        throw std::runtime_error("servidor SMTP falso não iniciou");
}

SmtpFalso::~SmtpFalso()
{
    // Serve sees the flag after at most 50 ms, but a connection being served may first wait up to
    // 10 s in Le.
    m_para = true;
    if (m_linha.joinable())
        m_linha.join();
}

void SmtpFalso::ExigeAutenticacao(int codigo, const QByteArray &mecanismos)
{
    // The mechanisms are a byte array the server thread reads under the same lock; the code and
    // the flag are atomics.
    QMutexLocker guarda(&m_trava);
    m_mecanismos = mecanismos;
    m_codigoAuth = codigo;
    m_auth = true;
}

QList<SmtpFalso::Mensagem> SmtpFalso::Mensagens() const
{
    QMutexLocker guarda(&m_trava);
    return m_mensagens;
}

void SmtpFalso::Serve()
{
    ServidorDescritores servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0)) {
        m_porta = -1;
        return;
    }
    m_porta = servidor.serverPort();
    while (!m_para) {
        servidor.descritor = -1;
        // The 50 ms timeout lets the loop see m_para between connections.
        if (servidor.waitForNewConnection(50) && servidor.descritor >= 0)
            Atende(servidor.descritor);
    }
}

void SmtpFalso::Atende(qintptr descritor)
{
    QSslSocket s;
    if (!s.setSocketDescriptor(descritor))
        return;
    // Both TLS modes load the certificate and key. A file that cannot be opened leaves the socket
    // without it, and the handshake then fails.
    if (m_modo != Modo::Plano) {
        QFile c(m_certificado), k(m_chave);
        if (c.open(QIODevice::ReadOnly))
            s.setLocalCertificate(QSslCertificate(&c, QSsl::Pem));
        if (k.open(QIODevice::ReadOnly))
            s.setPrivateKey(QSslKey(&k, QSsl::Rsa, QSsl::Pem));
    }
    const auto cifra = [&s]() {
        s.startServerEncryption();
        return s.waitForEncrypted(10000);
    };
    // Implicit TLS completes the handshake before the greeting; if the handshake fails, the
    // connection is dropped.
    if (m_modo == Modo::Implicito && !cifra())
        return;
    Sessao sessao(s);
    Mensagem atual;
    atual.tls = s.isEncrypted();
    sessao.Envia("220 smtp.teste ESMTP");
    QByteArray linha;
    while (!m_para && sessao.Le(linha)) {
        // The first four characters in upper case; for example, "ehlo host" gives "EHLO".
        const QByteArray comando = linha.left(4).toUpper();
        if (comando == "EHLO" || comando == "HELO") {
            QList<QByteArray> extras;
            // STARTTLS is advertised only until the connection is encrypted.
            if (m_modo == Modo::OfereceStartTls && !s.isEncrypted())
                extras << "STARTTLS";
            if (m_auth) {
                QMutexLocker guarda(&m_trava);
                extras << "AUTH " + m_mecanismos;
            }
            for (const QByteArray &e : extras)
                sessao.Envia("250-" + e);
            sessao.Envia("250 SIZE 10485760");
        } else if (linha.toUpper() == "STARTTLS" && m_modo == Modo::OfereceStartTls) {
            sessao.Envia("220 pronto para TLS");
            if (!cifra())
                return;
            atual.tls = true;
        } else if (linha.toUpper().startsWith("AUTH PLAIN")) {
            // mid(11) skips "AUTH PLAIN " and keeps any initial response. If there is none, a 334
            // prompt asks for it on the next line.
            QByteArray dados = linha.mid(11).trimmed();
            if (dados.isEmpty()) {
                sessao.Envia("334 ");
                if (!sessao.Le(dados))
                    return;
            }
            // The PLAIN payload is split on NUL bytes into authorization, user and password;
            // value() gives an empty array for any missing part.
            const QList<QByteArray> partes = QByteArray::fromBase64(dados).split('\0');
            atual.mecanismo = QStringLiteral("PLAIN");
            atual.usuario = QString::fromUtf8(partes.value(1));
            atual.senha = QString::fromUtf8(partes.value(2));
            // The credentials are recorded whether the scripted code accepts or refuses them.
            sessao.Envia(m_codigoAuth == 235 ? "235 autenticado" : "535 usuario ou senha invalidos");
        } else if (linha.toUpper().startsWith("AUTH LOGIN")) {
            QByteArray usuario = linha.mid(11).trimmed(), senha;
            if (usuario.isEmpty()) {
                sessao.Envia("334 VXNlcm5hbWU6");
                if (!sessao.Le(usuario))
                    return;
            }
            sessao.Envia("334 UGFzc3dvcmQ6");
            if (!sessao.Le(senha))
                return;
            atual.mecanismo = QStringLiteral("LOGIN");
            atual.usuario = QString::fromUtf8(QByteArray::fromBase64(usuario));
            atual.senha = QString::fromUtf8(QByteArray::fromBase64(senha));
            sessao.Envia(m_codigoAuth == 235 ? "235 autenticado" : "535 usuario ou senha invalidos");
        } else if (linha.toUpper().startsWith("MAIL FROM:")) {
            atual.remetente = QString::fromUtf8(linha.mid(10).trimmed());
            sessao.Envia("250 OK");
        } else if (linha.toUpper().startsWith("RCPT TO:")) {
            atual.destinatarios << QString::fromUtf8(linha.mid(8).trimmed());
            sessao.Envia("250 OK");
        } else if (comando == "DATA") {
            sessao.Envia("354 termine com <CRLF>.<CRLF>");
            QByteArray dados;
            // Reads until a lone "."; a line starting with ".." loses its first dot, and a dropped
            // peer ends the data too.
            while (sessao.Le(linha) && linha != ".")
                dados += (linha.startsWith("..") ? linha.mid(1) : linha) + "\r\n";
            if (m_atrasoDados > 0)
                QThread::msleep(m_atrasoDados);
            atual.dados = dados;
            // The message is stored whether the scripted code accepts it or refuses it.
            atual.aceita = m_codigoDados == 250;
            {
                QMutexLocker guarda(&m_trava);
                m_mensagens << atual;
            }
            sessao.Envia(atual.aceita ? "250 mensagem aceita" : "554 mensagem recusada");
            // Each message starts fresh but keeps the TLS state of this connection for the next
            // one.
            atual = Mensagem();
            atual.tls = s.isEncrypted();
        } else if (comando == "QUIT") {
            sessao.Envia("221 ate logo");
            s.waitForBytesWritten(1000);
            return;
        } else {
            // Any other command gets 250, so clients that send RSET or NOOP go on.
            sessao.Envia("250 OK");
        }
    }
}

// "=" followed by CR LF is dropped, "=" followed by two hex digits becomes that byte, and anything
// else is copied. For example, "ab=C3=A9=\r\nc" gives "ab", the bytes C3 A9, then "c".
QByteArray LeQuotedPrintable(const QByteArray &dados)
{
    QByteArray r;
    for (int i = 0; i < dados.size(); ++i) {
        if (dados[i] == '=' && dados.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (dados[i] == '=' && i + 2 < dados.size() && isxdigit(uchar(dados[i + 1])) &&
                   isxdigit(uchar(dados[i + 2]))) {
            // A "=" without two hex digits after it falls to the plain copy below.
            r += char(dados.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            r += dados[i];
        }
    }
    return r;
}

} // namespace ombrexa::teste
