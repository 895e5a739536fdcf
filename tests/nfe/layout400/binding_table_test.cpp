#include "nfe/layout400/procnfe_v400.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace ombrexa;

namespace {

// One row per interface. Getters and setters are compared with GetterCount and SetterCount, unless
// getters is negative; in that case the row is checked as a list instead.
struct Expected {
    const char *interfaceName;
    int getters; // -1: a list class (Add, Insert, Items)
    // Lists also carry -1 here, but only getters decides whether the row takes the list branch.
    int setters;
};

// Getters and setters of every interface of the layout, as the layout's documentation counts them (a sequence's
// indexed item getter counts as a getter; its Add and Insert come on top).
const Expected expected[] = {
    {"IXMLTNFe", 3, 0},
    {"IXMLInfNFe", 22, 2},
    {"IXMLIde", 30, 27},
    {"IXMLNFref", 6, 3},
    {"IXMLNFrefList", -1, -1},
    {"IXMLRefNF", 6, 6},
    {"IXMLRefNFP", 8, 8},
    {"IXMLRefECF", 3, 3},
    {"IXMLTCompraGov", 3, 3},
    {"IXMLGPagAntecipado", 1, 0},
    {"IXMLEmit", 10, 9},
    {"IXMLTEnderEmi", 11, 11},
    {"IXMLAvulsa", 11, 11},
    {"IXMLDest", 10, 9},
    {"IXMLTEndereco", 11, 11},
    {"IXMLTLocal", 16, 16},
    {"IXMLAutXML", 2, 2},
    {"IXMLAutXMLList", -1, -1},
    {"IXMLDet", 8, 3},
    {"IXMLDetList", -1, -1},
    {"IXMLProd", 42, 31},
    {"IXMLNVEList", -1, -1},
    {"IXMLGCred", 3, 3},
    {"IXMLGCredList", -1, -1},
    {"IXMLDI", 13, 12},
    {"IXMLDIList", -1, -1},
    {"IXMLAdi", 5, 5},
    {"IXMLAdiList", -1, -1},
    {"IXMLDetExport", 2, 1},
    {"IXMLDetExportList", -1, -1},
    {"IXMLExportInd", 3, 3},
    {"IXMLRastro", 5, 5},
    {"IXMLRastroList", -1, -1},
    {"IXMLInfProdNFF", 2, 2},
    {"IXMLInfProdEmb", 3, 3},
    {"IXMLVeicProd", 24, 24},
    {"IXMLMed", 3, 3},
    {"IXMLArma", 4, 4},
    {"IXMLArmaList", -1, -1},
    {"IXMLComb", 13, 10},
    {"IXMLCIDE", 3, 3},
    {"IXMLEncerrante", 5, 5},
    {"IXMLOrigComb", 3, 3},
    {"IXMLOrigCombList", -1, -1},
    {"IXMLImposto", 12, 1},
    {"IXMLICMS", 21, 0},
    {"IXMLICMS00", 8, 8},
    {"IXMLICMS02", 5, 5},
    {"IXMLICMS10", 20, 20},
    {"IXMLICMS15", 10, 10},
    {"IXMLICMS20", 13, 13},
    {"IXMLICMS30", 14, 14},
    {"IXMLICMS40", 5, 5},
    {"IXMLICMS51", 17, 17},
    {"IXMLICMS53", 10, 10},
    {"IXMLICMS60", 13, 13},
    {"IXMLICMS61", 5, 5},
    {"IXMLICMS70", 24, 24},
    {"IXMLICMS90", 24, 24},
    {"IXMLICMSPart", 18, 18},
    {"IXMLICMSST", 15, 15},
    {"IXMLICMSSN101", 4, 4},
    {"IXMLICMSSN102", 2, 2},
    {"IXMLICMSSN201", 13, 13},
    {"IXMLICMSSN202", 11, 11},
    {"IXMLICMSSN500", 13, 13},
    {"IXMLICMSSN900", 18, 18},
    {"IXMLTIpi", 6, 4},
    {"IXMLIPITrib", 6, 6},
    {"IXMLIPINT", 1, 1},
    {"IXMLII", 4, 4},
    {"IXMLISSQN", 16, 16},
    {"IXMLPIS", 4, 0},
    {"IXMLPISAliq", 4, 4},
    {"IXMLPISQtde", 4, 4},
    {"IXMLPISNT", 1, 1},
    {"IXMLPISOutr", 6, 6},
    {"IXMLPISST", 6, 6},
    {"IXMLCOFINS", 4, 0},
    {"IXMLCOFINSAliq", 4, 4},
    {"IXMLCOFINSQtde", 4, 4},
    {"IXMLCOFINSNT", 1, 1},
    {"IXMLCOFINSOutr", 6, 6},
    {"IXMLCOFINSST", 6, 6},
    {"IXMLICMSUFDest", 9, 9},
    {"IXMLTIS", 8, 8},
    {"IXMLTTribNFe", 10, 3},
    {"IXMLTCIBS", 7, 2},
    {"IXMLGIBSUF", 10, 7},
    {"IXMLTDif", 2, 2},
    {"IXMLTDevTrib", 1, 1},
    {"IXMLTRed", 2, 2},
    {"IXMLGIBSMun", 9, 6},
    {"IXMLGCBS", 12, 9},
    {"IXMLTTribRegular", 8, 8},
    {"IXMLTTribCompraGov", 6, 6},
    {"IXMLTMonofasia", 6, 2},
    {"IXMLGMonoPadrao", 5, 5},
    {"IXMLGMonoReten", 5, 5},
    {"IXMLGMonoRet", 5, 5},
    {"IXMLGMonoDif", 4, 4},
    {"IXMLTTransfCred", 2, 2},
    {"IXMLTAjusteCompet", 3, 3},
    {"IXMLTEstornoCred", 2, 2},
    {"IXMLTCredPresOper", 4, 2},
    {"IXMLTCredPres", 3, 3},
    {"IXMLTCredPresIBSZFM", 3, 3},
    {"IXMLImpostoDevol", 2, 1},
    {"IXMLIPI", 1, 1},
    {"IXMLObsItem", 2, 0},
    {"IXMLObsCont", 2, 2},
    {"IXMLObsFisco", 2, 2},
    {"IXMLObsContList", -1, -1},
    {"IXMLObsFiscoList", -1, -1},
    {"IXMLDFeReferenciado", 2, 2},
    {"IXMLTotal", 6, 1},
    {"IXMLICMSTot", 29, 29},
    {"IXMLISSQNtot", 12, 12},
    {"IXMLRetTrib", 7, 7},
    {"IXMLTISTot", 1, 1},
    {"IXMLTIBSCBSMonoTot", 5, 1},
    {"IXMLGIBS", 5, 3},
    {"IXMLGMono", 6, 6},
    {"IXMLGEstornoCred", 2, 2},
    {"IXMLTransp", 8, 3},
    {"IXMLTransporta", 7, 7},
    {"IXMLRetTransp", 6, 6},
    {"IXMLTVeiculo", 3, 3},
    {"IXMLTVeiculoList", -1, -1},
    {"IXMLVol", 7, 6},
    {"IXMLVolList", -1, -1},
    {"IXMLLacres", 1, 1},
    {"IXMLLacresList", -1, -1},
    {"IXMLCobr", 2, 0},
    {"IXMLFat", 4, 4},
    {"IXMLDup", 3, 3},
    {"IXMLDupList", -1, -1},
    {"IXMLPag", 2, 1},
    {"IXMLDetPag", 8, 7},
    {"IXMLDetPagList", -1, -1},
    {"IXMLCard", 6, 6},
    {"IXMLInfIntermed", 2, 2},
    {"IXMLInfAdic", 5, 2},
    {"IXMLProcRef", 3, 3},
    {"IXMLProcRefList", -1, -1},
    {"IXMLExporta", 3, 3},
    {"IXMLCompra", 3, 3},
    {"IXMLCana", 10, 8},
    {"IXMLForDia", 2, 2},
    {"IXMLForDiaList", -1, -1},
    {"IXMLDeduc", 2, 2},
    {"IXMLDeducList", -1, -1},
    {"IXMLTInfRespTec", 6, 6},
    {"IXMLInfSolicNFF", 1, 1},
    {"IXMLAgropecuario", 2, 0},
    {"IXMLDefensivo", 2, 2},
    {"IXMLDefensivoList", -1, -1},
    {"IXMLGuiaTransito", 4, 4},
    {"IXMLInfNFeSupl", 2, 2},
    {"IXMLSignatureType_ds", 4, 1},
    {"IXMLSignedInfoType_ds", 4, 1},
    {"IXMLCanonicalizationMethod_ds", 1, 1},
    {"IXMLSignatureMethod_ds", 1, 1},
    {"IXMLReferenceType_ds", 6, 4},
    {"IXMLTransformsType_ds", 1, 0},
    {"IXMLTransformType_ds", 2, 1},
    {"IXMLDigestMethod_ds", 1, 1},
    {"IXMLSignatureValueType_ds", 1, 1},
    {"IXMLKeyInfoType_ds", 2, 1},
    {"IXMLX509DataType_ds", 1, 1},
    {"IXMLTProtNFe", 3, 1},
    {"IXMLInfProt", 11, 11},
    {"IXMLTNfeProc", 3, 1},
};

} // namespace

TEST(BindingTable, HasEveryClassOfTheLayoutOnce)
{
    int count = 0;
    // AllClasses returns the array of class pointers and passes its length back through count.
    const TXMLClass *const *classes = procNFe_v400::AllClasses(count);
    // 173 must also equal the number of rows in expected (next check), so a class added to the
    // binding needs both a new row and a new number here.
    EXPECT_EQ(count, 173);
    // Every row names a class of the binding and the binding has no class the rows leave out.
    EXPECT_EQ(int(std::size(expected)), count);
    std::map<std::string, const TXMLClass *> byName;
    for (int i = 0; i < count; ++i) {
        // emplace returns false when an interfaceName is already in the map, so a repeated class
        // fails here with its name.
        EXPECT_TRUE(byName.emplace(classes[i]->interfaceName, classes[i]).second) << classes[i]->interfaceName;
        // The name is derived from the interface, e.g. "IXMLDet" + 1 gives "XMLDet", and with "T"
        // in front that is "TXMLDet".
        EXPECT_EQ(std::string("T") + (classes[i]->interfaceName + 1), classes[i]->className);
    }
    // Checks the other direction: each row's name must appear in the table, so a renamed or
    // missing class is reported by name.
    for (const Expected &e : expected)
        EXPECT_TRUE(byName.count(e.interfaceName)) << "missing " << e.interfaceName;
}

TEST(BindingTable, MemberCountsPerInterface)
{
    int count = 0;
    const TXMLClass *const *classes = procNFe_v400::AllClasses(count);
    std::map<std::string, const TXMLClass *> byName;
    for (int i = 0; i < count; ++i)
        byName[classes[i]->interfaceName] = classes[i];
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.interfaceName);
        auto it = byName.find(e.interfaceName);
        ASSERT_NE(it, byName.end());
        const TXMLClass *c = it->second;
        // A negative getter count selects the list checks: List kind, exactly three operations,
        // and a non-null item tag and item class. Member counts are not compared for lists.
        if (e.getters < 0) {
            EXPECT_EQ(c->kind, TXMLClassKind::List);
            EXPECT_EQ(c->OperationCount(), 3);
            // In a test body ASSERT returns from the whole test, so a null item tag or item class
            // skips all later rows, not only this one.
            ASSERT_NE(c->itemTag, nullptr);
            ASSERT_NE(c->itemClass, nullptr);
            continue;
        }
        // Rows with counts must not be List kind, even when their setter count is zero.
        EXPECT_NE(c->kind, TXMLClassKind::List);
        EXPECT_EQ(c->GetterCount(), e.getters);
        EXPECT_EQ(c->SetterCount(), e.setters);
    }
}

TEST(BindingTable, ListsAndSequencesNameTheirItems)
{
    struct Case {
        const char *list;
        const char *itemTag;
        const char *itemInterface;
    };
    // The cases mix List classes with sequence classes (IXMLGPagAntecipado and the two transform
    // types), which name their items through the same itemTag and itemClass fields. IXMLNode as
    // the item interface marks items read as plain text, such as NVE codes or refNFe keys.
    const Case cases[] = {
        {"IXMLDetList", "det", "IXMLDet"},          {"IXMLNVEList", "NVE", "IXMLNode"},
        {"IXMLTVeiculoList", "reboque", "IXMLTVeiculo"}, {"IXMLObsContList", "obsCont", "IXMLObsCont"},
        {"IXMLGPagAntecipado", "refNFe", "IXMLNode"}, {"IXMLTransformsType_ds", "Transform", "IXMLTransformType_ds"},
        {"IXMLTransformType_ds", "XPath", "IXMLNode"}, {"IXMLLacresList", "lacres", "IXMLLacres"},
    };
    int count = 0;
    const TXMLClass *const *classes = procNFe_v400::AllClasses(count);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        const TXMLClass *found = nullptr;
        for (int i = 0; i < count; ++i) {
            // The scan does not stop at the first match, so a repeated name would keep the last
            // class.
            if (std::strcmp(classes[i]->interfaceName, c.list) == 0)
                found = classes[i];
        }
        // A name missing from the table ends the whole test at this point.
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->itemTag, c.itemTag);
        EXPECT_STREQ(found->itemClass->interfaceName, c.itemInterface);
    }
}
