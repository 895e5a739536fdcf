// Removal of a service-order part from dual taxation: its linked quantities go back to the entry lines.

#include "app/aplicacao.h"
#include "data/dm_geral_server.h"
#include "fiscal/regras_geral_server.h"
#include "fiscal/transacao_local.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

#include <algorithm>

namespace ombrexa {

namespace {

// A link takes at most the entry line's balance, so its removal gives back what it took, never more than the part
// still holds on the order. A link written without that record gives back the part's quantity.
double Devolvida(const TField &utilizada, double naOrdem)
{
    if (utilizada.IsNull())
        return naOrdem;
    return std::min(utilizada.AsFloat(), naOrdem);
}

} // namespace

bool TRegrasGeralServer::ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato,
                                        int NroSolicitacao, int NroLancamento)
{
    if (!dm.Aplicacao() || !dm.Aplicacao()->Bitributacao())
        return true;
    try {
        auto pecas = dm.RetornaPecasOSDuasTributacoes(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        const auto campo = [&pecas](const char *nome) { return pecas->FieldByName(QString::fromLatin1(nome)); };
        for (pecas->First(); !pecas->Eof(); pecas->Next()) {
            // The give-back and the deletion of this row's own link commit together: a retry after a failure finds
            // the row again with its balance untouched, and never gives a committed row twice.
            TTransacaoLocal transacao;
            dm.SomaQuantidadePecPecaDuasTributacoes(
                campo("EMPRESA_NOTA_FISCAL_E")->AsInteger(), campo("REVENDA_NOTA_FISCAL_E")->AsInteger(),
                campo("NUMERO_NOTA_FISCAL_E")->AsInteger(), campo("SERIE_NOTA_FISCAL_E")->AsString(),
                campo("TIPO_TRANSACAO_E")->AsString(), campo("CONTADOR_E")->AsInteger(),
                campo("ITEM_ESTOQUE")->AsInteger(), campo("ORDEM_ITEM_NF_E")->AsInteger(),
                Devolvida(*campo("QTDE_UTILIZADA"), campo("QUANTIDADE")->AsFloat()));
            dm.ExcluiPecaOSDuasTributacoes(Empresa, Revenda, Contato, campo("NRO_SOLICITACAO")->AsInteger(),
                                           campo("NRO_LANCAMENTO")->AsInteger());
            transacao.Confirma();
        }
        return true;
    } catch (const Exception &e) {
        GravaLog(dm.sPvArquivoLogBitributacao, QStringLiteral("Erro na exclusão do item da OS na bitributação: "),
                 e.Message());
        return false;
    }
}

} // namespace ombrexa
