/*
 * Tests two things: converting between key lists, which hold <|> between a key's fields, and their
 * delimited text form; and building SQL conditions from lists of company.branch pairs.
 */
#include "business/chaves_registros.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(ChavesRegistros, KeyListsFromAndToText)
{
    // The arguments are the text, the separator between keys, whether keys are quoted, and the
    // separator between a key's fields, which becomes <|> in the list.
    EXPECT_EQ(SeparaCamposChave(QStringLiteral("'1','2','3'"), QStringLiteral(","), true, QStringLiteral("-")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(SeparaCamposChave(QStringLiteral("'1-2','3-4'"), QStringLiteral(","), true, QStringLiteral("-")),
              (QStringList{QStringLiteral("1<|>2"), QStringLiteral("3<|>4")}));
    // Without quotes every piece but the last keeps its quotes.
    EXPECT_EQ(SeparaCamposChave(QStringLiteral("'1','2'"), QStringLiteral(","), false, QStringLiteral("-")),
              (QStringList{QStringLiteral("'1'"), QStringLiteral("2")}));
    EXPECT_EQ(SeparaCamposChave(QStringLiteral("1.2;3.4"), QStringLiteral(";"), false, QStringLiteral(".")),
              (QStringList{QStringLiteral("1<|>2"), QStringLiteral("3<|>4")}));
    // Blank text gives an empty list, not a list with one empty key.
    EXPECT_TRUE(SeparaCamposChave(QStringLiteral("  "), QStringLiteral(","), false, QStringLiteral("-")).isEmpty());

    const QStringList chaves{QStringLiteral("1<|>2"), QStringLiteral("3<|>4")};
    // AgrupaCamposChave reverses the split: <|> becomes the field separator, and keys are quoted
    // when asked.
    EXPECT_EQ(AgrupaCamposChave(chaves, QStringLiteral(","), true, QStringLiteral("-")), QStringLiteral("'1-2','3-4'"));
    EXPECT_EQ(AgrupaCamposChave(chaves, QStringLiteral(";"), false, QStringLiteral(".")), QStringLiteral("1.2;3.4"));
    EXPECT_EQ(AgrupaCamposChave({}, QStringLiteral(","), true, QStringLiteral("-")), QString());
    EXPECT_EQ(AgrupaCamposChave({}, QStringLiteral(","), false, QStringLiteral("-")), QString());
}

TEST(ChavesRegistros, CompanyAndBranchConditions)
{
    struct Caso {
        const char *lista;
        int opcao;
        const char *esperado;
    };
    // "1.2;1.3" splits into the pairs 1/2 and 1/3. Option 0 joins each pair's equality test with
    // OR, option 1 puts the companies in an IN list, and option 2 gives the bare company list.
    const Caso casos[] = {
        {"1.2;1.3", 0, "(EMPRESA = 1 and REVENDA = 2) or (EMPRESA = 1 and REVENDA = 3)"},
        {"1.2;1.3", 1, "EMPRESA in (1,1)"},
        {"1.2;5.3", 2, "1,5"},
        {"", 1, "EMPRESA in ()"},
        {"", 0, ""},
        // A value that is no number stays a literal and cannot change the condition's shape.
        {"1.2 or 1=1", 0, "(EMPRESA = 1 and REVENDA = '2 or 1=1')"},
        {"1 or 1=1.2", 1, "EMPRESA in ('1 or 1=1')"},
    };
    for (const Caso &c : casos) {
        // Labels a failing case with its input list.
        SCOPED_TRACE(c.lista);
        EXPECT_EQ(SQLEmpresaRevenda(QString::fromLatin1(c.lista), QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                    c.opcao, QStringLiteral(";")),
                  QString::fromLatin1(c.esperado));
    }
}
