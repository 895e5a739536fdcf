#pragma once

// What the two web clients of the tax rules (tax calculation, dual taxation) share: the settings of the system's web
// API and the reading of its error bodies.

#include "util/json/json_mapping.h"

#include <QString>
#include <vector>

namespace ombrexa {

class TAplicacao;

// The settings object of the connection module (the process's one), else the registered one.
TAplicacao *AplicacaoAtual();

// "[URL_API_VORN]" of "conexao.dat" when configured, else the web API address of the branch.
QString BaseApiVorn();
// Authenticated unless "[URL_API_VORN]" is configured without "[AutenticaVornDMS]".
bool AutenticaApiVorn();

// The description of the last language tagged "pt-br" (in any case) of a web error body; the model's own message
// when there is none or its description is empty.
template <class Idiomas>
QString MensagemErroEmPortugues(const Idiomas &idiomas, const QString &mensagem)
{
    QString descricao;
    for (const auto &idioma : idiomas)
        if (idioma.tag.toLower() == QLatin1String("pt-br"))
            descricao = idioma.description;
    return descricao.isEmpty() ? mensagem : descricao;
}

// Reads a reply body into obj. A member the reply leaves out keeps its default instead of stopping the reading
// there. False (obj untouched) when the text is not a JSON object.
template <class T>
bool LeCorpoJson(T &obj, const QString &texto)
{
    const IJsonObject json = TJsonObject::ParseString(texto, false);
    if (!json || !json->IsType(stObject))
        return false;
    const IJsonObject completo = TJsonObjectHelper::ToJson(T());
    completo->Merge(json);
    TJsonObjectHelper::FromJson(obj, completo);
    return true;
}

// One translated text of a web error body.
class TIdiomaErroWeb {
public:
    QString tag;
    QString description;
    OMBREXA_JSON_FIELDS(TIdiomaErroWeb)
    {
        OMBREXA_JSON_FIELD(tag)
        OMBREXA_JSON_FIELD(description)
    }
};

// The error body of the web API's routes: its model and the message the user reads.
class TModeloErroWeb {
public:
    QString code;
    QString _message;
    qint32 _type = 0;
    std::vector<TIdiomaErroWeb> languages;
    OMBREXA_JSON_FIELDS(TModeloErroWeb)
    {
        OMBREXA_JSON_FIELD(code)
        OMBREXA_JSON_FIELD(_message)
        OMBREXA_JSON_FIELD(_type)
        OMBREXA_JSON_FIELD(languages)
    }
};

class TErroWeb {
public:
    TModeloErroWeb error;
    // The description of the last "pt-br" language (tag compared in lower case); _message when none or empty.
    QString RetornaMensagemErro() const { return MensagemErroEmPortugues(error.languages, error._message); }
    OMBREXA_JSON_FIELDS(TErroWeb) { OMBREXA_JSON_FIELD(error) }
};

// The JSON mapping of a web client object itself (its public members).
template <class T>
class TClienteWebJson {
public:
    QString AsJSON(bool Ident = false, bool /*UniversalTime*/ = false) const { return AsJSONObject()->AsJSon(Ident); }
    IJsonObject AsJSONObject() const { return TJsonObjectHelper::ToJson(static_cast<const T &>(*this)); }
    void AssignFromJSON(const QString &AJsonString) { TJsonObjectHelper::FromJson(static_cast<T &>(*this), AJsonString); }
    void AssignFromJSON(const IJsonObject &AJsonObject)
    {
        TJsonObjectHelper::FromJson(static_cast<T &>(*this), AJsonObject);
    }
};

} // namespace ombrexa
