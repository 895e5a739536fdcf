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

} // namespace ombrexa
