/*
 * Moves parts into the LGPD log's owning vectors. The list forms of AdicionaLog and
 * AdicionaDadosEnviados delegate item by item to the single forms, which take over what they are
 * given.
 */
#include "data/log_lgpd.h"

namespace ombrexa {

void TGerLogInformacaoModel::AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> dados)
{
    DadosEnviados.push_back(std::move(dados));
}

void TGerLogInformacaoModel::AdicionaDadosEnviados(std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> lista)
{
    for (auto &dados : lista)
        AdicionaDadosEnviados(std::move(dados));
}

void TGerLogLgpdContainer::AdicionaLog(std::unique_ptr<TGerLogLgpdCapaModel> capa,
                                       std::unique_ptr<TGerLogInformacaoModel> item)
{
    auto log = std::make_unique<TGerLogLgpd>();
    log->Capa = std::move(capa);
    log->Item = std::move(item);
    Filtro.push_back(std::move(log));
}

// This leaves the log's Capa and Item null. The vector form does this to every entry, and the
// emptied entries stay in logs.
void TGerLogLgpdContainer::AdicionaLog(TGerLogLgpd &log) { AdicionaLog(std::move(log.Capa), std::move(log.Item)); }

void TGerLogLgpdContainer::AdicionaLog(std::vector<std::unique_ptr<TGerLogLgpd>> &logs)
{
    for (auto &log : logs)
        AdicionaLog(*log);
}

} // namespace ombrexa
