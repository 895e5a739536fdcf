#pragma once

// Checks shared by the tests of the NF-e layout bindings. A layout's own functions (GetNfeProc, GetNFe, AllClasses)
// are passed in, so the same checks serve every layout.

#include "platform/core/exception.h"
#include "platform/xml/xml_class.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_errors.h"
#include "platform/xml/xml_node.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <cstring>
#include <functional>
#include <string>

namespace apoio_binding {

using ombrexa::IXMLDocument;
using ombrexa::IXMLNode;
using ombrexa::IXMLNodeCollection;
using ombrexa::TXMLClass;
using ombrexa::TXMLMember;
using ombrexa::TXMLMemberKind;

inline std::string S(const QString &s) { return s.toStdString(); }

inline const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// Fills a new document by walking the descriptors from the root: every text and attribute gets its own path as
// value, every list one item. Reading the serialised text back through the same walk must give every path again,
// so a mis-cased tag, a member under the wrong parent or a child bound to the wrong class shows up.
struct Walk {
    bool write = true;
    int leaves = 0;
    QStringList mismatches;
    // Called before each text or attribute is written.
    std::function<void(const IXMLNode &, const TXMLClass *, const TXMLMember &)> beforeWrite;
    // Classes whose value is the element's own text (the signature value), written and read through the node.
    QSet<const TXMLClass *> ownText;
    // Every class the walk met: element classes, sequences and the list classes of list members.
    QSet<const TXMLClass *> visited;

    void leaf(const IXMLNode &n, const QString &path)
    {
        if (write)
            n.SetText(path);
        else if (n.Text() != path)
            mismatches << path + " -> " + n.Text();
        ++leaves;
    }

    void node(const IXMLNode &n, const TXMLClass *cls, const QString &path)
    {
        ASSERT_EQ(n.Class(), cls) << S(path);
        visited << cls;
        for (int i = 0; i < cls->memberCount; ++i) {
            const TXMLMember &m = cls->members[i];
            const QString tag = QString::fromLatin1(m.tag);
            switch (m.kind) {
            case TXMLMemberKind::Text:
            case TXMLMemberKind::Attribute: {
                const QString leaf = path + (m.kind == TXMLMemberKind::Attribute ? "/@" : "/") + tag;
                if (write) {
                    if (beforeWrite)
                        beforeWrite(n, cls, m);
                    m.setText(n, leaf);
                }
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
                visited << m.cls;
                items(n, m.getList(n), m.cls, path);
                break;
            }
            }
        }
        // A sequence is the list of its own children; a signature value is the element's own text.
        if (cls->kind == ombrexa::TXMLClassKind::Sequence)
            items(n, IXMLNodeCollection(n), cls, path);
        if (ownText.contains(cls))
            leaf(n, path);
    }

    // One item per list: written by the lookup of the item tag, which gives it the class the host registered.
    void items(const IXMLNode &host, const IXMLNodeCollection &list, const TXMLClass *listClass, const QString &path)
    {
        const QString itemTag = QString::fromLatin1(listClass->itemTag);
        if (write && list.Count() == 0)
            host.ChildNodes(itemTag);
        ASSERT_EQ(list.Count(), 1) << S(path + '/' + itemTag);
        if (listClass->itemClass == &ombrexa::TXMLNode)
            leaf(list.Nodes(0), path + '/' + itemTag);
        else
            node(list.Nodes(0), listClass->itemClass, path + '/' + itemTag);
    }
};

inline IXMLDocument Load(const QString &text)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const ombrexa::TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << S(r.message);
    return doc;
}

using AllClassesFn = const TXMLClass *const *(*)(int &);

inline const TXMLClass *Find(AllClassesFn allClasses, const char *interfaceName)
{
    int count = 0;
    const TXMLClass *const *all = allClasses(count);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(all[i]->interfaceName, interfaceName) == 0)
            return all[i];
    }
    return nullptr;
}

// Writes every member of the new nfeProc with `escrita`, then reads the text back through getNfeProc with a reading
// walk, which must find every path again. Gives the written text.
template <class Proc, class GetNfeProc>
QString RoundTrip(const Proc &proc, const TXMLClass *cls, GetNfeProc getNfeProc, Walk &escrita)
{
    escrita.node(proc, cls, "nfeProc");
    const QString xml = proc.OwnerDocument().XML();

    Walk leitura;
    leitura.write = false;
    leitura.ownText = escrita.ownText;
    leitura.node(getNfeProc(Load(xml)), cls, "nfeProc");
    EXPECT_TRUE(leitura.mismatches.isEmpty()) << S(leitura.mismatches.join('\n'));
    EXPECT_EQ(leitura.leaves, escrita.leaves);
    EXPECT_GT(leitura.leaves, 300);
    return xml;
}

struct Counts {
    const char *interfaceName;
    int getters;
    int setters;
};

// Classes bound in full have their getters and setters as the layout counts them.
template <std::size_t N>
void CheckCounts(AllClassesFn allClasses, const Counts (&complete)[N])
{
    for (const Counts &c : complete) {
        const TXMLClass *cls = Find(allClasses, c.interfaceName);
        ASSERT_NE(cls, nullptr) << c.interfaceName;
        EXPECT_EQ(cls->GetterCount(), c.getters) << c.interfaceName;
        EXPECT_EQ(cls->SetterCount(), c.setters) << c.interfaceName;
    }
}

struct Lista {
    const char *interfaceName;
    const char *itemTag;
    const TXMLClass *item;
};

// Lists name their item tag and item class; `kind` Sequence checks the lists that are views of their own element.
template <std::size_t N>
void CheckLists(AllClassesFn allClasses, const Lista (&listas)[N],
                ombrexa::TXMLClassKind kind = ombrexa::TXMLClassKind::List)
{
    for (const Lista &l : listas) {
        const TXMLClass *cls = Find(allClasses, l.interfaceName);
        ASSERT_NE(cls, nullptr) << l.interfaceName;
        EXPECT_EQ(cls->kind, kind) << l.interfaceName;
        EXPECT_STREQ(cls->itemTag, l.itemTag);
        EXPECT_EQ(cls->itemClass, l.item) << l.interfaceName;
    }
}

// Each root binds only its own element, in the NF-e namespace.
template <class GetNfeProc, class GetNFe>
void CheckRoots(GetNfeProc getNfeProc, GetNFe getNFe, const QString &versao)
{
    const QString proc = "<nfeProc versao=\"" + versao + "\" " + ns + "><NFe><infNFe Id=\"NFe1\"/></NFe></nfeProc>";
    const QString nfe = "<NFe " + ns + "><infNFe Id=\"NFe2\"/></NFe>";
    EXPECT_EQ(getNfeProc(Load(proc)).NFe().infNFe().Id(), "NFe1");
    EXPECT_EQ(getNFe(Load(nfe)).infNFe().Id(), "NFe2");
    EXPECT_THROW(getNfeProc(Load(nfe)), ombrexa::EIntfCastError);
    EXPECT_THROW(getNFe(Load(proc)), ombrexa::EIntfCastError);
    EXPECT_THROW(getNfeProc(Load("<nfeProc><NFe/></nfeProc>")), ombrexa::EIntfCastError);
    EXPECT_THROW(getNfeProc(Load("<nfeProc xmlns=\"urn:outro\"><NFe/></nfeProc>")), ombrexa::EIntfCastError);
}

// Absent members read empty (and are added), lists check their index.
template <class GetNFe>
void CheckAbsentMembers(GetNFe getNFe)
{
    const IXMLDocument doc = Load("<NFe " + ns + "><infNFe><det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
                                                 "</infNFe></NFe>");
    const auto inf = getNFe(doc).infNFe();
    EXPECT_EQ(inf.det().Count(), 1);
    EXPECT_EQ(inf.det().Items(0).prod().cProd(), "A");
    EXPECT_EQ(inf.det().Items(0).prod().xProd(), "");
    EXPECT_TRUE(doc.XML().contains("<cProd>A</cProd><xProd></xProd>") || doc.XML().contains("<cProd>A</cProd><xProd/>"))
        << S(doc.XML());
    EXPECT_EQ(inf.cobr().dup().Count(), 0);
    EXPECT_THROW(inf.cobr().dup().Items(0), ombrexa::EListError);
    EXPECT_THROW(inf.det().Items(1), ombrexa::EListError);
    EXPECT_EQ(inf.det().Items(0).prod().DI().Count(), 0);
}

} // namespace apoio_binding
