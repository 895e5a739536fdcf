/*
 * Runs one unit of database work on the shared connection as all-or-nothing. When no transaction
 * is open the object begins one and later commits or rolls it back; otherwise it marks a savepoint
 * inside the caller's transaction and later releases it or rolls back to it.
 * ComandosPontoTransacao picks the savepoint statements for the connection's database kind. The
 * constructor begins the work, Confirma ends it, and the destructor undoes whatever was not
 * confirmed.
 */
#include "fiscal/transacao_local.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {

// Every savepoint statement built below names this same point.
const QString kPonto = QStringLiteral("OMBREXA_TRANSACAO_LOCAL");

QString BancoDaConexao()
{
    // Without an application the kind is empty, which selects the default statements.
    return dmConexao->Aplicacao() ? dmConexao->Aplicacao()->BancoDados() : QString();
}

} // namespace

TComandosPonto ComandosPontoTransacao(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("SQLSERVER"))
        return {QStringLiteral("SAVE TRANSACTION ") + kPonto, QStringLiteral("ROLLBACK TRANSACTION ") + kPonto, {}};
    if (bancoDados == QLatin1String("ORACLE"))
        return {QStringLiteral("SAVEPOINT ") + kPonto, QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPonto, {}};
    // DB2 closes the open cursors on a rollback to a savepoint unless told to keep them, and will not take the
    // savepoint at all without saying which.
    if (bancoDados == QLatin1String("DB2"))
        return {QStringLiteral("SAVEPOINT ") + kPonto + QStringLiteral(" ON ROLLBACK RETAIN CURSORS"),
                QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPonto, QStringLiteral("RELEASE SAVEPOINT ") + kPonto};
    return {QStringLiteral("SAVEPOINT ") + kPonto, QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPonto,
            QStringLiteral("RELEASE SAVEPOINT ") + kPonto};
}

TTransacaoLocal::TTransacaoLocal()
    : m_ponto(ComandosPontoTransacao(BancoDaConexao())), m_propria(!dmConexao->EmTransacao())
{
    // m_propria is already fixed from whether a transaction was open, so it chooses between
    // starting a transaction and marking the savepoint.
    const bool ok = m_propria ? dmConexao->IniciaTransacao() : dmConexao->ExecutaDML(m_ponto.marca, false);
    if (!ok)
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

TTransacaoLocal::~TTransacaoLocal()
{
    // After a successful Confirma nothing is left to undo. The destructor does not look at the
    // result of the undo.
    if (m_encerrada)
        return;
    if (m_propria)
        dmConexao->RollbackTransacao();
    else
        dmConexao->ExecutaDML(m_ponto.desfaz, false);
}

void TTransacaoLocal::Confirma()
{
    bool ok = true;
    if (m_propria)
        ok = dmConexao->ComitaTransacao();
    else if (!m_ponto.libera.isEmpty())
        ok = dmConexao->ExecutaDML(m_ponto.libera, false);
    if (!ok)
        throw EDatabaseError(dmConexao->GetMensagemErro());
    // This is set only after the commit or release succeeded, so after a failed Confirma the
    // destructor still undoes the work.
    m_encerrada = true;
}

} // namespace ombrexa
