#pragma once

#include <QString>
#include <QVariant>

#include <limits>
#include <vector>

// How a Firebird statement's text parameters are sized and, for a value longer than a parameter holds, widened: the
// engine gives a "?" the type of what it meets, so such a value would be refused on its way in. Used by the driver
// only.
namespace ombrexa {

inline constexpr unsigned kCharsetUtf8 = 4;
// Bytes that are no text at all (a row's database key among them).
inline constexpr unsigned kCharsetOctets = 1;
// The longest VARCHAR in bytes.
inline constexpr unsigned kMaiorVarchar = 32765;
// The capacity of a parameter that is no text of a known character set: nothing is measured against it.
inline constexpr unsigned kSemLimite = std::numeric_limits<unsigned>::max();

enum class Alargamento : char { Nenhum, Varchar, Blob };

// The engine describes a text parameter's character set with the collation of what it meets in the high byte.
unsigned CharsetDoTipo(unsigned tipoTexto);
unsigned ColacaoDoTipo(unsigned tipoTexto);
// The character sets a described text parameter can carry here: the connection's (UTF8) for text, whatever the
// column's own set, and NONE and OCTETS, which keep the column's. Empty for any other.
QString NomeCharset(unsigned charset);
unsigned BytesPorCaractere(unsigned charset);
// Characters as the engine counts them: code points.
qsizetype Caracteres(const QString &texto);
// How far a parameter must be widened for a value: not at all when it fits, to the longest text of its character
// set, or to a text blob beyond that.
Alargamento AlargamentoPara(const QVariant &valor, unsigned tipoTexto, unsigned capacidade);
// A widened parameter: the longest text of its character set or a text blob, in the collation given (empty: the
// set's default one).
QString ParametroAlargado(Alargamento alargamento, unsigned tipoTexto, const QString &colacao);
// The statement with the given parameters widened (each "?" replaced by its ParametroAlargado, an empty one left
// alone); empty when the statement's "?" are not as many as the parameters given.
QString Alarga(const QString &sql, const std::vector<QString> &alargados);

} // namespace ombrexa
