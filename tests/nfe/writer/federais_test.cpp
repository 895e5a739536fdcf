// IPI, II, PIS and COFINS of an item, by CST, CFOP and the note's switches.

#include "apoio_escritor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// A is the expected value these rows pair with elements their names describe as left out, such as
// "00 zerado sem grupo" expecting IPI as A. It is distinct from the "" used below for an element
// that is present but empty.
const QString &A = kAusente;

// One table row. versao picks the layout the note is written in, muda edits the prepared note
// before writing, and esperados pairs each path with the text expected there.
struct Caso {
    const char *nome;
    TVersao versao;
    // Gets the whole note plus the first item's tax and product. A row can therefore flip note
    // switches (reform tags, finNFe, modalidade) as well as item data.
    std::function<void(TNotaFiscalEletronica &, TImposto &, TProduto &)> muda;
    QList<QPair<QString, QString>> esperados; // path below infNFe/det/imposto/, value
};

// Adapts rows to CasoEscrita, whose change function takes only the note. Each muda is wrapped in a
// lambda that looks up the first item itself.
void Confere(const QList<Caso> &casos)
{
    QList<CasoEscrita> comNota;
    for (const Caso &c : casos)
        comNota.append({c.nome, c.versao,
                        [muda = c.muda](TNotaFiscalEletronica &n) {
                            // Assumes the prepared note has at least one item; every row acts on
                            // item 0.
                            TProduto *p = n.Produtos()->Items(0);
                            muda(n, *p->Imposto(), *p);
                        },
                        c.esperados});
    // Every esperados path is read below this prefix, so "IPI/cEnq" means
    // infNFe/det/imposto/IPI/cEnq.
    ConfereCasos(comNota, QStringLiteral("infNFe/det/imposto/"));
}

// Latin-1 conversion; the rows only pass ASCII codes.
const QString S(const char *t) { return QString::fromLatin1(t); }

} // namespace

TEST(FederaisEscritor, IpiAndImportTax)
{
    const auto v4 = TVersao::tv400;
    // One-line rows: CST 50 alone writes a zeroed IPITrib with cEnq 999 and no II. CST 00 with no
    // values writes no IPI at all. CFOP 3102 with no values still writes IPI with cEnq 999 but
    // neither subgroup, plus an II of zeros. CST 52 leaves both seal fields out. vII 7 is written
    // as 7.00.
    Confere({
        {"50 zerado", v4, [](auto &, TImposto &i, auto &) { i.IPI()->SetCST(S("50")); },
         {{"IPI/cEnq", "999"}, {"IPI/IPITrib/CST", "50"}, {"IPI/IPITrib/vBC", "0.00"}, {"IPI/IPITrib/vIPI", "0.00"},
          {"II", A}}},
        {"00 zerado sem grupo", v4, [](auto &, TImposto &i, auto &) { i.IPI()->SetCST(S("00")); }, {{"IPI", A}}},
        {"00 com valor", v4,
         [](auto &, TImposto &i, auto &) {
             // Unlike the zeroed 00 row, a vIPI of 10 makes the group appear, and cEnq 101
             // replaces the 999 default.
             i.IPI()->SetCST(S("00"));
             i.IPI()->SetvIPI(10);
             i.IPI()->SetcEnq(S("101"));
         },
         {{"IPI/cEnq", "101"}, {"IPI/IPITrib/vIPI", "10.00"}}},
        {"99 sempre zero", v4,
         [](auto &, TImposto &i, auto &) {
             i.IPI()->SetCST(S("99"));
             // vIPI 12.5 is set, yet the row expects 0.00, while vBC 100 and pIPI 12.5 are written
             // as given.
             i.IPI()->SetvIPI(12.5);
             i.IPI()->SetvBC(100);
             i.IPI()->SetpIPI(12.5);
         },
         {{"IPI/IPITrib/vIPI", "0.00"}, {"IPI/IPITrib/vBC", "100.00"}, {"IPI/IPITrib/pIPI", "12.50"}}},
        {"importacao sem valores", v4,
         [](auto &, auto &, TProduto &p) { p.SetCFOP(S("3102")); },
         {{"IPI/cEnq", "999"}, {"IPI/IPITrib", A}, {"IPI/IPINT", A}, {"II/vBC", "0.00"}, {"II/vIOF", "0.00"}}},
        {"nao tributado e selo", v4,
         [](auto &, TImposto &i, auto &) {
             // CST 53 goes to IPINT. A nonzero qSelo brings qSelo and cSelo out, while the
             // never-set CNPJProd stays out.
             i.IPI()->SetCST(S("53"));
             i.IPI()->SetqSelo(3);
             i.IPI()->SetcSelo(S("SELO"));
         },
         {{"IPI/IPINT/CST", "53"}, {"IPI/qSelo", "3"}, {"IPI/cSelo", "SELO"}, {"IPI/CNPJProd", A}}},
        {"selo zero", v4,
         [](auto &, TImposto &i, auto &) { i.IPI()->SetCST(S("52")); },
         {{"IPI/qSelo", A}, {"IPI/cSelo", A}}},
        {"05 com valor sem subgrupo", v4,
         [](auto &, TImposto &i, auto &) {
             // CST 05 with an amount still gets neither IPITrib nor IPINT, only the cEnq default.
             i.IPI()->SetCST(S("05"));
             i.IPI()->SetvIPI(1);
         },
         {{"IPI/cEnq", "999"}, {"IPI/IPITrib", A}, {"IPI/IPINT", A}}},
        {"clEnq em 3.10", TVersao::tv310,
         [](auto &, TImposto &i, auto &) {
             // clEnq is set only in this 3.10 row and is expected to be written there.
             i.IPI()->SetCST(S("50"));
             i.IPI()->SetclEnq(S("ABC"));
         },
         {{"IPI/clEnq", "ABC"}}},
        {"cEnq em branco 2.00", TVersao::tv200,
         [](auto &, TImposto &i, auto &) {
             // Under 2.00 a cEnq of two spaces drops the element while the CST stays in IPITrib.
             // The 4.00 row below writes the same spaces as given.
             i.IPI()->SetCST(S("50"));
             i.IPI()->SetcEnq(S("  "));
         },
         {{"IPI/cEnq", A}, {"IPI/IPITrib/CST", "50"}}},
        {"cEnq em branco 4.00", v4,
         [](auto &, TImposto &i, auto &) {
             i.IPI()->SetCST(S("50"));
             i.IPI()->SetcEnq(S("  "));
         },
         {{"IPI/cEnq", "  "}}},
        {"II com valor", v4, [](auto &, TImposto &i, auto &) { i.II()->SetvII(7); }, {{"II/vII", "7.00"}}},
        {"credito com a reforma mantem o IPI", v4,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // With reform tags and a credit finality, IPI stays but PIS with CST 01 is dropped.
             n.SetGeraTagsReforma(true);
             n.Identificacao()->SetfinNFe(TFinalidade::fnCredito);
             i.IPI()->SetCST(S("50"));
             i.Pis()->SetCST(S("01"));
         },
         {{"IPI/IPITrib/CST", "50"}, {"PIS", A}}},
        {"modalidade F sem nada", v4,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // Modalidade F with reform tags removes IPI and ISSQN even though CST 50 is set.
             n.SetGeraTagsReforma(true);
             n.SetModalidade(S("F"));
             i.IPI()->SetCST(S("50"));
         },
         {{"IPI", A}, {"ISSQN", A}}},
    });
}

TEST(FederaisEscritor, PisAndCofins)
{
    const auto v4 = TVersao::tv400;
    // One-line rows: COFINS CST 06 lands in COFINSNT. A blank PIS CST writes no PIS. PISST with
    // vBC 0.0005 writes nothing. vPIS 0.002 writes a PISST of 0.00 values without indSomaPISST.
    // vBC -0.5 is written as -0.50. So 0.002 counts as a value even though it prints as zero.
    Confere({
        {"03 vira 04", v4,
         [](auto &, TImposto &i, auto &) {
             // CST 03 is written as 04 inside the non-taxed group, for PIS and COFINS alike.
             i.Pis()->SetCST(S("03"));
             i.Cofins()->SetCST(S("03"));
         },
         {{"PIS/PISNT/CST", "04"}, {"COFINS/COFINSNT/CST", "04"}}},
        {"01 com base zero no servico", v4,
         [](auto &, TImposto &i, auto &) {
             // pPIS 1.65 is kept, but vBC and vPIS come out 0.00 while ISSQN/vBC is 100.00, so the
             // PIS base is not taken from the service base. COFINS has no CST here and is expected
             // absent.
             i.Pis()->SetCST(S("01"));
             i.Pis()->SetpPIS(1.65);
         },
         {{"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.65"}, {"PIS/PISAliq/vPIS", "0.00"},
          {"ISSQN/vBC", "100.00"}, {"COFINS", A}}},
        {"49 outras operacoes", v4,
         [](auto &, TImposto &i, auto &) {
             // Both 49 and 99 land in the Outr groups.
             i.Pis()->SetCST(S("49"));
             i.Cofins()->SetCST(S("99"));
             i.Cofins()->SetvBC(100);
             i.Cofins()->SetpCOFINS(7.6);
             i.Cofins()->SetvCOFINS(7.6);
         },
         {{"PIS/PISOutr/CST", "49"}, {"COFINS/COFINSOutr/pCOFINS", "7.60"}, {"COFINS/COFINSOutr/vCOFINS", "7.60"}}},
        {"06 nao tributado", v4, [](auto &, TImposto &i, auto &) { i.Cofins()->SetCST(S("06")); },
         {{"COFINS/COFINSNT/CST", "06"}}},
        {"CST em branco", v4, [](auto &, TImposto &i, auto &) { i.Pis()->SetCST(S(" ")); }, {{"PIS", A}}},
        {"PISST abaixo do limite", v4, [](auto &, TImposto &i, auto &) { i.PisST()->SetvBC(0.0005); },
         {{"PISST", A}}},
        {"PISST acima do limite", v4, [](auto &, TImposto &i, auto &) { i.PisST()->SetvPIS(0.002); },
         {{"PISST/vBC", "0.00"}, {"PISST/pPIS", "0.00"}, {"PISST/vPIS", "0.00"}, {"PISST/indSomaPISST", A}}},
        {"PISST negativo", v4, [](auto &, TImposto &i, auto &) { i.PisST()->SetvBC(-0.5); },
         {{"PISST/vBC", "-0.50"}}},
        {"indicador de soma vazio", v4,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // With the switch on, a PISST given no indicator gets an empty indSomaPISST element
             // rather than none, while COFINSST writes the "1" it was given.
             n.SetGeraIndSomaPISCOFINSST(true);
             i.PisST()->SetvBC(10);
             i.CofinsST()->SetvCOFINS(1);
             i.CofinsST()->SetindSomaCOFINSST(S("1"));
         },
         {{"PISST/indSomaPISST", ""}, {"COFINSST/indSomaCOFINSST", "1"}, {"COFINSST/vCOFINS", "1.00"}}},
        {"indicador de soma em 3.10", TVersao::tv310,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // Under 3.10 the same switch adds no indicator, and the PISST values are still
             // written.
             n.SetGeraIndSomaPISCOFINSST(true);
             i.PisST()->SetvBC(10);
         },
         {{"PISST/indSomaPISST", A}, {"PISST/vBC", "10.00"}}},
        {"debito com a reforma", v4,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // A debit note under reform drops PIS, PISST and COFINS, while the ISSQN base
             // remains.
             n.SetGeraTagsReforma(true);
             n.Identificacao()->SetfinNFe(TFinalidade::fnDebito);
             i.Pis()->SetCST(S("01"));
             i.PisST()->SetvBC(10);
             i.Cofins()->SetCST(S("01"));
         },
         {{"PIS", A}, {"PISST", A}, {"COFINS", A}, {"ISSQN/vBC", "100.00"}}},
        {"reforma sem credito nem debito", v4,
         [](TNotaFiscalEletronica &n, TImposto &i, auto &) {
             // Reform tags without a credit or debit finality leave PIS in PISAliq as usual.
             n.SetGeraTagsReforma(true);
             i.Pis()->SetCST(S("01"));
         },
         {{"PIS/PISAliq/CST", "01"}}},
    });
}

TEST(FederaisEscritor, BadAmountNamesItemAndElement)
{
    auto nota = NotaServico(TVersao::tv400);
    // The only item is at index 0 but is expected to be reported as Item 1.
    TProduto *extra = nota->Produtos()->Items(0);
    // CST 01 routes PIS to PISAliq, where vPIS is written, so the infinite value is actually
    // reached.
    extra->Imposto()->Pis()->SetCST(QStringLiteral("01"));
    extra->Imposto()->Pis()->SetvPIS(std::numeric_limits<double>::infinity());
    const Resultado r = Escreve(*nota);
    EXPECT_FALSE(r.ok);
    // A failed write returns no partial XML alongside the error.
    EXPECT_TRUE(r.xml.isEmpty());
    EXPECT_TRUE(r.erro.contains(u"Item 1") && r.erro.contains(u"vPIS")) << r.erro.toStdString();
}
