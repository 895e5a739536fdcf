#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace ombrexa::teste {

// A mail server on 127.0.0.1 for the tests: plain, offering STARTTLS, or TLS from the first byte (the test CA's
// server certificate), with AUTH LOGIN and PLAIN when users are asked for, scripted refusals and a slow reply. It
// serves one connection at a time on a thread of its own and keeps every message it accepted or refused.
class SmtpFalso {
public:
    enum class Modo { Plano, OfereceStartTls, Implicito };

    struct Mensagem {
        QString remetente;
        QStringList destinatarios;
        QByteArray dados; // headers and body as received, the final dot removed
        QString mecanismo; // "LOGIN", "PLAIN" or empty without AUTH
        QString usuario;
        QString senha;
        bool tls = false;
        bool aceita = false;
    };

    // certificado and chave: PEM files (needed for STARTTLS and implicit TLS).
    SmtpFalso(Modo modo, const QString &certificado = QString(), const QString &chave = QString());
    ~SmtpFalso();
    SmtpFalso(const SmtpFalso &) = delete;
    SmtpFalso &operator=(const SmtpFalso &) = delete;

    int Porta() const { return m_porta; }
    // Offers AUTH with these mechanisms and answers the credentials with this code (235 accepts, 535 refuses).
    void ExigeAutenticacao(int codigo = 235, const QByteArray &mecanismos = "LOGIN PLAIN");
    // The answer to the end of the data (250 accepts, 554 refuses).
    void RespostaDados(int codigo) { m_codigoDados = codigo; }
    // Waits this long before answering the end of the data.
    void AtrasoDados(int milissegundos) { m_atrasoDados = milissegundos; }
    QList<Mensagem> Mensagens() const;

private:
    void Serve();
    void Atende(qintptr descritor);

    Modo m_modo;
    QString m_certificado, m_chave;
    std::atomic<int> m_porta{0};
    std::atomic<bool> m_para{false};
    std::atomic<bool> m_auth{false};
    std::atomic<int> m_codigoAuth{235};
    std::atomic<int> m_codigoDados{250};
    std::atomic<int> m_atrasoDados{0};
    mutable QMutex m_trava;
    QByteArray m_mecanismos;
    QList<Mensagem> m_mensagens;
    std::thread m_linha;
};

// The bytes of a received message with its quoted-printable text read back (soft line breaks removed).
QByteArray LeQuotedPrintable(const QByteArray &dados);

} // namespace ombrexa::teste
