#pragma once

#include <QString>
#include <QVariantList>

class QObject;

namespace ombrexa {

class TDataSetProvider;
class TSQLDataSet;

// A statement with its values, bound in order to its "?" markers.
struct TComandoSQL {
    QString texto;
    QVariantList valores;

    TComandoSQL &operator<<(const QString &trecho)
    {
        texto += trecho;
        return *this;
    }
    TComandoSQL &operator<<(const TComandoSQL &outro)
    {
        texto += outro.texto;
        valores << outro.valores;
        return *this;
    }
};

// Opens the dataset on the statement (its values bound in order) and answers it; runs a statement and answers the
// rows it touched. Database errors raise.
TSQLDataSet &AbreComando(TSQLDataSet &ds, const TComandoSQL &comando);
int ExecutaComando(TSQLDataSet &ds, const TComandoSQL &comando);

// The auxiliary dataset of the small integration modules, "sdsAux", with its provider "dspAux" (command text
// allowed), both owned by the module.
void CriaAuxiliar(QObject *modulo, TSQLDataSet *&sdsAux, TDataSetProvider *&dspAux);

} // namespace ombrexa
