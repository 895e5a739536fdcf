#include "platform/db/alargamento_parametros.h"

namespace ombrexa {

namespace {

// The length of a text's UTF-8, counted without encoding it (a lone surrogate goes as the replacement character).
qsizetype BytesUtf8(const QString &texto)
{
    qsizetype n = 0;
    const qsizetype fim = texto.size();
    for (qsizetype i = 0; i < fim; ++i) {
        const char16_t u = texto.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < fim && texto.at(i + 1).isLowSurrogate()) {
            n += 4;
            ++i;
        } else {
            n += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    return n;
}

// Whether a bound value fits a text parameter of the given character set, measured as the engine measures it:
// in characters for the multi-byte sets, in bytes for the one-byte sets (NONE and OCTETS take the bytes we send as
// they are, UTF-8 for text). Bounds that need no counting settle most values; a value that does not fit leaves its
// length in "medida".
bool CabeNoParametro(const QVariant &valor, unsigned charset, unsigned capacidade, qsizetype &medida)
{
    const bool porByte = BytesPorCaractere(charset) == 1;
    const qsizetype limite = capacidade;
    if (valor.typeId() == QMetaType::QString) {
        const QString &texto = *static_cast<const QString *>(valor.constData());
        // A UTF-16 unit is at most one character and at most three bytes of UTF-8.
        if (texto.size() * (porByte ? 3 : 1) <= limite)
            return true;
        medida = porByte ? BytesUtf8(texto) : Caracteres(texto);
    } else if (valor.typeId() == QMetaType::QByteArray) {
        const QByteArray &bytes = *static_cast<const QByteArray *>(valor.constData());
        if (bytes.size() <= limite)
            return true;
        // Bytes bound to a multi-byte set go as the text they spell (see Vincula).
        medida = porByte ? bytes.size() : Caracteres(QString::fromUtf8(bytes));
    } else {
        return true;
    }
    return medida <= limite;
}

// Where each "?" of a statement stands: not inside a string literal, a quoted name or a comment.
std::vector<qsizetype> PosicoesDosParametros(const QString &sql)
{
    std::vector<qsizetype> posicoes;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside stays inside: the scan simply re-enters at the second one.
            const qsizetype fim = sql.indexOf(c, i + 1);
            i = fim < 0 ? n : fim;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype fim = sql.indexOf(u'\n', i);
            i = fim < 0 ? n : fim;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 1;
        } else if (c == u'?') {
            posicoes.push_back(i);
        }
    }
    return posicoes;
}

} // namespace

unsigned CharsetDoTipo(unsigned tipoTexto)
{
    return tipoTexto & 0xFF;
}

unsigned ColacaoDoTipo(unsigned tipoTexto)
{
    return tipoTexto >> 8;
}


QString NomeCharset(unsigned charset)
{
    switch (charset) {
    case 0: return QStringLiteral("NONE");
    case 1: return QStringLiteral("OCTETS");
    case 2: return QStringLiteral("ASCII");
    case 3: return QStringLiteral("UNICODE_FSS");
    case kCharsetUtf8: return QStringLiteral("UTF8");
    default: return QString();
    }
}

unsigned BytesPorCaractere(unsigned charset)
{
    return charset == kCharsetUtf8 ? 4 : charset == 3 /* UNICODE_FSS */ ? 3 : 1;
}

qsizetype Caracteres(const QString &texto)
{
    qsizetype n = texto.size();
    for (const QChar c : texto)
        if (c.isHighSurrogate())
            --n;
    return n;
}

Alargamento AlargamentoPara(const QVariant &valor, unsigned tipoTexto, unsigned capacidade)
{
    qsizetype medida = 0;
    if (capacidade == kSemLimite || !valor.isValid() || valor.isNull() ||
        CabeNoParametro(valor, CharsetDoTipo(tipoTexto), capacidade, medida))
        return Alargamento::Nenhum;
    return medida > qsizetype(kMaiorVarchar / BytesPorCaractere(CharsetDoTipo(tipoTexto))) ? Alargamento::Blob
                                                                                          : Alargamento::Varchar;
}

// A widened parameter: the longest text of its character set or a text blob, in the collation of what it meets
// (a blob would otherwise compare in the set's default one, and a case-insensitive column would stop finding
// "abc" for "ABC").
QString ParametroAlargado(Alargamento alargamento, unsigned tipoTexto, const QString &colacao)
{
    const unsigned charset = CharsetDoTipo(tipoTexto);
    const QString tipo = alargamento == Alargamento::Blob
                             ? QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET %1").arg(NomeCharset(charset))
                             : QStringLiteral("VARCHAR(%1) CHARACTER SET %2")
                                   .arg(kMaiorVarchar / BytesPorCaractere(charset))
                                   .arg(NomeCharset(charset));
    return colacao.isEmpty() ? QStringLiteral("CAST(? AS %1)").arg(tipo)
                             : QStringLiteral("CAST(? AS %1) COLLATE %2").arg(tipo, colacao);
}

// The statement with the given parameters widened (each "?" replaced by its ParametroAlargado, the others left
// alone). The engine gives a "?" the type of what it meets, so a value longer than a column it is compared with
// would be refused on its way in; widened, it compares as SQL compares it (no "=" or "IN" match, a LIKE pattern with
// wildcards still can, trailing blanks still match), the column's index still serves a text, and assigning it to
// that column still fails with the engine's own "string right truncation".
QString Alarga(const QString &sql, const std::vector<QString> &alargados)
{
    const std::vector<qsizetype> posicoes = PosicoesDosParametros(sql);
    if (posicoes.size() != alargados.size())
        return QString();
    QString novo = sql;
    // From the last one back, so the earlier positions stay where they were.
    for (size_t i = alargados.size(); i-- > 0;)
        if (!alargados[i].isEmpty())
            novo.replace(posicoes[i], 1, alargados[i]);
    return novo;
}

} // namespace ombrexa
