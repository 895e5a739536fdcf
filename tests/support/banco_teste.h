#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include "tests/support/impressao_qt.h"

namespace ombrexa::teste {

// A fresh embedded Firebird database in a temporary folder with the project's schema applied; removed with the
// object. Conexao() is a connection of the test's own, apart from the program's shared one.
class BancoTeste {
public:
    explicit BancoTeste(bool aplicaEsquema = true);
    ~BancoTeste();
    BancoTeste(const BancoTeste &) = delete;
    BancoTeste &operator=(const BancoTeste &) = delete;

    const QString &Caminho() const { return m_caminho; }
    QString Pasta() const { return m_pasta.path(); }
    QSqlDatabase Conexao() const;

    // Runs statements (a script with ";" separators) on the test's connection; fails the test on error.
    void Executa(const QString &script);
    // The first column of the first row of a query (invalid QVariant when no row).
    QVariant Valor(const QString &consulta);
    int Conta(const QString &tabela, const QString &condicao = QString());

    static QString Usuario() { return QStringLiteral("SYSDBA"); }
    static QString Senha() { return QStringLiteral("masterkey"); }

private:
    QTemporaryDir m_pasta;
    QString m_caminho;
    QString m_nomeConexao;
};

// Root of the repository, as ctest passes it.
QString RaizProjeto();
// A fixture file path under the repository.
QString Fixture(const QString &relativo);

} // namespace ombrexa::teste
