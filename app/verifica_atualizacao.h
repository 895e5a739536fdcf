#pragma once

#include <QString>

namespace ombrexa {

// The self-update check the login runs first: when the update folder (TAplicacao::DirAtualizacao) holds a file of
// the executable's name with a later file date, the updater beside the program ("TAVUpd.exe"; on Linux "TAVUpd"
// is accepted too) is started with three arguments: the update folder's copy, the running executable's full path
// and the executable's file name. Answers true when the updater was started (said on standard error); the program
// must then end.
// A missing update folder only shows a notice. executavel: the running executable (empty: this process's).
bool VerificaAtualizacao(const QString &executavel = QString());

} // namespace ombrexa
