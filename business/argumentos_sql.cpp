/*
 * Checks text that report screens splice into SQL statements, and builds one join condition. Each
 * check trims its input and lets an empty result through. Otherwise it matches the text against a
 * fixed pattern and raises Exception on failure. RevendasSQL adds the one case where an empty list
 * is refused. ChaveNota checks nothing: it only assembles text from its two aliases.
 */
#include "business/argumentos_sql.h"

#include "platform/core/exception.h"
#include "util/filtros_sql.h"

#include <QRegularExpression>
#include <QStringList>

namespace ombrexa {

namespace {

// hasMatch is true for a match anywhere in the text, so a full match is required only because each
// pattern here carries its own ^ and $ anchors.
bool Casa(const QRegularExpression &re, const QString &texto)
{
    return re.match(texto).hasMatch();
}

} // namespace

QString ListaSQL(const QString &lista, const QString &argumento)
{
    const QString t = lista.trimmed();
    // The list is checked after trimming, but the message quotes the value as received, so
    // surrounding blanks stay visible.
    if (!t.isEmpty() && !EhListaSQL(t))
        throw Exception(QStringLiteral("Lista inválida em %1: [%2]. Informe números ou códigos entre aspas simples, "
                                       "separados por vírgula.")
                            .arg(argumento, lista));
    return t;
}

QString RevendasSQL(const QString &lista)
{
    // An empty or all-blank list passes ListaSQL and is refused only here.
    const QString revendas = ListaSQL(lista, QStringLiteral("revendas"));
    if (revendas.isEmpty())
        throw Exception(QStringLiteral("Informe as revendas."));
    return revendas;
}

QString DataSQL(const QString &literal, const QString &argumento)
{
    // This body is substituted for every %1 of the pattern, since arg replaces each occurrence of
    // the lowest marker with the same text.
    static const QString data = QStringLiteral("\\d{4}-\\d{2}-\\d{2}(?: \\d{2}:\\d{2}:\\d{2})?");
    // The pattern is compiled once, on the first call. Case is ignored, so cast, date or to_date
    // in lower case also pass.
    static const QRegularExpression re(
        QStringLiteral("^(?:TO_DATE\\('\\d{2}/\\d{2}/\\d{4}(?: \\d{2}:\\d{2}:\\d{2})?',\\s*'DD/MM/YYYY(?: HH24:MI:SS)?'\\)"
                       "|CAST\\('%1'\\s+AS\\s+(?:DATE|TIMESTAMP)\\)"
                       "|(?:DATE|TIMESTAMP)\\('%1'\\)"
                       "|CONVERT\\(DATETIME,\\s*'(?:\\d{8}|%1)',\\s*1[12][02]\\)"
                       "|'%1')$")
            .arg(data),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = literal.trimmed();
    if (!t.isEmpty() && !Casa(re, t))
        throw Exception(QStringLiteral("Data inválida em %1: [%2].").arg(argumento, literal));
    return t;
}

QString TabelaSQL(const QString &tabela, const QString &argumento)
{
    // The name may hold $ after its first character, but the alias may not. A name qualified with
    // a dot is refused.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(?:\\s+[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString t = tabela.trimmed();
    if (!t.isEmpty() && !Casa(re, t))
        throw Exception(QStringLiteral("Tabela inválida em %1: [%2].").arg(argumento, tabela));
    return t;
}

QString ChaveNota(const QString &capa, const QString &linha)
{
    QStringList partes;
    // The three aliases and the column go through a single multi-argument arg, so an alias holding
    // "%2" is not substituted again. ChaveNota("C", "L") starts "L.EMPRESA = C.EMPRESA AND
    // L.REVENDA = C.REVENDA".
    for (const char *c : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
        partes << QStringLiteral("%1.%3 = %2.%3").arg(linha, capa, QString::fromLatin1(c));
    return partes.join(QStringLiteral(" AND "));
}

} // namespace ombrexa
