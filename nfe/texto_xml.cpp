#include "nfe/texto_xml.h"

#include "util/cp1252.h"

#include <QStringDecoder>

namespace ombrexa {

namespace {

enum class Codificacao { Utf8, Latin1, Latin9, Cp1252, Desconhecida };

// The value of the declaration's encoding pseudo-attribute, or an empty view when the text opens with no declaration
// or the declaration names no encoding. The declaration ends at its "?>"; without one, the first 200 characters count.
template <typename View>
View NomeDeclarado(View texto)
{
    if (!texto.startsWith(u"<?xml"))
        return {};
    qsizetype fim = texto.indexOf(u"?>");
    const View declaracao = texto.left(fim < 0 ? 200 : fim);
    constexpr QLatin1StringView kEncoding("encoding");
    for (qsizetype pos = declaracao.indexOf(kEncoding); pos >= 0; pos = declaracao.indexOf(kEncoding, pos + 1)) {
        qsizetype i = pos + kEncoding.size();
        const auto c = [&] { return i < declaracao.size() ? QChar(declaracao.at(i)).unicode() : char16_t(0); };
        while (c() == u' ' || c() == u'\t' || c() == u'\r' || c() == u'\n')
            ++i;
        if (c() != u'=')
            continue;
        ++i;
        while (c() == u' ' || c() == u'\t' || c() == u'\r' || c() == u'\n')
            ++i;
        if (c() != u'"' && c() != u'\'')
            continue;
        const QChar aspa(c());
        const qsizetype inicio = i + 1;
        fim = declaracao.indexOf(aspa, inicio);
        if (fim > inicio)
            return declaracao.mid(inicio, fim - inicio);
    }
    return {};
}

template <typename View>
Codificacao CodificacaoDoNome(View nome)
{
    const auto e = [&](const char *conhecido) { return nome.compare(QLatin1StringView(conhecido), Qt::CaseInsensitive) == 0; };
    // An empty name, a declaration that names none: UTF-8 by the XML rule. UTF-16 and UTF-32 named over single bytes
    // are read as UTF-8 (see the header).
    if (nome.isEmpty() || e("utf-8") || e("utf8") || e("us-ascii") || e("ascii") || e("utf-16") || e("utf-16le")
        || e("utf-16be") || e("ucs-2") || e("utf-32") || e("utf-32le") || e("utf-32be"))
        return Codificacao::Utf8;
    if (e("iso-8859-1") || e("iso8859-1") || e("iso_8859-1") || e("latin1") || e("latin-1"))
        return Codificacao::Latin1;
    if (e("iso-8859-15") || e("iso8859-15") || e("iso_8859-15") || e("latin9") || e("latin-9"))
        return Codificacao::Latin9;
    if (e("windows-1252") || e("cp1252"))
        return Codificacao::Cp1252;
    return Codificacao::Desconhecida;
}

QString DeUnicode(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

// Qt's decoder is the fast way for the usual, valid document; only one that is not goes byte by byte.
QString DeUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    return utf8.hasError() ? DecodificaUtf8OuCp1252(bytes) : texto;
}

// ISO-8859-15 is Latin-1 but for eight bytes: the euro sign and the letters French and Finnish lacked.
QString DeLatin9(const QByteArray &bytes)
{
    QString texto = QString::fromLatin1(bytes);
    for (QChar &c : texto) {
        switch (c.unicode()) {
        case 0xA4: c = QChar(0x20AC); break; // €
        case 0xA6: c = QChar(0x0160); break; // Š
        case 0xA8: c = QChar(0x0161); break; // š
        case 0xB4: c = QChar(0x017D); break; // Ž
        case 0xB8: c = QChar(0x017E); break; // ž
        case 0xBC: c = QChar(0x0152); break; // Œ
        case 0xBD: c = QChar(0x0153); break; // œ
        case 0xBE: c = QChar(0x0178); break; // Ÿ
        default: break;
        }
    }
    return texto;
}

} // namespace

QString DecodificaTextoXML(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DeUtf8(bytes.mid(3));
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return DeUnicode(bytes.mid(4), QStringConverter::Utf32LE);
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return DeUnicode(bytes.mid(4), QStringConverter::Utf32BE);
    if (bytes.startsWith("\xFF\xFE"))
        return DeUnicode(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return DeUnicode(bytes.mid(2), QStringConverter::Utf16BE);

    switch (CodificacaoDoNome(NomeDeclarado(QLatin1StringView(bytes)))) {
    case Codificacao::Latin1: return QString::fromLatin1(bytes);
    case Codificacao::Latin9: return DeLatin9(bytes);
    case Codificacao::Cp1252: return DecodificaCp1252(bytes);
    case Codificacao::Utf8:
    case Codificacao::Desconhecida: break;
    }
    return DeUtf8(bytes);
}

QString CodificacaoNaoSuportada(QStringView xml)
{
    const QStringView nome = NomeDeclarado(xml);
    return CodificacaoDoNome(nome) == Codificacao::Desconhecida ? nome.toString() : QString();
}

} // namespace ombrexa
