#pragma once

#include "util/json/json_mapping.h"

#include <QList>

namespace ombrexa {

// A part a mechanic gave back, as exchanged with the workshop mobile-app synchroniser.
class TPecaDevolvida {
public:
    qint32 ItemEstoque = 0;
    qint32 Mecanico = 0;
    double QuantidadeDevolvida = 0;

    // {"ItemEstoque": n, "Mecanico": n, "QuantidadeDevolvida": x}
    IJsonObject ToJson(TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const
    {
        return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
    }

    OMBREXA_JSON_FIELDS(TPecaDevolvida)
    {
        OMBREXA_JSON_FIELD(ItemEstoque)
        OMBREXA_JSON_FIELD(Mecanico)
        OMBREXA_JSON_FIELD(QuantidadeDevolvida)
    }
};

using TListaPecaDevolvida = QList<TPecaDevolvida>;

} // namespace ombrexa
