#include "nfe/layout400/procnfe_v400.h"
#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

using namespace ombrexa;

// todos-os-grupos.xml holds every element and attribute of the layout 4.00 schema once (every alternative of every
// choice, one item per list), each leaf's text being its own path. Walking the binding's descriptors from the
// root reads each member through the generated getters, so a misspelled or mis-cased tag, a member under the wrong
// parent or a child bound to the wrong class reads something other than its path.

namespace {

// Members of the merged IBS/CBS groups that the schema places in only one of their two places (item or totals):
// the binding offers them in both, and in the other place they are absent and read empty.
const QSet<QString> absentByDesign = {
    // item-level gIBSUF, gIBSMun, gCBS: deferral, refund and reduction lie in gDif, gDevTrib, gRed
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF/vDevTrib",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF/pDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF/vDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF/pRedAliq",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF/pAliqEfet",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSMun/pDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSMun/vDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSMun/vDevTrib",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSMun/pAliqEfet",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/vDevTrib",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/vCredPres",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/vCredPresCondSus",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/pDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/vDif",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/pRedAliq",
    "nfeProc/NFe/infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/pAliqEfet",
    // totals gIBSUF, gIBSMun, gCBS: values only
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSUF/pIBSUF",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSUF/pDif",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSUF/pRedAliq",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSUF/pAliqEfet",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSMun/pIBSMun",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSMun/pDif",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gIBS/gIBSMun/pAliqEfet",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gCBS/pCBS",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gCBS/pDif",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gCBS/pRedAliq",
    "nfeProc/NFe/infNFe/total/IBSCBSTot/gCBS/pAliqEfet",
};

// Item-level subgroups that the totals' groups offer through the merged classes; walked only in the item.
const QSet<QString> notInTotals = {"gDif", "gDevTrib", "gRed"};

struct Walk {
    int leaves = 0;
    QSet<QString> reached;
    QStringList mismatches;

    void leaf(const QString &path, const QString &got)
    {
        const QString want = absentByDesign.contains(path) ? QString() : path;
        if (got != want)
            mismatches << path + " -> \"" + got + "\"";
        else if (!want.isEmpty()) {
            ++leaves;
            reached << path;
        }
    }

    void node(const IXMLNode &n, const TXMLClass *cls, const QString &path)
    {
        ASSERT_FALSE(n.IsNull()) << path.toStdString();
        ASSERT_EQ(n.Class(), cls) << path.toStdString();
        const bool totals = path.contains("/total/");
        for (int i = 0; i < cls->memberCount; ++i) {
            const TXMLMember &m = cls->members[i];
            const QString tag = QString::fromLatin1(m.tag);
            switch (m.kind) {
            case TXMLMemberKind::Text:
                leaf(path + '/' + tag, m.getText(n));
                break;
            case TXMLMemberKind::Attribute:
                leaf(path + "/@" + tag, m.getText(n));
                break;
            case TXMLMemberKind::Child:
                if (totals && notInTotals.contains(tag))
                    break;
                node(m.getChild(n), m.cls, path + '/' + tag);
                break;
            case TXMLMemberKind::List:
            case TXMLMemberKind::StringList:
                items(m.getList(n), path + '/' + tag);
                break;
            }
        }
        // The signature value is the element's own text, reached through the node, not through a member.
        if (cls == &procNFe_v400::TXMLSignatureValueType_ds)
            leaf(path, n.Text());
        if (cls->kind == TXMLClassKind::Sequence)
            items(IXMLNodeCollection(n), path + '/' + QString::fromLatin1(cls->itemTag));
    }

    void items(const IXMLNodeCollection &list, const QString &path)
    {
        ASSERT_EQ(list.Count(), 1) << path.toStdString();
        const TXMLClass *item = list.ListClass()->itemClass;
        if (item == &TXMLNode)
            leaf(path, list.Nodes(0).Text());
        else
            node(list.Nodes(0), item, path);
    }
};

} // namespace

TEST(Coverage, EveryLeafOfTheSchemaReadsItsOwnPath)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const QString path = QDir(qEnvironmentVariable("OMBREXA_SOURCE_DIR"))
                             .filePath("tests/nfe/layout400/fixtures/todos-os-grupos.xml");
    TXMLParseResult r = doc.LoadFromFile(path);
    ASSERT_TRUE(r) << r.message.toStdString();

    // Every leaf of the fixture (element text or attribute holding its path) must be reached by some member.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    const int fixtureLeaves = int(text.count(">nfeProc/") + text.count("=\"nfeProc/"));

    Walk walk;
    walk.node(procNFe_v400::GetNfeProc(doc), &procNFe_v400::TXMLTNfeProc, "nfeProc");
    EXPECT_TRUE(walk.mismatches.isEmpty()) << walk.mismatches.join('\n').toStdString();
    QStringList unreached;
    for (const QString &line : QString::fromUtf8(text).split('\n')) {
        for (const QString &part : line.split('"') + line.split('>')) {
            const QString leaf = part.section('<', 0, 0);
            if (leaf.startsWith("nfeProc/") && !walk.reached.contains(leaf))
                unreached << leaf;
        }
    }
    EXPECT_EQ(walk.leaves, fixtureLeaves) << unreached.join('\n').toStdString();
}
