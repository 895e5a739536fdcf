/*
 * Checks the Base64 encoder on text and raw bytes, including where it breaks lines, and the
 * decoder on both broken and unbroken input.
 */
#include "util/json/base64.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ombrexa;

TEST(Base64, EncodesAndBreaksLines)
{
    EXPECT_EQ(CodificaBase64(QString()), QString());
    EXPECT_EQ(CodificaBase64(QStringLiteral("a")), QStringLiteral("YQ=="));
    EXPECT_EQ(CodificaBase64(QString::fromUtf8("ação")), QStringLiteral("YcOnw6Nv"));
    // 57 bytes fill exactly one line; 60 need two.
    EXPECT_FALSE(CodificaBase64(QString(57, u'x')).contains(u'\n'));
    // 60 bytes give 80 characters: a full line of 76 for the first 57 bytes, CR LF, then 4
    // characters for the last three bytes.
    const QString two = CodificaBase64(QString(60, u'x'));
    const QStringList lines = two.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1], QStringLiteral("eHh4"));
}

TEST(Base64, BytesRoundTrip)
{
    QByteArray all;
    // All 256 byte values make a 344-character result, which must be split into lines that the
    // decoder skips.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QByteArray encoded = CodificaBase64Bytes(all.constData(), all.size());
    EXPECT_TRUE(encoded.contains("\r\n"));
    EXPECT_EQ(DecodificaBase64Bytes(encoded), all);
    EXPECT_EQ(DecodificaBase64Bytes("YWJj"), QByteArray("abc"));
}
