#include "fiscal/transacao_local.h"

#include "app/dm_conexao.h"
#include "platform/core/exception.h"

namespace ombrexa {

namespace {
const char *const kPonto = "SAVEPOINT OMBREXA_TRANSACAO_LOCAL";
}

TTransacaoLocal::TTransacaoLocal() : m_propria(!dmConexao->EmTransacao())
{
    const bool ok = m_propria ? dmConexao->IniciaTransacao() : dmConexao->ExecutaDML(QLatin1String(kPonto), false);
    if (!ok)
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

TTransacaoLocal::~TTransacaoLocal()
{
    if (m_encerrada)
        return;
    if (m_propria)
        dmConexao->RollbackTransacao();
    else
        dmConexao->ExecutaDML(QStringLiteral("ROLLBACK TO SAVEPOINT OMBREXA_TRANSACAO_LOCAL"), false);
}

void TTransacaoLocal::Confirma()
{
    const bool ok = m_propria ? dmConexao->ComitaTransacao()
                              : dmConexao->ExecutaDML(QStringLiteral("RELEASE SAVEPOINT OMBREXA_TRANSACAO_LOCAL"),
                                                      false);
    if (!ok)
        throw EDatabaseError(dmConexao->GetMensagemErro());
    m_encerrada = true;
}

} // namespace ombrexa
