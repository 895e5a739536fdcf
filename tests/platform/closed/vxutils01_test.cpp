/*
 * Tests the date helpers, the SQL date literals per database, the text checks and the key-file
 * cipher. The free tests call the DLL_ functions on dates built with Dia. The Cifra fixture
 * creates a new key file in a temporary folder before each test and selects it with
 * DefineArquivoChave, clearing the selection afterwards, so DLL_Cript and DLL_DeCript always run
 * against a known key.
 */
#include "platform/closed/cifra.h"
#include "platform/closed/vxutils01.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ombrexa;

namespace {

// Builds a TDateTime from local date and time parts; the time defaults to midnight.
TDateTime Dia(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return ToDateTime(QDateTime(QDate(a, m, d), QTime(h, mi, s)));
}

std::string S(const QString &t)
{
    return t.toStdString();
}

} // namespace

// The database name is trimmed and matched case-insensitively (" sqlserver " behaves like
// SQLSERVER); an unknown name gives a plain quoted ISO literal.
TEST(DataPSql, LiteraisPorTipoDeBanco)
{
    struct {
        const char *banco;
        const char *data;
        const char *dataHora;
    } casos[] = {
        {"ORACLE", "TO_DATE('31/01/2024','DD/MM/YYYY')", "TO_DATE('31/01/2024 13:45:10','DD/MM/YYYY HH24:MI:SS')"},
        {"INTERBASE", "CAST('2024-01-31' AS DATE)", "CAST('2024-01-31 13:45:10' AS TIMESTAMP)"},
        {"DB2", "DATE('2024-01-31')", "TIMESTAMP('2024-01-31 13:45:10')"},
        {"SQLSERVER", "CONVERT(DATETIME, '20240131', 112)", "CONVERT(DATETIME, '2024-01-31 13:45:10', 120)"},
        {" sqlserver ", "CONVERT(DATETIME, '20240131', 112)", "CONVERT(DATETIME, '2024-01-31 13:45:10', 120)"},
        {"OUTRO", "'2024-01-31'", "'2024-01-31 13:45:10'"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(S(DLL_DataPSql(QString::fromLatin1(c.banco), Dia(2024, 1, 31, 13, 45, 10))), c.data) << c.banco;
        EXPECT_EQ(S(DLL_DataHoraPSql(QString::fromLatin1(c.banco), Dia(2024, 1, 31, 13, 45, 10))), c.dataHora) << c.banco;
    }
}

TEST(VXUtils01, AritmeticaDeMeses)
{
    // The day is clamped to the target month and the time kept: 31 January plus one month is 29
    // February 2024. 29 February plus one year is 28 February 2025.
    EXPECT_EQ(DLL_SomaMes(Dia(2024, 1, 31, 10), 1), Dia(2024, 2, 29, 10));
    EXPECT_EQ(DLL_SomaMes(Dia(2024, 3, 15), -14), Dia(2023, 1, 15));
    EXPECT_EQ(DLL_SomaAno(Dia(2024, 2, 29), 1), Dia(2025, 2, 28));
    // The year/month string keeps its input form, with or without the slash; month 13 raises
    // EConvertError.
    EXPECT_EQ(S(DLL_SomaMesAnoMes(QStringLiteral("2023/12"), 1)), "2024/01");
    EXPECT_EQ(S(DLL_SomaMesAnoMes(QStringLiteral("202401"), -13)), "202212");
    EXPECT_THROW(DLL_SomaMesAnoMes(QStringLiteral("2023/13"), 1), EConvertError);
    EXPECT_EQ(DLL_DifMes(Dia(2024, 3, 15), Dia(2024, 1, 15)), 2);
    // Only whole months count: 14 March against 15 January gives 1 because the 15th is not
    // reached. The result is negative when the first date is earlier.
    EXPECT_EQ(DLL_DifMes(Dia(2024, 3, 14), Dia(2024, 1, 15)), 1);
    EXPECT_EQ(DLL_DifMes(Dia(2024, 1, 15), Dia(2024, 3, 15)), -2);
    EXPECT_EQ(DLL_DmaPAmd(QStringLiteral("05/02/2024")), 20240205);
    EXPECT_THROW(DLL_DmaPAmd(QStringLiteral("31/02/2024")), EConvertError);
    // The leading space is carried over to the result.
    EXPECT_EQ(S(DLL_AmPMesAno(QStringLiteral(" 2024/03"))), " 03/2024");
    EXPECT_EQ(DLL_Ano(Dia(2024, 3, 1)), 2024);
    EXPECT_EQ(DLL_Mes(Dia(2024, 3, 1)), 3);
    // Both also drop the time of day.
    EXPECT_EQ(DLL_PrimeiroDiaTdt(Dia(2024, 2, 10, 8)), Dia(2024, 2, 1));
    EXPECT_EQ(DLL_UltimoDiaTdt(Dia(2024, 2, 10, 8)), Dia(2024, 2, 29));
}

TEST(VXUtils01, JulianoComecaNoSabado)
{
    // 1 June 2024 is a Saturday, so the day number modulo 7 is 0 on Saturdays and 6 on Fridays.
    EXPECT_EQ(DLL_Juliano(Dia(2024, 6, 1)) % 7, 0); // a Saturday
    EXPECT_EQ(DLL_Juliano(Dia(2024, 6, 2)) % 7, 1);
    EXPECT_EQ(DLL_Juliano(Dia(2024, 6, 7)) % 7, 6);
}

TEST(VXUtils01, TestesDeTexto)
{
    EXPECT_TRUE(DLL_IsDate(QStringLiteral("29/02/2024")));
    EXPECT_FALSE(DLL_IsDate(QStringLiteral("29/02/2023")));
    EXPECT_FALSE(DLL_IsDate(QStringLiteral("abc")));
    // A comma is the decimal separator; an empty string or more than one comma is not a number.
    EXPECT_TRUE(DLL_IsNumber(QStringLiteral("-12,5")));
    EXPECT_TRUE(DLL_IsNumber(QStringLiteral("7")));
    EXPECT_FALSE(DLL_IsNumber(QStringLiteral("")));
    EXPECT_FALSE(DLL_IsNumber(QStringLiteral("1,2,3")));
    // Counts separators, not fields: three fields give 2.
    EXPECT_EQ(DLL_NumStr(QStringLiteral("a;b;c"), QLatin1Char(';')), 2);
    EXPECT_EQ(S(DLL_RetiraStrings(QStringLiteral("."), QStringLiteral("1.234.567"))), "1234567");
}

class Cifra : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        chave = pasta.filePath(QStringLiteral("chave"));
        CriaArquivoChave(chave);
        DefineArquivoChave(chave);
    }
    void TearDown() override { DefineArquivoChave(QString()); }

    QTemporaryDir pasta;
    QString chave;
};

TEST_F(Cifra, ChaveNasceLegivelSoPeloDono)
{
    // Even with a process mask that lets everybody read new files, the key is the owner's alone, and a link
    // planted at the key's place is neither followed nor replaced.
    const mode_t mascara = ::umask(0);
    const QString nova = pasta.filePath(QStringLiteral("nova.key"));
    const QString alvo = pasta.filePath(QStringLiteral("alvo"));
    const QString ligacao = pasta.filePath(QStringLiteral("ligacao.key"));
    ASSERT_TRUE(QFile::link(alvo, ligacao));
    bool criou = true;
    try {
        CriaArquivoChave(nova);
        // The second call must raise EInOutError because the path is a symbolic link; the link's
        // target must not come into existence.
        CriaArquivoChave(ligacao);
    } catch (const EInOutError &) {
        criou = false;
    }
    ::umask(mascara);
    EXPECT_FALSE(criou);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(nova).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFile::exists(alvo));
    DefineArquivoChave(nova);
    EXPECT_EQ(DLL_DeCript(DLL_Cript(QStringLiteral("segredo"))), QStringLiteral("segredo"));
}

TEST_F(Cifra, IdaEVoltaComSaidaVariavel)
{
    for (const QString &senha : {QStringLiteral("SENHA123"), QStringLiteral("çãõ €"), QStringLiteral("x")}) {
        const QString a = DLL_Cript(senha);
        const QString b = DLL_Cript(senha);
        // Two encryptions of the same text differ, yet both decrypt. Texts of 4 or more characters
        // must not appear inside the output, and empty maps to empty both ways.
        EXPECT_NE(a, b);
        EXPECT_TRUE(senha.size() < 4 || !a.contains(senha));
        EXPECT_EQ(DLL_DeCript(a), senha);
        EXPECT_EQ(DLL_DeCript(b), senha);
    }
    EXPECT_EQ(DLL_Cript(QString()), QString());
    EXPECT_EQ(DLL_DeCript(QString()), QString());
}

TEST_F(Cifra, TextoAlteradoOuOutraChaveSaoRecusados)
{
    const QString cifrado = DLL_Cript(QStringLiteral("SENHA"));
    QByteArray bytes = QByteArray::fromBase64(cifrado.toLatin1());
    // Flips one bit in the middle of the decoded bytes; decryption must then raise, as it must for
    // text that is not base64 or for another key.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    EXPECT_THROW(DLL_DeCript(QString::fromLatin1(bytes.toBase64())), Exception);
    EXPECT_THROW(DLL_DeCript(QStringLiteral("não é base64!")), Exception);

    const QString outra = pasta.filePath(QStringLiteral("outra"));
    CriaArquivoChave(outra);
    DefineArquivoChave(outra);
    EXPECT_THROW(DLL_DeCript(cifrado), Exception);
}

TEST_F(Cifra, ArquivoDeChave)
{
    // An existing key file is never overwritten, and the created one is not readable by group or
    // others.
    EXPECT_THROW(CriaArquivoChave(chave), EInOutError); // never overwritten
    EXPECT_EQ(QFile(chave).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A missing key file, or one without valid key content, raises EInOutError on first use.
    DefineArquivoChave(pasta.filePath(QStringLiteral("ausente")));
    EXPECT_THROW(DLL_Cript(QStringLiteral("a")), EInOutError);

    const QString ruim = pasta.filePath(QStringLiteral("ruim"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc\n");
    f.close();
    DefineArquivoChave(ruim);
    EXPECT_THROW(DLL_Cript(QStringLiteral("a")), EInOutError);

    DefineArquivoChave(QString());
    // With no file selected, ArquivoChave falls back to the OMBREXA_CHAVE environment variable; it
    // is unset afterwards so other tests do not see it.
    qputenv("OMBREXA_CHAVE", chave.toLocal8Bit());
    EXPECT_EQ(ArquivoChave(), chave);
    EXPECT_EQ(DLL_DeCript(DLL_Cript(QStringLiteral("pela variável"))), QStringLiteral("pela variável"));
    qunsetenv("OMBREXA_CHAVE");
}
