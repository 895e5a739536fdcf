#include "nfe/layout200/procnfe_v200.h"
#include "tests/nfe/apoio_binding.h"

#include <QSet>

using namespace ombrexa;
using namespace ombrexa::procNFe_v200;
using namespace apoio_binding;

namespace {

// Members whose setter writes a blank value; every other setter of the layout skips it.
const QSet<QString> unguarded = {
    "Det.nItem",      "Det.infAdProd", "Transporta.IE", "ObsCont.xCampo", "ObsCont.xTexto", "ObsFisco.xCampo",
    "TProtNFe.versao", "InfProt.Id",   "InfProt.tpAmb", "InfProt.verAplic", "InfProt.chNFe", "InfProt.dhRecbto",
    "InfProt.nProt",  "InfProt.digVal", "InfProt.cStat", "InfProt.xMotivo",
};

// Classes bound in full, with their getters and setters as the layout counts them.
const Counts complete[] = {
    {"IXMLTNfeProc", 3, 1},     {"IXMLIde", 22, 21},        {"IXMLNFref", 5, 2},        {"IXMLRefNF", 6, 6},
    {"IXMLRefNFP", 8, 8},       {"IXMLRefECF", 3, 3},       {"IXMLEmit", 10, 9},        {"IXMLTEnderEmi", 11, 11},
    {"IXMLDest", 7, 6},         {"IXMLTEndereco", 11, 11},  {"IXMLDet", 4, 2},          {"IXMLDI", 7, 6},
    {"IXMLAdi", 4, 4},          {"IXMLVeicProd", 24, 24},   {"IXMLICMS00", 6, 6},       {"IXMLICMS10", 12, 12},
    {"IXMLICMS20", 7, 7},       {"IXMLICMS30", 8, 8},       {"IXMLICMS40", 4, 4},       {"IXMLICMS51", 7, 7},
    {"IXMLICMS60", 4, 4},       {"IXMLICMS70", 13, 13},     {"IXMLICMS90", 13, 13},     {"IXMLICMSSN101", 4, 4},
    {"IXMLICMSSN102", 2, 2},    {"IXMLICMSSN201", 10, 10},  {"IXMLICMSSN202", 8, 8},    {"IXMLICMSSN500", 4, 4},
    {"IXMLICMSSN900", 15, 15},  {"IXMLIPI", 7, 5},          {"IXMLIPITrib", 6, 6},      {"IXMLIPINT", 1, 1},
    {"IXMLISSQN", 6, 6},        {"IXMLPISAliq", 4, 4},      {"IXMLPISNT", 1, 1},        {"IXMLPISOutr", 6, 6},
    {"IXMLPISST", 5, 5},        {"IXMLCOFINSAliq", 4, 4},   {"IXMLCOFINSNT", 1, 1},     {"IXMLCOFINSOutr", 6, 6},
    {"IXMLCOFINSST", 5, 5},     {"IXMLTotal", 3, 0},        {"IXMLICMSTot", 14, 14},    {"IXMLISSQNtot", 5, 5},
    {"IXMLRetTrib", 7, 7},      {"IXMLTransp", 8, 3},       {"IXMLTransporta", 7, 7},   {"IXMLRetTransp", 6, 6},
    {"IXMLTVeiculo", 3, 3},     {"IXMLDup", 3, 3},          {"IXMLObsCont", 2, 2},      {"IXMLObsFisco", 2, 2},
    {"IXMLInfProt", 9, 9},
};

} // namespace

TEST(Binding200, EveryMemberRoundTripsThroughItsOwnElement)
{
    // Before each write, a blank write creates the element or attribute only where the setter has no guard.
    Walk escrita;
    int guarded = 0;
    escrita.beforeWrite = [&escrita, &guarded](const IXMLNode &n, const TXMLClass *cls, const TXMLMember &m) {
        const QString tag = QString::fromLatin1(m.tag);
        const QString name = QString::fromLatin1(cls->className).mid(4) + '.' + tag;
        m.setText(n, QStringLiteral(" \t\r\n"));
        const bool created = m.kind == TXMLMemberKind::Attribute ? n.HasAttribute(tag) : !n.FindChild(tag).IsNull();
        if (created != unguarded.contains(name))
            escrita.mismatches << name + (created ? " wrote a blank" : " skipped a blank");
        if (!created)
            ++guarded;
    };
    const QString xml = RoundTrip(NewNfeProc(), &TXMLTNfeProc, GetNfeProc, escrita);

    EXPECT_TRUE(escrita.mismatches.isEmpty()) << S(escrita.mismatches.join('\n'));
    EXPECT_EQ(guarded, escrita.leaves - unguarded.size());
    EXPECT_TRUE(xml.contains("<infNFe versao=\"nfeProc/NFe/infNFe/@versao\""));
    EXPECT_TRUE(xml.contains("<obsCont xCampo=\"nfeProc/NFe/infNFe/infAdic/obsCont/@xCampo\">"));
    EXPECT_TRUE(xml.contains("<reboque><placa>nfeProc/NFe/infNFe/transp/reboque/placa</placa>"));
}

TEST(Binding200, CompleteClassesHaveTheirMemberCounts)
{
    CheckCounts(AllClasses, complete);
}

TEST(Binding200, ListsNameTheirItems)
{
    const Lista listas[] = {
        {"IXMLNFrefList", "NFref", &TXMLNFref}, {"IXMLDetList", "det", &TXMLDet},
        {"IXMLDIList", "DI", &TXMLDI},          {"IXMLAdiList", "adi", &TXMLAdi},
        {"IXMLTVeiculoList", "reboque", &TXMLTVeiculo},
        {"IXMLVolList", "vol", &TXMLVol},       {"IXMLDupList", "dup", &TXMLDup},
    };
    CheckLists(AllClasses, listas);
}

TEST(Binding200, RootsBindOnlyTheirOwnElementInTheNFeNamespace)
{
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
    const QString vazios[] = {QString(), " ", "\t\r\n", QString(QChar(0)) + QChar(31) + ' '};
    for (const QString &v : vazios) {
        ide.set_natOp(v);
        inf.set_Id(v);
    }
    EXPECT_TRUE(ide.FindChild("natOp").IsNull());
    EXPECT_FALSE(inf.HasAttribute("Id"));

    ide.set_natOp(" 2.00 ");
    ide.set_natOp("  ");
    EXPECT_EQ(ide.natOp(), " 2.00 ");
    ide.set_xJust(QString(QChar(0xA0)));
    EXPECT_EQ(ide.xJust(), QString(QChar(0xA0)));

    // The protocol and the notes' field name store blanks too.
    proc.protNFe().infProt().set_nProt(QString());
    EXPECT_FALSE(proc.protNFe().infProt().FindChild("nProt").IsNull());
    inf.infAdic().obsCont().set_xCampo(QString());
    EXPECT_TRUE(inf.infAdic().obsCont().HasAttribute("xCampo"));
}

TEST(Binding200, ObsContAndObsFiscoAreSingleElementsReadFromTheFirst)
{
    const IXMLDocument doc = Load("<NFe " + ns + "><infNFe><infAdic><obsCont xCampo=\"A\"><xTexto>1</xTexto></obsCont>"
                                                 "<obsCont xCampo=\"B\"><xTexto>2</xTexto></obsCont>"
                                                 "<obsFisco xCampo=\"C\"><xTexto>3</xTexto></obsFisco></infAdic>"
                                                 "</infNFe></NFe>");
    const IXMLInfAdic inf = GetNFe(doc).infNFe().infAdic();
    EXPECT_EQ(inf.obsCont().xCampo(), "A");
    EXPECT_EQ(inf.obsCont().xTexto(), "1");
    EXPECT_EQ(inf.obsFisco().xTexto(), "3");
}
