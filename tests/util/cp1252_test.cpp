/*
 * Tests Windows-1252 decoding and encoding, the line-based text file helpers built on them, and
 * the timestamped log writer. Grava and Le move raw bytes, so the expectations compare exact
 * encoded bytes and line endings.
 */
#include "util/cp1252.h"
#include "util/grava_log_arquivo.h"

#include "platform/core/exception.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

void Grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    // An ASSERT in a void helper returns only from the helper, and the calling test goes on with
    // the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Le(const QString &caminho)
{
    QFile f(caminho);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Cp1252, DecodificaAFaixaQueDifereDoLatin1)
{
    // Bytes 0x80 to 0x9F decode to other characters than in Latin-1, while the accented letters
    // above that range match Latin-1.
    EXPECT_EQ(DecodificaCp1252(QByteArray("\x80\x93\x94\x96\x9c", 5)), QStringLiteral("€“”–œ"));
    EXPECT_EQ(DecodificaCp1252(QByteArray("S\xe3o Jo\xe3o \xe7\xc7", 11)), QStringLiteral("São João çÇ"));
    // Bytes the code page leaves undefined keep their value.
    EXPECT_EQ(DecodificaCp1252(QByteArray("\x81", 1)).at(0).unicode(), 0x81);
}

TEST(Cp1252, CodificaIdaEVoltaESubstituiOQueNaoCabe)
{
    const QString texto = QStringLiteral("Informação € “x” ÿ");
    EXPECT_EQ(DecodificaCp1252(CodificaCp1252(texto)), texto);
    // A character with no code in the page is written as '?'.
    EXPECT_EQ(CodificaCp1252(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
}

TEST(Cp1252, LinhasComCrLfELfMisturados)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("a.txt"));
    // CRLF and lone LF both end a line. A blank line stays as an empty string, and the
    // unterminated "fim" still counts as a line.
    Grava(caminho, QByteArray("um\r\ndois\ntr\xeas\r\n\r\nfim"));
    EXPECT_EQ(LeLinhasArquivoTexto(caminho),
              (QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três"), QString(),
                           QStringLiteral("fim")}));
    Grava(caminho, QByteArray());
    // An empty file gives no lines, and its first line reads as an empty string.
    EXPECT_TRUE(LeLinhasArquivoTexto(caminho).isEmpty());
    EXPECT_EQ(LePrimeiraLinhaArquivoTexto(caminho), QString());
    Grava(caminho, QByteArray("s\xf3\n"));
    // A final newline does not add an empty trailing line.
    EXPECT_EQ(LeLinhasArquivoTexto(caminho), QStringList{QStringLiteral("s\u00f3")});
}

TEST(Cp1252, ArquivoQueNaoAbreLevantaErroDeEntradaESaida)
{
    QTemporaryDir pasta;
    EXPECT_THROW(LeLinhasArquivoTexto(pasta.filePath(QStringLiteral("falta.txt"))), EInOutError);
    // A directory path fails with EInOutError just like a missing file.
    EXPECT_THROW(LeLinhasArquivoTexto(pasta.path()), EInOutError);
    EXPECT_THROW(GravaLinhasArquivoTexto(pasta.filePath(QStringLiteral("nao/existe.txt")), {}), EInOutError);
}

TEST(Cp1252, GravaComCrLfNoCodigoDaPagina)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("b.txt"));
    GravaLinhasArquivoTexto(caminho, {QStringLiteral("Ação"), QStringLiteral("x")});
    // Every line, including the last, is written with CRLF in the code page.
    EXPECT_EQ(Le(caminho), QByteArray("A\xe7\xe3o\r\nx\r\n"));
}

TEST(GravaLogArquivo, CriaEAcrescentaLinhas)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("logeis.txt"));
    const QDateTime momento(QDate(2024, 3, 5), QTime(7, 8, 9));
    // On success GravaLogArquivo returns "NULL". Each call appends one "[dd/MM/yyyy] [hh:mm:ss] :
    // text" line.
    EXPECT_EQ(GravaLogArquivo(caminho, QStringLiteral("primeira"), momento), QStringLiteral("NULL"));
    GravaLogArquivo(caminho, QStringLiteral("Não"), momento.addSecs(1));
    EXPECT_EQ(LeLinhasArquivoTexto(caminho),
              (QStringList{QStringLiteral("[05/03/2024] [07:08:09] : primeira"),
                           QStringLiteral("[05/03/2024] [07:08:10] : Não")}));
    // A missing parent directory throws EInOutError.
    EXPECT_THROW(GravaLogArquivo(pasta.filePath(QStringLiteral("x/y.txt")), QStringLiteral("a")), EInOutError);
}
