/*
 * Checks the 3.10 processed-invoice binding as a whole through the shared helpers of
 * apoio_binding. The three tables in the anonymous namespace drive the checks: `todas` gives each
 * class with members its getter and setter counts, `listas` gives the List classes with their item
 * tag and item class, and `sequencias` does the same for the two Sequence classes of the
 * signature. One test writes a value into every member and reads the document back. The other
 * tests check the counts, the lists, the roots and absent members. Each test starts from its own
 * document.
 */
#include "nfe/layout310/procnfe_v310.h"
#include "tests/nfe/apoio_binding.h"

using namespace ombrexa;
using namespace ombrexa::procNFe_v310;
using namespace apoio_binding;

namespace {

// Every class of the layout with its getters and setters as the layout counts them. The two signature lists are
// views of their own elements: Transforms offers only Items, Transform its Algorithm and Items (getters) and the
// Algorithm setter.
const Counts todas[] = {
    {"IXMLTNfeProc", 3, 1}, {"IXMLTNFe", 3, 0}, {"IXMLInfNFe", 18, 2}, {"IXMLInfNFeSupl", 1, 1},
    {"IXMLTProtNFe", 3, 1}, {"IXMLInfProt", 9, 9}, {"IXMLIde", 24, 23}, {"IXMLNFref", 5, 2}, {"IXMLRefNF", 6, 6},
    {"IXMLRefNFP", 8, 8}, {"IXMLRefECF", 3, 3}, {"IXMLEmit", 10, 9}, {"IXMLTEnderEmi", 11, 11},
    {"IXMLAvulsa", 11, 11}, {"IXMLDest", 10, 9}, {"IXMLTEndereco", 11, 11}, {"IXMLTLocal", 9, 9},
    {"IXMLAutXML", 2, 2}, {"IXMLDet", 5, 2}, {"IXMLProd", 31, 24}, {"IXMLDI", 12, 11}, {"IXMLAdi", 5, 5},
    {"IXMLDetExport", 2, 1}, {"IXMLExportInd", 3, 3}, {"IXMLVeicProd", 24, 24}, {"IXMLMed", 5, 5},
    {"IXMLArma", 4, 4}, {"IXMLComb", 7, 5}, {"IXMLCIDE", 3, 3}, {"IXMLEncerrante", 5, 5}, {"IXMLImposto", 10, 1},
    {"IXMLICMS", 17, 0}, {"IXMLICMS00", 6, 6}, {"IXMLICMS10", 12, 12}, {"IXMLICMS20", 9, 9}, {"IXMLICMS30", 10, 10},
    {"IXMLICMS40", 4, 4}, {"IXMLICMS51", 10, 10}, {"IXMLICMS60", 4, 4}, {"IXMLICMS70", 15, 15},
    {"IXMLICMS90", 15, 15}, {"IXMLICMSPart", 15, 15}, {"IXMLICMSST", 6, 6}, {"IXMLICMSSN101", 4, 4},
    {"IXMLICMSSN102", 2, 2}, {"IXMLICMSSN201", 10, 10}, {"IXMLICMSSN202", 8, 8}, {"IXMLICMSSN500", 4, 4},
    {"IXMLICMSSN900", 15, 15}, {"IXMLPIS", 4, 0}, {"IXMLPISAliq", 4, 4}, {"IXMLPISQtde", 4, 4}, {"IXMLPISNT", 1, 1},
    {"IXMLPISOutr", 6, 6}, {"IXMLPISST", 5, 5}, {"IXMLCOFINS", 4, 0}, {"IXMLCOFINSAliq", 4, 4},
    {"IXMLCOFINSQtde", 4, 4}, {"IXMLCOFINSNT", 1, 1}, {"IXMLCOFINSOutr", 6, 6}, {"IXMLCOFINSST", 5, 5},
    {"IXMLTIpi", 7, 5}, {"IXMLIPITrib", 6, 6}, {"IXMLIPINT", 1, 1}, {"IXMLII", 4, 4}, {"IXMLISSQN", 16, 16},
    {"IXMLICMSUFDest", 8, 8}, {"IXMLImpostoDevol", 2, 1}, {"IXMLIPI", 1, 1}, {"IXMLTotal", 3, 0},
    {"IXMLICMSTot", 19, 19}, {"IXMLISSQNtot", 12, 12}, {"IXMLRetTrib", 7, 7}, {"IXMLTransp", 8, 3},
    {"IXMLTransporta", 7, 7}, {"IXMLRetTransp", 6, 6}, {"IXMLTVeiculo", 3, 3}, {"IXMLVol", 7, 6},
    {"IXMLLacres", 1, 1}, {"IXMLCobr", 2, 0}, {"IXMLFat", 4, 4}, {"IXMLDup", 3, 3}, {"IXMLPag", 3, 2},
    {"IXMLCard", 4, 4}, {"IXMLInfAdic", 5, 2}, {"IXMLObsCont", 2, 2}, {"IXMLObsFisco", 2, 2}, {"IXMLProcRef", 2, 2},
    {"IXMLExporta", 3, 3}, {"IXMLCompra", 3, 3}, {"IXMLCana", 10, 8}, {"IXMLForDia", 2, 2}, {"IXMLDeduc", 2, 2},
    {"IXMLSignatureType_ds", 4, 1}, {"IXMLSignedInfoType_ds", 4, 1}, {"IXMLCanonicalizationMethod_ds", 1, 1},
    {"IXMLSignatureMethod_ds", 1, 1}, {"IXMLReferenceType_ds", 6, 4}, {"IXMLTransformsType_ds", 1, 0},
    {"IXMLTransformType_ds", 2, 1}, {"IXMLDigestMethod_ds", 1, 1}, {"IXMLSignatureValueType_ds", 1, 1},
    {"IXMLKeyInfoType_ds", 2, 1}, {"IXMLX509DataType_ds", 1, 1},
};

// The list classes that stand on their owner's element, with their item tag and item class.
const Lista listas[] = {
    {"IXMLNFrefList", "NFref", &TXMLNFref},          {"IXMLAutXMLList", "autXML", &TXMLAutXML},
    {"IXMLDetList", "det", &TXMLDet},                {"IXMLDIList", "DI", &TXMLDI},
    {"IXMLAdiList", "adi", &TXMLAdi},                {"IXMLDetExportList", "detExport", &TXMLDetExport},
    {"IXMLNVEList", "NVE", &TXMLNode},               {"IXMLMedList", "med", &TXMLMed},
    {"IXMLArmaList", "arma", &TXMLArma},             {"IXMLTVeiculoList", "reboque", &TXMLTVeiculo},
    {"IXMLVolList", "vol", &TXMLVol},                {"IXMLLacresList", "lacres", &TXMLLacres},
    {"IXMLDupList", "dup", &TXMLDup},                {"IXMLPagList", "pag", &TXMLPag},
    {"IXMLObsContList", "obsCont", &TXMLObsCont},    {"IXMLObsFiscoList", "obsFisco", &TXMLObsFisco},
    {"IXMLProcRefList", "procRef", &TXMLProcRef},    {"IXMLForDiaList", "forDia", &TXMLForDia},
    {"IXMLDeducList", "deduc", &TXMLDeduc},
};

// The signature's two lists are the classes of their own elements.
const Lista sequencias[] = {
    {"IXMLTransformsType_ds", "Transform", &TXMLTransformType_ds},
    {"IXMLTransformType_ds", "XPath", &TXMLNode},
};

} // namespace

TEST(Binding310, EveryMemberRoundTripsThroughItsOwnElement)
{
    // Marking SignatureValue's class in ownText lets its element text take a value of its own,
    // beside its Id attribute. The SignatureValue expectation below checks both.
    Walk escrita;
    escrita.ownText << &TXMLSignatureValueType_ds;
    // Each value written is the member's own path from nfeProc, so the expectations below can name
    // exactly where each value must land.
    const QString xml = RoundTrip(NewNfeProc(), &TXMLTNfeProc, GetNfeProc, escrita);
    // An attribute member carries its path with the @ step, e.g. infNFe's versao holds
    // "nfeProc/NFe/infNFe/@versao".
    EXPECT_TRUE(xml.contains("<infNFe versao=\"nfeProc/NFe/infNFe/@versao\""));
    // reboque is a list whose items are TVeiculo, so an item's placa is written under <reboque> in
    // the same way as any element member.
    EXPECT_TRUE(xml.contains("<reboque><placa>nfeProc/NFe/infNFe/transp/reboque/placa</placa>"));
    // A Transform is both an element with an Algorithm attribute and a sequence of XPath items,
    // and the two must come out in one element.
    EXPECT_TRUE(xml.contains("<Transform Algorithm=\"nfeProc/NFe/Signature/SignedInfo/Reference/Transforms/Transform/"
                             "@Algorithm\"><XPath>nfeProc/NFe/Signature/SignedInfo/Reference/Transforms/Transform/"
                             "XPath</XPath></Transform>"));
    EXPECT_TRUE(xml.contains("<SignatureValue Id=\"nfeProc/NFe/Signature/SignatureValue/@Id\">"
                             "nfeProc/NFe/Signature/SignatureValue</SignatureValue>"));

    // The walk reached every class of the layout: no member is left out of the round trip.
    int count = 0;
    const TXMLClass *const *all = AllClasses(count);
    QStringList missed;
    for (int i = 0; i < count; ++i) {
        // Classes are compared by descriptor address, and className is used only to name the
        // misses in the failure message.
        if (!escrita.visited.contains(all[i]))
            missed << QString::fromLatin1(all[i]->className);
    }
    EXPECT_TRUE(missed.isEmpty()) << S(missed.join(' '));
}

TEST(Binding310, EveryClassHasItsMemberCounts)
{
    int count = 0;
    const TXMLClass *const *all = AllClasses(count);
    int elements = 0;
    int lists = 0;
    int withMembers = 0;
    QSet<QString> counted;
    for (const Counts &c : todas)
        counted << QString::fromLatin1(c.interfaceName);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(all[i]->interfaceName);
        // Anything not a plain Element counts as a list, so the two Sequence classes land in
        // `lists`.
        const bool isList = all[i]->kind != ombrexa::TXMLClassKind::Element;
        isList ? ++lists : ++elements;
        // Element and Sequence classes both have members. With 102 elements and 2 sequences that
        // is 104, the number of rows in `todas`, and 21 lists minus the 2 sequences leaves the 19
        // rows of `listas`.
        if (all[i]->kind != ombrexa::TXMLClassKind::List)
            ++withMembers;
        // A class missing from `todas` is accepted only when it is a plain List, whose shape
        // `listas` describes instead.
        EXPECT_TRUE(counted.contains(name) || all[i]->kind == ombrexa::TXMLClassKind::List) << S(name);
    }
    // The signature's lists are counted among the lists, and among the classes with members.
    EXPECT_EQ(elements, 102);
    EXPECT_EQ(lists, 21);
    // One row per class with members, each naming a class of the binding: a class left out of either side fails.
    EXPECT_EQ(int(std::size(todas)), withMembers);
    // Counts per class are compared here, after the tests above have already matched row totals
    // and names.
    CheckCounts(AllClasses, todas);
}

TEST(Binding310, ListsNameTheirItems)
{
    CheckLists(AllClasses, listas);
    // The signature's two classes are checked as Sequence kind, so they cannot pass as ordinary
    // lists.
    CheckLists(AllClasses, sequencias, ombrexa::TXMLClassKind::Sequence);
}

TEST(Binding310, RootsBindOnlyTheirOwnElementInTheNFeNamespace)
{
    // Both roots are checked against the 3.10 layout version.
    CheckRoots(GetNfeProc, GetNFe, "3.10");
}

TEST(Binding310, AbsentMembersReadEmptyAndListsCheckTheirIndex)
{
    // Absent members are probed from the NFe root, without the nfeProc wrapper.
    CheckAbsentMembers(GetNFe);
}
