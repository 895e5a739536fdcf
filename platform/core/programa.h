#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace ombrexa {

// The folder of the program's executable with a trailing "/", where the program keeps the files it writes
// beside itself. Tests point it elsewhere; an empty text restores the executable's folder.
QString PastaPrograma();
void DefinePastaPrograma(const QString &pasta);
// The executable's file name without its folder.
QString NomeExecutavel();
// A file in a configured folder: a folder ending in "\" or "/" takes the name directly, any other gets "/" first;
// Windows separators become "/".
QString ArquivoNaPasta(const QString &pasta, const QString &arquivo);

// The workstation's clock. Tests install their own; an empty function restores the system clock.
QDateTime AgoraLocal();
void DefineRelogio(std::function<QDateTime()> relogio);

} // namespace ombrexa
