// The business twin's statement runner and the IPI framing look-up: both are asked for from below the
// customer-relations and tax folders (the maintenance schedule, the stored tax averages, the parts composition).

#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"

namespace ombrexa {

bool TdmFuncoesGeraisServer::ExecutaDML(TSQLConnection *tConexao, const QString &sPfComando)
{
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsExecutaDML"));
    try {
        sds->Close();
        sds->SetSQLConnection(tConexao ? tConexao : m_conexao);
        sds->Params().Clear();
        sds->SetCommandText(sPfComando);
        sds->ExecSQL();
        return true;
    } catch (const Exception &e) {
        sPvMensagemErro = e.Message();
        return false;
    }
}

bool TdmFuncoesGeraisServer::EnquadramentoIPI(int pEmpresa, int pRevenda, const QString &pTipoTransacao,
                                              int pCodigo_tribut, int pCodCliente)
{
    // The rules come in key order, so "the first rule decides" means the same rule on every database.
    auto regras = AbreConsultaConexao(QStringLiteral("select CST_IPI, CLIENTE, ENQUADRAMENTO_IPI from "
                                                     "FAT_ENQUADRAMENTO_IPI where EMPRESA = ? and REVENDA = ? and "
                                                     "TIPO_TRANSACAO = ? and COD_TRIBUTACAO = ? order by SEQUENCIA"),
                                      {pEmpresa, pRevenda, pTipoTransacao, pCodigo_tribut});
    if (regras->IsEmpty())
        return false;
    const int cliente = regras->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
    return cliente <= 0 || cliente == pCodCliente;
}

} // namespace ombrexa
