#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

class TClientDataSet;
class TDataSet;

// The candidate fields of the text-export picker: ORDEM (the field's position, unique primary index that also
// orders the rows) and CAMPO (text of 40), recreated empty.
void CriaDatasetCamposArquivo(TClientDataSet &cdsCamposArquivo);
// Adds one row per field of dtsTabela that a text export may offer: every field but those whose constraint
// message is "NAO MOSTRA" and those whose name begins with "QUEBRA".
void CarregaCamposArquivo(TClientDataSet &cdsCamposArquivo, TDataSet &dtsTabela);
// The field list as the exports read it: each name between single quotes, joined by commas.
QString ListaCamposArquivo(const QStringList &nomes);

} // namespace ombrexa
