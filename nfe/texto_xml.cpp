#include "nfe/texto_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ombrexa {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five unassigned bytes keep their own value, as the
// platform's conversion does.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

QString DeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

} // namespace

QString DeWindows1252(const QByteArray &bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *saida = texto.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *saida++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252[b - 0x80] : char16_t(b));
    }
    return texto;
}

QString DecodificaTextoXML(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return DeUtf16(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return DeUtf16(bytes.mid(2), QStringConverter::Utf16BE);

    QString nome;
    if (bytes.startsWith("<?xml")) {
        const qsizetype fim = bytes.indexOf("?>");
        const QString declaracao = QString::fromLatin1(bytes.left(fim < 0 ? 200 : fim));
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        nome = encoding.match(declaracao).captured(1).toLower();
        if (nome == u"iso-8859-1" || nome == u"latin1" || nome == u"latin-1")
            return QString::fromLatin1(bytes);
        if (nome == u"windows-1252" || nome == u"cp1252")
            return DeWindows1252(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    // Text that declares no encoding and is not UTF-8 comes from an editor saving in the system's code page:
    // decoding it as UTF-8 would turn every accented letter into a replacement character.
    if (utf8.hasError() && nome.isEmpty())
        return DeWindows1252(bytes);
    return texto;
}

} // namespace ombrexa
