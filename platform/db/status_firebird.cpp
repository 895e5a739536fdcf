/*
 * Wraps the Firebird engine's status objects for the driver. Each Status takes a status interface
 * from the master, clears it before every call, and turns a failure into a QSqlError whose text
 * joins every message the engine gives. When built with a connection's ErrosDaConexao, each error
 * is noted there with the codes read from the status vector, so the detail can be found later.
 */
#include "platform/db/status_firebird.h"

#include <ibase.h>

namespace ombrexa::firebird {

using namespace Firebird;

IMaster *Mestre()
{
    // Fetched once, on first use; initialisation of a function-local static is thread-safe.
    static IMaster *mestre = fb_get_master_interface();
    return mestre;
}

namespace {

// The status codes of a status vector (isc_arg_gds entries), in order, and the number that follows
// isc_concurrent_transaction.
ErroBanco ErroDoVetor(const ISC_STATUS *vetor)
{
    ErroBanco erro;
    // Holds the last isc_arg_gds code, so only an argument right after isc_concurrent_transaction
    // is read as the other transaction's number.
    ISC_STATUS anterior = 0;
    while (vetor && *vetor != isc_arg_end) {
        const ISC_STATUS tipo = *vetor++;
        if (tipo == isc_arg_gds)
            erro.codigos << static_cast<qint64>(*vetor);
        else if (anterior == isc_concurrent_transaction && tipo == isc_arg_number)
            erro.transacaoConcorrente = static_cast<qint64>(*vetor);
        else if (anterior == isc_concurrent_transaction && (tipo == isc_arg_string || tipo == isc_arg_interpreted))
            erro.transacaoConcorrente = QByteArray(reinterpret_cast<const char *>(*vetor)).trimmed().toLongLong();
        else if (anterior == isc_concurrent_transaction && tipo == isc_arg_cstring)
            erro.transacaoConcorrente =
                QByteArray(reinterpret_cast<const char *>(vetor[1]), static_cast<int>(vetor[0])).trimmed().toLongLong();
        anterior = tipo == isc_arg_gds ? *vetor : 0;
        // Past the type slot, a cstring argument takes two slots (length, then pointer) and every
        // other kind one.
        vetor += tipo == isc_arg_cstring ? 2 : 1;
    }
    return erro;
}

} // namespace

Status::Status(ErrosDaConexao *erros) : m_status(Mestre()->getStatus()), m_embrulho(m_status), m_erros(erros) {}

Status::~Status()
{
    m_status->dispose();
}

QSqlError Status::Erro(const QString &contexto, QSqlError::ErrorType tipo) const
{
    const ISC_STATUS *vetor = m_embrulho.getErrors();
    const ISC_LONG codigo = isc_sqlcode(vetor);
    ErroBanco detalhe = ErroDoVetor(vetor);
    QString texto;
    char buffer[1024];
    // fb_interpret moves vetor past each message it formats, so two messages give "first -
    // second".
    while (fb_interpret(buffer, sizeof buffer, &vetor)) {
        if (!texto.isEmpty())
            texto += QLatin1String(" - ");
        texto += QString::fromUtf8(buffer);
    }
    QSqlError erro(contexto, texto, tipo, codigo != -1 ? QString::number(codigo) : QString());
    if (m_erros)
        m_erros->Anota(erro, std::move(detalhe));
    return erro;
}

QSqlError Status::Erro(QSqlError erro, QList<qint64> codigos) const
{
    if (m_erros)
        m_erros->Anota(erro, ErroBanco{std::move(codigos), QString(), 0, 0});
    return erro;
}

// Rolls back; a transaction the engine can no longer roll back (the connection lost) is let go all the same.
void Desfaz(ITransaction *t)
{
    Status st;
    // The interface is released here only when the rollback failed.
    t->rollback(st());
    if (st.Falhou())
        t->release();
}

} // namespace ombrexa::firebird
