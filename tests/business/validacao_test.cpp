/*
 * Tests the checking and formatting helpers of validacao: chassis numbers, postal codes per state,
 * dealer numbers per brand, document and text shapes, SQL dates, invoice model choice, and opening
 * a link in a browser program. The fixture owns a TAplicacao whose brand and brand type some
 * helpers read. It also owns a GravadorDialogos that records messages instead of showing them, so
 * tests can check whether a warning appeared. Most tests run a table of cases in a loop, with
 * SCOPED_TRACE naming the failing case.
 */
#include "app/aplicacao.h"
#include "business/validacao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "util/datas.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class Validacao : public ::testing::Test {
protected:
    // Sets the brand type before the brand; the type defaults to an empty text.
    void Marca(const char *marca, const char *tipo = "")
    {
        apl.SetTipoMarca(QString::fromLatin1(tipo));
        apl.SetMarca(QString::fromLatin1(marca));
    }

    TAplicacao apl;
    GravadorDialogos dialogos;
};

} // namespace

// For type "A", 17 characters with no refused character give 0. A wrong length gives 2, even when
// a refused character is also present. A blank, hyphen or degree sign at the right length gives 3.
// Types "Q" and "T" accept the short inputs shown.
TEST_F(Validacao, ChassisByLengthAndRefusedCharacters)
{
    struct Caso {
        const char *tipo;
        QString chassi;
        int esperado;
    };
    const Caso casos[] = {
        {"A", QStringLiteral("9BWZZZ377VT004251"), 0},
        {"A", QStringLiteral("9BWZZZ377VT00425"), 2},
        {"A", QStringLiteral("9BWZZZ37-VT00425"), 2}, // 16 characters with a refused one: the length wins
        {"A", QStringLiteral("9BWZZZ377VT00425-"), 3},
        {"A", QStringLiteral("9BWZZZ377 T004251"), 3},
        {"A", QStringLiteral("9BWZZZ377°T004251"), 3},
        {"Q", QStringLiteral("x"), 0},
        {"T", QStringLiteral("9BW-ZZ"), 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chassi.toStdString());
        Marca("VW", c.tipo);
        EXPECT_EQ(ChassiValido(c.chassi), c.esperado);
    }
}

// SP accepts 1000000 through 19999999, both bounds included. AM refuses 69300000, which RR
// accepts, and 72800000 belongs to GO, not DF. EX accepts from 1000000 up, and an unknown state
// accepts nothing. FaixaCEPValidos shows the ranges as text: empty for EX and "Intervalo não
// definido" for an unknown state.
TEST_F(Validacao, PostalCodesPerState)
{
    struct Caso {
        int cep;
        const char *uf;
        bool esperado;
    };
    const Caso casos[] = {
        {999999, "SP", false},   {1000000, "SP", true},   {19999999, "SP", true},  {20000000, "SP", false},
        {69300000, "RR", true},  {69300000, "AM", false}, {69400000, "AM", true},  {73000000, "DF", true},
        {72800000, "GO", true},  {72800000, "DF", false}, {1000000, "EX", true},   {999999, "EX", false},
        {90000000, "XX", false}, {99999999, "RS", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cep) + c.uf);
        EXPECT_EQ(ChecaCEP(c.cep, QString::fromLatin1(c.uf)), c.esperado);
    }
    EXPECT_EQ(FaixaCEPValidos(QStringLiteral("XX")), QStringLiteral("Intervalo não definido"));
    EXPECT_EQ(FaixaCEPValidos(QStringLiteral("EX")), QString());
    EXPECT_EQ(FaixaCEPValidos(QStringLiteral("AM")), QStringLiteral("69000-000 a 69299-999 e 69400-000 a 69899-999"));
}

// Each problem comes back as a newline and indent, the rule text and msg. The brand is matched
// ignoring case. LEAP with an empty number reports both the leading-digit rule and the required
// number, in that order. With the fourth argument false, no dialog is shown.
TEST_F(Validacao, DealerNumberRulesPerBrand)
{
    struct Caso {
        const char *numero, *digito, *marca;
        QString esperado;
    };
    const QString msg = QStringLiteral("(obrigatório)");
    const Caso casos[] = {
        {"912345", "1", "fiat", QString()},
        {"812345", "1", "FIAT", QStringLiteral("\n    Código DN deve começar com dígito 9. ") + msg},
        {"712345", "", "JEEP", QStringLiteral("\n    Digito DN ") + msg},
        {"812345", "", "LEAP", QString()},
        {"", "", "LEAP", QStringLiteral("\n    Código DN deve começar com dígito 8. ") + msg +
                             QStringLiteral("\n    Código DN ") + msg},
        {"1234C", "1", "PEUG", QStringLiteral("\n    Código DN SINCOM deve terminar com a letra \"P\". ") + msg},
        {"1234C", "1", "CITR", QString()},
        {"1234", "1", "GM", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.marca);
        EXPECT_EQ(ValidarNumeroDN(QString::fromLatin1(c.numero), QString::fromLatin1(c.digito),
                                  QString::fromLatin1(c.marca), false, msg),
                  c.esperado);
    }
    EXPECT_TRUE(dialogos.Registros().empty());

    // The warning only for the listed brands.
    Marca("GM");
    ValidarNumeroDN(QString(), QStringLiteral("1"), QStringLiteral("GM"), true, msg);
    EXPECT_TRUE(dialogos.Registros().empty());
    ValidarNumeroDN(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("JEEP"), true, msg);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(QStringLiteral("Informações Obrigatórias no Módulo: \n")));
    Marca("FIAT");
    ValidarNumeroDN(QString(), QStringLiteral("1"), QStringLiteral("GM"), true, msg);
    EXPECT_EQ(dialogos.Registros().size(), 2u);
}

// Six-digit zero padding happens only for FIAT with the flag true. The extract helper trims its
// input; " 0712345 " gives "12345", "812" gives "12" and "912" stays. A non-numeric input such as
// "7A" raises EConvertError. The include helper trims and then prefixes 7 or 8 depending on the
// table name passed.
TEST_F(Validacao, DealerNumberShapes)
{
    Marca("FIAT");
    EXPECT_EQ(FormataNumeroDN(QStringLiteral("123"), QStringLiteral("9"), true), QStringLiteral("000123"));
    EXPECT_EQ(FormataNumeroDN(QStringLiteral("123"), QString(), false), QStringLiteral("123"));
    Marca("GM");
    EXPECT_EQ(FormataNumeroDN(QStringLiteral("123"), QString(), true), QStringLiteral("123"));
    EXPECT_EQ(ExtraiDigito7DoNumeroDN(QStringLiteral(" 0712345 ")), QStringLiteral("12345"));
    EXPECT_EQ(ExtraiDigito7DoNumeroDN(QStringLiteral("812")), QStringLiteral("12"));
    EXPECT_EQ(ExtraiDigito7DoNumeroDN(QStringLiteral("912")), QStringLiteral("912"));
    EXPECT_EQ(ExtraiDigito7DoNumeroDN(QStringLiteral("  ")), QString());
    EXPECT_THROW(ExtraiDigito7DoNumeroDN(QStringLiteral("7A")), EConvertError);
    EXPECT_EQ(IncluiDigito7NoNumeroDN(QStringLiteral(" 12 "), QStringLiteral("CHR_PARAMETROS")), QStringLiteral("712"));
    EXPECT_EQ(IncluiDigito7NoNumeroDN(QStringLiteral("12"), QStringLiteral("LEAPMOTOR")), QStringLiteral("812"));
    EXPECT_EQ(IncluiDigito7NoNumeroDN(QStringLiteral(" 12 "), QStringLiteral("OUTRA")), QStringLiteral("12"));
}

// Eleven digits or fewer get the CPF mask after zero padding ("123456789" gives "001.234.567-89").
// The fourteen-digit input comes out as "012.345.678/0001-90", and blank input gives an empty
// text. BuscaValorCampo takes the n-th item counting from 1, drops dots, and gives empty past the
// end. ReplaceString does not rescan its own output, so "aaa" gives "aa", and an empty pattern
// returns the input.
TEST_F(Validacao, TextShapesAndStrippers)
{
    struct Caso {
        QString obtido, esperado;
    };
    const Caso casos[] = {
        {FormataCNPJCPF(QStringLiteral("12345678901")), QStringLiteral("123.456.789-01")},
        {FormataCNPJCPF(QStringLiteral("123456789")), QStringLiteral("001.234.567-89")},
        {FormataCNPJCPF(QStringLiteral("12345678000190")), QStringLiteral("012.345.678/0001-90")},
        {FormataCNPJCPF(QStringLiteral("12.345.678/0001-90")), QStringLiteral("12.345.678/0001-90")},
        {FormataCNPJCPF(QStringLiteral("1.234.567/0001")), QStringLiteral("01.234.567/0001")},
        {FormataCNPJCPF(QStringLiteral("   ")), QString()},
        {ValidarFormatoAnoMes(QStringLiteral("2024-xx")), QString()},
        {ValidarFormatoAnoMes(QString()), QString()},
        {ValidarFormatoAnoMes(QStringLiteral("202401")),
         QStringLiteral("Formato inválido [202401].\rO formato correto é AAAA-MM")},
        {RetiraZeros(QStringLiteral("000")), QStringLiteral("0")},
        {RetiraZeros(QStringLiteral("0012")), QStringLiteral("12")},
        {RetiraZeros(QString()), QString()},
        {RetiraBarras(QStringLiteral("a/b/")), QStringLiteral("ab")},
        {RetiraEspacos(QStringLiteral(" a b ")), QStringLiteral("ab")},
        {RetiraPontos(QStringLiteral("1.2.3")), QStringLiteral("123")},
        {Retiratraco(QStringLiteral("1-2")), QStringLiteral("12")},
        {BuscaValorCampo(QStringLiteral("1;2.5;3"), QStringLiteral(";"), 2), QStringLiteral("25")},
        {BuscaValorCampo(QStringLiteral("1;2.5;3"), QStringLiteral(";"), 3), QStringLiteral("3")},
        {BuscaValorCampo(QStringLiteral("1;2.5;3"), QStringLiteral(";"), 4), QString()},
        {BuscaValorCampo(QStringLiteral("1;;2"), QStringLiteral(";;"), 2), QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
    EXPECT_EQ(ReplaceString("aaa", "aa", "a"), QByteArray("aa"));
    EXPECT_EQ(ReplaceString("x-y-z", "-", "--"), QByteArray("x--y--z"));
    EXPECT_EQ(ReplaceString("", "a", "b"), QByteArray());
    EXPECT_EQ(ReplaceString("abc", "", "b"), QByteArray("abc"));
}

// Unreadable text gives 01/01/1980, but a well-formed yet impossible date raises EConvertError.
// doEndDay adds 23:59:59 to the value: midnight becomes 23:59:59 of the same day, and noon becomes
// 11:59:59 of the next.
TEST_F(Validacao, DatesForSql)
{
    EXPECT_EQ(StrParaData(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(StrParaData(QStringLiteral("xxxx-yy-zz")), QDate(1980, 1, 1));
    EXPECT_THROW(StrParaData(QStringLiteral("2023-02-29")), EConvertError);
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    const TDateTime dia = ToDateTime(QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    const TDateTime meioDia = ToDateTime(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    EXPECT_EQ(DateTimeToSQLDateTime(dia, TDateOpc::doNone), DataHoraPSql(QStringLiteral("INTERBASE"), dia));
    EXPECT_EQ(DateTimeToSQLDateTime(dia, TDateOpc::doBeginDay), DataHoraPSql(QStringLiteral("INTERBASE"), dia));
    const TDateTime fimDoDia = ToDateTime(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
    EXPECT_EQ(DateTimeToSQLDateTime(dia, TDateOpc::doEndDay), DataHoraPSql(QStringLiteral("INTERBASE"), fimDoDia));
    // A value that already holds a time passes into the next day.
    const TDateTime seguinte = ToDateTime(QDateTime(QDate(2024, 3, 11), QTime(11, 59, 59)));
    EXPECT_EQ(DateTimeToSQLDateTime(meioDia, TDateOpc::doEndDay), DataHoraPSql(QStringLiteral("INTERBASE"), seguinte));
}

// Series ECF gives "2D" whatever the model. Models 65, 57 and 99 and an unknown "1A" come back as
// given. For SpedFiscal, model 62 stays with version 17 but gives 55 with version 16. With no
// model, an NFe key gives 55, and an NFSe key or a positive service value gives SERVICO, except an
// NFSe key under Sintegra, which gives 01; otherwise the result is 01.
TEST_F(Validacao, FiscalModelOfAnInvoice)
{
    struct Caso {
        const char *serie, *modelo, *chaveNFe, *chaveNFSe, *cfop;
        double servicos;
        const char *chamadoDe, *versao, *esperado;
    };
    const Caso casos[] = {
        {"ECF", "55", "", "", "", 0, "", "", "2D"},
        {"1", "65", "k", "", "", 0, "", "", "65"},
        {"1", "22", "k", "", "", 0, "SpedFiscal", "", "22"},
        {"1", "62", "k", "", "", 0, "SpedFiscal", "17", "62"},
        {"1", "62", "k", "", "", 0, "SpedFiscal", "16", "55"},
        {"1", "06", "", "", "", 0, "SpedFiscal", "", "06"},
        {"1", "57", "k", "", "", 0, "", "", "57"},
        {"1", "99", "", "", "1252", 0, "", "", "99"},
        {"1", "99", "k", "", "2303", 0, "", "", "99"},
        {"1", "", "k", "", "5102", 0, "", "", "55"},
        {"1", "", "", "s", "5102", 0, "Sintegra", "", "01"},
        {"1", "", "", "s", "5102", 0, "", "", "SERVICO"},
        {"1", "", "", "", "5102", 10, "", "", "SERVICO"},
        {"1", "", "", "", "5102", 0, "", "", "01"},
        {"1", "1A", "", "", "5102", 0, "", "", "1A"},
        {"1", "", "", "", "5102", 0, "SpedFiscal", "", "01"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + "/" + c.cfop + "/" + c.chamadoDe);
        EXPECT_EQ(fRetornaModeloNF(QString::fromLatin1(c.serie), QString::fromLatin1(c.modelo),
                                   QString::fromLatin1(c.chaveNFe), QString::fromLatin1(c.chaveNFSe),
                                   QString::fromLatin1(c.cfop), c.servicos, QString::fromLatin1(c.chamadoDe),
                                   QString::fromLatin1(c.versao)),
                  QString::fromLatin1(c.esperado));
    }
}

// VisualizaLink starts the program directly with the link as its only argument. "1|link|" proves
// one argument reached the script with its blanks, quotes and $(...) text intact, and the missing
// file shows that no shell ran the $(...) text. A missing program, or one that exits with an
// error, gives false.
TEST_F(Validacao, LinkGoesToTheBrowserAsOneArgumentWithoutAShell)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = pasta.filePath(QStringLiteral("args.txt"));
    const QString navegador = pasta.filePath(QStringLiteral("navegador.sh"));
    QFile script(navegador);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes the argument count and then each argument, each followed by "|", so any
    // split or rewritten argument shows up in args.txt.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1'\n").arg(saida).toUtf8());
    script.close();
    // The owner's execute bit lets the script be started directly as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString link = QStringLiteral("https://exemplo.test/a b?x=1&y=$(touch %1)\"").arg(pasta.filePath("invadiu"));
    EXPECT_TRUE(VisualizaLink(navegador, link));
    QFile lido(saida);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lido.readAll()), QStringLiteral("1|") + link + QLatin1Char('|'));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("invadiu"))));
    EXPECT_FALSE(VisualizaLink(pasta.filePath(QStringLiteral("nao-existe")), link));
    EXPECT_FALSE(VisualizaLink(QStringLiteral("/bin/false"), link)); // started, but ended with an error code

    // A link far beyond the old command-line buffer arrives whole.
    const QString longo = QStringLiteral("https://exemplo.test/?q=") + QString(400, QLatin1Char('a'));
    EXPECT_TRUE(VisualizaLink(navegador, longo));
    lido.close();
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lido.readAll()), QStringLiteral("1|") + longo + QLatin1Char('|'));
}
