#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace ombrexa::teste {

// A Firebird 3 server of the test's own: the system's server binary run on 127.0.0.1 at a free port, from a
// temporary root folder with its own firebird.conf, lock folder and security database, no service manager involved.
// The security database holds SYSDBA and a test user, both with random passwords that exist only in that folder.
// The server dies with the process that started it (even on a crash) and is stopped when the object goes.
// Raises Exception with the reason (the server's own output included) when it cannot start.
class ServidorFirebird {
public:
    // The server binary is the system's unless a test names another one.
    explicit ServidorFirebird(const QString &binario = QStringLiteral("/usr/sbin/firebird"));
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird &) = delete;
    ServidorFirebird &operator=(const ServidorFirebird &) = delete;

    // The one server of this test process, started on first use; a failed start fails every later use too.
    static ServidorFirebird &Compartilhado();

    int Porta() const { return m_porta; }
    // The connection string of a database file on this server, "127.0.0.1/port:/path".
    QString Endereco(const QString &arquivo) const;
    QString SenhaSysdba() const { return m_senhaSysdba; }
    static QString UsuarioTeste() { return QStringLiteral("OMBREXA_TESTE"); }
    QString SenhaTeste() const { return m_senhaTeste; }
    bool Ativo() const;

    // Ends the server at once, as a crash or a pulled cable would: clients find out on their next call.
    void Derruba();
    // Holds the server still, as a hung machine would: connections stay open and nothing answers until Retoma.
    void Congela();
    void Retoma();

private:
    void PreparaRaiz();
    void CriaBancoSeguranca();
    bool Inicia(QString &motivo);
    void Encerra(int sinal);
    QString SaidaServidor() const;

    QByteArray m_binario;
    QTemporaryDir m_raiz;
    QString m_senhaSysdba;
    QString m_senhaTeste;
    int m_porta = 0;
    mutable pid_t m_pid = -1; // -1 once the server has ended
};

} // namespace ombrexa::teste
