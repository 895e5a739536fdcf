#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// What the background certificate check runs, given the session id its thread reads: by default the
// general-functions library's check. Tests put a check of their own here; an empty function restores the default.
void DefineVerificacaoCertificados(std::function<void(int sessao)> verificacao);
// File where a failure of the background check is written (default "LogVerificaCertificados.log" beside the
// program); an empty path restores the default.
void DefineLogVerificacaoCertificados(const QString &arquivo);
QString LogVerificacaoCertificados();

} // namespace ombrexa
