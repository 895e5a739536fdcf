// Return and removal of a service-order part under dual taxation: what its link took goes back to the entry line.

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

// A link takes at most the entry line's balance and keeps what it still holds of it: returns and the removal
// together give back at most that. A link written without that record gives back what is asked of it.
double Devolvida(const TField &utilizada, double pedida)
{
    if (utilizada.IsNull())
        return pedida;
    return std::min(utilizada.AsFloat(), pedida);
}

// Adds the quantity to the balance of the entry line of the part the dataset stands on.
void DevolveAEntrada(TdmGeralServer &dm, const TClientDataSet &pecas, double quantidade)
{
    const auto campo = [&pecas](const char *nome) { return pecas.FieldByName(QString::fromLatin1(nome)); };
    dm.SomaQuantidadePecPecaDuasTributacoes(
        campo("EMPRESA_NOTA_FISCAL_E")->AsInteger(), campo("REVENDA_NOTA_FISCAL_E")->AsInteger(),
        campo("NUMERO_NOTA_FISCAL_E")->AsInteger(), campo("SERIE_NOTA_FISCAL_E")->AsString(),
        campo("TIPO_TRANSACAO_E")->AsString(), campo("CONTADOR_E")->AsInteger(), campo("ITEM_ESTOQUE")->AsInteger(),
        campo("ORDEM_ITEM_NF_E")->AsInteger(), quantidade);
}

} // namespace

bool TRegrasGeralServer::DevolveItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                       int NroLancamento, double Quantidade)
{
    if (!dm.Aplicacao() || !dm.Aplicacao()->Bitributacao())
        return true;
    try {
        // The give-back and the decrease of what the link holds commit together.
        TTransacaoLocal transacao;
        auto pecas = dm.RetornaPecasOSDuasTributacoes(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
        if (!pecas->IsEmpty()) {
            pecas->First();
            const auto campo = [&pecas](const char *nome) { return pecas->FieldByName(QString::fromLatin1(nome)); };
            const TField &utilizada = *campo("QTDE_UTILIZADA");
            const double devolvida = Devolvida(utilizada, Quantidade);
            DevolveAEntrada(dm, *pecas, devolvida);
            if (!utilizada.IsNull())
                dm.DiminuiUtilizadaPecaOS(Empresa, Revenda, campo("NRO_OS")->AsInteger(), Contato,
                                          campo("NRO_SOLICITACAO")->AsInteger(), campo("NRO_LANCAMENTO")->AsInteger(),
                                          devolvida);
        }
        transacao.Confirma();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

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
            // the row again with its balance untouched, and never gives a committed row twice. Never more than the
            // part still holds on the order goes back.
            TTransacaoLocal transacao;
            DevolveAEntrada(dm, *pecas, Devolvida(*campo("QTDE_UTILIZADA"), campo("QUANTIDADE")->AsFloat()));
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
