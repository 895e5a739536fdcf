/*
 * Tests the binding of the NF-e 2.00 layout with the shared helpers of apoio_binding. The tests
 * cover a round trip that writes every member, the getter and setter counts of each class, the
 * item names of lists, root binding, absent members and the blank guard of setters. The tables
 * unguarded, complete and listas hold the expected facts that the helper checks compare against. A
 * change to the layout's classes must therefore be mirrored in these tables.
 */
#include "nfe/layout200/procnfe_v200.h"
#include "tests/nfe/apoio_binding.h"

#include <QSet>

#include <iterator>

using namespace ombrexa;
using namespace ombrexa::procNFe_v200;
using namespace apoio_binding;

namespace {

// Members whose setter writes a blank value; every other setter of the layout skips it.
const QSet<QString> unguarded = {
    "Det.nItem",       "Det.infAdProd",   "Transporta.IE",    "ObsCont.xCampo",   "ObsCont.xTexto",
    "ObsFisco.xCampo", "ForDia.dia",      "TProtNFe.versao",  "InfProt.Id",       "InfProt.tpAmb",
    "InfProt.verAplic", "InfProt.chNFe",  "InfProt.dhRecbto", "InfProt.nProt",    "InfProt.digVal",
    "InfProt.cStat",   "InfProt.xMotivo", "SignatureType.Id", "SignedInfoType.Id", "CanonicalizationMethod.Algorithm",
    "SignatureMethod.Algorithm", "ReferenceType.Id", "ReferenceType.URI", "ReferenceType.Type",
    "ReferenceType.DigestValue", "TransformType.Algorithm", "DigestMethod.Algorithm", "SignatureValueType.Id",
    "KeyInfoType.Id",  "X509DataType.X509Certificate",
};

// Every element and sequence class of the layout, with its getters and setters as the layout counts them.
const Counts complete[] = {
    {"IXMLTNfeProc", 3, 1},      {"IXMLTNFe", 2, 0},          {"IXMLInfNFe", 16, 2},       {"IXMLIde", 22, 21},
    {"IXMLNFref", 5, 2},         {"IXMLRefNF", 6, 6},         {"IXMLRefNFP", 8, 8},        {"IXMLRefECF", 3, 3},
    {"IXMLEmit", 10, 9},         {"IXMLTEnderEmi", 11, 11},   {"IXMLAvulsa", 11, 11},      {"IXMLDest", 7, 6},
    {"IXMLTEndereco", 11, 11},   {"IXMLTLocal", 9, 9},        {"IXMLDet", 4, 2},           {"IXMLProd", 27, 22},
    {"IXMLDI", 7, 6},            {"IXMLAdi", 4, 4},           {"IXMLVeicProd", 24, 24},    {"IXMLMed", 5, 5},
    {"IXMLArma", 4, 4},          {"IXMLComb", 5, 4},          {"IXMLCIDE", 3, 3},          {"IXMLImposto", 8, 0},
    {"IXMLICMS", 17, 0},         {"IXMLICMS00", 6, 6},        {"IXMLICMS10", 12, 12},      {"IXMLICMS20", 7, 7},
    {"IXMLICMS30", 8, 8},        {"IXMLICMS40", 4, 4},        {"IXMLICMS51", 7, 7},        {"IXMLICMS60", 4, 4},
    {"IXMLICMS70", 13, 13},      {"IXMLICMS90", 13, 13},      {"IXMLICMSPart", 15, 15},    {"IXMLICMSST", 6, 6},
    {"IXMLICMSSN101", 4, 4},     {"IXMLICMSSN102", 2, 2},     {"IXMLICMSSN201", 10, 10},   {"IXMLICMSSN202", 8, 8},
    {"IXMLICMSSN500", 4, 4},     {"IXMLICMSSN900", 15, 15},   {"IXMLIPI", 7, 5},           {"IXMLIPITrib", 6, 6},
    {"IXMLIPINT", 1, 1},         {"IXMLII", 4, 4},            {"IXMLISSQN", 6, 6},         {"IXMLPIS", 4, 0},
    {"IXMLPISAliq", 4, 4},       {"IXMLPISQtde", 4, 4},       {"IXMLPISNT", 1, 1},         {"IXMLPISOutr", 6, 6},
    {"IXMLPISST", 5, 5},         {"IXMLCOFINS", 4, 0},        {"IXMLCOFINSAliq", 4, 4},    {"IXMLCOFINSQtde", 4, 4},
    {"IXMLCOFINSNT", 1, 1},      {"IXMLCOFINSOutr", 6, 6},    {"IXMLCOFINSST", 5, 5},      {"IXMLTotal", 3, 0},
    {"IXMLICMSTot", 14, 14},     {"IXMLISSQNtot", 5, 5},      {"IXMLRetTrib", 7, 7},       {"IXMLTransp", 8, 3},
    {"IXMLTransporta", 7, 7},    {"IXMLRetTransp", 6, 6},     {"IXMLTVeiculo", 3, 3},      {"IXMLVol", 7, 6},
    {"IXMLLacres", 1, 1},        {"IXMLCobr", 2, 0},          {"IXMLFat", 4, 4},           {"IXMLDup", 3, 3},
    {"IXMLInfAdic", 5, 2},       {"IXMLObsCont", 2, 2},       {"IXMLObsFisco", 2, 2},      {"IXMLProcRef", 2, 2},
    {"IXMLExporta", 2, 2},       {"IXMLCompra", 3, 3},        {"IXMLCana", 10, 8},         {"IXMLForDia", 2, 2},
    {"IXMLDeduc", 2, 2},         {"IXMLTProtNFe", 3, 1},      {"IXMLInfProt", 9, 9},       {"IXMLSignatureType", 4, 1},
    {"IXMLSignedInfoType", 4, 1}, {"IXMLCanonicalizationMethod", 1, 1}, {"IXMLSignatureMethod", 1, 1},
    {"IXMLReferenceType", 6, 4}, {"IXMLTransformsType", 1, 0}, {"IXMLTransformType", 2, 1}, {"IXMLDigestMethod", 1, 1},
    {"IXMLSignatureValueType", 1, 1}, {"IXMLKeyInfoType", 2, 1}, {"IXMLX509DataType", 1, 1},
};

// Each list class with the tag of its items and the class that binds one item. CheckLists compares
// these entries with the lists the layout registers.
const Lista listas[] = {
    {"IXMLNFrefList", "NFref", &TXMLNFref},        {"IXMLDetList", "det", &TXMLDet},
    {"IXMLDIList", "DI", &TXMLDI},                 {"IXMLAdiList", "adi", &TXMLAdi},
    {"IXMLMedList", "med", &TXMLMed},              {"IXMLArmaList", "arma", &TXMLArma},
    {"IXMLTVeiculoList", "reboque", &TXMLTVeiculo}, {"IXMLVolList", "vol", &TXMLVol},
    {"IXMLLacresList", "lacres", &TXMLLacres},     {"IXMLDupList", "dup", &TXMLDup},
    {"IXMLProcRefList", "procRef", &TXMLProcRef},  {"IXMLForDiaList", "forDia", &TXMLForDia},
};

} // namespace

TEST(Binding200, EveryMemberRoundTripsThroughItsOwnElement)
{
    // Before each write, a blank write creates the element or attribute only where the setter has no guard. The
    // layout counts each class's setters once, though TLocal, TVeiculo and the signature are walked in two places.
    Walk escrita;
    // Sets rather than lists, because classes walked in more than one place report the same name
    // more than once.
    QSet<QString> writes;
    QSet<QString> blankStored;
    escrita.beforeWrite = [&](const IXMLNode &n, const TXMLClass *cls, const TXMLMember &m) {
        const QString tag = QString::fromLatin1(m.tag);
        // Names take the form Class.tag with the four-letter prefix of className dropped. For
        // example, TXMLDet with tag nItem gives Det.nItem.
        const QString name = QString::fromLatin1(cls->className).mid(4) + '.' + tag;
        // The blank is written first, so the check below sees whether the setter's guard alone
        // creates the node. The walk's own write follows it.
        m.setText(n, QStringLiteral(" \t\r\n"));
        // Attributes are looked up on the node itself, and elements as a child with the member's
        // tag.
        const bool created = m.kind == TXMLMemberKind::Attribute ? n.HasAttribute(tag) : !n.FindChild(tag).IsNull();
        // A mismatch is recorded either way: a setter outside the table that stored the blank, or
        // one in the table that skipped it.
        if (created != unguarded.contains(name))
            escrita.mismatches << name + (created ? " wrote a blank" : " skipped a blank");
        writes << name;
        if (created)
            blankStored << name;
    };
    // Per the checks below, each value in the returned text is the member's path from the root,
    // with @ marking an attribute.
    const QString xml = RoundTrip(NewNfeProc(), &TXMLTNfeProc, GetNfeProc, escrita);

    EXPECT_TRUE(escrita.mismatches.isEmpty()) << S(escrita.mismatches.join('\n'));
    // 481 distinct Class.tag names across the layout; a class walked twice adds no new names.
    EXPECT_EQ(writes.size(), 481);
    QStringList stored = blankStored.values();
    QStringList expected = unguarded.values();
    stored.sort();
    expected.sort();
    // Both lists are sorted because QSet order is unspecified, and the joined texts must match
    // exactly.
    EXPECT_EQ(S(stored.join(' ')), S(expected.join(' ')));
    // Pins the size of the table, so an entry added or dropped by mistake shows up here.
    EXPECT_EQ(unguarded.size(), 30);
    EXPECT_TRUE(xml.contains("<infNFe versao=\"nfeProc/NFe/infNFe/@versao\""));
    EXPECT_TRUE(xml.contains("<obsCont xCampo=\"nfeProc/NFe/infNFe/infAdic/obsCont/@xCampo\">"));
    EXPECT_TRUE(xml.contains("<reboque><placa>nfeProc/NFe/infNFe/transp/reboque/placa</placa>"));
    EXPECT_TRUE(xml.contains("<forDia dia=\"nfeProc/NFe/infNFe/cana/forDia/@dia\"><qtde>"));
    // Transform holds both an Algorithm attribute and XPath items, so its XPath text carries the
    // full path below the protocol's signature.
    EXPECT_TRUE(xml.contains("<Transform Algorithm=\"nfeProc/protNFe/Signature/SignedInfo/Reference/Transforms/"
                             "Transform/@Algorithm\"><XPath>nfeProc/protNFe/Signature/SignedInfo/Reference/"
                             "Transforms/Transform/XPath</XPath></Transform>"));
}

TEST(Binding200, EveryClassHasItsMemberCounts)
{
    // Each class's getter and setter counts must equal its row in complete.
    CheckCounts(AllClasses, complete);
    // No element class of the layout is left out of the table above.
    int count = 0;
    // count is an out-parameter, filled with the number of registered classes.
    const TXMLClass *const *all = AllClasses(count);
    int elements = 0;
    for (int i = 0; i < count; ++i)
        elements += all[i]->kind == ombrexa::TXMLClassKind::List ? 0 : 1;
    EXPECT_EQ(elements, int(std::size(complete)));
    EXPECT_EQ(count - elements, int(std::size(listas)));
}

TEST(Binding200, ListsNameTheirItems)
{
    CheckLists(AllClasses, listas);
}

TEST(Binding200, RootsBindOnlyTheirOwnElementInTheNFeNamespace)
{
    // Roots are checked against the layout version 2.00.
    CheckRoots(GetNfeProc, GetNFe, "2.00");
}

TEST(Binding200, AbsentMembersReadEmptyAndListsCheckTheirIndex)
{
    CheckAbsentMembers(GetNFe);
}

TEST(Binding200, BlankGuardSkipsBlankValuesAndWritesOthersAsGiven)
{
    const IXMLTNfeProc proc = NewNfeProc();
    const IXMLInfNFe inf = proc.NFe().infNFe();
    const IXMLIde ide = inf.ide();
    // The forms are null, whitespace only, and control characters followed by a space. Each one is
    // skipped by the guard, so neither the element nor the attribute appears.
    const QString vazios[] = {QString(), " ", "\t\r\n", QString(QChar(0)) + QChar(31) + ' '};
    for (const QString &v : vazios) {
        ide.set_natOp(v);
        inf.set_Id(v);
    }
    EXPECT_TRUE(ide.FindChild("natOp").IsNull());
    EXPECT_FALSE(inf.HasAttribute("Id"));

    // A value with surrounding spaces is stored unchanged. The later blank write leaves it in
    // place rather than clearing it.
    ide.set_natOp(" 2.00 ");
    ide.set_natOp("  ");
    EXPECT_EQ(ide.natOp(), " 2.00 ");
    // A no-break space is not treated as blank, so it is stored.
    ide.set_xJust(QString(QChar(0xA0)));
    EXPECT_EQ(ide.xJust(), QString(QChar(0xA0)));

    // The protocol and the notes' field name store blanks too.
    proc.protNFe().infProt().set_nProt(QString());
    // nProt is in the unguarded table, so even a null value creates the element.
    EXPECT_FALSE(proc.protNFe().infProt().FindChild("nProt").IsNull());
    inf.infAdic().obsCont().set_xCampo(QString());
    EXPECT_TRUE(inf.infAdic().obsCont().HasAttribute("xCampo"));
}

TEST(Binding200, ObsContAndObsFiscoAreSingleElementsReadFromTheFirst)
{
    // There are two obsCont siblings, and the single-element getter reads the first one, giving A
    // and 1.
    const IXMLDocument doc = Load("<NFe " + ns + "><infNFe><infAdic><obsCont xCampo=\"A\"><xTexto>1</xTexto></obsCont>"
                                                 "<obsCont xCampo=\"B\"><xTexto>2</xTexto></obsCont>"
                                                 "<obsFisco xCampo=\"C\"><xTexto>3</xTexto></obsFisco></infAdic>"
                                                 "</infNFe></NFe>");
    const IXMLInfAdic inf = GetNFe(doc).infNFe().infAdic();
    EXPECT_EQ(inf.obsCont().xCampo(), "A");
    EXPECT_EQ(inf.obsCont().xTexto(), "1");
    EXPECT_EQ(inf.obsFisco().xTexto(), "3");
}
