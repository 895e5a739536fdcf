/*
 * Checks the text formatting helpers and the string and integer list types against literal inputs
 * and exact expected outputs. Each test calls one helper family directly and shares no state with
 * the others. In the list tests each load call replaces what the list held, and the later
 * expectations depend on that.
 */
#include "util/formatacao.h"
#include "util/listas.h"

#include "platform/core/exception.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(FormataColuna, Alinhamentos)
{
    // With 'R' the trailing blanks of "AB  " move to the front, and the result keeps the input's
    // four characters instead of filling the width of six.
    EXPECT_EQ(FormataColuna(QStringLiteral("AB  "), 6, QLatin1Char('R')), QStringLiteral("  AB"));
    // 'd' also right-aligns, padding "AB" with three blanks to the width of five.
    EXPECT_EQ(FormataColuna(QStringLiteral("AB"), 5, QLatin1Char('d')), QStringLiteral("   AB"));
    // Text longer than the width keeps its first three characters.
    EXPECT_EQ(FormataColuna(QStringLiteral("ABCDEFG"), 3, QLatin1Char('>')), QStringLiteral("ABC"));
    // 'E' left-aligns with blanks at the end, and the next case shows it cuts overlong text to the
    // width in the same way.
    EXPECT_EQ(FormataColuna(QStringLiteral("AB"), 4, QLatin1Char('E')), QStringLiteral("AB  "));
    EXPECT_EQ(FormataColuna(QStringLiteral("ABCDEF"), 4, QLatin1Char('E')), QStringLiteral("ABCD"));
}

TEST(AplicaMascara, Tipos)
{
    // Each case holds the raw value, the mask and the exact expected text, blanks included.
    struct {
        const char *valor;
        const char *mascara;
        const char *esperado;
    } casos[] = {
        {"ABC", "##-##", "AB-C "},
        {"123", "99/99", " 1/23"},
        {"12345678", "00000-000", "12345-678"},
        {"5678", "00000-000", "00005-678"},
        {"-42", "0000", "-042"},
        {"1234567890", "000", "123"},
        {"abc", "XYZ", "XYZ"},
    };
    // '#' fills from the left and pads with a blank ("ABC" gives "AB-C "), while '9' fills from
    // the right (" 1/23"). '0' right-aligns with zeros ("5678" gives "00005-678") and keeps a
    // leading minus in front ("-042"). Extra digits beyond the mask are dropped from the end, and
    // a mask without placeholders comes back unchanged.
    for (const auto &c : casos)
        EXPECT_EQ(AplicaMascara(QString::fromUtf8(c.valor), QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado))
            << c.valor << " " << c.mascara;
}

TEST(Textos, Limpezas)
{
    // Dots, slash and hyphen are dropped, which leaves only the fourteen digits.
    EXPECT_EQ(RetiraFormatacao(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    // Hyphen, backslash, comma and colon are removed, but parentheses and blanks stay, so dropping
    // the backslash leaves its two neighbouring blanks side by side.
    EXPECT_EQ(RetiraFormatacao(QStringLiteral("(11) 1234-5678 \\ 1,2:3")), QStringLiteral("(11) 12345678  123"));
    // Runs of blanks shrink to one. With false the single blanks at both ends remain; with true
    // they are trimmed.
    EXPECT_EQ(RetiraEspacosDuplos(QStringLiteral(" a    b  c "), false), QStringLiteral(" a b c "));
    EXPECT_EQ(RetiraEspacosDuplos(QStringLiteral(" a    b  c "), true), QStringLiteral("a b c"));
    // Outer blanks go together with one comma at each end, and the next case shows that only one
    // comma per end is removed.
    EXPECT_EQ(LimpaVirgulas(QStringLiteral(" ,1, 2, ")), QStringLiteral("1, 2"));
    EXPECT_EQ(LimpaVirgulas(QStringLiteral(",,1,,")), QStringLiteral(",1,"));
    // SubstituiTexto edits its third argument in place and replaces every match, so the double X
    // becomes four Y.
    QString t = QStringLiteral("aXbXXc");
    SubstituiTexto(QStringLiteral("X"), QStringLiteral("YY"), t);
    EXPECT_EQ(t, QStringLiteral("aYYbYYYYc"));
    // Matching is case-sensitive, so a lower-case x finds nothing and the text is left as it was.
    SubstituiTexto(QStringLiteral("x"), QStringLiteral("?"), t);
    EXPECT_EQ(t, QStringLiteral("aYYbYYYYc"));
    // Fields are counted from 1 and keep their blanks. An empty field and a position past the last
    // field both give a null QString.
    EXPECT_EQ(ExtraiCampoWide(QStringLiteral("a; b;;c"), 2, QLatin1Char(';')), QStringLiteral(" b"));
    EXPECT_EQ(ExtraiCampoWide(QStringLiteral("a; b;;c"), 3, QLatin1Char(';')), QString());
    EXPECT_EQ(ExtraiCampoWide(QStringLiteral("a; b;;c"), 5, QLatin1Char(';')), QString());
    // Outer blanks are trimmed and accents stripped. The ampersand becomes the letter e and the
    // apostrophe a double quote.
    EXPECT_EQ(RetiraEspeciais(QStringLiteral(" Ação & cia'  ")), QStringLiteral("Acao e cia\""));
    // Accented letters are upper-cased too, and the division sign turns into the multiplication
    // sign.
    EXPECT_EQ(ConverteMaiusculas(QStringLiteral("ação ÷ x")), QStringLiteral("AÇÃO × X"));
}

TEST(ClassificaSenha, Pontuacao)
{
    // Each password is paired with the level 0, 1 or 2 it must score.
    struct {
        const char *senha;
        int nivel;
    } casos[] = {{"abc", 0}, {"aB1!xyz", 1}, {"aB1!xyzw", 2}, {"abc12345", 0}, {"ABCdef12", 1}, {"Ab1!", 0}};
    // Length and variety both count here. Seven characters of four kinds score 1 and eight score
    // 2. Four characters of four kinds still score 0, lower case plus digits scores 0 even at
    // eight characters, and upper, lower and digits at eight score 1.
    for (const auto &c : casos)
        EXPECT_EQ(ClassificaSenha(QString::fromUtf8(c.senha)), c.nivel) << c.senha;
    // A diaeresis alone counts as a special character, while plain letters do not.
    EXPECT_TRUE(TemCaracterEspecial(QStringLiteral("a¨")));
    EXPECT_FALSE(TemCaracterEspecial(QStringLiteral("abc")));
}

TEST(ValidaCNPJ, Casos)
{
    struct {
        const char *cnpj;
        bool valido;
    } casos[] = {
        {"191", true},           {"11222333000181", true},  {"11222333000182", false}, {"11.222.333/0001-81", false},
        {"112223330001810", false}, {"", true} /* padded to fourteen zeros */,            {"00000000000000", true},  {"1122233300018a", false},
    };
    // Short inputs pass after left padding ("191" is accepted). Punctuation, a fifteenth digit or
    // a letter make the check fail, and all zeros pass.
    for (const auto &c : casos)
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
    // With false only the upper-case first name is accepted. With true the second name is accepted
    // and the lower-case first name is not.
    EXPECT_TRUE(EhMarcaLeap(QStringLiteral("LEAP"), false));
    EXPECT_FALSE(EhMarcaLeap(QStringLiteral("FIAT"), false));
    EXPECT_TRUE(EhMarcaLeap(QStringLiteral("FIAT"), true));
    EXPECT_FALSE(EhMarcaLeap(QStringLiteral("leap"), true));
}

TEST(TStringLista, BuscasECargas)
{
    TStringLista l;
    // Items are split on commas and their blanks trimmed.
    l.CarregaDeStringVirgula(QStringLiteral("1, 2,3"));
    EXPECT_EQ(l, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // An empty text yields one empty item, not an empty list.
    l.CarregaDeStringVirgula(QString());
    EXPECT_EQ(l, QStringList({QString()}));
    // Double quotes around an item are removed, and a trailing comma adds a final empty item.
    l.CarregaDeStringVirgula(QStringLiteral("\"a\", b,"));
    EXPECT_EQ(l, QStringList({QStringLiteral("a"), QStringLiteral("b"), QString()}));

    // Seeded with 99 to show that Encontra writes the index on success and -1 on a miss, which is
    // case-sensitive.
    int i = 99;
    EXPECT_TRUE(l.Encontra(QStringLiteral("b"), i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(l.Encontra(QStringLiteral("B"), i));
    EXPECT_EQ(i, -1);

    // Entries are "from-to" pairs, and blanks around the hyphen or around the whole entry are
    // tolerated.
    TStringLista g{QStringLiteral("10 - 20"), QStringLiteral(" 30-40 ")};
    // Either end of a pair matches and gives that entry's index.
    EXPECT_TRUE(g.EncontraGrupo(QStringLiteral("40"), i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(g.EncontraGrupo(QStringLiteral("10"), i));
    EXPECT_EQ(i, 0);
    // A value that is only a prefix of an end does not match, and the index becomes -1.
    EXPECT_FALSE(g.EncontraGrupo(QStringLiteral("1"), i));
    EXPECT_EQ(i, -1);
}

TEST(TStringLista, PeriodosEConversao)
{
    TStringLista l;
    // Diario walks day by day from the first date to the second, both included. Each day is paired
    // with the third date advanced by the same number of days, written as "current- comparison".
    l.CarregaDatasGrupo(QStringLiteral("01/03/2024"), QStringLiteral("03/03/2024"), QStringLiteral("01/03/2023"),
                        QStringLiteral("Diario"));
    EXPECT_EQ(l, QStringList({QStringLiteral("01/03/2024- 01/03/2023"), QStringLiteral("02/03/2024- 02/03/2023"),
                              QStringLiteral("03/03/2024- 03/03/2023")}));
    // Mensal does the same month by month on year/month text, and both dates cross the year end.
    l.CarregaDatasGrupo(QStringLiteral("2023/11"), QStringLiteral("2024/01"), QStringLiteral("2022/11"), QStringLiteral("Mensal"));
    EXPECT_EQ(l, QStringList({QStringLiteral("2023/11- 2022/11"), QStringLiteral("2023/12- 2022/12"),
                              QStringLiteral("2024/01- 2023/01")}));
    // ConvAmPMa rewrites each year/month as month/year on both sides of the hyphen.
    l.ConvAmPMa();
    EXPECT_EQ(l.at(0), QStringLiteral("11/2023- 11/2022"));
    // Text that is not a date raises EConvertError.
    EXPECT_THROW(l.CarregaDatasGrupo(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("Diario")),
                 EConvertError);
}

TEST(TStringLista, SortIntPorValor)
{
    // A leading blank, a negative value and a duplicate separate numeric order from text order.
    TStringLista l{QStringLiteral(" 10"), QStringLiteral("9"), QStringLiteral("100"), QStringLiteral("-3"), QStringLiteral("9")};
    // Items keep their text, blank included, and both 9s stay.
    l.SortInt();
    EXPECT_EQ(l, QStringList({QStringLiteral("-3"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral(" 10"),
                              QStringLiteral("100")}));
    // A non-numeric item makes SortInt stop without raising, and only the item count is checked
    // here.
    TStringLista ruim{QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("1")};
    ruim.SortInt(); // stops without an error
    EXPECT_EQ(ruim.size(), 3);
}

TEST(TIntList, Operacoes)
{
    TIntList l;
    for (qint64 v : {5, 3, 9, 1, 7, 3})
        l.Add(v);
    int p = -1;
    // Find gives the position in insertion order.
    EXPECT_TRUE(l.Find(9, p));
    EXPECT_EQ(p, 2);
    // On a miss p becomes 0, unlike the string list, which uses -1.
    EXPECT_FALSE(l.Find(42, p));
    EXPECT_EQ(p, 0);
    l.Sort();
    std::vector<qint64> ordenados;
    // The copy read through GetInts shows ascending order with both 3s kept.
    for (int i = 0; i < l.Count(); ++i)
        ordenados.push_back(l.GetInts(i));
    EXPECT_EQ(ordenados, (std::vector<qint64>{1, 3, 3, 5, 7, 9}));

    // SetInts with an index before the start or at Count is ignored without error, so 100 never
    // enters the list.
    l.SetInts(-1, 100);
    l.SetInts(l.Count(), 100);
    EXPECT_FALSE(l.Find(100, p));
    // GetInts, unlike SetInts, raises EListError for both out-of-range indexes.
    EXPECT_THROW(l.GetInts(-1), EListError);
    EXPECT_THROW(l.GetInts(l.Count()), EListError);
    // Delete returns the removed value as an int, so the stored 0x100000002 comes back as 2.
    l.SetInts(0, 0x100000002LL);
    EXPECT_EQ(l.Delete(0), 2);
    EXPECT_EQ(l.Count(), 5);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}
