/*
 * Parses the command-line arguments into a TLinhaComando in one pass, where each recognised
 * argument overwrites what an earlier one set.
 */
#include "app/linha_comando.h"

namespace ombrexa {

namespace {

// The text between the first and the second "=" (a further "=" and what follows it are dropped).
QString ValorEntreIguais(const QString &argumento)
{
    // For example, "/usu=ana=x" gives "ana"; an argument without "=" gives an empty text.
    return argumento.section(QLatin1Char('='), 1, 1);
}

QString DepoisDoPrimeiroIgual(const QString &argumento)
{
    const qsizetype igual = argumento.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : argumento.mid(igual + 1);
}

} // namespace

TLinhaComando LeLinhaComando(const QStringList &argumentos)
{
    TLinhaComando linha;
    for (const QString &argumento : argumentos) {
        const QString maiusculo = argumento.toUpper();
        const qsizetype igual = maiusculo.indexOf(QLatin1Char('='));
        // The key is compared upper-cased, so "/usu=" and "/USU=" both match. An argument without
        // "=" has an empty key and sets none of the switches in the chain below.
        const QString chave = igual < 0 ? QString() : maiusculo.left(igual);
        const QString valor = ValorEntreIguais(argumento);

        if (chave == QLatin1String("/USU"))
            linha.Usuario = valor.trimmed().toUpper();
        else if (chave == QLatin1String("/SEN"))
            linha.Senha = valor.trimmed().toUpper();
        else if (chave == QLatin1String("/EMP"))
            linha.Empresa = valor;
        else if (chave == QLatin1String("/REV"))
            linha.Revenda = valor;
        else if (chave == QLatin1String("/MEN"))
            linha.Menu = valor;
        else if (chave == QLatin1String("/MARCA"))
            linha.Marca = valor.trimmed().toUpper();

        // These are checked outside the chain, so "/PRO" may sit anywhere in an argument; for
        // example, "X/PROC=a=b" sets Processo to "a=b".
        if (maiusculo.contains(QLatin1String("/PRO")))
            linha.Processo = DepoisDoPrimeiroIgual(argumento);
        if (maiusculo.contains(QLatin1String("/AUT=")))
            linha.Automatico = DepoisDoPrimeiroIgual(argumento).toUpper();
    }
    // Exactly two arguments are kept verbatim, even when they are also switches parsed above.
    if (argumentos.size() == 2) {
        linha.DoisArgumentos = true;
        linha.PrimeiroArgumento = argumentos.at(0);
        linha.SegundoArgumento = argumentos.at(1);
    }
    return linha;
}

} // namespace ombrexa
