#pragma once

// What the two web clients of the tax rules (tax calculation, dual taxation) share: the settings of the system's web
// API and the reading of its error bodies.

#include "util/json/json_mapping.h"

#include <QString>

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

} // namespace ombrexa
