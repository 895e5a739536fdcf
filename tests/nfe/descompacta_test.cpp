/*
 * Tests DescompactaBase64GZip, which decodes Base64, inflates every gzip member and joins them. It
 * maps each output byte to one character as Windows-1252. Text that is not a complete gzip stream
 * throws Exception, and so do the 100 concatenated zero members of the last test.
 */
#include "nfe/descompacta.h"
#include "platform/core/exception.h"

#include "tests/support/gzip_teste.h"

#include <gtest/gtest.h>

#include <QByteArray>

using namespace ombrexa;
using ombrexa::teste::GZip;

namespace {

QString Base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

} // namespace

TEST(DescompactaBase64GZip, InflatesToSingleByteText)
{
    const QByteArray xml = QString(u"<retConsSitNFe><xMotivo>Autorização ç</xMotivo></retConsSitNFe>"_qs).toUtf8();
    const QString texto = DescompactaBase64GZip(Base64(GZip(xml)));
    // Each UTF-8 byte becomes one character: "ç" (C3 A7) comes back as "Ã§".
    EXPECT_TRUE(texto.startsWith(u"<retConsSitNFe>"_qs));
    EXPECT_TRUE(texto.contains(u"Ã§"_qs)) << texto.toStdString();
    // One character per inflated byte, so the lengths match.
    EXPECT_EQ(texto.size(), xml.size());
}

TEST(DescompactaBase64GZip, MapsWindows1252Bytes)
{
    // 0x80 and 0x93 become the euro sign and the left double quote. 0x81, which Windows-1252
    // leaves undefined, becomes U+0081, and 0xE9 becomes é.
    const QByteArray bytes("\x80\x93\x81\xE9", 4);
    EXPECT_EQ(DescompactaBase64GZip(Base64(GZip(bytes))), QString(u"€“\u0081é"_qs));
}

TEST(DescompactaBase64GZip, ConcatenatedMembersAndLineBreaks)
{
    QString b64 = Base64(GZip("abc") + GZip("def"));
    // Line breaks inside the Base64 are skipped.
    b64.insert(8, u"\r\n"_qs); // wrapped Base64 as services send it
    EXPECT_EQ(DescompactaBase64GZip(b64), QString(u"abcdef"_qs));
}

TEST(DescompactaBase64GZip, RefusesWhatIsNotACompleteGzipStream)
{
    // A 5000-byte payload makes the cut half still end inside compressed data.
    const QByteArray completo = GZip(QByteArray(5000, 'x') + "fim");
    const struct { const char *nome; QString texto; } casos[] = {
        {"not gzip", Base64("<xml>texto simples</xml>")},
        {"truncated", Base64(completo.left(completo.size() / 2))},
        {"header only", Base64(completo.left(10))},
        {"corrupt body", Base64(completo.left(10) + QByteArray(40, '\xFF'))},
        {"empty", QString()},
        {"not base64", QStringLiteral("***")},
    };
    for (const auto &c : casos)
        EXPECT_THROW(DescompactaBase64GZip(c.texto), Exception) << c.nome;
}

TEST(DescompactaBase64GZip, RefusesABomb)
{
    // 100 members of 1 MB of zeros each: a few kilobytes that would inflate to 100 MB.
    const QByteArray membro = GZip(QByteArray(1024 * 1024, '\0'));
    EXPECT_THROW(DescompactaBase64GZip(Base64(membro.repeated(100))), Exception);
}
