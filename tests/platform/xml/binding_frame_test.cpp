/*
 * Exercises the typed binding over a namespaced pedido document. Accessors read and write child
 * elements, attributes, item lists, string lists and a wrapped sequence through handles that all
 * point into one IXMLDocument. parse wraps a body in the root and binds it, inner strips the
 * root's own tags so expectations compare content only, and errorOf turns an exception of one type
 * into its message. In normal mode an absent member read is appended empty. After
 * SetReadOnlyLookups(true), reads answer from indexes and add nothing, while writes still create
 * what they write. Lists, namespace matching, root binding, null handles and character checks on
 * write are covered too.
 */
#include "platform/core/exception.h"
#include "platform/xml/xml_errors.h"
#include "tests/support/impressao_qt.h"
#include "tests/platform/xml/pedido_binding.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using namespace pedido;

namespace {

// Wraps the body in a pedido root in its namespace and binds it. EXPECT is used instead of ASSERT
// because gtest's fatal assertions need a function returning void, so a parse failure is reported
// and the binding is still attempted.
IXMLPedido parse(const char *body)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    const QByteArray text = QByteArray("<pedido xmlns=\"urn:ombrexa:pedido\">") + body + "</pedido>";
    TXMLParseResult r = doc.LoadFromXML(text);
    EXPECT_TRUE(r) << r.message.toStdString();
    return GetPedido(doc);
}

// The root's content as text, without the root's own tags.
QString inner(const IXMLNode &node)
{
    // Takes the text between the root's first '>' and its last '<'. For "<pedido
    // xmlns=...><total>9</total></pedido>" that is "<total>9</total>". A self-closed root such as
    // "<pedido .../>" has its last '<' at 0, before open, so the result is empty.
    const QString xml = node.XML();
    const int open = xml.indexOf('>') + 1;
    const int close = xml.lastIndexOf('<');
    return open > 0 && close >= open ? xml.mid(open, close - open) : QString();
}

// Returns the message of an exception of type E. An exception of any other type propagates to the
// test, and a call that throws nothing gives the "(no error)" marker, so callers can compare plain
// strings.
template <class E, class F> QString errorOf(F f)
{
    try {
        f();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(Frame, AbsentTextReadsEmptyAndIsAppendedOnce)
{
    // In normal mode the first read of an absent numero appends an empty element at the end. The
    // second read finds that element and appends nothing, and the write fills it in place.
    IXMLPedido p = parse("<total>9</total>");
    EXPECT_EQ(p.numero(), QString());
    EXPECT_EQ(inner(p), "<total>9</total><numero/>");
    EXPECT_EQ(p.numero(), QString());
    EXPECT_EQ(inner(p), "<total>9</total><numero/>");
    p.set_numero("42");
    EXPECT_EQ(inner(p), "<total>9</total><numero>42</numero>");
}

TEST(Frame, WritesKeepOneElementAndTheOrderOfFirstTouch)
{
    // Each case starts from an empty root. Captureless lambdas convert to the plain function
    // pointer in act.
    struct Case {
        const char *name;
        void (*act)(const IXMLPedido &);
        const char *content;
    };
    const Case cases[] = {
        {"double write keeps one element with the last text",
         [](const IXMLPedido &p) { p.set_numero("1"); p.set_numero("2"); }, "<numero>2</numero>"},
        {"empty text leaves an empty element",
         [](const IXMLPedido &p) { p.set_numero("1"); p.set_numero(""); }, "<numero></numero>"},
        {"order of writing, not of the table",
         [](const IXMLPedido &p) { p.set_total("3"); p.set_numero("1"); }, "<total>3</total><numero>1</numero>"},
        {"a read fixes the place of the member",
         [](const IXMLPedido &p) { (void)p.total(); p.set_numero("1"); p.set_total("3"); },
         "<total>3</total><numero>1</numero>"},
        {"absent child is created empty and usable",
         [](const IXMLPedido &p) { EXPECT_EQ(p.cliente().nome(), QString()); }, "<cliente><nome/></cliente>"},
        {"texts are stored unconverted",
         [](const IXMLPedido &p) { p.set_numero(QStringLiteral("  a&b <ç>  ")); },
         "<numero>  a&amp;b &lt;ç&gt;  </numero>"},
        {"absent list reads as empty and adds nothing", [](const IXMLPedido &p) { EXPECT_EQ(p.item().Count(), 0); }, ""},
    };
    // The content expected is what the root holds after the act, so every element a read or write
    // created shows up in it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "a read fixes the place" works because reading total appends an empty total first.
        // set_numero then goes after it, and set_total fills the existing total instead of
        // appending a second one.
        IXMLPedido p = parse("");
        c.act(p);
        EXPECT_EQ(inner(p), QString::fromUtf8(c.content));
    }
}

TEST(Frame, ReadOnlyLookupsLeaveTheDocumentAsLoaded)
{
    // The body is also the expected result, because in this mode no read may change the loaded
    // content.
    struct Case {
        const char *name;
        const char *body;
        void (*act)(const IXMLPedido &);
    };
    const Case cases[] = {
        {"absent text reads empty", "<total>9</total>",
         [](const IXMLPedido &p) { EXPECT_EQ(p.numero(), QString()); EXPECT_EQ(p.total(), "9"); }},
        {"absent child is an empty handle that reads empty", "<total>9</total>",
         [](const IXMLPedido &p) {
             // In this mode an absent child comes back as a null handle instead of a new element,
             // and reading through that handle still gives an empty text without throwing.
             EXPECT_TRUE(p.cliente().IsNull());
             EXPECT_EQ(p.cliente().nome(), QString());
         }},
        {"present child reads through", "<cliente><nome>Ana</nome></cliente>",
         [](const IXMLPedido &p) { EXPECT_EQ(p.cliente().nome(), "Ana"); EXPECT_EQ(p.numero(), QString()); }},
        {"absent attribute reads empty", "",
         [](const IXMLPedido &p) { EXPECT_EQ(p.versao(), QString()); EXPECT_FALSE(p.HasAttribute("versao")); }},
        {"absent list counts none", "", [](const IXMLPedido &p) { EXPECT_EQ(p.item().Count(), 0); }},
        {"text of an element with children is still refused", "<numero><x/></numero>",
         [](const IXMLPedido &p) {
             // The refusal of text in an element with children is the same with read-only lookups
             // as as loaded.
             EXPECT_EQ(errorOf<EXMLDocError>([&] { (void)p.numero(); }),
                       "Element \"numero\" does not contain a single text node");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLPedido p = parse(c.body);
        // The mode is switched on after loading, so every act below reads through the indexes.
        p.OwnerDocument().SetReadOnlyLookups(true);
        c.act(p);
        EXPECT_EQ(inner(p), QString::fromUtf8(c.body));
    }
    // Writing still adds what it writes.
    IXMLPedido p = parse("");
    p.OwnerDocument().SetReadOnlyLookups(true);
    // Even with read-only lookups a write appends its element, as the content checked next shows.
    p.set_numero("7");
    EXPECT_EQ(inner(p), "<numero>7</numero>");
}

// Read-only documents answer child lookups from an index: the answer must be the very child a walk from the first
// sibling gives, whatever the namespaces, repeats and other nodes around it.
TEST(Frame, ReadOnlyLookupsFindWhatAWalkFinds)
{
    // The bodies cover a repeat (the first must win), a same-named sibling in another namespace
    // before the target, a prefix bound to the root's namespace, a comment and bare text between
    // siblings, and a namespace URI differing only in case.
    const char *bodies[] = {
        "<numero>1</numero><numero>2</numero>",
        "<numero xmlns=\"urn:outro\">1</numero><numero>2</numero>",
        "<p:numero xmlns:p=\"urn:ombrexa:pedido\">3</p:numero><total>4</total>",
        "<q:numero xmlns:q=\"urn:outro\">5</q:numero><!-- nota --><numero>6</numero>texto<total/>",
        "<cliente><nome>Ana</nome><nome>Bia</nome></cliente><cliente><nome>Cid</nome></cliente>",
        "<numero xmlns=\"urn:ombrexa:PEDIDO\">7</numero>",
        "",
    };
    // A parent with many names of children is indexed differently from a small one: the same answers.
    std::string largo;
    // The first numero and total are placed right after a20, so the lookup must return those and
    // not the later numero holding 3 or the total holding 4.
    for (int i = 0; i < 40; ++i)
        largo += "<a" + std::to_string(i) + "/>" + (i == 20 ? "<numero>1</numero><total>2</total>" : "");
    largo += "<numero>3</numero><nada xmlns=\"urn:outro\"/><total>4</total><cliente><nome>Ana</nome></cliente>";
    std::vector<std::string> corpos(std::begin(bodies), std::end(bodies));
    corpos.push_back(largo);
    // The same large body with a nada element in another namespace in front, which shifts every
    // sibling by one.
    corpos.push_back("<nada xmlns=\"urn:outro\"/>" + largo);
    // The tags include prefixed names and names absent from most bodies, so null answers are
    // compared as well as found ones.
    const char *tags[] = {"numero", "total", "cliente", "nome", "p:numero", "q:numero", "nada", "a0", "a39"};
    for (const std::string &body : corpos) {
        for (const char *tag : tags) {
            SCOPED_TRACE(body + " / " + tag);
            // Both copies are parsed afresh for each tag, so an empty cliente that walk.cliente()
            // may append in normal mode never carries over to the next comparison.
            const IXMLPedido walk = parse(body.c_str());
            const IXMLPedido indexed = parse(body.c_str());
            indexed.OwnerDocument().SetReadOnlyLookups(true);
            const IXMLNode a = walk.FindChild(QString::fromUtf8(tag));
            const IXMLNode b = indexed.FindChild(QString::fromUtf8(tag));
            EXPECT_EQ(a.IsNull(), b.IsNull());
            EXPECT_EQ(a.XML(), b.XML());
            // Also compares a lookup one level down, through the cliente child, where the first of
            // two nome children must be the one returned.
            EXPECT_EQ(walk.cliente().FindChild("nome").XML(), indexed.cliente().FindChild("nome").XML());
        }
    }
}

// Many parents read in turns, more than the document keeps indexes for: each item still answers with its own
// children, in order, backwards and skipping about.
TEST(Frame, ReadOnlyLookupsKeepEachParentApart)
{
    std::string corpo;
    // 300 items, of which every index divisible by 3 has no descricao. Item 0 and item 3 read
    // empty, while item 1 reads "d1", so found and absent lookups alternate.
    for (int i = 0; i < 300; ++i)
        corpo += "<item n=\"" + std::to_string(i) + "\">" +
                 (i % 3 ? "<descricao>d" + std::to_string(i) + "</descricao>" : "") + "</item>";
    IXMLPedido p = parse(corpo.c_str());
    p.OwnerDocument().SetReadOnlyLookups(true);
    const IXMLItemList items = p.item();
    ASSERT_EQ(items.Count(), 300);
    std::vector<int> ordem;
    for (int i = 0; i < 300; ++i)
        ordem.push_back(i);
    for (int i = 299; i >= 0; --i)
        ordem.push_back(i);
    // 97 and 300 share no factor, so (i*97)%300 visits each index exactly once in scattered order:
    // 0, 97, 194, 291, 88, and so on.
    for (int i = 0; i < 300; ++i)
        ordem.push_back((i * 97) % 300);
    std::vector<IXMLItem> vistos;
    for (const int i : ordem) {
        const IXMLItem it = items.Items(i);
        vistos.push_back(it);
        EXPECT_EQ(it.n(), QString::number(i));
        EXPECT_EQ(it.descricao(), i % 3 ? QStringLiteral("d%1").arg(i) : QString());
    }
    // Handles kept from the first pass answer after the indexes of their parents gave way to others.
    for (int i = 0; i < 300; i += 7) {
        EXPECT_EQ(vistos[size_t(i)].n(), QString::number(i));
        EXPECT_EQ(vistos[size_t(i)].descricao(), i % 3 ? QStringLiteral("d%1").arg(i) : QString());
    }
    // 100 of the 300 items (0, 3, …, 297) lack descricao and 200 keep it. Had the reads of absent
    // texts appended elements, the count would be 300.
    EXPECT_EQ(p.OwnerDocument().XML().count(QStringLiteral("<descricao>")), 200); // nothing appended
}

TEST(Frame, ReadOnlyLookupsFollowChangesToTheTree)
{
    IXMLPedido p = parse("<total>1</total>");
    p.OwnerDocument().SetReadOnlyLookups(true);
    EXPECT_EQ(p.numero(), QString());
    // The write adds numero under a parent whose children were already indexed, and the next read
    // must see the new element.
    p.set_numero("8");
    EXPECT_EQ(p.numero(), "8");
    // A declaration moving the child to another namespace hides it from the next lookup.
    p.FindChild("numero").SetAttribute("xmlns", "urn:outro");
    EXPECT_TRUE(p.FindChild("numero").IsNull());
    EXPECT_EQ(p.total(), "1");
    // Reloading the document forgets what was indexed before.
    ASSERT_TRUE(p.OwnerDocument().LoadFromXML(QByteArray("<pedido xmlns=\"urn:ombrexa:pedido\"><numero>9</numero></pedido>")));
    p.OwnerDocument().SetReadOnlyLookups(true);
    // GetPedido binds the freshly loaded root. total is absent in the new text, so in this mode it
    // reads empty and is not added.
    EXPECT_EQ(GetPedido(p.OwnerDocument()).numero(), "9");
    EXPECT_EQ(GetPedido(p.OwnerDocument()).total(), QString());
}

// Texts read from a read-only document share one buffer of the document's: each must still read as its own value,
// after the document changes, is reloaded or is gone, and when the string itself is changed.
TEST(Frame, ReadOnlyTextsStayTheirOwnValues)
{
    // The body spells the first letters with character references and the rest as raw UTF-8 bytes,
    // so one text goes through both routes of decoding. It must equal the same characters built
    // directly.
    const QString acentos = QString::fromUtf8("Ação \xF0\x9D\x84\x9E çé ok");
    IXMLPedido p = parse("<numero>A&#231;&#227;o \xF0\x9D\x84\x9E \xC3\xA7\xC3\xA9 ok</numero><total>12345</total>"
                         "<cliente><nome>Ana</nome></cliente>");
    p.OwnerDocument().SetReadOnlyLookups(true);
    QString numero = p.numero();
    const QString total = p.total();
    EXPECT_EQ(numero, acentos);
    EXPECT_EQ(total, "12345");
    // The character just past each string's last one must be a NUL, as in any QString's data, so
    // utf16() can be passed on as a terminated string.
    EXPECT_EQ(numero.utf16()[numero.size()], 0);
    EXPECT_EQ(total.utf16()[total.size()], 0);

    // A shorter text written in place of the one read leaves the string read before as it was.
    p.set_total("9");
    // total was "12345" before the write of "9". The new read gives "9" while the string taken
    // earlier keeps all five digits.
    EXPECT_EQ(p.total(), "9");
    EXPECT_EQ(total, "12345");

    // Changing a string read changes no other string and not the document.
    numero[0] = u'X';
    numero.append(QStringLiteral(" mais"));
    EXPECT_EQ(numero, QStringLiteral("X") + acentos.mid(1) + QStringLiteral(" mais"));
    EXPECT_EQ(p.numero(), acentos);
    EXPECT_EQ(total, "12345");

    // A string outlives its document and grows like any other.
    QString nome;
    {
        IXMLPedido q = parse("<cliente><nome>Ana</nome></cliente><numero>77</numero>");
        q.OwnerDocument().SetReadOnlyLookups(true);
        // nome is read from q, whose handles and document go out of scope at the closing brace.
        // The string must then still grow normally.
        nome = q.cliente().nome();
        EXPECT_EQ(q.numero(), "77");
    }
    nome.append(QStringLiteral(" Bia"));
    EXPECT_EQ(nome, "Ana Bia");

    // Reloading gives the new texts and keeps the strings of the former ones.
    const QString antes = p.cliente().nome();
    ASSERT_TRUE(p.OwnerDocument().LoadFromXML(
        QByteArray("<pedido xmlns=\"urn:ombrexa:pedido\"><cliente><nome>Cid</nome></cliente><total>5</total></pedido>")));
    p.OwnerDocument().SetReadOnlyLookups(true);
    const IXMLPedido novo = GetPedido(p.OwnerDocument());
    EXPECT_EQ(novo.cliente().nome(), "Cid");
    EXPECT_EQ(novo.total(), "5");
    EXPECT_EQ(antes, "Ana");
    EXPECT_EQ(total, "12345");

    // Bytes that are not UTF-8 (cut sequences, overlong forms, surrogates, past U+10FFFF) and byte-order marks (one
    // opening the text, one after its start) read as the general conversion reads them.
    for (const char *bytes : {"a\xC3(b\xE2\x82", "\xC0\xAF", "x\xE0\x80\xAF", "\xED\xA0\x80y", "\xF4\x90\x80\x80",
                              "\xEF\xBB\xBF" "marca", "x\xEF\xBB\xBF" "y", "\xC3\xA9\xEF\xBB\xBF" "z"}) {
        SCOPED_TRACE(bytes);
        IXMLPedido ruim = parse((std::string("<numero>") + bytes + "</numero>").c_str());
        ruim.OwnerDocument().SetReadOnlyLookups(true);
        EXPECT_EQ(ruim.numero(), QString::fromUtf8(bytes));
    }
}

TEST(Frame, AttributeAbsentReadAddsItEmpty)
{
    IXMLPedido p = parse("");
    // In normal mode reading an absent attribute adds it with an empty value, which is why
    // HasAttribute turns true.
    EXPECT_EQ(p.versao(), QString());
    EXPECT_TRUE(p.HasAttribute("versao"));
    p.set_versao("4.00");
    EXPECT_EQ(p.versao(), "4.00");
    // The root self-closes when it holds only an attribute, so inner gives an empty string.
    EXPECT_EQ(inner(p), QString()); // an attribute, never a child element
    EXPECT_EQ(p.Attribute("versao"), "4.00");
}

TEST(Frame, TextOfAnElementWithChildrenIsRefused)
{
    IXMLPedido p = parse("<numero><x/></numero>");
    EXPECT_EQ(errorOf<EXMLDocError>([&] { (void)p.numero(); }), "Element \"numero\" does not contain a single text node");
    EXPECT_EQ(errorOf<EXMLDocError>([&] { p.set_numero("1"); }), "Element \"numero\" does not contain a single text node");
    // A CDATA section alone counts as the element's text, so its content reads back unescaped.
    EXPECT_EQ(parse("<numero><![CDATA[a<b]]></numero>").numero(), "a<b");
}

// Every member kind that reads text reads all of its character data, in a document as loaded and in one read without
// adding: text and CDATA joined, comments and processing instructions left out.
TEST(Frame, EveryTextMemberReadsTextSplitByCommentsAndCdataWhole)
{
    // Each of five member kinds gets an element mixing text, CDATA, comments or a processing
    // instruction: a plain text member, a child's text, a text inside a list item, a string list
    // item and a sequence item.
    const char *const body = "<numero>1<!-- a -->2<![CDATA[3]]></numero>"
                             "<cliente><nome>ANA <![CDATA[& ]]>BIA<?pi x?></nome></cliente>"
                             "<item n=\"1\"><descricao><!--x-->PECA <![CDATA[<A>]]></descricao></item>"
                             "<obs>o<!--x-->1</obs><chaves><chave>k<![CDATA[1]]><!--y--></chave></chaves>";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only lookups" : "as loaded");
        IXMLPedido p = parse(body);
        p.OwnerDocument().SetReadOnlyLookups(readOnly);
        EXPECT_EQ(p.numero(), "123");
        EXPECT_EQ(p.cliente().nome(), "ANA & BIA");
        EXPECT_EQ(p.item().Items(0).descricao(), "PECA <A>");
        EXPECT_EQ(p.obs().Items(0), "o1");
        EXPECT_EQ(p.chaves().Items(0), "k1");
    }
    IXMLPedido p = parse(body);
    // In normal mode the write replaces all the pieces with one text, so the read that follows
    // gives only the new value.
    p.set_numero("9");
    EXPECT_EQ(p.numero(), "9");
}

TEST(Lists, GeometryOfAddInsertItemsDelete)
{
    IXMLPedido p = parse("<numero>1</numero><item n=\"1\"/><total>5</total>");
    IXMLItemList items = p.item();
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Items(0).n(), "1");

    // Add returns the new item, ready to be filled.
    IXMLItem added = items.Add();
    added.set_n("2");
    // appended after the parent's last child, not after the last item
    EXPECT_EQ(inner(p), "<numero>1</numero><item n=\"1\"/><total>5</total><item n=\"2\"/>");
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(1).n(), "2");

    // The inserted item becomes the first child. The first 14 characters are the 13 of `<item
    // n="0"/>` plus the '<' of the element after it.
    items.Insert(0).set_n("0"); // before the parent's first child, whatever its tag
    EXPECT_EQ(inner(p).left(14), "<item n=\"0\"/><");
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Items(0).n(), "0");
    EXPECT_EQ(items.Items(2).n(), "2");

    // Insert counts the parent's child nodes, not the items. Here the children are item 0, numero,
    // item 1, total and item 2, so 5 appends, and the new item becomes Items(3).
    items.Insert(p.ChildNodeCount()).set_n("end"); // the child count itself appends
    EXPECT_EQ(items.Items(3).n(), "end");

    // Delete counts items. With items 0, 1, 2 and end, deleting index 1 removes "1" and leaves "2"
    // at index 1.
    items.Delete(1);
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Items(1).n(), "2");
    // Remove returns the index the item had, 0 here, and -1 for a node that is not in the list.
    EXPECT_EQ(items.Remove(items.Items(0)), 0);
    EXPECT_EQ(items.Items(0).n(), "2");
    // In normal mode p.cliente() appends an empty cliente, which is why it appears in the final
    // content.
    EXPECT_EQ(items.Remove(p.cliente()), -1);
    // Clear removes only the item elements. numero, total and cliente stay.
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(inner(p), "<numero>1</numero><total>5</total><cliente/>");
}

TEST(Lists, IndexOutsideRaisesTheListError)
{
    IXMLPedido p = parse("<item/><item/>");
    struct Case {
        const char *name;
        std::function<void()> act;
        const char *message;
    };
    // Items and Delete are checked against the item count (2), while Insert is checked against the
    // parent's child count. With two item children, 2 would append and 3 is refused.
    const Case cases[] = {
        {"Items past the end", [&] { p.item().Items(2); }, "List index out of bounds (2)"},
        {"Items negative", [&] { p.item().Items(-1); }, "List index out of bounds (-1)"},
        {"Delete past the end", [&] { p.item().Delete(5); }, "List index out of bounds (5)"},
        {"Insert past the child count", [&] { p.item().Insert(3); }, "List index out of bounds (3)"},
        {"Insert negative", [&] { p.item().Insert(-1); }, "List index out of bounds (-1)"},
        {"Items of an empty string list", [&] { p.obs().Items(0); }, "List index out of bounds (0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf<EListError>(c.act), c.message);
    }
    // None of the refused calls changed the list.
    EXPECT_EQ(p.item().Count(), 2);
}

TEST(Lists, StringListsAndSequencesHoldTexts)
{
    // obs items are repeated elements directly under pedido, while chaves is one wrapper element
    // whose chave children are the items, as the XML checked at the end shows.
    IXMLPedido p = parse("<obs>a</obs><obs></obs><chaves><chave>k1</chave></chaves>");
    IXMLObsList obs = p.obs();
    ASSERT_EQ(obs.Count(), 2);
    EXPECT_EQ(obs.Items(0), "a");
    EXPECT_EQ(obs.Items(1), QString()); // an empty item reads as an empty text
    IXMLNode added = obs.Add("c");
    EXPECT_EQ(added.Text(), "c");
    EXPECT_EQ(obs.Items(2), "c");
    obs.Insert(0, "first");
    EXPECT_EQ(obs.Items(0), "first");

    IXMLChaves chaves = p.chaves();
    EXPECT_EQ(chaves.Count(), 1);
    EXPECT_EQ(chaves.Items(0), "k1");
    chaves.Add("k2");
    EXPECT_EQ(chaves.Count(), 2);
    EXPECT_EQ(chaves.Items(1), "k2");
    EXPECT_EQ(chaves.XML(), "<chaves><chave>k1</chave><chave>k2</chave></chaves>");
}

TEST(Lists, LongListsReadInOrderWhileItemsGrow)
{
    IXMLPedido p = parse("");
    IXMLItemList items = p.item();
    // 500 items are appended first, and the total written after them lands after the last item.
    for (int i = 0; i < 500; ++i)
        items.Add().set_n(QString::number(i));
    p.set_total("x");
    for (int i = 0; i < items.Count(); ++i) {
        IXMLItem it = items.Items(i);
        EXPECT_EQ(it.n(), QString::number(i));
        // Reading an absent descricao appends it inside that item, so the parent's children and
        // the list's indexes stay as they were.
        EXPECT_EQ(it.descricao(), QString()); // appends inside the item, not to the list's parent
    }
    // The parent has 501 children here, 500 items and total. Inserting at 250 puts the new item
    // before the item that held 250, which moves to index 251.
    items.Insert(250).set_n("meio");
    EXPECT_EQ(items.Items(250).n(), "meio");
    EXPECT_EQ(items.Items(251).n(), "250");
    EXPECT_EQ(items.Count(), 501);
}

TEST(Namespaces, LookupsStayInTheParentsNamespace)
{
    struct Case {
        const char *name;
        const char *xml;
        const char *numero;
        int items;
    };
    // Namespace URIs compare without case. A prefixed child counts when its prefix is bound to the
    // parent's namespace. In the last case the item in urn:outro is skipped, and the plain and
    // x-prefixed items make 2.
    const Case cases[] = {
        {"same default namespace", "<pedido xmlns=\"urn:ombrexa:pedido\"><numero>1</numero><item/></pedido>", "1", 1},
        {"namespace compared without case", "<pedido xmlns=\"URN:OMBREXA:PEDIDO\"><numero>1</numero></pedido>", "1", 0},
        {"child in another namespace is not found",
         "<pedido xmlns=\"urn:ombrexa:pedido\"><numero xmlns=\"urn:outro\">1</numero><item xmlns=\"urn:outro\"/></pedido>",
         "", 0},
        {"prefixed document", "<p:pedido xmlns:p=\"urn:ombrexa:pedido\"><p:numero>1</p:numero><p:item/></p:pedido>", "1", 1},
        {"prefixed child of a default-namespace parent",
         "<pedido xmlns=\"urn:ombrexa:pedido\" xmlns:q=\"urn:ombrexa:pedido\"><q:numero>1</q:numero></pedido>", "1", 0},
        {"items after one in another namespace",
         "<pedido xmlns=\"urn:ombrexa:pedido\"><item xmlns=\"urn:outro\"/><item/><x:item xmlns:x=\"urn:ombrexa:pedido\"/>"
         "</pedido>",
         "", 2},
    };
    for (const Case &c : cases) {
        // Read-only documents answer from their child indexes: the same answers.
        for (const bool somenteLeitura : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (somenteLeitura ? " (read-only)" : ""));
            IXMLDocument doc = IXMLDocument::NewXMLDocument();
            ASSERT_TRUE(doc.LoadFromXML(QByteArray(c.xml)));
            // The same document is read once as loaded and once through the indexes, with the same
            // expected answers.
            doc.SetReadOnlyLookups(somenteLeitura);
            IXMLPedido p = GetPedido(doc);
            EXPECT_EQ(p.item().Count(), c.items);
            EXPECT_EQ(p.numero(), QString::fromLatin1(c.numero));
        }
    }
}

TEST(Namespaces, NewElementsTakeTheParentsPrefixAndNamespace)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<p:pedido xmlns:p=\"urn:ombrexa:pedido\"/>")));
    IXMLPedido p = GetPedido(doc);
    p.set_numero("7");
    // The new item and its descricao both take the p prefix of the root, as the serialised XML
    // checked next shows.
    p.item().Add().set_descricao("d");
    EXPECT_EQ(p.XML(), "<p:pedido xmlns:p=\"urn:ombrexa:pedido\"><p:numero>7</p:numero><p:item><p:descricao>d</p:descricao>"
                       "</p:item></p:pedido>");
    EXPECT_EQ(p.item().Items(0).NamespaceURI(), "urn:ombrexa:pedido");
    EXPECT_EQ(p.numero(), "7");
}

TEST(Roots, BindingChecksTagAndNamespace)
{
    struct Case {
        const char *name;
        const char *xml;
        bool binds;
    };
    // Binding requires the exact tag "pedido", in its exact case, under the pedido namespace. A
    // missing or other namespace or another tag is refused.
    const Case cases[] = {
        {"right tag and namespace", "<pedido xmlns=\"urn:ombrexa:pedido\"/>", true},
        {"tag in another case", "<Pedido xmlns=\"urn:ombrexa:pedido\"/>", false},
        {"no namespace", "<pedido/>", false},
        {"another namespace", "<pedido xmlns=\"urn:outro\"/>", false},
        {"another tag", "<nota xmlns=\"urn:ombrexa:pedido\"/>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        ASSERT_TRUE(doc.LoadFromXML(QByteArray(c.xml)));
        if (c.binds) {
            // Binding the same root twice gives equal handles.
            EXPECT_EQ(GetPedido(doc), GetPedido(doc));
        } else {
            EXPECT_EQ(errorOf<EIntfCastError>([&] { GetPedido(doc); }), "Interface not supported");
            // A refused binding leaves the loaded root as it was.
            EXPECT_EQ(doc.DocumentElement().XML(), QString::fromLatin1(c.xml)); // content untouched
        }
    }
}

TEST(Roots, EmptyDocumentGetsTheRoot)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // Binding an empty document creates the root, with its namespace and a version 1.0
    // declaration.
    IXMLPedido p = GetPedido(doc);
    EXPECT_EQ(doc.Version(), "1.0");
    EXPECT_EQ(doc.XML(), "<?xml version=\"1.0\"?><pedido xmlns=\"urn:ombrexa:pedido\"/>");
    EXPECT_EQ(p.NamespaceURI(), "urn:ombrexa:pedido");
    EXPECT_EQ(p.OwnerDocument().DocumentElement(), p);
}

TEST(Handles, EmptyHandlesReadEmptyAndRefuseWrites)
{
    // A default-constructed handle points at no node: reads give empty values and null children,
    // writes throw.
    IXMLPedido none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.numero(), QString());
    EXPECT_EQ(none.versao(), QString());
    EXPECT_TRUE(none.cliente().IsNull());
    EXPECT_EQ(none.cliente().nome(), QString());
    EXPECT_EQ(none.item().Count(), 0);
    EXPECT_EQ(errorOf<EXMLDocError>([&] { none.set_numero("1"); }), "Nó XML vazio: não é possível gravar \"numero\".");
    EXPECT_NE(errorOf<EXMLDocError>([&] { none.item().Add(); }), "(no error)");
    // Binding a document handle that was never created throws EXMLDocError as well.
    EXPECT_EQ(errorOf<EXMLDocError>([&] { GetPedido(IXMLDocument()); }), "Documento XML não criado.");
}

TEST(Handles, CastToAnotherClassIsRefused)
{
    IXMLPedido p = parse("<cliente/>");
    // Wrapping a node in a handle of another bound class is refused.
    EXPECT_EQ(errorOf<EIntfCastError>([&] { IXMLItem wrong(p.cliente()); }), "Interface not supported");
    // The generic ChildNodes lookup gives a cliente handle equal to the typed accessor's, while an
    // unregistered name gives a plain TXMLNode.
    EXPECT_EQ(IXMLCliente(p.ChildNodes("cliente")), p.cliente()); // generic lookup makes the registered class
    EXPECT_EQ(p.ChildNodes("desconhecido").Class(), &TXMLNode);
    EXPECT_TRUE(p.FindChild("ausente").IsNull());
    // FindChild returns a null handle without adding anything, so its parent is the empty handle.
    EXPECT_EQ(p.FindChild("ausente").ParentNode(), IXMLNode()); // nothing was added
}

TEST(Frame, TextsXmlCannotCarryAreRefusedNamingTheMember)
{
    struct Case {
        const char *name;
        QString value;
        bool accepted;
    };
    // Tab, line feed, carriage return and a proper surrogate pair are accepted. NUL, other C0
    // controls, lone surrogates and U+FFFF are refused.
    const Case cases[] = {
        {"tab, line feed and carriage return", QStringLiteral("a\tb\nc\rd"), true},
        {"a pair of surrogates (an emoji)", QString::fromUtf8("carro \xF0\x9F\x9A\x97"), true},
        {"NUL", QString(QChar(0)) + QStringLiteral("x"), false},
        {"control character", QStringLiteral("a\x01"), false},
        {"vertical tab", QStringLiteral("a\x0B"), false},
        {"unpaired high surrogate", QString(QChar(0xD83D)) + QStringLiteral("x"), false},
        {"unpaired low surrogate", QString(QChar(0xDE97)), false},
        {"U+FFFF", QString(QChar(0xFFFF)), false},
    };
    for (const Case &c : cases) {
        IXMLPedido p = parse("");
        // The same value goes through a text member and an attribute member, and each error must
        // name its own member.
        const QString textError = errorOf<EXMLDocError>([&] { p.set_numero(c.value); });
        const QString attrError = errorOf<EXMLDocError>([&] { p.set_versao(c.value); });
        if (c.accepted) {
            EXPECT_EQ(textError, QStringLiteral("(no error)")) << c.name;
            EXPECT_EQ(p.numero(), c.value) << c.name;
            EXPECT_EQ(attrError, QStringLiteral("(no error)")) << c.name;
        } else {
            EXPECT_TRUE(textError.contains(u"\"numero\"")) << c.name << textError.toStdString();
            EXPECT_TRUE(attrError.contains(u"\"versao\"")) << c.name << attrError.toStdString();
            // A refused write leaves numero empty.
            EXPECT_EQ(p.numero(), QString()) << c.name;
        }
    }
}
