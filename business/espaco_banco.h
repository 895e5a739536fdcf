#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ombrexa {

// One storage area of the database (a tablespace, a data file, or the whole Firebird file), sizes in megabytes.
struct TAreaBanco {
    QString Nome;
    QString AutoExtensivel; // "YES" or "NO"
    double TamanhoMaximo = 0;
    double EspacoOcupado = 0;
    double PercentualLivre = 0;
};

// The warnings of the space check, without their "mtWarning#$#" prefix: per area whose free percentage (as a whole
// number) is at most pctLivre, that it cannot grow or has reached its maximum size; then, when tamanhoMaximoBD is
// above 0, that the used space of all areas (whole megabytes) nears the system's maximum. Nothing below a
// pctLivre of 1.
QStringList AvisosEspacoBanco(const QList<TAreaBanco> &areas, int pctLivre, double tamanhoMaximoBD);

} // namespace ombrexa
