#pragma once

// The one way the system starts outside programs it does not wait for (browsers, the desktop's opener): the
// program and its arguments go to the process starter as they are, never through a shell, so no text of a URL or
// a setting can change what is run. Tests install their own launcher to capture the calls.

#include <QString>
#include <QStringList>
#include <functional>

namespace ombrexa {

using TLancador = std::function<void(const QString &programa, const QStringList &argumentos)>;

// Starts the program detached; whether it started is not looked at (as the callers expect).
void LancaPrograma(const QString &programa, const QStringList &argumentos);
// Starts the program detached and answers whether it started (an installed launcher reports a failure by raising).
bool IniciaPrograma(const QString &programa, const QStringList &argumentos);
// Replaces the launcher; an empty one restores the process starter.
void DefineLancador(TLancador lancador);

// The browser started when the user set none: the environment variable OMBREXA_NAVEGADOR, else "chrome.exe".
QString NavegadorDoSistema();
// navegadorUsuario when set (Windows separators normalised), else NavegadorDoSistema().
QString EscolheNavegador(const QString &navegadorUsuario);
// The desktop's opener for a document or address ("open" verb of the original).
QString AbridorDoSistema();

} // namespace ombrexa
