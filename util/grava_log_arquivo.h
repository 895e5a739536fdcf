#pragma once

#include <QString>

class QDateTime;

namespace ombrexa {

// Appends "[dd/mm/yyyy] [HH:mm:ss] : " + texto as a line of the text file (created when missing; the whole file
// is rewritten). Answers "NULL". File errors raise EInOutError.
QString GravaLogArquivo(const QString &arquivo, const QString &texto);
// The same with a given moment (tests).
QString GravaLogArquivo(const QString &arquivo, const QString &texto, const QDateTime &momento);

} // namespace ombrexa
