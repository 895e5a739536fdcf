/*
 * Collects disclosure-log entries in memory under a caller-chosen key and sends each key's log to
 * the API in one request. CriaLogLgpd must run first, because it creates the shared map and the
 * key's container. AdicionaLogLgpd then appends a header and an information item, and EnviaLogLgpd
 * posts the log and drops the key. MontaDadosEnviadosLgpd builds the JSON text that
 * AdicionaLogLgpd expects in PJSONDadosEnviados.
 */
#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "data/log_lgpd.h"

#include <QDateTime>

namespace ombrexa {

// Calling this again for an existing key keeps that key's entries.
void TdmGeral::CriaLogLgpd(int Key)
{
    if (!LogContainer)
        LogContainer = std::make_unique<std::map<int, std::unique_ptr<TGerLogLgpdContainer>>>();
    if (!LogContainer->count(Key))
        LogContainer->emplace(Key, std::make_unique<TGerLogLgpdContainer>());
}

void TdmGeral::AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente,
                               const QString &PProcesso, const QString &PTipoDeInformacao,
                               const QString &PInstituicao, const QString &PCnpj, const QString &PJSONDadosEnviados)
{
    // Entries before any CriaLogLgpd have no log to go to.
    if (!LogContainer)
        return;
    // Recreates a key that was already sent or discarded, as long as some other key is keeping the
    // map alive.
    CriaLogLgpd(Key);
    auto capa = std::make_unique<TGerLogLgpdCapaModel>();
    capa->Empresa = PEmpresa;
    capa->Revenda = PRevenda;
    capa->Usuario = PUsuario;
    capa->Cliente = PCliente;
    capa->Processo = PProcesso;
    // Stamped with the local time of this call, not the time of sending.
    capa->DataEnvio = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto item = std::make_unique<TGerLogInformacaoModel>();
    item->Instituicao = PInstituicao;
    item->Cnpj = PCnpj;
    item->TipoDeInformacao = PTipoDeInformacao;
    if (!PJSONDadosEnviados.isEmpty()) {
        // A text that cannot be read gives an entry without sent data.
        const IJsonObject json = TJsonObject::ParseString(PJSONDadosEnviados, true, false);
        auto dados = std::make_unique<TGerLogLgpdDadosEnviadosModel>();
        TJsonRttiContext ctx;
        // JSON that parses but is not an object, such as an array, is dropped the same way.
        if (JsonTypeOf(json) == stObject &&
            TJsonClassMapping<TGerLogLgpdDadosEnviadosModel>::FromJson(ctx, json, *dados))
            item->AdicionaDadosEnviados(std::move(dados));
    }
    LogContainer->at(Key)->AdicionaLog(std::move(capa), std::move(item));
}

QString TdmGeral::MontaDadosEnviadosLgpd(const QString &PNome, const QString &PEndereco, const QString &PCidade,
                                         const QString &PBairro, const QString &PUF, const QString &PCep,
                                         const QString &PTelefone)
{
    TGerLogLgpdDadosEnviadosModel dados;
    dados.Nome = PNome;
    dados.Endereco = PEndereco;
    dados.Cidade = PCidade;
    dados.Bairro = PBairro;
    dados.UF = PUF;
    dados.Cep = PCep;
    dados.Telefone = PTelefone;
    return dados.ToJson()->AsString();
}

bool TdmGeral::EnviaLogLgpd(int Key)
{
    if (!LogContainer || !LogContainer->count(Key))
        return false;
    // Removing the last key frees the map itself; after that, AdicionaLogLgpd ignores entries
    // until CriaLogLgpd runs again.
    const auto descarta = [this, Key] {
        LogContainer->erase(Key);
        if (LogContainer->empty())
            LogContainer.reset();
    };
    const TGerLogLgpdContainer &log = *LogContainer->at(Key);
    // A log with an empty Filtro is discarded unsent and reported as false.
    if (log.Filtro.empty()) {
        descarta();
        return false;
    }
    try {
        RequisicaoJSON(m_apl->APIVornDMS() + QStringLiteral("/GerLogLgpd/Gravar"), QStringLiteral("POST"),
                       log.ToJson()->AsString(), true, true);
    } catch (const std::exception &) {
        // The disclosures are not lost: the log stays under its key for the next attempt.
        return false;
    }
    descarta();
    return true;
}

} // namespace ombrexa
