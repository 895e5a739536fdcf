#pragma once

#include "platform/db/erro_banco.h"

#include <QList>
#include <QSqlError>

#include <firebird/Interface.h>

#include <cstddef>
#include <list>
#include <utility>

// The engine's status of each call on a connection, and the errors it tells, as the driver (DriverFirebird) keeps
// them.
namespace ombrexa::firebird {

Firebird::IMaster *Mestre();

// The errors a connection reported lately with what the engine said of each: the layers above take the error at once
// from the failed call and ask here for its detail (DriverFirebird::DetalheDoErro), so a few suffice.
class ErrosDaConexao {
public:
    void Anota(const QSqlError &erro, ErroBanco detalhe)
    {
        m_erros.push_front({erro, std::move(detalhe)});
        if (m_erros.size() > kGuardados)
            m_erros.pop_back();
    }
    ErroBanco Detalhe(const QSqlError &erro) const
    {
        for (const auto &[anotado, detalhe] : m_erros)
            if (anotado.type() == erro.type() && anotado.nativeErrorCode() == erro.nativeErrorCode() &&
                anotado.databaseText() == erro.databaseText() && anotado.driverText() == erro.driverText())
                return detalhe;
        return {};
    }

private:
    static constexpr std::size_t kGuardados = 8;
    std::list<std::pair<QSqlError, ErroBanco>> m_erros;
};

// One status object per connection, cleared before each call; the connection's errors are noted with their codes.
class Status {
public:
    explicit Status(ErrosDaConexao *erros = nullptr);
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator()()
    {
        m_embrulho.init();
        return &m_embrulho;
    }
    bool Falhou() const { return (m_embrulho.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    QSqlError Erro(const QString &contexto, QSqlError::ErrorType tipo) const;
    // An error of the driver's own, noted with the engine's codes of the same condition.
    QSqlError Erro(QSqlError erro, QList<qint64> codigos) const;

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_embrulho;
    ErrosDaConexao *m_erros;
};

// Rolls back; a transaction the engine can no longer roll back (the connection lost) is let go all the same.
void Desfaz(Firebird::ITransaction *t);

} // namespace ombrexa::firebird
