#include "util/texto.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {
std::string S(const QString &s) { return s.toStdString(); }
}

TEST(RetiraCaracteresEspeciais, CleansTextsBoundForDocuments)
{
    struct Caso { QString entrada; QString permitidos; bool mantem; QString esperado; };
    const Caso casos[] = {
        {u"A & B"_qs, {}, false, u"A e B"_qs},
        {u"A & B"_qs, {}, true, u"A & B"_qs},
        {u"Ação Élan ÑOÜ"_qs, {}, false, u"Acao Elan NOU"_qs},
        {u"1ª 2º"_qs, {}, false, u"1a 2o"_qs},
        {u"D'Ávila"_qs, {}, false, u"D\"Avila"_qs},
        {u"  linha1\r\nlinha2\t "_qs, {}, false, u"linha1  linha2"_qs},
        {u"preço €10 ~ ^ `"_qs, {}, false, u"preco  10"_qs},
        {u"keep !@#$%*()_+-=\\,.;/[]|<>:?{}\""_qs, {}, false, u"keep !@#$%*()_+-=\\,.;/[]|<>:?{}\""_qs},
        {u"10% ~x"_qs, u"~"_qs, false, u"10% ~x"_qs},
        {u" \t PECA-123 / A.B \n"_qs, {}, false, u"PECA-123 / A.B"_qs},
        {u"   PECA-123 / A.B  "_qs, {}, false, u"PECA-123 / A.B"_qs},
        // UTF-8 read as single bytes: the four repaired pairs, the capital cedilla then mapped to C.
        {u"aÃ§Ã£o mÃºsica Ã‡A"_qs, {}, false, u"acao musica CA"_qs},
        {u"Å ý"_qs, {}, false, QString()},
        // Accents written as marks after their letters (decomposed text) go with the letter's accent, as composed
        // ones do; a mark no composed letter takes goes too, never leaving a blank behind.
        {u"CAFE\u0301 MOTOR"_qs, {}, false, u"CAFE MOTOR"_qs},
        {u"PEC\u0327A A\u0301GUA Nº"_qs, {}, false, u"PECA AGUA No"_qs},
        {u"X\u0301\u0323Y q\u0303"_qs, {}, false, u"XY q"_qs},
        // Nothing kept at all: a product named only in another script or in emoji.
        {u"螺丝 болт 🔧"_qs, {}, false, QString()},
        {QString(), {}, false, QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(S(RetiraCaracteresEspeciais(c.entrada, c.permitidos, c.mantem)), S(c.esperado)) << S(c.entrada);
}

TEST(RemoveAcentos, MapsItsOwnSmallTable)
{
    EXPECT_EQ(S(RemoveAcentos(u"àáâã ÀÁÂÃ éê ÉÊ íÍ óôõ ÓÔÕ úÚ çÇ"_qs)), "aaaa AAAA ee EE iI ooo OOO uU cC");
    // Letters outside the table and characters outside the allowed set become blanks; nothing is trimmed.
    EXPECT_EQ(S(RemoveAcentos(u" è&ä#x_1.:;-\\/[]()*,@"_qs)), "     x_1.:;-\\/[]()*,@");
}

TEST(CompletaTexto, CutsAndPads)
{
    EXPECT_EQ(S(CompletaTexto("190", 14, true, u'0')), "00000000000190");
    EXPECT_EQ(S(CompletaTexto("123456789012345", 14, true, u'0')), "12345678901234");
    EXPECT_EQ(S(CompletaTexto("ab", 4, false)), "ab  ");
    EXPECT_EQ(S(CompletaTexto("ab", 4, true, QChar())), "  ab");
    EXPECT_EQ(S(CompletaTexto("ab", 0, true)), "");
}

TEST(RetiraEspacos, RemovesOnlyBlanks)
{
    EXPECT_EQ(S(RetiraEspacos(u"12 345 678\t9"_qs)), "12345678\t9");
}

TEST(ExtraiTagXML, FindsElementsByPlainSearch)
{
    const QString xml = u"<?xml?><nfeProc><NFe a=\"1\"><infNFe>x</infNFe></NFe><protNFe/></nfeProc>"_qs;
    EXPECT_EQ(S(ExtraiTagXML(xml, "NFe", true)), "<NFe a=\"1\"><infNFe>x</infNFe></NFe>");
    EXPECT_EQ(S(ExtraiTagXML(xml, "NFe", false)), "<infNFe>x</infNFe>");
    EXPECT_EQ(S(ExtraiTagXML(xml, "cobr", true)), "");
    // An element that is never closed gives nothing.
    EXPECT_EQ(S(ExtraiTagXML(u"<a><NFe>"_qs, "NFe", true)), "");
    // The prefixed form is looked for when the bare name is absent.
    EXPECT_EQ(S(ExtraiTagXML(u"<r><ns2:NFe>y</ns2:NFe></r>"_qs, "retNFe", true)), "");
    EXPECT_EQ(S(ExtraiTagXML(u"<ns2:xMotivo>ok</ns2:xMotivo>"_qs, "xMotivo", false)), "ok");
    EXPECT_EQ(S(ExtraiTagXML(u"<r><ns2:NFe>y</ns2:NFe></r>"_qs, "NFe", true)), "<ns2:NFe>y</ns2:NFe>");
}

// The fast search must answer exactly as QStringView::indexOf: every text over a small alphabet (so that partial
// matches abound) against needles of several lengths, from every starting place, around the eight-character
// steps and the text's end.
TEST(ProcuraTrecho, AnswersAsIndexOf)
{
    const QString alfabeto = QStringLiteral("ab<");
    const QString agulhas[] = {QStringLiteral("ab"),        QStringLiteral("ba"),  QStringLiteral("aab"),
                              QStringLiteral("<ab<"),      QStringLiteral("abab"), QStringLiteral("aaaaaaaa"),
                              QStringLiteral("a<b<a<b<ab"), QStringLiteral("b"),   QString(),
                              QStringLiteral("bbbbbbbbbbbbbbbbbbbb")};
    unsigned semente = 12345;
    int comparados = 0;
    for (int tamanho = 0; tamanho <= 70; ++tamanho) {
        for (int variante = 0; variante < 12; ++variante) {
            QString texto;
            for (int i = 0; i < tamanho; ++i) {
                semente = semente * 1103515245u + 12345u;
                texto.append(alfabeto.at((semente >> 16) % 3));
            }
            for (const QString &agulha : agulhas) {
                for (qsizetype de = 0; de <= tamanho + 1; ++de) {
                    ASSERT_EQ(ProcuraTrecho(texto, agulha, de), QStringView(texto).indexOf(agulha, de))
                        << qPrintable(texto) << " / " << qPrintable(agulha) << " from " << de;
                    ++comparados;
                }
            }
        }
    }
    EXPECT_GT(comparados, 10000);
}

TEST(ProcuraTrecho, FindsTagsInALongDocumentWithAccents)
{
    QString texto = QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFe versao=\"4.00\">");
    for (int i = 0; i < 200; ++i)
        texto += QStringLiteral("<det nItem=\"%1\"><prod><xProd>PEÇA Ç %1</xProd></prod></det>").arg(i);
    texto += QStringLiteral("</infNFe></NFe><protNFe versao=\"4.00\"/></nfeProc>");
    for (const QString &agulha : {QStringLiteral("</NFe>"), QStringLiteral("versao=\""), QStringLiteral("</nfeProc>"),
                                  QStringLiteral("Ç 199<"), QStringLiteral("</NFE>")}) {
        for (qsizetype de : {qsizetype(0), qsizetype(30), texto.size() - 20})
            EXPECT_EQ(ProcuraTrecho(texto, agulha, de), QStringView(texto).indexOf(agulha, de)) << qPrintable(agulha);
    }
    EXPECT_EQ(ProcuraTrecho(texto, QStringLiteral("</NFE>")), -1);
}

TEST(ExtraiCampo, TakesUntrimmedPieces)
{
    struct Caso { int n; const char *esperado; };
    const Caso casos[] = {{1, "PDESC=S"}, {2, " VDESC=N"}, {3, ""}, {4, "X"}, {5, ""}, {0, ""}};
    for (const Caso &c : casos)
        EXPECT_EQ(S(ExtraiCampo("PDESC=S; VDESC=N;;X", c.n, u';')), c.esperado) << c.n;
}

TEST(ContaOcorrencias, CountsOverlappingMatches)
{
    EXPECT_EQ(ContaOcorrencias("a;b;c", ";"), 2);
    EXPECT_EQ(ContaOcorrencias("aaaa", "aa"), 3);
    EXPECT_EQ(ContaOcorrencias("", ";"), 0);
    EXPECT_EQ(NumStr("a;b;;c", u';'), 3);
}

TEST(FormataCampo, FillsByType)
{
    EXPECT_EQ(S(FormataCampo("12", "N", 5)), "00012");
    EXPECT_EQ(S(FormataCampo("ab", "A", 4)), "ab  ");
    EXPECT_EQ(S(FormataCampo("abcdef", "A", 4)), "abcd");
    EXPECT_EQ(S(FormataCampo("ab", "X", 4)), "");
}
