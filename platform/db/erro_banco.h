#pragma once

#include "platform/core/exception.h"

#include <QList>

namespace ombrexa {

// What the database said of a failure beside its text, carried with the error from the connection that met it:
// Firebird's status codes (isc_* numbers, in the order of its status vector), or an ODBC driver's SQLSTATE and
// native code; for an update conflict the number of the transaction that holds or changed the row (0: none given).
// Empty for a failure no database reported (the text is then all there is).
struct ErroBanco {
    QList<qint64> codigos;
    QString estadoSql;
    qint64 codigoNativo = 0;
    qint64 transacaoConcorrente = 0;
    bool Vazio() const { return codigos.isEmpty() && estadoSql.isEmpty(); }
};

// A database error that carries what the database said of it.
class EErroBanco : public EDatabaseError {
public:
    EErroBanco(QString message, ErroBanco detalhe) : EDatabaseError(std::move(message)), m_detalhe(std::move(detalhe))
    {
    }
    const ErroBanco &Detalhe() const { return m_detalhe; }

private:
    ErroBanco m_detalhe;
};

// The database's detail of an exception: empty for any but an EErroBanco.
inline ErroBanco DetalheBanco(const Exception &e)
{
    const auto *banco = dynamic_cast<const EErroBanco *>(&e);
    return banco ? banco->Detalhe() : ErroBanco{};
}

} // namespace ombrexa
