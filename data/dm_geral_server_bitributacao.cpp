// Entry references of service-order and budget parts under dual taxation, and
// the balance moves of budget parts.

#include "data/dm_geral_server.h"

#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

namespace ombrexa {

namespace {
// Reads, deletes and adjusts the dual-taxation links of service-order parts in
// OFI_PECA_OS_MAISTRIB, and moves the entry balance of budget parts. kItemEntrada lists the seven
// columns naming the entry invoice item. It is shared by both select queries, so their field names
// match what the balance move reads. QTDE_UTILIZADA is selected only when VinculoOSGuardaUtilizada
// reports the column; otherwise a typed null with the same name keeps the result shape. Write
// failures raise EDatabaseError, while the budget move logs the error and returns false.
const QString kItemEntrada =
    QStringLiteral("M.EMPRESA_NOTA_FISCAL_E, M.REVENDA_NOTA_FISCAL_E, M.NUMERO_NOTA_FISCAL_E, M.SERIE_NOTA_FISCAL_E, "
                   "M.TIPO_TRANSACAO_E, M.CONTADOR_E, M.ORDEM_ITEM_NF_E");
}

// Each row carries its entry item, the quantity net of returns (a null QTD_DEVOLVIDA counts as 0,
// so 5 minus null gives 5) and its keys. The inner join to PEC_PECA_DUAS_TRIBUTACOES drops parts
// with no matching entry item, despite the left join before it.
std::unique_ptr<TClientDataSet> TdmGeralServer::RetornaPecasOSDuasTributacoes(int empresa, int revenda, int contato,
                                                                              int nro_solicitacao, int nro_lancamento)
{
    QString sql =
        QStringLiteral(
            "select %1, OPO.ITEM_ESTOQUE, OPO.QUANTIDADE - coalesce(OPO.QTD_DEVOLVIDA, 0) QUANTIDADE, OPO.NRO_OS, "
            "OPO.NRO_SOLICITACAO, OPO.NRO_LANCAMENTO, %2 from OFI_PECA_OS "
            "OPO left join OFI_PECA_OS_MAISTRIB M on M.EMPRESA = OPO.EMPRESA and M.REVENDA = OPO.REVENDA and M.NRO_OS "
            "= OPO.NRO_OS and M.NRO_LANCAMENTO = OPO.NRO_LANCAMENTO and M.CONTATO = OPO.CONTATO and M.NRO_SOLICITACAO "
            "= OPO.NRO_SOLICITACAO join PEC_PECA_DUAS_TRIBUTACOES P on P.EMPRESA = M.EMPRESA_NOTA_FISCAL_E and "
            "P.REVENDA = M.REVENDA_NOTA_FISCAL_E and P.NUMERO_NOTA_FISCAL = M.NUMERO_NOTA_FISCAL_E and "
            "P.SERIE_NOTA_FISCAL = M.SERIE_NOTA_FISCAL_E and P.TIPO_TRANSACAO = M.TIPO_TRANSACAO_E and P.CONTADOR = "
            "M.CONTADOR_E and P.ORDEM_ITEM_NF = M.ORDEM_ITEM_NF_E and P.ITEM_ESTOQUE = OPO.ITEM_ESTOQUE where "
            "OPO.EMPRESA = ? and OPO.REVENDA = ? and OPO.CONTATO = ?")
            .arg(kItemEntrada, VinculoOSGuardaUtilizada() ? QStringLiteral("M.QTDE_UTILIZADA")
                                                          : QStringLiteral("cast(null as numeric(15,4)) QTDE_UTILIZADA"));
    QVariantList parametros{empresa, revenda, contato};
    // A nro_solicitacao or nro_lancamento of 0 or less widens the query to every request or launch
    // of the contact.
    if (nro_solicitacao > 0) {
        sql += QStringLiteral(" and OPO.NRO_SOLICITACAO = ?");
        parametros << nro_solicitacao;
    }
    if (nro_lancamento > 0) {
        sql += QStringLiteral(" and OPO.NRO_LANCAMENTO = ?");
        parametros << nro_lancamento;
    }
    return AbreConsultaConexao(sql, parametros);
}

// nro_solicitacao always filters, even when 0. A nro_lancamento of 0 or less deletes every launch
// of that request.
void TdmGeralServer::ExcluiPecaOSDuasTributacoes(int empresa, int revenda, int contato, int nro_solicitacao,
                                                 int nro_lancamento)
{
    QString sql = QStringLiteral(
        "delete from OFI_PECA_OS_MAISTRIB where EMPRESA = ? and REVENDA = ? and CONTATO = ? and NRO_SOLICITACAO = ?");
    QVariantList parametros{empresa, revenda, contato, nro_solicitacao};
    if (nro_lancamento > 0) {
        sql += QStringLiteral(" and NRO_LANCAMENTO = ?");
        parametros << nro_lancamento;
    }
    if (!dmConexao->ExecutaDML(sql, parametros))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

// Subtracts from exactly the link row named by all seven keys. A null QTDE_UTILIZADA stays null
// under SQL arithmetic, and a failure throws.
void TdmGeralServer::DiminuiUtilizadaPecaOS(int empresa, int revenda, int nro_os, int contato, int nro_solicitacao,
                                            int nro_lancamento, double quantidade)
{
    if (!dmConexao->ExecutaDML(
            QStringLiteral("update OFI_PECA_OS_MAISTRIB set QTDE_UTILIZADA = QTDE_UTILIZADA - ? where EMPRESA = ? and "
                           "REVENDA = ? and NRO_OS = ? and CONTATO = ? and NRO_SOLICITACAO = ? and NRO_LANCAMENTO = ?"),
            {quantidade, empresa, revenda, nro_os, contato, nro_solicitacao, nro_lancamento}))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

// Decided on each call by ColunaExisteConexao, so the select shape follows the schema at run time.
bool TdmGeralServer::VinculoOSGuardaUtilizada()
{
    return ColunaExisteConexao(QStringLiteral("OFI_PECA_OS_MAISTRIB"), QStringLiteral("QTDE_UTILIZADA"));
}

// Moves the QTD_ALOCADA of one budget part out of (TipoOperacao 'S') or into
// PEC_PECA_DUAS_TRIBUTACOES. Returns false only when an Exception was caught and logged.
bool TdmGeralServer::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                          int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                          const QString &TipoOperacao)
{
    try {
        auto pecas = AbreConsultaConexao(
            QStringLiteral(
                "select OPS.ITEM_ESTOQUE, OPS.QTD_ALOCADA, %1 from OFI_PECA_SOLICITADA OPS left join "
                "OFI_ORCAMENTO_MAISTRIB M on M.EMPRESA = OPS.EMPRESA and M.REVENDA = OPS.REVENDA and M.CONTATO = "
                "OPS.CONTATO and M.NRO_SOLICITACAO = OPS.NRO_SOLICITACAO and M.NRO_LANCAMENTO = OPS.NRO_LANCAMENTO "
                "where OPS.EMPRESA = ? and OPS.REVENDA = ? and OPS.CONTATO = ? and M.NRO_ORCAMENTO = ? and "
                "M.NRO_SOLICITACAO = ? and OPS.NRO_LANCAMENTO = ? and OPS.ITEM_ESTOQUE = ?")
                .arg(kItemEntrada),
            {Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao, NroLancamento, ItemEstoque});
        // No linked part means nothing to move, which counts as success.
        if (pecas->IsEmpty())
            return true;
        // Only the first row is used, even if the join yields more.
        pecas->First();
        const auto campo = [&pecas](const char *nome) { return pecas->FieldByName(QString::fromLatin1(nome)); };
        // The balance moves in whole units.
        const int quantidade = static_cast<int>(campo("QTD_ALOCADA")->AsFloat());
        // 'S' picks the subtraction; any other value, empty included, picks the sum. The quantity
        // was truncated toward zero above, so an allocation of 2.9 moves 2.
        const auto move = TipoOperacao == QLatin1String("S") ? &TdmGeralServer::SubtraiQuantidadePecPecaDuasTributacoes
                                                             : &TdmGeralServer::SomaQuantidadePecPecaDuasTributacoes;
        (this->*move)(campo("EMPRESA_NOTA_FISCAL_E")->AsInteger(), campo("REVENDA_NOTA_FISCAL_E")->AsInteger(),
                      campo("NUMERO_NOTA_FISCAL_E")->AsInteger(), campo("SERIE_NOTA_FISCAL_E")->AsString(),
                      campo("TIPO_TRANSACAO_E")->AsString(), campo("CONTADOR_E")->AsInteger(),
                      campo("ITEM_ESTOQUE")->AsInteger(), campo("ORDEM_ITEM_NF_E")->AsInteger(), quantidade);
        return true;
    } catch (const Exception &e) {
        // The error is logged to sPvArquivoLogBitributacao and not rethrown, so callers only see
        // false.
        GravaLog(sPvArquivoLogBitributacao,
                 QStringLiteral("Erro na Adicao ou Subtração na PEC_PECA_DUAS_TRIBUTACOES:") + e.Message());
        return false;
    }
}

} // namespace ombrexa
