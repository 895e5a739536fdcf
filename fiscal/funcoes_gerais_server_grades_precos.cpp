// Layouts of grid views kept per user, unit and counter, and the public price history of stock items.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_connection.h"
#include "platform/db/executa_parametros.h"
#include "ui/grid_tav.h"

namespace ombrexa {

// Replaces the saved layout of one grid, keyed by user, unit, view name and counter, with the
// view's current layout and a description. It opens and closes its own transaction only when none
// is open. Inside a caller's transaction, commit and rollback are left to the caller, so the
// delete and insert go with the caller's other work.
void TRegrasFuncoesGeraisServer::GravaPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit,
                                                 TcxDBGridTAV &pView, int iLcPContador,
                                                 const QString &sLcPDesConfiguracao)
{
    // The trim only decides whether the description is blank; a non-blank one is stored untrimmed
    // and upper-cased, so " grade vendas" is saved as " GRADE VENDAS".
    const QString descricao = sLcPDesConfiguracao.trimmed().isEmpty() ? QStringLiteral("CONFIGURAÇÃO PADRÃO")
                                                                      : sLcPDesConfiguracao.toUpper();
    // Unit and view name are upper-cased here and in RestauraPadraoGrid, so a layout saved under
    // any case is found again. The order matches the four placeholders of both statements.
    const QVariantList chave{pUsuario, pUnit.toUpper(), pView.NomeView().toUpper(), iLcPContador};
    TSQLConnection &conexao = *dm.Conexao();
    // The old layout goes only together with the new one: a refused insert keeps it.
    const bool propria = !conexao.InTransaction();
    if (propria)
        conexao.StartTransaction();
    try {
        // Deleting before inserting keeps at most one row per key, so saving again over the same
        // key works as an overwrite.
        ExecutaComParametros(&conexao,
                             QStringLiteral("delete from GER_GRID_USUARIO where USUARIO = ? and NOME_UNIT = ? and "
                                            "NOME_GRID = ? and CONTADOR = ?"),
                             chave);
        // The key comes first and then the layout and description, in the same order as the six
        // columns listed.
        ExecutaComParametros(&conexao,
                             QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, "
                                            "CONFIGURACAO, DES_CONFIGURACAO) values (?, ?, ?, ?, ?, ?)"),
                             chave + QVariantList{pView.LayoutView(), descricao});
        if (propria)
            conexao.Commit();
    } catch (...) {
        // Only a transaction this call started is rolled back, and only while it is still open.
        // The exception is then rethrown, so the caller sees the failure.
        if (propria && conexao.InTransaction())
            conexao.Rollback();
        throw;
    }
}

// Reads the layout stored under the same upper-cased key that GravaPadraoGrid writes. When no row
// exists, the view keeps the layout it already has.
void TRegrasFuncoesGeraisServer::RestauraPadraoGrid(TdmFuncoesGeraisServer & /*dm*/, int pUsuario,
                                                    const QString &pUnit, TcxDBGridTAV &pView, int pContador)
{
    auto cds = AbreConsultaConexao(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where USUARIO = ? and "
                                                  "NOME_UNIT = ? and NOME_GRID = ? and CONTADOR = ?"),
                                   {pUsuario, pUnit.toUpper(), pView.NomeView().toUpper(), pContador});
    if (!cds->IsEmpty())
        pView.AplicaLayoutView(cds->Fields(0)->AsString());
}

// Keeps one public-price row per company, item and processing day, so a second save on the same
// day overwrites the first. It returns true on success. Any Exception makes it return false
// instead of propagating, after an error message is posted, unless bPfAgenda is set or no callback
// is given.
bool TRegrasFuncoesGeraisServer::GravaPrecoHistorico(TdmFuncoesGeraisServer &dm, int pEmpresa, int pItemEstoque,
                                                     double pPreco, TMessageCallback *cbPfMensagem, bool bPfAgenda)
{
    try {
        // DateOf drops the time of the processing date, so saves made at different hours of one
        // day share a row.
        const QVariantList chave{pEmpresa, pItemEstoque, DateOf(dm.Aplicacao()->DataProcessamento())};
        const bool existe = !AbreConsultaConexao(QStringLiteral("select ITEM_ESTOQUE from PEC_PRECO_HISTORICO where "
                                                                "EMPRESA = ? and ITEM_ESTOQUE = ? and DTA_PRECO = ?"),
                                                 chave)
                                 ->IsEmpty();
        // The update binds the price first, for its SET, and the key after it for the WHERE. The
        // insert binds the key first and the price last, matching its column list.
        const bool gravou =
            existe ? dmConexao->ExecutaDML(QStringLiteral("update PEC_PRECO_HISTORICO set PRECO_PUBLICO = ? where "
                                                          "EMPRESA = ? and ITEM_ESTOQUE = ? and DTA_PRECO = ?"),
                                           QVariantList{pPreco} + chave)
                   : dmConexao->ExecutaDML(QStringLiteral("insert into PEC_PRECO_HISTORICO (EMPRESA, ITEM_ESTOQUE, "
                                                          "DTA_PRECO, PRECO_PUBLICO) values (?, ?, ?, ?)"),
                                           chave + QVariantList{pPreco});
        // ExecutaDML reports failure through its result. Turning it into an exception sends it
        // down the same catch path, carrying the connection's own error text.
        if (!gravou)
            throw EDatabaseError(dmConexao->GetMensagemErro());
        return true;
    } catch (const Exception &e) {
        // The message is the "mtError#$#" prefix followed by the exception's text.
        if (!bPfAgenda && cbPfMensagem)
            cbPfMensagem->Texto(QStringLiteral("mtError#$#") + e.Message());
        return false;
    }
}

} // namespace ombrexa
