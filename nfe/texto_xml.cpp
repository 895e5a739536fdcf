#include "nfe/texto_xml.h"

#include "util/cp1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ombrexa {

namespace {

QString DeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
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

} // namespace

QString DecodificaTextoXML(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DeUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return DeUtf16(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return DeUtf16(bytes.mid(2), QStringConverter::Utf16BE);

    if (bytes.startsWith("<?xml")) {
        const qsizetype fim = bytes.indexOf("?>");
        const QString declaracao = QString::fromLatin1(bytes.left(fim < 0 ? 200 : fim));
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        const QString nome = encoding.match(declaracao).captured(1).toLower();
        if (nome == u"iso-8859-1" || nome == u"latin1" || nome == u"latin-1")
            return QString::fromLatin1(bytes);
        if (nome == u"windows-1252" || nome == u"cp1252")
            return DecodificaCp1252(bytes);
    }
    return DeUtf8(bytes);
}

} // namespace ombrexa
