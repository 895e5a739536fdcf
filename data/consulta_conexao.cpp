#include "data/consulta_conexao.h"

#include "app/dm_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

std::unique_ptr<TClientDataSet> AbreConsultaConexao(const QString &sql, const QVariantList &parametros,
                                                    const QString &tabela, const QString &chave)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    TClientDataSet *cds = nullptr;
    if (!dmConexao->RetornaDataset(cds, sql, tabela, chave, parametros)) {
        delete cds;
        throw EDatabaseError(dmConexao->GetMensagemErro());
    }
    // The connection module owns what it creates; the caller takes this one over.
    cds->setParent(nullptr);
    return std::unique_ptr<TClientDataSet>(cds);
}

void ExecutaComandoConexao(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    if (!dmConexao->ExecutaDML(sql, parametros))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

TTransacaoConexao::TTransacaoConexao()
{
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    if (dmConexao->EmTransacao())
        return;
    if (!dmConexao->IniciaTransacao())
        throw EDatabaseError(dmConexao->GetMensagemErro());
    m_propria = true;
}

TTransacaoConexao::~TTransacaoConexao()
{
    if (m_propria && dmConexao)
        dmConexao->RollbackTransacao();
}

void TTransacaoConexao::Confirma()
{
    if (!m_propria)
        return;
    m_propria = false;
    if (!dmConexao->ComitaTransacao())
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

} // namespace ombrexa
