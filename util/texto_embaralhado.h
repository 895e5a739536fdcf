#pragma once

#include <QString>

namespace ombrexa {

// The stored form of the database password (first line of "senhabd.dat"): at most 40 characters hidden among
// filler characters of a 255-character line whose last character gives the length. Reading never fails: a last
// character outside the length alphabet gives an empty text, and positions beyond the end of a short line are
// skipped.
QString TextoEmbaralhado(const QString &embaralhado);

// The inverse, for the set-up scripts that write "senhabd.dat": the scrambled line of a password of 1 to 40
// printable characters other than the blank (the filler is drawn from semente). Raises Exception otherwise.
QString EmbaralhaTexto(const QString &texto, quint32 semente);
QString EmbaralhaTexto(const QString &texto);

} // namespace ombrexa
