#include "nfe/layout310/procnfe_v310.h"
#include "tests/nfe/apoio_binding.h"

using namespace ombrexa;
using namespace ombrexa::procNFe_v310;
using namespace apoio_binding;

namespace {

// Classes bound in full, with their getters and setters as the layout counts them.
const Counts complete[] = {
    {"IXMLTNfeProc", 3, 1},     {"IXMLIde", 24, 23},        {"IXMLNFref", 5, 2},        {"IXMLRefNF", 6, 6},
    {"IXMLRefNFP", 8, 8},       {"IXMLRefECF", 3, 3},       {"IXMLEmit", 10, 9},        {"IXMLTEnderEmi", 11, 11},
    {"IXMLDest", 10, 9},        {"IXMLTEndereco", 11, 11},  {"IXMLDI", 12, 11},         {"IXMLAdi", 5, 5},
    {"IXMLVeicProd", 24, 24},   {"IXMLICMS00", 6, 6},       {"IXMLICMS10", 12, 12},     {"IXMLICMS20", 9, 9},
    {"IXMLICMS30", 10, 10},     {"IXMLICMS40", 4, 4},       {"IXMLICMS51", 10, 10},     {"IXMLICMS60", 4, 4},
    {"IXMLICMS70", 15, 15},     {"IXMLICMS90", 15, 15},     {"IXMLICMSSN101", 4, 4},    {"IXMLICMSSN102", 2, 2},
    {"IXMLICMSSN201", 10, 10},  {"IXMLICMSSN202", 8, 8},    {"IXMLICMSSN500", 4, 4},    {"IXMLICMSSN900", 15, 15},
    {"IXMLTIpi", 7, 5},         {"IXMLIPITrib", 6, 6},      {"IXMLIPINT", 1, 1},        {"IXMLISSQN", 16, 16},
    {"IXMLPISAliq", 4, 4},      {"IXMLPISNT", 1, 1},        {"IXMLPISOutr", 6, 6},      {"IXMLPISST", 5, 5},
    {"IXMLCOFINSAliq", 4, 4},   {"IXMLCOFINSNT", 1, 1},     {"IXMLCOFINSOutr", 6, 6},   {"IXMLCOFINSST", 5, 5},
    {"IXMLTotal", 3, 0},        {"IXMLICMSTot", 19, 19},    {"IXMLISSQNtot", 12, 12},   {"IXMLRetTrib", 7, 7},
    {"IXMLTransp", 8, 3},       {"IXMLTransporta", 7, 7},   {"IXMLRetTransp", 6, 6},    {"IXMLTVeiculo", 3, 3},
    {"IXMLDup", 3, 3},          {"IXMLObsCont", 2, 2},      {"IXMLObsFisco", 2, 2},     {"IXMLInfProt", 9, 9},
};

} // namespace

TEST(Binding310, EveryMemberRoundTripsThroughItsOwnElement)
{
    Walk escrita;
    const QString xml = RoundTrip(NewNfeProc(), &TXMLTNfeProc, GetNfeProc, escrita);
    EXPECT_TRUE(xml.contains("<infNFe versao=\"nfeProc/NFe/infNFe/@versao\""));
    EXPECT_TRUE(xml.contains("<reboque><placa>nfeProc/NFe/infNFe/transp/reboque/placa</placa>"));
}

TEST(Binding310, CompleteClassesHaveTheirMemberCounts)
{
    CheckCounts(AllClasses, complete);
}

TEST(Binding310, ListsNameTheirItems)
{
    const Lista listas[] = {
        {"IXMLNFrefList", "NFref", &TXMLNFref}, {"IXMLDetList", "det", &TXMLDet},
        {"IXMLDIList", "DI", &TXMLDI},          {"IXMLAdiList", "adi", &TXMLAdi},
        {"IXMLNVEList", "NVE", &TXMLNode},      {"IXMLTVeiculoList", "reboque", &TXMLTVeiculo},
        {"IXMLVolList", "vol", &TXMLVol},       {"IXMLDupList", "dup", &TXMLDup},
        {"IXMLObsContList", "obsCont", &TXMLObsCont}, {"IXMLObsFiscoList", "obsFisco", &TXMLObsFisco},
    };
    CheckLists(AllClasses, listas);
}

TEST(Binding310, RootsBindOnlyTheirOwnElementInTheNFeNamespace)
{
    CheckRoots(GetNfeProc, GetNFe, "3.10");
}

TEST(Binding310, AbsentMembersReadEmptyAndListsCheckTheirIndex)
{
    CheckAbsentMembers(GetNFe);
}
