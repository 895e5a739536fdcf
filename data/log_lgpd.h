#pragma once

// The personal-data (LGPD) disclosure log: one container per process key, one entry per disclosure. Owners hold
// their parts by unique_ptr, so freeing a container frees each entry, header, information part and sent-data record
// exactly once. Its JSON ("Filtro" of entries with "Capa" and "Item") is what the web API stores.

#include "data/tipos_web.h"

#include <QString>
#include <memory>
#include <vector>

namespace ombrexa {

class TGerLogLgpdDadosEnviadosModel : public TTransferenciaJson<TGerLogLgpdDadosEnviadosModel> {
public:
    QString Nome, Endereco, Cidade, Bairro, UF, Cep, Telefone;
    OMBREXA_JSON_FIELDS(TGerLogLgpdDadosEnviadosModel)
    {
        OMBREXA_JSON_FIELD(Nome)
        OMBREXA_JSON_FIELD(Endereco)
        OMBREXA_JSON_FIELD(Cidade)
        OMBREXA_JSON_FIELD(Bairro)
        OMBREXA_JSON_FIELD(UF)
        OMBREXA_JSON_FIELD(Cep)
        OMBREXA_JSON_FIELD(Telefone)
    }
};

// Header of an entry; Sequencia stays 0 (the web API numbers the entries).
class TGerLogLgpdCapaModel : public TTransferenciaJson<TGerLogLgpdCapaModel> {
public:
    qint32 Sequencia = 0;
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Usuario = 0;
    QString DataEnvio;
    qint32 Cliente = 0;
    QString Processo;
    OMBREXA_JSON_FIELDS(TGerLogLgpdCapaModel)
    {
        OMBREXA_JSON_FIELD(Sequencia)
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(Usuario)
        OMBREXA_JSON_FIELD(DataEnvio)
        OMBREXA_JSON_FIELD(Cliente)
        OMBREXA_JSON_FIELD(Processo)
    }
};

class TGerLogInformacaoModel : public TTransferenciaJson<TGerLogInformacaoModel> {
public:
    std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> DadosEnviados;
    QString Instituicao, Cnpj, TipoDeInformacao;
    OMBREXA_JSON_FIELDS(TGerLogInformacaoModel)
    {
        OMBREXA_JSON_FIELD(DadosEnviados)
        OMBREXA_JSON_FIELD(Instituicao)
        OMBREXA_JSON_FIELD(Cnpj)
        OMBREXA_JSON_FIELD(TipoDeInformacao)
    }

    // Appended at the end and taken over.
    void AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> dados);
    void AdicionaDadosEnviados(std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> lista);
};

class TGerLogLgpd : public TTransferenciaJson<TGerLogLgpd> {
public:
    std::unique_ptr<TGerLogLgpdCapaModel> Capa = std::make_unique<TGerLogLgpdCapaModel>();
    std::unique_ptr<TGerLogInformacaoModel> Item = std::make_unique<TGerLogInformacaoModel>();
    OMBREXA_JSON_FIELDS(TGerLogLgpd)
    {
        OMBREXA_JSON_FIELD(Capa)
        OMBREXA_JSON_FIELD(Item)
    }
};

class TGerLogLgpdContainer : public TTransferenciaJson<TGerLogLgpdContainer> {
public:
    std::vector<std::unique_ptr<TGerLogLgpd>> Filtro;
    OMBREXA_JSON_FIELDS(TGerLogLgpdContainer) { OMBREXA_JSON_FIELD(Filtro) }

    // A new entry at the end made of the given parts, which the container then owns.
    void AdicionaLog(std::unique_ptr<TGerLogLgpdCapaModel> capa, std::unique_ptr<TGerLogInformacaoModel> item);
    // Takes over the entry's header and information part; the entry object itself is not kept.
    void AdicionaLog(TGerLogLgpd &log);
    void AdicionaLog(std::vector<std::unique_ptr<TGerLogLgpd>> &logs);
};

} // namespace ombrexa
