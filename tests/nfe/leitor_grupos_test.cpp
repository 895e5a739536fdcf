// Every tax and product group each reader maps, read from one document per layout that holds them all: one item per
// group (its product code names the group), and a table of the model fields each group fills. Fields of a group that
// the reader leaves alone are listed with the value they keep, so a group that fills too much is caught as well.

#include "documento_teste.h"

#include "nfe/nota_fiscal_eletronica.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <functional>
#include <type_traits>

using namespace ombrexa;

namespace {

using Mi = TModDetBaseCalculoICMS;
using Ms = TModDetBaseCalculoICMSST;

// Every row compares text: the expected value and the value read are both turned into QString by
// these overloads, so one Campo type serves strings, numbers and enums alike. A QString passes
// through unchanged, so text fields must match character for character.
QString V(const QString &s) { return s; }
// Prints up to 15 significant digits in 'g' format, which drops trailing zeros. So 101.25 gives
// "101.25", and 0.33 gives "0.33" rather than the 17-digit form of the nearest double. 100.0 gives
// "100", the same text V(100) yields through the int overload, so rows may write whole amounts as
// int literals.
QString V(double d) { return QString::number(d, 'g', 15); }
// Used for whole-number fields and for whole amounts written as int literals in the tables. The
// text has no grouping or padding, so 2025 gives "2025".
QString V(int i) { return QString::number(i); }
// Constrained to enumeration types, scoped or not. An unscoped enum argument therefore picks this
// exact match instead of being promoted to int by the non-template overload.
template <class E>
    requires std::is_enum_v<E>
QString V(E e)
{
    // Compares an enum by its integer value. A failing row therefore reports numbers, not
    // enumerator names, and two enumerators with the same value would pass for each other.
    return QString::number(static_cast<int>(e));
}

// One expected value: which item to look up, a label for failure messages, how to read the value
// from that item, and the text it must equal.
struct Campo {
    const char *item;  // product code of the det, named after its group
    // Only used in the failure trace, never for lookup. It need not match the accessor, as in the
    // cilin row read through CM3() and the CMT row read through CMKG().
    const char *campo; // the document field
    // Reads the actual value from the item found by item and renders it through V. Built with
    // CAMPO, so it captures nothing and can be called for any product.
    std::function<QString(TProduto &)> le;
    // Already rendered by V when the table is built, so checking a row is a plain string equality.
    // Text fields such as veicProd pesoL "1100.0000" must come back with exactly that text, four
    // decimals included.
    QString esperado;
};

// Wraps an accessor chain written relative to the product: CAMPO(Imposto()->ICMS()->CST()) becomes
// a captureless lambda returning V(p.Imposto()->ICMS()->CST()). The chain is pasted as written, so
// each step must yield something the next step can be called on, and the last call must match one
// V overload.
#define CAMPO(expr) [](TProduto &p) { return V(p.expr); }

// Reads the fixture of the layout and checks every row; every item of the document must be checked by some row.
void Confere(const char *arquivo, TVersao versao, const std::vector<Campo> &campos)
{
    // The item pointers gathered below come from this object and are only used inside this
    // function, while it lives.
    TNotaFiscalEletronica nota;
    // Filled by Le with the reason when reading fails, and streamed into the assertion message.
    QString erro;
    // ASSERT_TRUE returns from Confere on failure, and gtest allows that only in a function
    // returning void. Nothing else is checked without a read document. The fixture name is joined
    // onto tests/nfe/fixtures/ and resolved through ArquivoDecodificado with the
    // OMBREXA_SOURCE_DIR setting.
    ASSERT_TRUE(Le(ArquivoDecodificado("OMBREXA_SOURCE_DIR", QStringLiteral("tests/nfe/fixtures/") + QLatin1String(arquivo)),
                   nota, &erro))
        << erro.toStdString();
    // Non-fatal, so a wrong layout version is reported but the field rows are still checked.
    EXPECT_EQ(nota.Versao(), versao);
    // Maps each product code to its item. QHash::insert replaces an existing key, so if two items
    // share a cProd only the later one stays reachable, and the earlier one escapes both the rows
    // and the coverage check. Product codes in a fixture must therefore be unique.
    QHash<QString, TProduto *> itens;
    for (int i = 0; i < nota.Produtos()->Count(); ++i)
        itens.insert(nota.Produtos()->Items(i)->cProd(), nota.Produtos()->Items(i));
    // Product codes that at least one row looked up, used afterwards to find items that no row
    // covers.
    QSet<QString> conferidos;
    // Rows are checked in table order and each on its own, so two rows for the same item and field
    // would both have to pass. A value that differs between layouts belongs only in the per-layout
    // list, never in a shared list as well.
    for (const Campo &c : campos) {
        // Prefixes every failure inside this iteration with the item and label, e.g. "ICMS10
        // pMVAST", since all rows share the one EXPECT_EQ below.
        SCOPED_TRACE(std::string(c.item) + " " + c.campo);
        // QHash::value returns a null pointer for a code the document lacks.
        TProduto *item = itens.value(QLatin1String(c.item));
        // A row naming an item the fixture lacks stops Confere here. The rows after it and the
        // coverage check below then do not run, so one missing item can hide other failures.
        ASSERT_NE(item, nullptr);
        // Recorded before comparing, so an item whose values are wrong still counts as covered and
        // is reported only by its failing rows.
        conferidos.insert(QLatin1String(c.item));
        // Converted to std::string so gtest prints both texts on a mismatch. EXPECT keeps going,
        // so one run lists every wrong field.
        EXPECT_EQ(c.le(*item).toStdString(), c.esperado.toStdString());
    }
    // Every item in the document must be named by some row, so a fixture item added without rows
    // fails here. Together with the null check above, a fixture and its table must name exactly
    // the same items. QHash order is arbitrary, so these failures come in no fixed order.
    for (auto it = itens.cbegin(); it != itens.cend(); ++it)
        EXPECT_TRUE(conferidos.contains(it.key())) << "item sem conferência: " << it.key().toStdString();
}

// What every layout fills alike: the groups whose fields did not change between the layouts.
std::vector<Campo> CamposDeTodos()
{
    // Items are found by product code, not by the CST they carry: the ICMS40 item reads CST "41".
    // Each numbered group has its own run of values (ICMS00 from 101.25, ICMS10 from 201.25), so a
    // value landing in the wrong field or item mismatches. Rows expecting 0 or empty text include
    // fields left alone, like cProdANP on med or chassi on arma. The amounts agree among
    // themselves: IPI 100 at 15 gives 15, COFINS 90 at 7.6 gives 6.84, and PIS 50 at 0.65 gives
    // 0.325, written 0.33. Still, each field is compared alone.
    return {
        {"ICMS00", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"00"_qs)},
        {"ICMS00", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"0"_qs)},
        {"ICMS00", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miValorOperacao)},
        {"ICMS00", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMS00", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(101.25)},
        {"ICMS00", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(102.25)},
        {"ICMS00", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(103.25)},
        {"ICMS10", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"10"_qs)},
        {"ICMS10", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"1"_qs)},
        {"ICMS10", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMS10", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPauta)},
        {"ICMS10", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(201.25)},
        {"ICMS10", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(202.25)},
        {"ICMS10", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(203.25)},
        {"ICMS20", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"20"_qs)},
        {"ICMS20", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"2"_qs)},
        {"ICMS20", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miPauta)},
        {"ICMS20", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMS20", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(301.25)},
        {"ICMS20", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(302.25)},
        {"ICMS20", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(303.25)},
        {"ICMS20", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(304.25)},
        {"ICMS30", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"30"_qs)},
        {"ICMS30", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"3"_qs)},
        {"ICMS30", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMS30", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msMargemValorAgregado)},
        {"ICMS30", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(401.25)},
        {"ICMS30", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(402.25)},
        {"ICMS30", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(403.25)},
        {"ICMS30", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(404.25)},
        {"ICMS30", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(405.25)},
        {"ICMS40", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"41"_qs)},
        {"ICMS40", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"4"_qs)},
        {"ICMS40", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMS40", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMS51", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"51"_qs)},
        {"ICMS51", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"5"_qs)},
        {"ICMS51", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miPrecoTabelado)},
        {"ICMS51", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMS51", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(601.25)},
        {"ICMS51", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(602.25)},
        {"ICMS51", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(603.25)},
        {"ICMS60", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"60"_qs)},
        {"ICMS60", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"6"_qs)},
        {"ICMS60", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMS60", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMS60", "vBCSTRet", CAMPO(Imposto()->ICMS()->vBCSTRet()), V(700.25)},
        {"ICMS70", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"70"_qs)},
        {"ICMS70", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"7"_qs)},
        {"ICMS70", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miValorOperacao)},
        {"ICMS70", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(801.25)},
        {"ICMS70", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(802.25)},
        {"ICMS70", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(803.25)},
        {"ICMS70", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(804.25)},
        {"ICMS90", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"90"_qs)},
        {"ICMS90", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"8"_qs)},
        {"ICMS90", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMS90", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msListaNegativa)},
        {"ICMS90", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(901.25)},
        {"ICMS90", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(902.25)},
        {"ICMS90", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(903.25)},
        {"ICMS90", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(904.25)},
        {"ICMSSN101", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"101"_qs)},
        {"ICMSSN101", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSSN101", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMSSN102", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"102"_qs)},
        {"ICMSSN102", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSSN102", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMSSN201", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"201"_qs)},
        {"ICMSSN201", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSSN201", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msListaPositiva)},
        {"ICMSSN201", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(0)},
        {"ICMSSN201", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(0)},
        {"ICMSSN202", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"202"_qs)},
        {"ICMSSN202", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSSN202", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msListaNegativa)},
        {"ICMSSN202", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(0)},
        {"ICMSSN202", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(0)},
        {"ICMSSN500", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"500"_qs)},
        {"ICMSSN500", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSSN500", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMSSN900", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"900"_qs)},
        {"ICMSSN900", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miValorOperacao)},
        {"ICMSSN900", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMSSN900", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(0)},
        {"ICMSSN900", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(0)},
        {"ICMSSN900", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(0)},
        {"IPITrib", "CST", CAMPO(Imposto()->IPI()->CST()), V(u"50"_qs)},
        {"IPITrib", "vBC", CAMPO(Imposto()->IPI()->vBC()), V(100)},
        {"IPITrib", "pIPI", CAMPO(Imposto()->IPI()->pIPI()), V(15)},
        {"IPITrib", "vIPI", CAMPO(Imposto()->IPI()->vIPI()), V(15)},
        {"IPITrib", "cEnq", CAMPO(Imposto()->IPI()->cEnq()), V(u""_qs)},
        {"IPINT", "CST", CAMPO(Imposto()->IPI()->CST()), V(u"53"_qs)},
        {"IPINT", "vIPI", CAMPO(Imposto()->IPI()->vIPI()), V(0)},
        {"II", "vBC", CAMPO(Imposto()->II()->vBC()), V(0)},
        {"II", "vIOF", CAMPO(Imposto()->II()->vIOF()), V(0)},
        {"ISSQN", "vBC", CAMPO(Imposto()->ISSQN()->vBC()), V(80)},
        {"ISSQN", "vAliq", CAMPO(Imposto()->ISSQN()->vAliq()), V(5)},
        {"ISSQN", "vISSQN", CAMPO(Imposto()->ISSQN()->vISSQN()), V(4)},
        {"ISSQN", "cMunFG", CAMPO(Imposto()->ISSQN()->cMunFG()), V(3550308)},
        {"PISCOFINSAliq", "PIS CST", CAMPO(Imposto()->Pis()->CST()), V(u"01"_qs)},
        {"PISCOFINSAliq", "PIS vBC", CAMPO(Imposto()->Pis()->vBC()), V(100)},
        {"PISCOFINSAliq", "pPIS", CAMPO(Imposto()->Pis()->pPIS()), V(1.65)},
        {"PISCOFINSAliq", "vPIS", CAMPO(Imposto()->Pis()->vPIS()), V(1.65)},
        {"PISCOFINSAliq", "COFINS CST", CAMPO(Imposto()->Cofins()->CST()), V(u"02"_qs)},
        {"PISCOFINSAliq", "COFINS vBC", CAMPO(Imposto()->Cofins()->vBC()), V(90)},
        {"PISCOFINSAliq", "pCOFINS", CAMPO(Imposto()->Cofins()->pCOFINS()), V(7.6)},
        {"PISCOFINSAliq", "vCOFINS", CAMPO(Imposto()->Cofins()->vCOFINS()), V(6.84)},
        {"PISCOFINSQtde", "PIS CST", CAMPO(Imposto()->Pis()->CST()), V(u""_qs)},
        {"PISCOFINSQtde", "vPIS", CAMPO(Imposto()->Pis()->vPIS()), V(0)},
        {"PISCOFINSQtde", "COFINS CST", CAMPO(Imposto()->Cofins()->CST()), V(u""_qs)},
        {"PISCOFINSQtde", "vCOFINS", CAMPO(Imposto()->Cofins()->vCOFINS()), V(0)},
        {"PISCOFINSNT", "PIS CST", CAMPO(Imposto()->Pis()->CST()), V(u"07"_qs)},
        {"PISCOFINSNT", "COFINS CST", CAMPO(Imposto()->Cofins()->CST()), V(u"08"_qs)},
        {"PISCOFINSOutr", "PIS CST", CAMPO(Imposto()->Pis()->CST()), V(u"99"_qs)},
        {"PISCOFINSOutr", "PIS vBC", CAMPO(Imposto()->Pis()->vBC()), V(50)},
        {"PISCOFINSOutr", "pPIS", CAMPO(Imposto()->Pis()->pPIS()), V(0.65)},
        {"PISCOFINSOutr", "vPIS", CAMPO(Imposto()->Pis()->vPIS()), V(0.33)},
        {"PISCOFINSOutr", "PISST vBC", CAMPO(Imposto()->PisST()->vBC()), V(40)},
        {"PISCOFINSOutr", "PISST pPIS", CAMPO(Imposto()->PisST()->pPIS()), V(1)},
        {"PISCOFINSOutr", "PISST vPIS", CAMPO(Imposto()->PisST()->vPIS()), V(0.4)},
        {"PISCOFINSOutr", "COFINS CST", CAMPO(Imposto()->Cofins()->CST()), V(u"49"_qs)},
        {"PISCOFINSOutr", "COFINS vBC", CAMPO(Imposto()->Cofins()->vBC()), V(60)},
        {"PISCOFINSOutr", "pCOFINS", CAMPO(Imposto()->Cofins()->pCOFINS()), V(3)},
        {"PISCOFINSOutr", "vCOFINS", CAMPO(Imposto()->Cofins()->vCOFINS()), V(1.8)},
        {"PISCOFINSOutr", "COFINSST vBC", CAMPO(Imposto()->CofinsST()->vBC()), V(30)},
        {"PISCOFINSOutr", "COFINSST pCOFINS", CAMPO(Imposto()->CofinsST()->pCOFINS()), V(2)},
        {"PISCOFINSOutr", "COFINSST vCOFINS", CAMPO(Imposto()->CofinsST()->vCOFINS()), V(0.6)},
        {"comb", "cProdANP", CAMPO(cProdANP()), V(u"210203001"_qs)},
        {"veicProd", "tpOp", CAMPO(veicProd()->tpOp()), V(TTipoOperacaoVeic::toVendaDireta)},
        {"veicProd", "chassi", CAMPO(veicProd()->chassi()), V(u"9BWZZZ377VT004251"_qs)},
        {"veicProd", "cCor", CAMPO(veicProd()->cCor()), V(u"0001"_qs)},
        {"veicProd", "xCor", CAMPO(veicProd()->xCor()), V(u"Prata"_qs)},
        {"veicProd", "pot", CAMPO(veicProd()->pot()), V(u"0110"_qs)},
        {"veicProd", "cilin", CAMPO(veicProd()->CM3()), V(u"1598"_qs)},
        {"veicProd", "pesoL", CAMPO(veicProd()->pesoL()), V(u"1100.0000"_qs)},
        {"veicProd", "pesoB", CAMPO(veicProd()->pesoB()), V(u"1250.0000"_qs)},
        {"veicProd", "nSerie", CAMPO(veicProd()->nSerie()), V(u"SER123"_qs)},
        {"veicProd", "tpComb", CAMPO(veicProd()->tpComb()), V(u"16"_qs)},
        {"veicProd", "nMotor", CAMPO(veicProd()->nMotor()), V(u"MOT456"_qs)},
        {"veicProd", "CMT", CAMPO(veicProd()->CMKG()), V(u"1.6000"_qs)},
        {"veicProd", "dist", CAMPO(veicProd()->dist()), V(u"2500"_qs)},
        {"veicProd", "anoMod", CAMPO(veicProd()->anoMod()), V(2025)},
        {"veicProd", "anoFab", CAMPO(veicProd()->anoFab()), V(2024)},
        {"veicProd", "tpPint", CAMPO(veicProd()->tpPint()), V(u"M"_qs)},
        {"veicProd", "tpVeic", CAMPO(veicProd()->tpVeic()), V(6)},
        {"veicProd", "espVeic", CAMPO(veicProd()->espVeic()), V(1)},
        {"veicProd", "VIN", CAMPO(veicProd()->VIN()), V(u"R"_qs)},
        {"veicProd", "condVeic", CAMPO(veicProd()->condVeic()), V(1)},
        {"veicProd", "cMod", CAMPO(veicProd()->cMod()), V(u"123456"_qs)},
        {"veicProd", "cCorDENATRAN", CAMPO(veicProd()->cCorDENATRAN()), V(u"10"_qs)},
        {"veicProd", "lota", CAMPO(veicProd()->lota()), V(5)},
        {"veicProd", "tpRest", CAMPO(veicProd()->tpRest()), V(0)},
        {"med", "xProd", CAMPO(xProd()), V(u"Item med"_qs)},
        {"med", "cProdANP", CAMPO(cProdANP()), V(u""_qs)},
        {"arma", "xProd", CAMPO(xProd()), V(u"Item arma"_qs)},
        {"arma", "tpOp", CAMPO(veicProd()->tpOp()), V(TTipoOperacaoVeic::toOutros)},
        {"arma", "chassi", CAMPO(veicProd()->chassi()), V(u""_qs)},
    };
}

// The layouts 3.10 and 2.00 share their item readers: what both fill alike beyond the rows above.
std::vector<Campo> CamposAnteriores()
{
    // Copied, so the rows shared with every layout come first and this list's rows follow. Each
    // test builds its own vector, so appending in one test never changes what another checks.
    std::vector<Campo> campos = CamposDeTodos();
    // These rows are left out of CamposDeTodos because 4.00 expects other values for them. For
    // example, II vII and vDespAdu stay 0 here but read 30 and 12.5 in 4.00. ICMSSN101 pCredSN is
    // 1000.25 here against 1200.25, and ICMSSN900 vICMS stays 0 here against 1704.25.
    campos.insert(campos.end(), {
        {"ICMS10", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(205.25)},
        {"ICMS10", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(206.25)},
        {"ICMS10", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(207.25)},
        {"ICMS10", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(208.25)},
        {"ICMS10", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(209.25)},
        {"ICMS60", "vICMSSTRet", CAMPO(Imposto()->ICMS()->vICMSSTRet()), V(701.25)},
        {"ICMS70", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msListaPositiva)},
        {"ICMS70", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(806.25)},
        {"ICMS70", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(807.25)},
        {"ICMS70", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(808.25)},
        {"ICMS70", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(809.25)},
        {"ICMS70", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(810.25)},
        {"ICMS90", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(906.25)},
        {"ICMS90", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(907.25)},
        {"ICMS90", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(908.25)},
        {"ICMS90", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(909.25)},
        {"ICMS90", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(910.25)},
        {"ICMSSN101", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"0"_qs)},
        {"ICMSSN101", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1000.25)},
        {"ICMSSN101", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1001.25)},
        {"ICMSSN102", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"1"_qs)},
        {"ICMSSN201", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"2"_qs)},
        {"ICMSSN201", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1203.25)},
        {"ICMSSN201", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1204.25)},
        {"ICMSSN201", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1205.25)},
        {"ICMSSN201", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1206.25)},
        {"ICMSSN201", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1207.25)},
        {"ICMSSN202", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"3"_qs)},
        {"ICMSSN202", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1303.25)},
        {"ICMSSN202", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1304.25)},
        {"ICMSSN202", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1305.25)},
        {"ICMSSN500", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"4"_qs)},
        {"ICMSSN500", "vBCSTRet", CAMPO(Imposto()->ICMS()->vBCSTRet()), V(1400.25)},
        {"ICMSSN500", "vICMSSTRet", CAMPO(Imposto()->ICMS()->vICMSSTRet()), V(1401.25)},
        {"ICMSSN900", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"5"_qs)},
        {"ICMSSN900", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(1501.25)},
        {"ICMSSN900", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(1503.25)},
        {"ICMSSN900", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(0)},
        {"ICMSSN900", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1508.25)},
        {"ICMSSN900", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1509.25)},
        {"ICMSSN900", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1510.25)},
        {"ICMSSN900", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1511.25)},
        {"ICMSSN900", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1512.25)},
        {"II", "vII", CAMPO(Imposto()->II()->vII()), V(0)},
        {"II", "vDespAdu", CAMPO(Imposto()->II()->vDespAdu()), V(0)},
    });
    // Returned as a fresh vector on each call, so the 3.10 and 2.00 tests append to separate
    // copies.
    return campos;
}

} // namespace

// Checks the 4.00 fixture against the shared rows plus rows only this layout has. These cover the
// FCP fields, vICMSDeson, motDesICMS, the Efet and STRet fields of ICMS, and the ICMSPart, ICMSST,
// gCred, IBSCBS and IBSCBSIsento items. Only this fixture may contain those items, since the other
// tables have no rows for them.
TEST(LeitorGrupos, Layout400EveryGroupFillsItsFields)
{
    // Starts from CamposDeTodos, not CamposAnteriores, because this layout expects other values
    // for most fields kept there. The ICMS10 ST values, for example, run from 208.25 here instead
    // of 205.25.
    std::vector<Campo> campos = CamposDeTodos();
    // Like ICMS40, ICMSST carries CST "41" and ICMSPart carries "10", so lookup stays by product
    // code. The IBSCBS rows reach one item through IBSCBS(), TribNFe(), TribRegular(),
    // TribCompraGov() and ISel(), with numbers that agree. CBS 0.9 reduced by 60 percent gives
    // 0.36, UF 0.1 reduced by 10 percent gives 0.09, and vIBS 0.12 is UF 0.09 plus Mun 0.03.
    // IBSCBSIsento expects IBSCBS vBC to stay 0 while vIsento reads 100.
    campos.insert(campos.end(), {
        {"ICMS00", "pFCP", CAMPO(Imposto()->ICMS()->pFCP()), V(104.25)},
        {"ICMS00", "vFCP", CAMPO(Imposto()->ICMS()->vFCP()), V(105.25)},
        {"ICMS10", "vBCFCP", CAMPO(Imposto()->ICMS()->vBCFCP()), V(204.25)},
        {"ICMS10", "pFCP", CAMPO(Imposto()->ICMS()->pFCP()), V(205.25)},
        {"ICMS10", "vFCP", CAMPO(Imposto()->ICMS()->vFCP()), V(206.25)},
        {"ICMS10", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(208.25)},
        {"ICMS10", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(209.25)},
        {"ICMS10", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(210.25)},
        {"ICMS10", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(211.25)},
        {"ICMS10", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(212.25)},
        {"ICMS10", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(213.25)},
        {"ICMS10", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(214.25)},
        {"ICMS10", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(215.25)},
        {"ICMS20", "vBCFCP", CAMPO(Imposto()->ICMS()->vBCFCP()), V(0)},
        {"ICMS20", "pFCP", CAMPO(Imposto()->ICMS()->pFCP()), V(306.25)},
        {"ICMS20", "vFCP", CAMPO(Imposto()->ICMS()->vFCP()), V(307.25)},
        {"ICMS20", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(308.25)},
        {"ICMS20", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"3"_qs)},
        {"ICMS30", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(406.25)},
        {"ICMS30", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(407.25)},
        {"ICMS30", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(408.25)},
        {"ICMS30", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(409.25)},
        {"ICMS30", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"4"_qs)},
        {"ICMS40", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(500.25)},
        {"ICMS40", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"5"_qs)},
        {"ICMS51", "vICMSOp", CAMPO(Imposto()->ICMS()->vICMSOp()), V(0)},
        {"ICMS51", "pDif", CAMPO(Imposto()->ICMS()->pDif()), V(605.25)},
        {"ICMS51", "vICMSDif", CAMPO(Imposto()->ICMS()->vICMSDif()), V(606.25)},
        {"ICMS51", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(607.25)},
        {"ICMS60", "pST", CAMPO(Imposto()->ICMS()->pST()), V(701.25)},
        {"ICMS60", "vICMSSubstituto", CAMPO(Imposto()->ICMS()->vICMSSubstituto()), V(702.25)},
        {"ICMS60", "vICMSSTRet", CAMPO(Imposto()->ICMS()->vICMSSTRet()), V(703.25)},
        {"ICMS60", "vBCFCPSTRet", CAMPO(Imposto()->ICMS()->vBCFCPSTRet()), V(0)},
        {"ICMS60", "pFCPSTRet", CAMPO(Imposto()->ICMS()->pFCPSTRet()), V(0)},
        {"ICMS60", "vFCPSTRet", CAMPO(Imposto()->ICMS()->vFCPSTRet()), V(0)},
        {"ICMS60", "pRedBCEfet", CAMPO(Imposto()->ICMS()->pRedBCEfet()), V(707.25)},
        {"ICMS60", "vBCEfet", CAMPO(Imposto()->ICMS()->vBCEfet()), V(708.25)},
        {"ICMS60", "pICMSEfet", CAMPO(Imposto()->ICMS()->pICMSEfet()), V(709.25)},
        {"ICMS60", "vICMSEfet", CAMPO(Imposto()->ICMS()->vICMSEfet()), V(710.25)},
        {"ICMS70", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msValorOperacao)},
        {"ICMS70", "vBCFCP", CAMPO(Imposto()->ICMS()->vBCFCP()), V(0)},
        {"ICMS70", "pFCP", CAMPO(Imposto()->ICMS()->pFCP()), V(0)},
        {"ICMS70", "vFCP", CAMPO(Imposto()->ICMS()->vFCP()), V(0)},
        {"ICMS70", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(809.25)},
        {"ICMS70", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(810.25)},
        {"ICMS70", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(811.25)},
        {"ICMS70", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(812.25)},
        {"ICMS70", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(813.25)},
        {"ICMS70", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(814.25)},
        {"ICMS70", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(815.25)},
        {"ICMS70", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(816.25)},
        {"ICMS70", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(817.25)},
        {"ICMS70", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"8"_qs)},
        {"ICMS90", "vBCFCP", CAMPO(Imposto()->ICMS()->vBCFCP()), V(0)},
        {"ICMS90", "pFCP", CAMPO(Imposto()->ICMS()->pFCP()), V(0)},
        {"ICMS90", "vFCP", CAMPO(Imposto()->ICMS()->vFCP()), V(0)},
        {"ICMS90", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(909.25)},
        {"ICMS90", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(910.25)},
        {"ICMS90", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(911.25)},
        {"ICMS90", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(912.25)},
        {"ICMS90", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(913.25)},
        {"ICMS90", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(914.25)},
        {"ICMS90", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(915.25)},
        {"ICMS90", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(916.25)},
        {"ICMS90", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(0)},
        {"ICMS90", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u""_qs)},
        {"ICMSPart", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"10"_qs)},
        {"ICMSPart", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"0"_qs)},
        {"ICMSPart", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miPauta)},
        {"ICMSPart", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msListaNeutra)},
        {"ICMSPart", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(1001.25)},
        {"ICMSPart", "pRedBC", CAMPO(Imposto()->ICMS()->pRedBC()), V(1002.25)},
        {"ICMSPart", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(1003.25)},
        {"ICMSPart", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(1004.25)},
        {"ICMSPart", "pMVAST", CAMPO(Imposto()->ICMS()->pMVAST()), V(1006.25)},
        {"ICMSPart", "pRedBCST", CAMPO(Imposto()->ICMS()->pRedBCST()), V(1007.25)},
        {"ICMSPart", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1008.25)},
        {"ICMSPart", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1009.25)},
        {"ICMSPart", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1010.25)},
        {"ICMSPart", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(1011.25)},
        {"ICMSPart", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(1012.25)},
        {"ICMSPart", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(1013.25)},
        {"ICMSPart", "pBCOp", CAMPO(Imposto()->ICMS()->pBCOp()), V(1014.25)},
        {"ICMSPart", "UFST", CAMPO(Imposto()->ICMS()->UFST()), V(u"MG"_qs)},
        {"ICMSST", "CST", CAMPO(Imposto()->ICMS()->CST()), V(u"41"_qs)},
        {"ICMSST", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"1"_qs)},
        {"ICMSST", "modBC", CAMPO(Imposto()->ICMS()->modBC()), V(Mi::miMargemValorAgregado)},
        {"ICMSST", "modBCST", CAMPO(Imposto()->ICMS()->modBCST()), V(Ms::msPrecoTabelado)},
        {"ICMSST", "vBCSTRet", CAMPO(Imposto()->ICMS()->vBCSTRet()), V(1100.25)},
        {"ICMSST", "pST", CAMPO(Imposto()->ICMS()->pST()), V(1101.25)},
        {"ICMSST", "vICMSSubstituto", CAMPO(Imposto()->ICMS()->vICMSSubstituto()), V(0)},
        {"ICMSST", "vICMSSTRet", CAMPO(Imposto()->ICMS()->vICMSSTRet()), V(1103.25)},
        {"ICMSST", "vBCFCPSTRet", CAMPO(Imposto()->ICMS()->vBCFCPSTRet()), V(0)},
        {"ICMSST", "pFCPSTRet", CAMPO(Imposto()->ICMS()->pFCPSTRet()), V(0)},
        {"ICMSST", "vFCPSTRet", CAMPO(Imposto()->ICMS()->vFCPSTRet()), V(0)},
        {"ICMSST", "pRedBCEfet", CAMPO(Imposto()->ICMS()->pRedBCEfet()), V(0)},
        {"ICMSST", "vBCEfet", CAMPO(Imposto()->ICMS()->vBCEfet()), V(0)},
        {"ICMSST", "pICMSEfet", CAMPO(Imposto()->ICMS()->pICMSEfet()), V(0)},
        {"ICMSST", "vICMSEfet", CAMPO(Imposto()->ICMS()->vICMSEfet()), V(0)},
        {"ICMSST", "vBCSTDest", CAMPO(Imposto()->ICMS()->vBCSTDest()), V(0)},
        {"ICMSST", "vICMSSTDest", CAMPO(Imposto()->ICMS()->vICMSSTDest()), V(0)},
        {"ICMSSN101", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"2"_qs)},
        {"ICMSSN101", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1200.25)},
        {"ICMSSN101", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1201.25)},
        {"ICMSSN102", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"3"_qs)},
        {"ICMSSN201", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"4"_qs)},
        {"ICMSSN201", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1403.25)},
        {"ICMSSN201", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1404.25)},
        {"ICMSSN201", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1405.25)},
        {"ICMSSN201", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(1406.25)},
        {"ICMSSN201", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(1407.25)},
        {"ICMSSN201", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(1408.25)},
        {"ICMSSN201", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1409.25)},
        {"ICMSSN201", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1410.25)},
        {"ICMSSN202", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"5"_qs)},
        {"ICMSSN202", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1503.25)},
        {"ICMSSN202", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1504.25)},
        {"ICMSSN202", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1505.25)},
        {"ICMSSN202", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(1506.25)},
        {"ICMSSN202", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(1507.25)},
        {"ICMSSN202", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(1508.25)},
        {"ICMSSN500", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"6"_qs)},
        {"ICMSSN500", "vBCSTRet", CAMPO(Imposto()->ICMS()->vBCSTRet()), V(1600.25)},
        {"ICMSSN500", "pST", CAMPO(Imposto()->ICMS()->pST()), V(0)},
        {"ICMSSN500", "vICMSSubstituto", CAMPO(Imposto()->ICMS()->vICMSSubstituto()), V(0)},
        {"ICMSSN500", "vICMSSTRet", CAMPO(Imposto()->ICMS()->vICMSSTRet()), V(1603.25)},
        {"ICMSSN500", "vBCFCPSTRet", CAMPO(Imposto()->ICMS()->vBCFCPSTRet()), V(0)},
        {"ICMSSN500", "pFCPSTRet", CAMPO(Imposto()->ICMS()->pFCPSTRet()), V(0)},
        {"ICMSSN500", "vFCPSTRet", CAMPO(Imposto()->ICMS()->vFCPSTRet()), V(0)},
        {"ICMSSN500", "pRedBCEfet", CAMPO(Imposto()->ICMS()->pRedBCEfet()), V(0)},
        {"ICMSSN500", "vBCEfet", CAMPO(Imposto()->ICMS()->vBCEfet()), V(0)},
        {"ICMSSN500", "pICMSEfet", CAMPO(Imposto()->ICMS()->pICMSEfet()), V(0)},
        {"ICMSSN500", "vICMSEfet", CAMPO(Imposto()->ICMS()->vICMSEfet()), V(0)},
        {"ICMSSN900", "orig", CAMPO(Imposto()->ICMS()->orig()), V(u"7"_qs)},
        {"ICMSSN900", "vBC", CAMPO(Imposto()->ICMS()->vBC()), V(1701.25)},
        {"ICMSSN900", "pICMS", CAMPO(Imposto()->ICMS()->pICMS()), V(1703.25)},
        {"ICMSSN900", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(1704.25)},
        {"ICMSSN900", "vBCST", CAMPO(Imposto()->ICMS()->vBCST()), V(1708.25)},
        {"ICMSSN900", "pICMSST", CAMPO(Imposto()->ICMS()->pICMSST()), V(1709.25)},
        {"ICMSSN900", "vICMSST", CAMPO(Imposto()->ICMS()->vICMSST()), V(1710.25)},
        {"ICMSSN900", "vBCFCPST", CAMPO(Imposto()->ICMS()->vBCFCPST()), V(1711.25)},
        {"ICMSSN900", "pFCPST", CAMPO(Imposto()->ICMS()->pFCPST()), V(1712.25)},
        {"ICMSSN900", "vFCPST", CAMPO(Imposto()->ICMS()->vFCPST()), V(1713.25)},
        {"ICMSSN900", "pCredSN", CAMPO(Imposto()->ICMS()->pCredSN()), V(1714.25)},
        {"ICMSSN900", "vCredICMSSN", CAMPO(Imposto()->ICMS()->vCredICMSSN()), V(1715.25)},
        {"II", "vII", CAMPO(Imposto()->II()->vII()), V(30)},
        {"II", "vDespAdu", CAMPO(Imposto()->II()->vDespAdu()), V(12.5)},
        {"ISSQN", "cListServ", CAMPO(Imposto()->ISSQN()->cListServ()), V(u"14.01"_qs)},
        {"ISSQN", "vISSRet", CAMPO(Imposto()->ISSQN()->vISSRet()), V(0.8)},
        {"gCred", "cCredPresumido", CAMPO(CCredPresumido()), V(u"RS1"_qs)},
        {"gCred", "pCredPresumido", CAMPO(PCredPresumido()), V(3)},
        {"gCred", "vCredPresumido", CAMPO(VCredPresumido()), V(3)},
        {"IBSCBS", "vBC", CAMPO(Imposto()->IBSCBS()->vBC()), V(100)},
        {"IBSCBS", "vIBS", CAMPO(Imposto()->IBSCBS()->vIBS()), V(0.12)},
        {"IBSCBS", "CST", CAMPO(Imposto()->TribNFe()->CST()), V(u"000"_qs)},
        {"IBSCBS", "cClassTrib", CAMPO(Imposto()->TribNFe()->cClassTrib()), V(u"000001"_qs)},
        {"IBSCBS", "indDoacao", CAMPO(Imposto()->TribNFe()->IndDoacao()), V(u"1"_qs)},
        {"IBSCBS", "TribNFe vIBS", CAMPO(Imposto()->TribNFe()->vIBS()), V(0.12)},
        {"IBSCBS", "vIsento", CAMPO(Imposto()->TribNFe()->vIsento()), V(0)},
        {"IBSCBS", "pCBS", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->pCBS()), V(0.9)},
        {"IBSCBS", "vCBS", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->vCBS()), V(0.36)},
        {"IBSCBS", "CBS pRedAliq", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->Red()->PRedAliqCBS()), V(60)},
        {"IBSCBS", "CBS pAliqEfet", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->Red()->PAliqEfetCBS()), V(0.36)},
        {"IBSCBS", "CBS pDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->Dif()->PDifCBS()), V(50)},
        {"IBSCBS", "CBS vDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->CBS()->Dif()->VDifCBS()), V(0.45)},
        {"IBSCBS", "pIBSUF", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->pIBSUF()), V(0.1)},
        {"IBSCBS", "vIBSUF", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->vIBSUF()), V(0.09)},
        {"IBSCBS", "UF pRedAliq", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Red()->pRedAliqUF()), V(10)},
        {"IBSCBS", "UF pAliqEfet", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Red()->pAliqEfetUF()), V(0.09)},
        {"IBSCBS", "UF pDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Dif()->PDifIBSUF()), V(20)},
        {"IBSCBS", "UF vDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Dif()->VDifIBSUF()), V(0.02)},
        {"IBSCBS", "pIBSMun", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->pIBSMun()), V(0.05)},
        {"IBSCBS", "vIBSMun", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->vIBSMun()), V(0.03)},
        {"IBSCBS", "Mun pRedAliq", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Red()->pRedAliqMun()), V(40)},
        {"IBSCBS", "Mun pAliqEfet", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Red()->pAliqEfetMun()), V(0.03)},
        {"IBSCBS", "Mun pDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Dif()->pDifIBSMun()), V(30)},
        {"IBSCBS", "Mun vDif", CAMPO(Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Dif()->vDifIBSMun()), V(0.01)},
        {"IBSCBS", "CSTReg", CAMPO(Imposto()->TribRegular()->CSTReg()), V(u"000"_qs)},
        {"IBSCBS", "cClassTribReg", CAMPO(Imposto()->TribRegular()->cClassTribReg()), V(u"000002"_qs)},
        {"IBSCBS", "pAliqEfetRegIBSUF", CAMPO(Imposto()->TribRegular()->pAliqEfetRegIBSUF()), V(0.1)},
        {"IBSCBS", "vTribRegIBSUF", CAMPO(Imposto()->TribRegular()->vTribRegIBSUF()), V(0.1)},
        {"IBSCBS", "pAliqEfetRegIBSMun", CAMPO(Imposto()->TribRegular()->pAliqEfetRegIBSMun()), V(0.05)},
        {"IBSCBS", "vTribRegIBSMun", CAMPO(Imposto()->TribRegular()->vTribRegIBSMun()), V(0.05)},
        {"IBSCBS", "pAliqEfetRegCBS", CAMPO(Imposto()->TribRegular()->pAliqEfetRegCBS()), V(0.9)},
        {"IBSCBS", "vTribRegCBS", CAMPO(Imposto()->TribRegular()->vTribRegCBS()), V(0.9)},
        {"IBSCBS", "gov pAliqIBSUF", CAMPO(Imposto()->TribCompraGov()->pAliqIBSUF()), V(0.2)},
        {"IBSCBS", "gov vTribIBSUF", CAMPO(Imposto()->TribCompraGov()->vTribIBSUF()), V(0.2)},
        {"IBSCBS", "gov pAliqIBSMun", CAMPO(Imposto()->TribCompraGov()->pAliqIBSMun()), V(0.07)},
        {"IBSCBS", "gov vTribIBSMun", CAMPO(Imposto()->TribCompraGov()->vTribIBSMun()), V(0.07)},
        {"IBSCBS", "gov pAliqCBS", CAMPO(Imposto()->TribCompraGov()->pAliqCBS()), V(0.8)},
        {"IBSCBS", "gov vTribCBS", CAMPO(Imposto()->TribCompraGov()->vTribCBS()), V(0.8)},
        {"IBSCBS", "CSTIS", CAMPO(Imposto()->ISel()->CSTIS()), V(u"000"_qs)},
        {"IBSCBS", "cClassTribIS", CAMPO(Imposto()->ISel()->CClassTribIS()), V(u"000001"_qs)},
        {"IBSCBS", "vBCIS", CAMPO(Imposto()->ISel()->vBCIS()), V(100)},
        {"IBSCBS", "pIS", CAMPO(Imposto()->ISel()->pIS()), V(5)},
        {"IBSCBS", "uTrib", CAMPO(Imposto()->ISel()->uTrib()), V(u"KG"_qs)},
        {"IBSCBS", "qTrib", CAMPO(Imposto()->ISel()->qTrib()), V(2)},
        {"IBSCBS", "vIS", CAMPO(Imposto()->ISel()->vIS()), V(5)},
        {"IBSCBSIsento", "CST", CAMPO(Imposto()->TribNFe()->CST()), V(u"410"_qs)},
        {"IBSCBSIsento", "vIsento", CAMPO(Imposto()->TribNFe()->vIsento()), V(100)},
        {"IBSCBSIsento", "vBC", CAMPO(Imposto()->IBSCBS()->vBC()), V(0)},
    });
    // Also requires the document to report version tv400. Any item in this fixture without a row
    // above fails the coverage check.
    Confere("grupos-4.00.xml", TVersao::tv400, campos);
}

// Checks the 3.10 fixture: the shared rows, the rows 3.10 and 2.00 have in common, and those only
// 3.10 expects.
TEST(LeitorGrupos, Layout310EveryGroupFillsItsFields)
{
    // Reuses CamposAnteriores, so a change there also changes what the 2.00 test checks.
    std::vector<Campo> campos = CamposAnteriores();
    // Adds the vICMSDeson and motDesICMS rows that only this layout checks, plus ISSQN cListServ
    // with the dotted text "14.01" and vISSRet. ICMS51 pDif and vICMSDif stay 0 here, while vICMS
    // reads 607.25. ICMS90 vICMSDeson and motDesICMS keep 0 and empty text.
    campos.insert(campos.end(), {
        {"ICMS20", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(305.25)},
        {"ICMS20", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"3"_qs)},
        {"ICMS30", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(406.25)},
        {"ICMS30", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"4"_qs)},
        {"ICMS40", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(500.25)},
        {"ICMS40", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"5"_qs)},
        {"ICMS51", "vICMSOp", CAMPO(Imposto()->ICMS()->vICMSOp()), V(0)},
        {"ICMS51", "pDif", CAMPO(Imposto()->ICMS()->pDif()), V(0)},
        {"ICMS51", "vICMSDif", CAMPO(Imposto()->ICMS()->vICMSDif()), V(0)},
        {"ICMS51", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(607.25)},
        {"ICMS70", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(811.25)},
        {"ICMS70", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u"8"_qs)},
        {"ICMS90", "vICMSDeson", CAMPO(Imposto()->ICMS()->vICMSDeson()), V(0)},
        {"ICMS90", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u""_qs)},
        {"ISSQN", "cListServ", CAMPO(Imposto()->ISSQN()->cListServ()), V(u"14.01"_qs)},
        {"ISSQN", "vISSRet", CAMPO(Imposto()->ISSQN()->vISSRet()), V(0.8)},
    });
    // The version check ties this table to tv310. A fixture of another layout fails it, even if
    // its fields happen to match.
    Confere("grupos-3.10.xml", TVersao::tv310, campos);
}

// Checks the 2.00 fixture with the same shared tables as 3.10 and a shorter list of its own rows.
TEST(LeitorGrupos, Layout200EveryGroupFillsItsFields)
{
    // Reuses CamposAnteriores, so every row added there must also hold for this layout.
    std::vector<Campo> campos = CamposAnteriores();
    // Here ICMS40 vICMS and motDesICMS keep 0 and empty text, and ICMS51 vICMS reads 604.25
    // instead of 607.25. cListServ is compared as "1401", without the dot that 3.10 and 4.00
    // expect.
    campos.insert(campos.end(), {
        {"ICMS40", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(0)},
        {"ICMS40", "motDesICMS", CAMPO(Imposto()->ICMS()->motDesICMS()), V(u""_qs)},
        {"ICMS51", "vICMS", CAMPO(Imposto()->ICMS()->vICMS()), V(604.25)},
        {"ISSQN", "cListServ", CAMPO(Imposto()->ISSQN()->cListServ()), V(u"1401"_qs)},
    });
    // Fails if the document reports a version other than tv200, though the field rows are still
    // checked.
    Confere("grupos-2.00.xml", TVersao::tv200, campos);
}
