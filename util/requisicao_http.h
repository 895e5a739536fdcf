#pragma once

// The system's HTTP helpers over platform/web: one request with JSON conventions, a multipart form post, the
// client-credentials token of the system's web API and a request made with a fresh token.

#include "platform/web/http_cliente.h"
#include "util/json/json_mapping.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ombrexa {

// Request headers as (name, value); an entry whose name or value is empty adds nothing. They travel with the one
// request they are given to, so no caller's headers reach another caller's request.
using TCabecalhosHTTP = QList<QPair<QString, QString>>;

// Status of the last request of RequisicaoHTTP or RequisicaoAutenticada: -1 from the start of each request until a
// reply arrives (so a request that failed never shows the status of the one before), then the reply's status,
// also when that status is an error.
int UltimoStatusHTTP();

// The total time a request may take, in milliseconds (the connection alone has 10,000 ms).
int TempoLimiteHTTP();
void DefineTempoLimiteHTTP(int milissegundos);

// One request. Metodo is "GET", "POST", "PUT" or "DELETE" in exactly that case; any other raises Exception before
// anything is sent. The body goes in UTF-8 when AjustaCodificacao is set, else in the system's single-byte code
// page; the reply is read in the charset its content type names, else in that same encoding. "Accept" is
// "application/json". With Retorno given, GET and POST put the reply bytes there and answer an empty text; PUT and
// DELETE always answer the text (DELETE sends its body too). An HTTP error status raises EHttpErro (status and
// body); a transport failure raises Exception.
QString RequisicaoHTTP(const QString &URL, const QString &Metodo, const QString &Corpo, bool AjustaCodificacao,
                       const QString &TipoConteudo, QByteArray *Retorno = nullptr,
                       const TCabecalhosHTTP &Cabecalhos = {});

// Posts a multipart form without content type or "Accept" and answers the reply as UTF-8 text; UltimoStatusHTTP
// is not touched. Errors as RequisicaoHTTP.
QString RequisicaoFormulario(const QString &URL, const QList<TCampoFormulario> &Formulario,
                             const TCabecalhosHTTP &Cabecalhos = {});

// The token reply of the system's web API.
class TRetornoAutenticacaoVornDMS {
public:
    QString access_token;
    qint32 expires_in = 0;
    QString token_type;
    OMBREXA_JSON_FIELDS(TRetornoAutenticacaoVornDMS)
    {
        OMBREXA_JSON_FIELD(access_token)
        OMBREXA_JSON_FIELD(expires_in)
        OMBREXA_JSON_FIELD(token_type)
    }
};

// token_type + " " + access_token from BaseURL + "/token" (fields "username", "password", "grant_type" =
// "client_credentials"). A reply that is not the expected JSON gives a token without its parts; the request that
// follows then fails at the server.
QString ObtemTokenAutenticacao(const QString &BaseURL, const QString &Usuario, const QString &Senha);

// BaseURL + "/" + Rota with a fresh token: headers "Authorization" and "CodUser" (the user's code), content type
// "application/json", body in UTF-8. The token request itself carries neither header.
QString RequisicaoAutenticada(const QString &BaseURL, const QString &Rota, const QString &Metodo,
                              const QString &Corpo, const QString &Usuario, const QString &Senha, int CodUsuario,
                              QByteArray *Retorno = nullptr);

} // namespace ombrexa
