/*
 * Helpers that build connector replies for tests: they compact a payload to Base64 gzip and wrap
 * named elements in a return envelope.
 */
#include "tests/support/conector_teste.h"

#include "tests/support/gzip_teste.h"

namespace ombrexa::teste {

QString CompactaBase64GZip(const QByteArray &dados)
{
    return QString::fromLatin1(GZip(dados).toBase64());
}

// Values are inserted without escaping, so callers must pass valid XML content.
QString Envelope(std::initializer_list<std::pair<const char *, QString>> elementos)
{
    QString texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VornDmNfeRet>");
    for (const auto &[nome, valor] : elementos)
        texto += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(nome), valor);
    return texto + QStringLiteral("</VornDmNfeRet>");
}

} // namespace ombrexa::teste
