#pragma once

// JSON objects exchanged with the web main application and its web API. The JSON keys are the member names.

#include "util/json/json_mapping.h"

#include <QString>
#include <memory>
#include <vector>

namespace ombrexa {

// ToJson(context, SomenteLinhaDataSet) of a transfer class: the shared object-to-JSON mapping applied to it.
template <class T>
class TTransferenciaJson {
public:
    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(static_cast<const T &>(*this), ctx, SomenteLinhaDataSet);
    }
};

// Reply of the web application's information route; the build text begins with the build date as yyyymmdd.
class TInfoAplicacaoVornDMSWeb : public TTransferenciaJson<TInfoAplicacaoVornDMSWeb> {
public:
    QString versaoBuildAplicacao;
    OMBREXA_JSON_FIELDS(TInfoAplicacaoVornDMSWeb) { OMBREXA_JSON_FIELD(versaoBuildAplicacao) }
};

// One web menu released to the user.
class TMenuUsuario : public TTransferenciaJson<TMenuUsuario> {
public:
    QString menu, menuPai, desMenu, rota, aplicacao;
    OMBREXA_JSON_FIELDS(TMenuUsuario)
    {
        OMBREXA_JSON_FIELD(menu)
        OMBREXA_JSON_FIELD(menuPai)
        OMBREXA_JSON_FIELD(desMenu)
        OMBREXA_JSON_FIELD(rota)
        OMBREXA_JSON_FIELD(aplicacao)
    }
};

class TListaMenus : public TTransferenciaJson<TListaMenus> {
public:
    std::vector<std::unique_ptr<TMenuUsuario>> Menus;
    OMBREXA_JSON_FIELDS(TListaMenus) { OMBREXA_JSON_FIELD(Menus) }
};

// The external-login data that the web front end's token carries; data is sent absent (null). The factory web
// application takes a pair of its own types with the same members.
template <bool Fabrica>
class TUsuarioExternalLoginDe : public TTransferenciaJson<TUsuarioExternalLoginDe<Fabrica>> {
public:
    QString login, senha;
    OMBREXA_JSON_FIELDS(TUsuarioExternalLoginDe)
    {
        OMBREXA_JSON_FIELD(login)
        OMBREXA_JSON_FIELD(senha)
    }
};

template <bool Fabrica>
class TDadosExternalLoginDe : public TTransferenciaJson<TDadosExternalLoginDe<Fabrica>> {
public:
    using Usuario = TUsuarioExternalLoginDe<Fabrica>;
    qint32 empresa = 0;
    qint32 revenda = 0;
    std::unique_ptr<Usuario> user;
    QString pathFrontend;
    IJsonObject data;
    OMBREXA_JSON_FIELDS(TDadosExternalLoginDe)
    {
        OMBREXA_JSON_FIELD(empresa)
        OMBREXA_JSON_FIELD(revenda)
        OMBREXA_JSON_FIELD(user)
        OMBREXA_JSON_FIELD(pathFrontend)
        OMBREXA_JSON_FIELD(data)
    }
};

using TUsuarioExternalLogin = TUsuarioExternalLoginDe<false>;
using TDadosExternalLogin = TDadosExternalLoginDe<false>;
using TUsuarioExternalLoginFabrica = TUsuarioExternalLoginDe<true>;
using TDadosExternalLoginFabrica = TDadosExternalLoginDe<true>;

// Invoice identification for the web API.
class NotaFiscalModel : public TTransferenciaJson<NotaFiscalModel> {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    qint32 Contador = 0;
    QString ChaveAcessoNfe;
    qint32 UsuarioCancelamento = 0;
    OMBREXA_JSON_FIELDS(NotaFiscalModel)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(NumeroNotaFiscal)
        OMBREXA_JSON_FIELD(SerieNotaFiscal)
        OMBREXA_JSON_FIELD(TipoTransacao)
        OMBREXA_JSON_FIELD(Contador)
        OMBREXA_JSON_FIELD(ChaveAcessoNfe)
        OMBREXA_JSON_FIELD(UsuarioCancelamento)
    }
};

// Body of an application-log line.
class TRequestSisLog : public TTransferenciaJson<TRequestSisLog> {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Usuario = 0;
    qint32 Processo = 0;
    qint32 Operacao = 0;
    QString Descricao;
    OMBREXA_JSON_FIELDS(TRequestSisLog)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(Usuario)
        OMBREXA_JSON_FIELD(Processo)
        OMBREXA_JSON_FIELD(Operacao)
        OMBREXA_JSON_FIELD(Descricao)
    }
};

// Body of the credit-analysis call of the customer-credit services.
class TRequestAnaliseCreditoDeps : public TTransferenciaJson<TRequestAnaliseCreditoDeps> {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Cliente = 0;
    QString LimiteRequisitado;
    OMBREXA_JSON_FIELDS(TRequestAnaliseCreditoDeps)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
        OMBREXA_JSON_FIELD(Cliente)
        OMBREXA_JSON_FIELD(LimiteRequisitado)
    }
};

} // namespace ombrexa
