#pragma once

#include <QString>

namespace ombrexa {

class TDataSet;
class TField;

// Fields added to a dataset at run time: owned by the dataset, placed after its fields, named after the
// dataset's component name followed by the field name, calculated unless told otherwise.
TField *IncluiCampoInteiroCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
TField *IncluiCampoLargeIntCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
TField *IncluiCampoFloatCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Mascara,
                                  const QString &Rotulo, int Precisao);
TField *IncluiCampoStringCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo, int Tamanho);
TField *IncluiCampoDataCalculado(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);
// A look-up field: its value is LkCampoResultado of the LkMDataSet row whose LkCampoChave equals CampoChave.
TField *IncluiCampoStringLookUp(TDataSet &MDataSet, TDataSet &LkMDataSet, const QString &Nome,
                                const QString &Rotulo, const QString &CampoChave, const QString &LkCampoChave,
                                const QString &LkCampoResultado, int Tamanho);
// A nested-dataset field: a data field (not calculated) whose value in each row is that row's nested rows, kept
// as the caller puts them.
TField *IncluiCampoDataSet(TDataSet &MDataSet, const QString &Nome, const QString &Rotulo);

// Whether Campo is one item of a comma list as the callers write them ('A','B' or A, B): the character after
// each comma is skipped, single quotes are dropped, letter case counts.
bool EncontrouCampo(const QString &lista, const QString &Campo);
QString EncontrouCampoSN(const QString &lista, const QString &Campo);
// Words capitalised: upper case after a blank, lower case elsewhere.
QString IniciaisMaiusculas(const QString &texto);

// The platform's class name of a field of this dataset's kind ("TIntegerField", "TStringField", ...).
QString NomeClasseCampo(const TField &campo);

} // namespace ombrexa
