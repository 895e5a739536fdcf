#pragma once

#include <QChar>
#include <QString>

namespace ombrexa {

// Text helpers of the shared utilities. Pure functions, no process state.

// Normaliser of texts bound for NF-e documents: repairs a few UTF-8 sequences read as single bytes, maps accented
// letters to plain ones, keeps letters, digits, the blank, a fixed punctuation set and `permitidos`, turns "&" into
// "e" (or keeps it when `mantemEComercial`), "'" into a double quote, anything else into a blank, then trims.
QString RetiraCaracteresEspeciais(const QString &texto, const QString &permitidos = QString(),
                                  bool mantemEComercial = false);

// Accented vowels and c-cedilla to plain letters; every character outside letters, digits and ".:;-\/[]()*,@_"
// becomes a blank. Used for SQL field names and keys.
QString RemoveAcentos(const QString &texto);

// The text cut to `tamanho` characters and filled up to it with `preenchimento` (a blank for QChar(0)), on the
// left when `esquerda`.
QString CompletaTexto(const QString &texto, int tamanho, bool esquerda, QChar preenchimento = QChar(u' '));

// Every blank removed; other whitespace stays.
QString RetiraEspacos(const QString &texto);

// Finds an element by a plain, case-sensitive search for its name (no namespaces, no nesting). With
// `elementoInteiro` the result runs from the "<" before the name to the end of the first "</name>" after it;
// otherwise it is the text between the ">" that follows the name and that closing tag. When the bare name gives
// nothing (absent, at the very start of the text, or never closed) the "ns2:" prefixed name is tried. Empty when
// nothing is found.
QString ExtraiTagXML(const QString &xml, const QString &tag, bool elementoInteiro);
// The same search as ExtraiTagXML, answered as a view into `xml` (empty when nothing is found), for callers that only
// look into the element.
QStringView TrechoTagXML(QStringView xml, const QString &tag, bool elementoInteiro);

// Index of the first case-sensitive occurrence of `trecho` in `texto` at or after `de` (0 or more), -1 when none: the
// answer of QStringView::indexOf, found by testing the first and last characters of eight places at a time, which
// is several times faster on the long documents the readers search for closing tags and attributes.
qsizetype ProcuraTrecho(QStringView texto, QStringView trecho, qsizetype de = 0);

// The n-th piece (from 1) of the text cut at `separador`, untrimmed; empty when there are fewer pieces.
QString ExtraiCampo(const QString &texto, int n, QChar separador);

// Occurrences of `parte` in `texto`, overlapping ones included.
int ContaOcorrencias(const QString &texto, const QString &parte);

// Occurrences of a character.
int NumStr(const QString &texto, QChar caractere);

// Fixed-width field: a longer value is cut to `tamanho`; type "A" fills blanks on the right, type "N" zeros on the
// left; any other type gives an empty text.
QString FormataCampo(const QString &valor, const QString &tipo, int tamanho);

// Trim as the platform does it: every character up to and including the blank, at both ends.
QString TrimControle(const QString &texto);

} // namespace ombrexa
