#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>

#include "tests/support/impressao_qt.h"

namespace ombrexa::teste {

class ServidorFirebird;

// Where a test database lives: a file the process opens itself, or a file on the test's Firebird server reached
// over TCP as a workstation reaches the dealership's server.
enum class MotorBanco { Embutido, Servidor };
inline constexpr MotorBanco kMotoresBanco[] = {MotorBanco::Embutido, MotorBanco::Servidor};
// "Embutido" / "Servidor", for the names of parameterised tests.
const char *NomeMotor(MotorBanco motor);
std::string NomeParametroMotor(const ::testing::TestParamInfo<MotorBanco> &info);

// A fresh Firebird database in a temporary folder with the project's schema applied, without forced writes (see
// EscritaForcada); removed with the object. Conexao() is a connection of the test's own, apart from the program's
// shared one. On the server the database belongs to the server's test user, and the fixed user's password settings
// of the program (the variables OMBREXA_SENHA_FIREBIRD and OMBREXA_SENHA_FIREBIRD_ALTERNATIVA) are set to the
// server's SYSDBA password, so the program connects as it would at a dealership.
class BancoTeste {
public:
    explicit BancoTeste(bool aplicaEsquema = true, MotorBanco motor = MotorBanco::Embutido);
    explicit BancoTeste(MotorBanco motor) : BancoTeste(true, motor) {}
    // On a server of the test's own (one it may stop), instead of the shared one.
    explicit BancoTeste(const ServidorFirebird &servidor, bool aplicaEsquema = true);
    ~BancoTeste();
    BancoTeste(const BancoTeste &) = delete;
    BancoTeste &operator=(const BancoTeste &) = delete;

    // What the program's settings name as the database: the file path, or "127.0.0.1/port:/path" on the server.
    const QString &Caminho() const { return m_caminho; }
    // The database file itself.
    const QString &Arquivo() const { return m_arquivo; }
    MotorBanco Motor() const { return m_motor; }
    QString Pasta() const { return m_pasta.path(); }
    QSqlDatabase Conexao() const;

    // Runs statements (a script with ";" separators) on the test's connection; fails the test on error.
    void Executa(const QString &script);
    // The first column of the first row of a query (invalid QVariant when no row).
    QVariant Valor(const QString &consulta);
    int Conta(const QString &tabela, const QString &condicao = QString());

    // The user and password the test's own connection uses.
    const QString &Usuario() const { return m_usuario; }
    const QString &Senha() const { return m_senha; }

private:
    BancoTeste(const ServidorFirebird *servidor, bool aplicaEsquema);

    MotorBanco m_motor;
    QTemporaryDir m_pasta;
    QString m_arquivo;
    QString m_caminho;
    QString m_usuario = QStringLiteral("SYSDBA");
    QString m_senha = QStringLiteral("masterkey");
    QString m_nomeConexao;
    QList<std::optional<QByteArray>> m_senhasAnteriores; // the program's password settings before this database
};

// A new database file with the project's schema, as a fresh BancoTeste holds it (without forced writes): a copy of
// the test program's model, for the embedded engine or, given a server, for that server (its test user owns the
// tables).
void CopiaBancoComEsquema(const QString &arquivo, const ServidorFirebird *servidor = nullptr);

// Firebird writes each commit through to disk (forced writes) unless a database is set otherwise: the setting is kept
// in the file, and an attachment of the database's owner changes it.
void EscritaForcada(const QString &caminho, bool forcada, const QString &usuario = QStringLiteral("SYSDBA"),
                    const QString &senha = QStringLiteral("masterkey"));

// Root of the repository, as ctest passes it.
QString RaizProjeto();
// A fixture file path under the repository.
QString Fixture(const QString &relativo);

} // namespace ombrexa::teste
