#pragma once

// Rows of a dataset as JSON ("DataSetJSON" inside the object mapping): an array of row objects, one member per
// field in field order, named by the field's name in lower case.

#include "platform/db/provider.h" // before client_dataset.h, whose QPointer needs the provider complete
#include "platform/db/client_dataset.h"
#include "util/json/json_mapping.h"

#include <QList>
#include <QPair>

namespace ombrexa {

// A row object that keeps its members in the order they were added.
struct TLinhaJson {
    QList<QPair<QString, IJsonObject>> membros;
    QString Texto() const;
};

// The rows of a dataset as one value the caller owns: the bare array of row objects, or, with a wrapping name,
// an object whose single member of that name holds the array.
struct TDataSetJson {
    QString nome;
    QList<TLinhaJson> linhas;
    QString Texto() const;
};

// Adds the current row's members; with nulos, null fields become JSON null. Raises when linha is missing.
void CamposParaJSON(const TDataSet &dataSet, TLinhaJson *linha, bool nulos);
// All rows from the first (a dataset without rows gives one row of nulls), or only the current row. After a
// walk of all rows the cursor goes back where it was, also when a field cannot be read.
TDataSetJson DataSetParaJSONObjeto(TDataSet &dataSet, const QString &nome = {}, bool somenteLinha = false);
// The compact text of DataSetParaJSONObjeto's value.
QString DataSetParaJSON(TDataSet &dataSet, const QString &nome = {}, bool somenteLinha = false);

// A client dataset is written as the text of its rows (a string value) and read back from that text.
template <>
struct TJsonClassMapping<TClientDataSet> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const TClientDataSet *dataSet, const IJsonObject &index,
                              bool somenteLinhaDataSet);
    // Replaces all rows; raises when the text is not an array of objects (rows read before stay).
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, TClientDataSet &dataSet);
    static std::unique_ptr<TClientDataSet> New() { return std::make_unique<TClientDataSet>(); }
};

} // namespace ombrexa
