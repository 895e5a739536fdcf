/*
 * Tests the NF-e conversion helpers from the outside. An NT2016-001 unit table is written to a
 * temporary CSV and read by LeTabelaNT2016001 and by TNFeSerializer's unit lookup. XML byte
 * decoding, number and date parsing, offset formatting and print option pairs are each checked
 * against a table of inputs and expected outputs. Each table runs in a loop that streams the row's
 * input into the failure message, so a broken row can be found.
 */
#include "nfe/conversoes_nfe.h"
#include "nfe/nfe_serializer.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/opcoes_impressao.h"
#include "nfe/texto_xml.h"
#include "platform/core/exception.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

// Converts to std::string so that EXPECT_EQ prints both sides readably when a comparison fails.
std::string S(const QString &s) { return s.toStdString(); }

// Every call writes to the same file name in the folder. QFile's WriteOnly mode truncates, so a
// second call replaces the earlier table instead of appending to it.
QString Grava(const QTemporaryDir &pasta, const QByteArray &conteudo)
{
    const QString caminho = pasta.filePath(QStringLiteral("NT2016-001.csv"));
    QFile f(caminho);
    // A failed open is recorded as a test failure, but the path is still returned, so the reader
    // then sees a missing or empty file.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
}

} // namespace

TEST(TabelaNT2016001, ReadsTwoFieldLinesAfterTheHeader)
{
    QTemporaryDir pasta;
    // The text mixes CRLF, LF and a lone CR as line ends, and all three must split lines. If the
    // CR after KG did not, "03;KG;extra" would join the 02011000 unit. Of the eight lines after
    // the header, the three-field line and the trailing empty one are dropped and the repeated
    // 01012100 collapses, which leaves five keys.
    const QString caminho = Grava(pasta, "NCM;UNIDADE\r\n01012100;UN\n02011000;KG\r"
                                         "03;KG;extra\n;VAZIA\n04011010;\n 05;TU\n01012100;DZ\n\n");
    const QHash<QString, QString> tabela = LeTabelaNT2016001(caminho);
    EXPECT_EQ(tabela.size(), 5);
    EXPECT_EQ(S(tabela.value("01012100")), "DZ"); // the later line wins
    EXPECT_EQ(S(tabela.value("02011000")), "KG");
    EXPECT_FALSE(tabela.contains("03"));
    // An empty NCM is still kept as a key; of the lines here only the three-field one and the
    // empty one are rejected.
    EXPECT_EQ(S(tabela.value("")), "VAZIA");
    // A line with an empty unit still creates its entry.
    EXPECT_TRUE(tabela.contains("04011010"));
    EXPECT_FALSE(tabela.contains("05")); // blanks stay part of the key
    EXPECT_TRUE(tabela.contains(" 05"));
    EXPECT_FALSE(tabela.contains("NCM"));
}

TEST(TabelaNT2016001, HeaderOnlyMissingOrUnreadable)
{
    QTemporaryDir pasta;
    // A header with no data and a path with no file both give an empty table instead of an error.
    EXPECT_TRUE(LeTabelaNT2016001(Grava(pasta, "NCM;UNIDADE\r\n")).isEmpty());
    EXPECT_TRUE(LeTabelaNT2016001(pasta.filePath("nada.csv")).isEmpty());
    // A folder where the file should be cannot be read.
    EXPECT_THROW(LeTabelaNT2016001(pasta.path()), EInOutError);
}

TEST(TabelaNT2016001, ByteOrderMarkAndSingleByteText)
{
    QTemporaryDir pasta;
    // One file is UTF-8 with a byte order mark and the other holds a lone byte that is not valid
    // UTF-8. Both must give the same unit text, so the reader chooses the encoding per file.
    EXPECT_EQ(S(LeTabelaNT2016001(Grava(pasta, "\xEF\xBB\xBFh\n01;M\xC2\xB3\n")).value("01")), "M³");
    EXPECT_EQ(S(LeTabelaNT2016001(Grava(pasta, "h\n01;M\xB3\n")).value("01")), "M³");
}

TEST(RetornaUnidadeExportacao, ExportCFOPsTakeTheTableUnit)
{
    QTemporaryDir pasta;
    // The table gives 01012100 a unit and 02011000 an empty one. The "UN" passed to each lookup is
    // what comes back when the table gives no unit.
    TNFeSerializer serializer(Grava(pasta, "NCM;UN\n01012100;KG\n02011000;\n"));
    struct Caso { const char *cfop, *ncm, *esperado; };
    // CFOPs 7101, 5501 and 6501 take the table unit, while 5102 and the empty CFOP keep the given
    // unit. An export CFOP whose NCM is absent, or maps to an empty unit, also keeps the given
    // unit.
    const Caso casos[] = {
        {"7101", "01012100", "KG"}, {"7101", "99999999", "UN"}, {"5102", "01012100", "UN"},
        {"5501", "01012100", "KG"}, {"", "01012100", "UN"},      {"7101", "02011000", "UN"},
        {"6501", "01012100", "KG"}, {"1", "01012100", "KG"},     // "1" is a substring of the list
    };
    for (const Caso &c : casos)
        EXPECT_EQ(S(serializer.RetornaUnidadeExportacao(c.cfop, c.ncm, "UN")), c.esperado) << c.cfop << c.ncm;

    // With no table file at all, the lookup falls back to the given unit.
    TNFeSerializer semTabela(pasta.filePath("nada.csv"));
    EXPECT_EQ(S(semTabela.RetornaUnidadeExportacao("7101", "01012100", "UN")), "UN");
}

TEST(RetornaUnidadeExportacao, AnUnreadableTableNeverBreaksReading)
{
    QTemporaryDir pasta;
    // Building the serializer must not read the table, because reading this folder would throw.
    TNFeSerializer serializer(pasta.path()); // a folder: exists, cannot be read
    TNotaFiscalEletronica nota;
    QString erro;
    // The read fails on its own terms and returns false rather than throwing, which shows that
    // reading XML does not load the table.
    EXPECT_FALSE(serializer.XMLToNota(QStringLiteral("<x/>"), nota, erro)); // reads without touching the table
    // The table is read at the first unit lookup, and that is where the unreadable path surfaces
    // as EInOutError.
    EXPECT_THROW(serializer.RetornaUnidadeExportacao("7101", "01", "UN"), EInOutError);
}

TEST(FormataDataHoraUTC, WritesTheOffset)
{
    // The value is built from the wall-clock time. The offset argument only adds a suffix, so the
    // clock part stays 14:30:05 in every expectation below.
    const TDateTime valor = ToDateTime(QDateTime(QDate(2016, 5, 10), QTime(14, 30, 5)));
    EXPECT_EQ(S(FormataDataHoraUTC(valor, -3)), "2016-05-10T14:30:05-03:00");
    EXPECT_EQ(S(FormataDataHoraUTC(valor, 0)), "2016-05-10T14:30:05+00:00");
    EXPECT_EQ(S(FormataDataHoraUTC(valor, 2)), "2016-05-10T14:30:05+02:00");
    // Offsets are whole hours written with a sign and two digits, and zero is written as +00:00.
    EXPECT_EQ(S(FormataDataHoraUTC(valor, -12)), "2016-05-10T14:30:05-12:00");
}

TEST(DecodificaTextoXML, HonoursMarkAndDeclaration)
{
    const QString texto = QStringLiteral("<?xml version=\"1.0\"?><a>Ação</a>");
    // The UTF-16 input is the mark FF FE followed by the raw bytes of the QString's code units.
    const QByteArray utf16le = QByteArray("\xFF\xFE")
                               + QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
    struct Caso { const char *nome; QByteArray bytes; QString esperado; };
    // The expected strings show the rules. A leading byte order mark is dropped from the result,
    // and a declared single-byte encoding is honoured. Otherwise, text that is valid UTF-8 stays
    // UTF-8 and other bytes are read as Windows-1252, even under a UTF-8 label or mark; where
    // valid sequences and stray bytes mix, the choice is made byte by byte. A sequence cut at the
    // end falls back to single bytes. Literals such as "P\xC7" "A" are split because a \x escape
    // would otherwise swallow the following hex letter.
    const Caso casos[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + texto.toUtf8(), texto},
        {"UTF-8 without declaration of encoding", texto.toUtf8(), texto},
        {"UTF-16 LE with mark", utf16le, texto},
        {"declared ISO-8859-1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>A\xE7\xE3o</a>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Ação</a>")},
        {"declared windows-1252", QByteArray("<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>"),
         QStringLiteral("<?xml version='1.0' encoding='windows-1252'?><a>€</a>")},
        {"Latin-1 without declaration", QByteArray("<a>P\xC7" "A DE A\xC7\xC3O \x96 \x80</a>"),
         QStringLiteral("<a>PÇA DE AÇÃO – €</a>")},
        {"Latin-1 with a declaration that names no encoding",
         QByteArray("<?xml version=\"1.0\"?><a>Jo\xE3o</a>"), QStringLiteral("<?xml version=\"1.0\"?><a>João</a>")},
        {"UTF-8 text without declaration stays UTF-8", QByteArray("<a>Jo\xC3\xA3o</a>"), QStringLiteral("<a>João</a>")},
        // A supplier's system writing Windows-1252 under a UTF-8 label: the letters are what it meant.
        {"declared UTF-8 whose bytes are Windows-1252",
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>PE\xC7" "A \xC1GUA \x80</a>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>PEÇA ÁGUA €</a>")},
        {"UTF-8 with a mark whose bytes are Windows-1252", QByteArray("\xEF\xBB\xBF<a>\xC1GUA</a>"),
         QStringLiteral("<a>ÁGUA</a>")},
        // Valid sequences stay UTF-8 beside the bytes that are not.
        {"UTF-8 with a stray Windows-1252 byte", QByteArray("<a>A\xC3\xA7\xC3\xA3o N\xBA 1</a>"),
         QStringLiteral("<a>Ação Nº 1</a>")},
        {"cut sequence at the end", QByteArray("<a>Jo\xC3"), QStringLiteral("<a>JoÃ")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(S(DecodificaTextoXML(c.bytes)), S(c.esperado)) << c.nome;
}

TEST(ConversoesNFe, NumbersAndIntegers)
{
    struct Caso { const char *texto; double valor; };
    // NumeroNFe accepts a dot as decimal point, an exponent, a leading sign and surrounding
    // blanks. Commas, thousands separators, trailing letters, inf and nan all give the default
    // result of 0.
    const Caso numeros[] = {{"1.5000", 1.5}, {"10,50", 0}, {"", 0},        {" 7 ", 7},      {"-2.5", -2.5},
                            {"1e3", 1000},   {"1.", 1},    {".5", 0.5},    {"inf", 0},      {"nan", 0},
                            {"1.000,5", 0},  {"12a", 0},   {"1,000.5", 0}, {"+3", 3},       {"e5", 0}};
    for (const Caso &c : numeros)
        EXPECT_DOUBLE_EQ(NumeroNFe(c.texto), c.valor) << c.texto;
    // Bit for bit the general conversion's answer, out-of-range and very long texts included.
    const QString exatos[] = {u"0.1"_qs, u"123456789.123456789"_qs, u"2.675"_qs, u"1e-400"_qs, u"-0.0000001"_qs,
                              u"9007199254740993"_qs, QString(80, u'9') + u".5"_qs, u"0.3333333333333333333333"_qs};
    for (const QString &t : exatos)
        EXPECT_EQ(NumeroNFe(t), t.toDouble()) << t.toStdString();
    // An exponent beyond the double range counts as a failed conversion and returns the second
    // argument, here -1.
    EXPECT_EQ(NumeroNFe(u"1e999"_qs, -1), -1);
    EXPECT_EQ(InteiroNFe("42"), 42);
    // InteiroNFe takes whole numbers only. A fraction, empty text or a value as large as
    // 99999999999 gives the default, which is 0 unless a second argument is passed, as with the 1
    // below.
    EXPECT_EQ(InteiroNFe("4.2"), 0);
    EXPECT_EQ(InteiroNFe(""), 0);
    EXPECT_EQ(InteiroNFe("", 1), 1);
    EXPECT_EQ(InteiroNFe("99999999999"), 0);
    EXPECT_EQ(InteiroNFe("-1"), -1);
    // The strict form throws EConvertError for non-numeric and empty text instead of returning a
    // default.
    EXPECT_THROW(InteiroNFeEstrito("X"), EConvertError);
    EXPECT_THROW(InteiroNFeEstrito(""), EConvertError);
    EXPECT_EQ(InteiroNFeEstrito("2"), 2);
}

TEST(ConversoesNFe, DatesAndDateTimes)
{
    const TDateTime dia = ToDateTime(QDate(2024, 3, 15));
    struct Caso { const char *texto; TDateTime data; TDateTime dataHora; };
    // DataNFe accepts only a bare date and gives 0 when a time part follows. DataHoraNFe accepts
    // both forms, keeps the clock time as written, and ignores the offset and any fractional
    // seconds. The day fraction is seconds over 86400: 10:20:30 is 37230 s, about 0.430903 of a
    // day. Impossible dates, hour 25, a day-first format and empty text all give 0, while an
    // unpadded month and day are accepted.
    const Caso casos[] = {
        {"2024-03-15", dia, dia},
        {"2024-03-15T10:20:30-03:00", 0, dia + (10 * 3600 + 20 * 60 + 30) / 86400.0},
        {"2024-03-15T10:20", 0, dia + (10 * 3600 + 20 * 60) / 86400.0},
        {"2024-03-15T10:20:30.123+00:00", 0, dia + (10 * 3600 + 20 * 60 + 30) / 86400.0},
        {"2024-02-30", 0, 0},
        {"2024-03-15T25:00:00", 0, 0},
        {"15/03/2024", 0, 0},
        {"", 0, 0},
        {"2024-3-5", ToDateTime(QDate(2024, 3, 5)), ToDateTime(QDate(2024, 3, 5))},
    };
    for (const Caso &c : casos) {
        EXPECT_NEAR(DataNFe(c.texto), c.data, 1e-9) << c.texto;
        EXPECT_NEAR(DataHoraNFe(c.texto), c.dataHora, 1e-9) << c.texto;
    }
    // Trimming removes tabs, carriage returns and line feeds as well as blanks.
    EXPECT_EQ(S(AparadoNFe(QStringLiteral("\t 01 \r\n"))), "01");
}

TEST(OpcoesImpressao, ApplyPairs)
{
    struct Caso {
        const char *texto;
        QStringList entradas;
        bool perDesc, valDesc, totDesc;
        const char *crt, *transp;
    };
    const Caso casos[] = {
        {"", {}, false, false, false, "N", "antes"},
        {"PDESC=S;VDESC=N", {"PDESC=S", "VDESC=N"}, true, false, false, "N", "antes"},
        {"PDESC=s;pdesc=S;PDESC =S", {"PDESC=s"}, false, false, false, "N", "antes"},
        {"TDESC", {"TDESC="}, false, false, false, "N", "antes"},
        {"PDESC=S=X", {"PDESC=S"}, true, false, false, "N", "antes"},
        {"PDESC=S;;VDESC=S;", {"PDESC=S", "VDESC=S"}, true, true, false, "N", "antes"},
        {"TDESC=S;TDESC=N", {"TDESC=S", "TDESC=N"}, false, false, false, "N", "antes"},
        {"VTRANSP=;IMPCRT=S", {"VTRANSP=", "IMPCRT=S"}, false, false, false, "S", ""},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEletronica nota;
        // Before each case, per-item and total discount printing are on and the blank-transport
        // text is "antes". The empty case shows that ReiniciaOpcoesImpressao turns both flags off
        // and leaves that text alone.
        nota.SetImpPerDesc(true);
        nota.SetImpTotDesc(true);
        nota.SetTranspBranco(QStringLiteral("antes"));
        ReiniciaOpcoesImpressao(nota);
        // Each recognised pair is copied into ObsCont as field and text. A lower-case s turns no
        // flag on, and "pdesc=S" and "PDESC =S" are not recorded at all. A key without "=" is kept
        // with an empty value, and text after a second "=" is dropped. Empty segments are skipped.
        // A repeated key is recorded twice and the later value wins. An empty VTRANSP blanks the
        // transport text.
        AplicaOpcoesImpressao(nota, c.texto);
        QStringList lidas;
        for (int i = 0; i < nota.ObsCont()->Count(); ++i)
            lidas << nota.ObsCont()->Items(i)->xCampo() + u'=' + nota.ObsCont()->Items(i)->xTexto();
        EXPECT_EQ(lidas, c.entradas) << c.texto;
        EXPECT_EQ(nota.ImpPerDesc(), c.perDesc) << c.texto;
        EXPECT_EQ(nota.ImpValDesc(), c.valDesc) << c.texto;
        EXPECT_EQ(nota.ImpTotDesc(), c.totDesc) << c.texto;
        EXPECT_EQ(S(nota.ImpCRT()), c.crt) << c.texto;
        EXPECT_EQ(S(nota.TranspBranco()), c.transp) << c.texto;
    }
    // A fresh note that skips the reset step also accepts SEMIPI and IDHSAIDA, which set
    // NaoImpIPIItem and ImpDtHrSaida.
    TNotaFiscalEletronica nota;
    AplicaOpcoesImpressao(nota, "SEMIPI=S;IDHSAIDA=S");
    EXPECT_TRUE(nota.NaoImpIPIItem());
    EXPECT_TRUE(nota.ImpDtHrSaida());
}
