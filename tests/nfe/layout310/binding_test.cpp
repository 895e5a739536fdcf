#include "nfe/layout310/procnfe_v310.h"
#include "platform/core/exception.h"
#include "platform/xml/xml_errors.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cstring>

using namespace ombrexa;
using namespace ombrexa::procNFe_v310;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Fills a new document by walking the descriptors from the root: every text and attribute gets its own path as
// value, every list one item. Reading the serialised text back through the same walk must give every path again,
// so a mis-cased tag, a member under the wrong parent or a child bound to the wrong class shows up.
struct Walk {
    bool write = true;
    int leaves = 0;
    QStringList mismatches;

    void node(const IXMLNode &n, const TXMLClass *cls, const QString &path)
    {
        ASSERT_EQ(n.Class(), cls) << S(path);
        for (int i = 0; i < cls->memberCount; ++i) {
            const TXMLMember &m = cls->members[i];
            const QString tag = QString::fromLatin1(m.tag);
            switch (m.kind) {
            case TXMLMemberKind::Text:
            case TXMLMemberKind::Attribute: {
                const QString leaf = path + (m.kind == TXMLMemberKind::Attribute ? "/@" : "/") + tag;
                if (write)
                    m.setText(n, leaf);
                else if (m.getText(n) != leaf)
                    mismatches << leaf + " -> " + m.getText(n);
                ++leaves;
                break;
            }
            case TXMLMemberKind::Child:
                node(m.getChild(n), m.cls, path + '/' + tag);
                break;
            case TXMLMemberKind::List:
            case TXMLMemberKind::StringList: {
                const QString itemTag = QString::fromLatin1(m.cls->itemTag);
                if (write)
                    n.ChildNodes(itemTag);
                const IXMLNodeCollection list = m.getList(n);
                ASSERT_EQ(list.Count(), 1) << S(path + '/' + tag);
                if (m.cls->itemClass == &TXMLNode) {
                    const QString leaf = path + '/' + itemTag;
                    if (write)
                        list.Nodes(0).SetText(leaf);
                    else if (list.Nodes(0).Text() != leaf)
                        mismatches << leaf;
                    ++leaves;
                } else {
                    node(list.Nodes(0), m.cls->itemClass, path + '/' + itemTag);
                }
                break;
            }
            }
        }
    }
};

struct Counts {
    const char *interfaceName;
    int getters;
    int setters;
};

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

const TXMLClass *Find(const char *interfaceName)
{
    int count = 0;
    const TXMLClass *const *all = AllClasses(count);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(all[i]->interfaceName, interfaceName) == 0)
            return all[i];
    }
    return nullptr;
}

IXMLDocument Load(const QString &text)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << S(r.message);
    return doc;
}

const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

} // namespace

TEST(Binding310, EveryMemberRoundTripsThroughItsOwnElement)
{
    Walk escrita;
    const IXMLTNfeProc proc = NewNfeProc();
    escrita.node(proc, &TXMLTNfeProc, "nfeProc");
    const QString xml = proc.OwnerDocument().XML();

    Walk leitura;
    leitura.write = false;
    leitura.node(GetNfeProc(Load(xml)), &TXMLTNfeProc, "nfeProc");
    EXPECT_TRUE(leitura.mismatches.isEmpty()) << S(leitura.mismatches.join('\n'));
    EXPECT_EQ(leitura.leaves, escrita.leaves);
    EXPECT_GT(leitura.leaves, 300);
    EXPECT_TRUE(xml.contains("<infNFe versao=\"nfeProc/NFe/infNFe/@versao\""));
    EXPECT_TRUE(xml.contains("<reboque><placa>nfeProc/NFe/infNFe/transp/reboque/placa</placa>"));
}

TEST(Binding310, CompleteClassesHaveTheirMemberCounts)
{
    for (const Counts &c : complete) {
        const TXMLClass *cls = Find(c.interfaceName);
        ASSERT_NE(cls, nullptr) << c.interfaceName;
        EXPECT_EQ(cls->GetterCount(), c.getters) << c.interfaceName;
        EXPECT_EQ(cls->SetterCount(), c.setters) << c.interfaceName;
    }
}

TEST(Binding310, ListsNameTheirItems)
{
    struct Lista { const char *interfaceName; const char *itemTag; const TXMLClass *item; };
    const Lista listas[] = {
        {"IXMLNFrefList", "NFref", &TXMLNFref}, {"IXMLDetList", "det", &TXMLDet},
        {"IXMLDIList", "DI", &TXMLDI},          {"IXMLAdiList", "adi", &TXMLAdi},
        {"IXMLNVEList", "NVE", &TXMLNode},      {"IXMLTVeiculoList", "reboque", &TXMLTVeiculo},
        {"IXMLVolList", "vol", &TXMLVol},       {"IXMLDupList", "dup", &TXMLDup},
        {"IXMLObsContList", "obsCont", &TXMLObsCont}, {"IXMLObsFiscoList", "obsFisco", &TXMLObsFisco},
    };
    for (const Lista &l : listas) {
        const TXMLClass *cls = Find(l.interfaceName);
        ASSERT_NE(cls, nullptr) << l.interfaceName;
        EXPECT_EQ(cls->kind, TXMLClassKind::List) << l.interfaceName;
        EXPECT_STREQ(cls->itemTag, l.itemTag);
        EXPECT_EQ(cls->itemClass, l.item) << l.interfaceName;
    }
}

TEST(Binding310, RootsBindOnlyTheirOwnElementInTheNFeNamespace)
{
    const QString proc = "<nfeProc versao=\"3.10\" " + ns + "><NFe><infNFe Id=\"NFe1\"/></NFe></nfeProc>";
    const QString nfe = "<NFe " + ns + "><infNFe Id=\"NFe2\"/></NFe>";
    EXPECT_EQ(GetNfeProc(Load(proc)).NFe().infNFe().Id(), "NFe1");
    EXPECT_EQ(GetNFe(Load(nfe)).infNFe().Id(), "NFe2");
    EXPECT_THROW(GetNfeProc(Load(nfe)), EIntfCastError);
    EXPECT_THROW(GetNFe(Load(proc)), EIntfCastError);
    EXPECT_THROW(GetNfeProc(Load("<nfeProc><NFe/></nfeProc>")), EIntfCastError);
    EXPECT_THROW(GetNfeProc(Load("<nfeProc xmlns=\"urn:outro\"><NFe/></nfeProc>")), EIntfCastError);
}

TEST(Binding310, AbsentMembersReadEmptyAndListsCheckTheirIndex)
{
    const IXMLDocument doc = Load("<NFe " + ns + "><infNFe><det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
                                                 "</infNFe></NFe>");
    const IXMLInfNFe inf = GetNFe(doc).infNFe();
    EXPECT_EQ(inf.det().Count(), 1);
    EXPECT_EQ(inf.det().Items(0).prod().cProd(), "A");
    EXPECT_EQ(inf.det().Items(0).prod().xProd(), "");
    EXPECT_TRUE(doc.XML().contains("<cProd>A</cProd><xProd></xProd>") || doc.XML().contains("<cProd>A</cProd><xProd/>"))
        << S(doc.XML());
    EXPECT_EQ(inf.cobr().dup().Count(), 0);
    EXPECT_THROW(inf.cobr().dup().Items(0), EListError);
    EXPECT_THROW(inf.det().Items(1), EListError);
    EXPECT_EQ(inf.det().Items(0).prod().DI().Count(), 0);
}
