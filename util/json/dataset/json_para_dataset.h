#pragma once

// JSON arrays of row objects read into client datasets, and the package ("PacoteGravaBanco") in which a dataset of
// rows travels to the connection module for storage:
//   {"tabela": "<table>", "where": "<key columns, comma list>", "acao": "E" | other, "dataset": [ {row}, ... ]}

#include "platform/db/campo.h"

#include <QString>
#include <QVector>
#include <memory>

namespace ombrexa {

class TClientDataSet;

// Fills the dataset from a JSON array of row objects (members matched to fields by name). With field definitions
// the dataset is rebuilt from them; a dataset without fields gets them from the first row (integers, numbers,
// Booleans and texts as long as the longest value). An empty text leaves the dataset unchanged. Raises
// EConvertError when the text is not an array of objects.
void JsonParaDataSet(TClientDataSet &dataSet, const QString &json, const QVector<TFieldDef> *definicoes = nullptr);

// Reads a package: a new client dataset (the caller owns it) with the rows of "dataset", the table, the key list
// and the action (empty texts when "where" or "acao" are missing). Raises EConvertError when the text is not an
// object or lacks "tabela" or "dataset".
void JsonParaClientDataSet(const QString &json, std::unique_ptr<TClientDataSet> &dataSet, QString &tabela,
                           QString &where, QString &acao);

} // namespace ombrexa
