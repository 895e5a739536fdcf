/*
 * Routes every detached start through one replaceable launcher kept in a function-local static,
 * falling back to QProcess::startDetached when none is installed, and chooses the browser and
 * opener programs those starts use.
 */
#include "util/lancador.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace ombrexa {

namespace {

TLancador &Atual()
{
    static TLancador lancador;
    return lancador;
}

} // namespace

void LancaPrograma(const QString &programa, const QStringList &argumentos)
{
    if (Atual()) {
        Atual()(programa, argumentos);
        return;
    }
    QProcess::startDetached(programa, argumentos);
}

bool IniciaPrograma(const QString &programa, const QStringList &argumentos)
{
    if (!Atual())
        return QProcess::startDetached(programa, argumentos);
    // An installed launcher returns nothing, so only an exception marks a failed start;
    // LancaPrograma lets that exception propagate instead.
    try {
        Atual()(programa, argumentos);
        return true;
    } catch (...) {
        return false;
    }
}

void DefineLancador(TLancador lancador) { Atual() = std::move(lancador); }

QString NavegadorDoSistema()
{
    const QString configurado = QProcessEnvironment::systemEnvironment().value(QStringLiteral("OMBREXA_NAVEGADOR"));
    // Trimmed for both the test and the result, so a variable holding only blanks counts as unset.
    return configurado.trimmed().isEmpty() ? QStringLiteral("chrome.exe") : configurado.trimmed();
}

QString EscolheNavegador(const QString &navegadorUsuario)
{
    // A configured path may carry Windows separators.
    return navegadorUsuario.trimmed().isEmpty() ? NavegadorDoSistema()
                                                : QString(navegadorUsuario.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString AbridorDoSistema() { return QStringLiteral("xdg-open"); }

} // namespace ombrexa
