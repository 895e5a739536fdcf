/*
 * Tests the SQL filter builders, the list checker ConfereListaSQL and the ICMS ST calculations.
 * The builders split value lists into IN groups of a given size, joined with "or", or with "and"
 * for "not in". Composite-key builders turn "a.b" pairs into equality and IN terms. EntradaST
 * holds default inputs for CalculaValorICMSRetido, and Calcula fills the remaining arguments with
 * fixed values. SaidaST starts the outputs at -1, so an output left unwritten shows up.
 */
#include "platform/core/exception.h"
#include "util/filtros_sql.h"
#include "util/icms_st.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Builds "1,2,...,n", each value optionally prefixed; 901 values cross a 900-item group limit.
QString Valores(int n, const QString &prefixo = QString())
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << prefixo + QString::number(i);
    return l.join(QLatin1Char(','));
}

} // namespace

TEST(MontaFiltroIn, Grupos)
{
    // With group size 2, three values give two IN groups joined by "\nor".
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("EMPRESA"), QStringLiteral("1,2,3"), 2, false),
              QStringLiteral("( (EMPRESA in (1, 2)) \nor (EMPRESA in (3))  )"));
    // A single value is written with "=" instead of IN.
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("EMPRESA"), QStringLiteral("7"), 2, false), QStringLiteral("(  (EMPRESA = 7)  )"));
    // An empty list gives an empty string.
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("EMPRESA"), QString(), 2, true), QString());
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("EMPRESA"), QStringLiteral("1,2"), 2, false),
              QStringLiteral("(  (EMPRESA in (1, 2))  )"));
    // In quoted mode each item is trimmed and wrapped in apostrophes, and the stray apostrophe in
    // the input does not survive.
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("C"), QStringLiteral("a', b"), 5, true), QStringLiteral("(  (C in ('a', 'b'))  )"));
    const QString grande = MontaFiltroIn(QStringLiteral("E"), Valores(901), 900, false);
    // 901 values with group size 900 make two groups, the last holding only 901.
    EXPECT_EQ(grande.count(QStringLiteral("E in (")), 2);
    EXPECT_TRUE(grande.endsWith(QStringLiteral("or (E in (901))  )")));
}

TEST(MontaFiltroIn, ValorNaoNumericoViraLiteral)
{
    // A non-numeric item becomes a quoted literal, so its parentheses stay inside the string.
    EXPECT_EQ(MontaFiltroIn(QStringLiteral("E"), QStringLiteral("1,1) or (1=1"), 10, false),
              QStringLiteral("(  (E in (1, '1) or (1=1'))  )"));
}

TEST(MontaClausulaIn, OperadorEJuncao)
{
    // "not in" groups are joined with "and"; "in" groups are joined with "or".
    EXPECT_EQ(MontaClausulaIn(QStringLiteral("E"), QStringLiteral("1,2,3"), QStringLiteral("not in"), 2, false),
              QStringLiteral("( (E not in (1, 2)) \nand (E not in (3))  )"));
    EXPECT_EQ(MontaClausulaIn(QStringLiteral("E"), QStringLiteral("1,2,3"), QStringLiteral("in"), 2, false),
              QStringLiteral("( (E in (1, 2)) \nor (E in (3))  )"));
    // Unlike MontaFiltroIn, a single value here keeps the "in" form.
    EXPECT_EQ(MontaClausulaIn(QStringLiteral("E"), QStringLiteral("4"), QStringLiteral("in"), 2, false),
              QStringLiteral("(  (E in (4))  )"));
}

TEST(SQLChaveComposta, Formas)
{
    // Pairs sharing the first part are merged into one IN on the second field, and spaces around
    // items are dropped.
    EXPECT_EQ(SQLChaveComposta(QStringLiteral("1.2, 1.3,2.5"), QStringLiteral("EMPRESA;REVENDA"), QStringLiteral("."),
                               QStringLiteral(","), QString()),
              QStringLiteral("(EMPRESA = 1 and REVENDA in (2,3) or EMPRESA = 2 and REVENDA in (5))"));
    // Double quotes around a field name are removed, and text values are quoted with inner
    // apostrophes doubled.
    EXPECT_EQ(SQLChaveComposta(QStringLiteral("1|AB;2|C'D"), QStringLiteral("E;\"NOME\""), QStringLiteral("|"), QStringLiteral(";"),
                               QString()),
              QStringLiteral("(E = 1 and NOME in ('AB') or E = 2 and NOME in ('C''D'))"));
    // With the flags "N;S;N", only B is quoted, and a three-field key uses "=" for every field.
    EXPECT_EQ(SQLChaveComposta(QStringLiteral("1.X'.3"), QStringLiteral("A;B;C"), QStringLiteral("."), QStringLiteral(","),
                               QStringLiteral("N;S;N")),
              QStringLiteral("(A = 1 and B = 'X' and C = 3)"));
    // An empty key part becomes -1.
    EXPECT_EQ(SQLChaveComposta(QStringLiteral("1.2.3,4..6"), QStringLiteral("A;B;C"), QStringLiteral("."), QStringLiteral(","),
                               QString()),
              QStringLiteral("(A = 1 and B = 2 and C = 3 or A = 4 and B = -1 and C = 6)"));

    QStringList chaves;
    for (int i = 1; i <= 952; ++i)
        chaves << QStringLiteral("1.%1").arg(i);
    const QString r = SQLChaveComposta(chaves.join(QLatin1Char(',')), QStringLiteral("E;R"), QStringLiteral("."),
                                       QStringLiteral(","), QString());
    // 952 keys with one first part split into two IN groups, the first ending at 951.
    EXPECT_EQ(r.count(QStringLiteral("R in (")), 2);
    EXPECT_TRUE(r.endsWith(QStringLiteral("951) or E = 1 and R in (952))")));
}

TEST(SQLEmpresaRevenda, Opcoes)
{
    const QString pares = QStringLiteral("1.2,1.3,2.5");
    // Mode 2 groups revendas per empresa, mode 0 writes one term per pair, and mode 1 lists only
    // the empresa values, repeats included.
    EXPECT_EQ(SQLEmpresaRevenda(pares, QStringLiteral("E"), QStringLiteral("R"), 2),
              QStringLiteral("((E = 1 and R in (2,3)) or (E = 2 and R in (5)))"));
    EXPECT_EQ(SQLEmpresaRevenda(pares, QStringLiteral("E"), QStringLiteral("R"), 0),
              QStringLiteral("(E = 1 and R = 2) or (E = 1 and R = 3) or (E = 2 and R = 5)"));
    EXPECT_EQ(SQLEmpresaRevenda(pares, QStringLiteral("E"), QStringLiteral("R"), 1), QStringLiteral("E in (1,1,2)"));
    // An empty list gives the "(E = 0 and R = 0)" term.
    EXPECT_EQ(SQLEmpresaRevenda(QString(), QStringLiteral("E"), QStringLiteral("R"), 2), QStringLiteral("(E = 0 and R = 0)"));
    // Missing pair parts become -1.
    EXPECT_EQ(SQLEmpresaRevenda(QStringLiteral(".,1."), QStringLiteral("E"), QStringLiteral("R"), 0),
              QStringLiteral("(E = -1 and R = -1) or (E = 1 and R = -1)"));
    // Only neighbouring pairs with the same empresa are merged, so the later "1.4" gets its own
    // term.
    EXPECT_EQ(SQLEmpresaRevenda(QStringLiteral("1.2,2.3,1.4"), QStringLiteral("E"), QStringLiteral("R"), 2),
              QStringLiteral("((E = 1 and R in (2)) or (E = 2 and R in (3)) or (E = 1 and R in (4)))"));

    QStringList muitos;
    for (int i = 1; i <= 901; ++i)
        muitos << QStringLiteral("1.%1").arg(i);
    const QString r = SQLEmpresaRevenda(muitos.join(QLatin1Char(',')), QStringLiteral("E"), QStringLiteral("R"), 2);
    // 901 revendas split at 900 into two groups.
    EXPECT_EQ(r.count(QStringLiteral("E = 1 and R in (")), 2);
    EXPECT_TRUE(r.endsWith(QStringLiteral("900)) or (E = 1 and R in (901)))")));
}

TEST(MontaFiltroChaveComposta, Itens)
{
    EXPECT_EQ(MontaFiltroChaveComposta({QStringLiteral("E"), QStringLiteral("R")}, QStringLiteral("1.2,3.4")),
              QStringLiteral("((E = 1 and R = 2 ) or ( E = 3 and R = 4))"));
    // A space and double quotes also separate items here.
    EXPECT_EQ(MontaFiltroChaveComposta({QStringLiteral("E"), QStringLiteral("R")}, QStringLiteral("1.2 \"3.4\"")),
              QStringLiteral("((E = 1 and R = 2 ) or ( E = 3 and R = 4))"));
    // An empty list gives an empty string.
    EXPECT_EQ(MontaFiltroChaveComposta({QStringLiteral("E")}, QString()), QString());
}

TEST(ConfereListaSQL, OnlyIntegersOrQuotedCodesPass)
{
    // In code mode, quoted items with doubled apostrophes and commas inside quotes pass. In
    // integer mode, only signed integers with surrounding spaces pass. Empty lists, empty items,
    // decimals, names, semicolons and open parentheses fail both.
    struct Caso {
        const char *lista;
        bool codigos;  // accepted as a list of codes
        bool inteiros; // accepted as a list of integers
    } casos[] = {
        {"1", true, true},           {" 1, -2 ,+3 ", true, true}, {"'A', 'B''C', 7", true, false},
        {"'a,b'", true, false},      {"", false, false},          {"1,,2", false, false},
        {"1) or (1=1", false, false}, {"'A'B'", false, false},    {"'A'); delete from X; --'", false, false},
        {"1.5", false, false},       {"SITUACAO", false, false},   {"1;2", false, false},
    };
    for (const Caso &c : casos) {
        const QString lista = QString::fromLatin1(c.lista);
        if (c.codigos)
            EXPECT_NO_THROW(ConfereListaSQL(lista, QStringLiteral("teste"))) << c.lista;
        else
            EXPECT_THROW(ConfereListaSQL(lista, QStringLiteral("teste")), EConvertError) << c.lista;
        if (c.inteiros)
            EXPECT_NO_THROW(ConfereListaSQL(lista, QStringLiteral("teste"), true)) << c.lista;
        else
            EXPECT_THROW(ConfereListaSQL(lista, QStringLiteral("teste"), true), EConvertError) << c.lista;
    }
    // The error text names the list and shows the rejected input in brackets.
    try {
        ConfereListaSQL(QStringLiteral("x"), QStringLiteral("vendedores"), true);
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Lista de vendedores inválida: [x]. Informe códigos numéricos separados "
                                              "por vírgula."));
    }
}

namespace {

struct EntradaST {
    QString tipo = QStringLiteral("V");
    double q = 1, ipi = 0, mva = 0, baseFixa = 0, vt = 0, aliq = 0, aliqSt = 0, inter = 0;
    QString suframa;
    double vtn = 0, carga = 0;
    bool nordeste = false;
    QString somaIpi;
    double pctBase = 0;
    QString ufCliente;
    double fecp = 0, aliqFcpSt = 0;
    bool fcpCompoe = false;
    double desc = 0;
    QString ufRevenda = QStringLiteral("SP");
};

struct SaidaST {
    // -1 marks an output that was not written; fcp starts at 0.
    double baseF = -1, st = -1, op = -1, fcp = 0;
};

SaidaST Calcula(const EntradaST &e)
{
    SaidaST s;
    CalculaValorICMSRetido(e.tipo, e.q, e.ipi, e.mva, e.baseFixa, e.vt, e.aliq, e.aliqSt, e.inter, s.baseF, s.st, s.op, s.fcp,
                           e.suframa, e.vtn, e.carga, e.nordeste, e.somaIpi, e.pctBase, e.ufCliente, e.fecp, e.aliqFcpSt,
                           e.fcpCompoe, QStringLiteral("N"), false, e.desc, 0, QStringLiteral("N"), e.ufRevenda);
    return s;
}

} // namespace

TEST(CalculaValorICMSRetido, Casos)
{
    EntradaST venda;
    venda.aliqSt = 18;
    venda.aliq = 12;
    venda.mva = 40;
    venda.vt = 100;
    SaidaST s = Calcula(venda);
    // Base 100 plus 40% is 140. Then 18% of 140 is 25.20, and minus 12% of 100 (12) gives 13.20.
    EXPECT_DOUBLE_EQ(s.baseF, 140);
    EXPECT_DOUBLE_EQ(s.st, 13.20);
    EXPECT_DOUBLE_EQ(s.op, 0);

    EntradaST comFcp = venda;
    comFcp.fecp = 2;
    s = Calcula(comFcp);
    // FCP at 2% of 140 is 2.80, and the ST value drops by the same amount, from 13.20 to 10.40.
    EXPECT_DOUBLE_EQ(s.fcp, 2.80);
    EXPECT_DOUBLE_EQ(s.st, 10.40);

    EntradaST fixa;
    fixa.tipo = QStringLiteral("B");
    fixa.aliqSt = 18;
    fixa.baseFixa = 10;
    fixa.q = 3;
    s = Calcula(fixa);
    // Type "B" multiplies the fixed base by the quantity, 10 × 3 = 30, and 18% of 30 is 5.40.
    EXPECT_DOUBLE_EQ(s.baseF, 30);
    EXPECT_DOUBLE_EQ(s.st, 5.40);

    EntradaST carga = venda;
    carga.carga = 10;
    carga.vtn = 100;
    carga.inter = 12;
    s = Calcula(carga);
    EXPECT_DOUBLE_EQ(s.op, 12);
    EXPECT_DOUBLE_EQ(s.st, 10);
    // 183.33 equals (12 + 10) / 0.12 rounded to cents. With inter at 0, the base comes out 0
    // instead.
    EXPECT_DOUBLE_EQ(s.baseF, 183.33);
    carga.inter = 0;
    s = Calcula(carga);
    EXPECT_DOUBLE_EQ(s.baseF, 0);

    EntradaST parana = venda;
    parana.ufRevenda = QStringLiteral("PR");
    parana.suframa = QStringLiteral("123");
    // A PR revenda with a suframa value takes 12 off the 100 before the MVA is applied.
    s = Calcula(parana);
    EXPECT_DOUBLE_EQ(s.op, 12);
    EXPECT_DOUBLE_EQ(s.baseF, 123.20); // (100 - 12) + 40% of it
    EXPECT_DOUBLE_EQ(s.st, 10.18);     // 22.18 - 12

    EntradaST dentro;
    dentro.aliqSt = 18;
    dentro.aliq = 12;
    dentro.vt = 100;
    dentro.ufCliente = QStringLiteral("MG");
    // No MVA, but with a ufCliente set the base is grossed up by the ST rate.
    s = Calcula(dentro);
    EXPECT_DOUBLE_EQ(s.op, 12);
    EXPECT_DOUBLE_EQ(s.baseF, 107.32); // 88 / 0.82
    EXPECT_DOUBLE_EQ(s.st, 7.32);      // 19.32 - 12

    EntradaST compra;
    compra.tipo = QStringLiteral("P");
    compra.aliq = 18;
    compra.inter = 12;
    compra.baseFixa = 50;
    compra.q = 2;
    compra.vt = 80;
    // Type "P": base 50 × 2 = 100 and 18% of it is 18; 12% of vt 80 is 9.60.
    s = Calcula(compra);
    EXPECT_DOUBLE_EQ(s.baseF, 100);
    EXPECT_DOUBLE_EQ(s.st, 8.40); // 18 - 9.60
}

TEST(CalculaValorICMSRetidoOP, Exemplo)
{
    double base = 0, st = 0, op = 0;
    // The expected values match 100 plus 50% = 150 for the base, 18% of 100 = 18, and 27 − 18 = 9
    // for the ST.
    CalculaValorICMSRetidoOP(1, 100, 100, 50, 18, base, st, op);
    EXPECT_DOUBLE_EQ(op, 18);
    EXPECT_DOUBLE_EQ(base, 150);
    EXPECT_DOUBLE_EQ(st, 9);
}
