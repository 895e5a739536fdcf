/*
 * Covers loading of IXMLDocument from bytes, from a QString and from a file. Each load returns a
 * TXMLParseResult whose truth, status, message and offset describe the outcome. The cases refuse
 * DOCTYPE and ENTITY declarations, nesting beyond 256 levels, oversized input, syntax faults,
 * characters and references XML does not allow, and markup out of place, and every failed load
 * leaves the document element null. Accepting cases show how text is decoded, how whitespace
 * between elements is dropped and how character data split by comments, CDATA or instructions is
 * joined. Many inputs are run as bytes, as a QString and as UTF-16 LE with a byte-order mark, and
 * the same status is expected each time.
 */
#include "platform/xml/xml_document.h"
#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

// Builds depth nested elements. The reserve is exact, 3 bytes for "<a>" and 4 for "</a>" per
// level: nested(2) is "<a><a></a></a>", 14 bytes.
QByteArray nested(int depth)
{
    QByteArray text;
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

} // namespace

TEST(Load, HostileOrBrokenInputFailsWithAMessage)
{
    struct Case {
        const char *name;
        QByteArray text;
        TXMLParseResult::Status status;
        const char *message;
    };
    // The entity case is refused at its declaration, before any expansion. The mismatch is
    // reported at 12, the 'n' of "</nfe>", after '<' and '/' at 10 and 11. For the last case only
    // a non-empty message is required.
    const Case cases[] = {
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE nfe SYSTEM \"file:///etc/passwd\"><nfe/>", TXMLParseResult::Refused,
         "Documento XML recusado: declarações DOCTYPE e ENTITY não são aceitas."},
        {"entity expansion",
         "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>",
         TXMLParseResult::Refused, "Documento XML recusado: declarações DOCTYPE e ENTITY não são aceitas."},
        {"deep nesting", nested(5000), TXMLParseResult::TooDeep,
         "Documento XML recusado: mais de 256 níveis de elementos."},
        {"unclosed element", "<nfe><ide></nfe>", TXMLParseResult::Syntax,
         "Documento XML inválido: marca de fim não corresponde à de início na posição 12."},
        {"empty text", "", TXMLParseResult::Empty, "Documento XML vazio: nenhum elemento raiz."},
        {"only a declaration", "<?xml version=\"1.0\"?>", TXMLParseResult::Empty, "Documento XML vazio: nenhum elemento raiz."},
        {"two roots", "<a/><b/>", TXMLParseResult::Syntax, "Documento XML inválido: mais de um elemento raiz."},
        {"not xml", "PK\x03\x04 zip", TXMLParseResult::Empty, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        TXMLParseResult r = doc.LoadFromXML(c.text);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.status, c.status);
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(r.message.isEmpty());
        }
        // A failed load leaves no root behind.
        EXPECT_TRUE(doc.DocumentElement().IsNull()); // left empty
    }
}

TEST(Load, DoctypeInUtf16IsRefusedToo)
{
    const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>");
    // The bytes are a byte-order mark followed by the QString's code units, so the check for
    // declarations also runs on UTF-16 input.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromXML(bytes);
    EXPECT_EQ(r.status, TXMLParseResult::Refused);
}

TEST(Load, NestingWithinTheLimitIsAccepted)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // The limit is inclusive: 256 levels load and 257 are refused.
    EXPECT_TRUE(doc.LoadFromXML(nested(256)));
    EXPECT_EQ(doc.LoadFromXML(nested(257)).status, TXMLParseResult::TooDeep);
    // the same in UTF-16, checked on the parsed tree
    const QString text = QString::fromLatin1(nested(300));
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(doc.LoadFromXML(utf16).status, TXMLParseResult::TooDeep);
}

TEST(Load, MarkupLookalikesInTextAreNotDeclarations)
{
    struct Case {
        const char *name;
        const char *xml;
        const char *text;
    };
    const Case cases[] = {
        {"'>' and \"&lt;\" in attribute values", "<r a=\">\" b='&lt;x>'>t</r>", "t"},
        {"declaration text inside CDATA", "<r><![CDATA[<!DOCTYPE x><a><b>]]></r>", "<!DOCTYPE x><a><b>"},
        {"declaration text inside a comment", "<r><!-- <!ENTITY x 'y'> -->t</r>", "t"},
        {"processing instruction", "<?xml version=\"1.0\"?><?estilo a > b?><r>t</r>", "t"},
        {"many empty siblings", "<r><a/><a/><a/><a/></r>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        TXMLParseResult r = doc.LoadFromXML(QByteArray(c.xml));
        ASSERT_TRUE(r) << r.message.toStdString();
        // The root's text is compared only when it has at most one child. The case with four empty
        // siblings checks only that it loads.
        if (doc.DocumentElement().ChildNodeCount() <= 1) {
            EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf8(c.text));
        }
    }
}

TEST(Load, OversizedFileIsRefusedWithoutReadingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("grande.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds 9 bytes of start tag, 50 chunks of 1048576 spaces and 10 bytes of end tag:
    // 52428800 + 19 = 52428819 bytes. The default limit is 16777216.
    const QByteArray chunk(1024 * 1024, ' ');
    f.write("<nfeProc>");
    for (int i = 0; i < 50; ++i)
        f.write(chunk);
    f.write("</nfeProc>");
    f.close();

    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile(path);
    EXPECT_EQ(r.status, TXMLParseResult::TooLarge);
    // startsWith because the message may go on after the sizes.
    EXPECT_TRUE(r.message.startsWith("Documento XML recusado: 52428819 bytes, acima do limite de 16777216 bytes."))
        << r.message.toStdString();

    TXMLLoadLimits small;
    // A limits object overrides the default. 204 bytes exceed the 100 allowed, even though the
    // text is well-formed.
    small.maxBytes = 100;
    EXPECT_EQ(doc.LoadFromXML(QByteArray(200, ' ') + "<a/>", small).status, TXMLParseResult::TooLarge);
}

TEST(Load, MissingFileIsReported)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile("/nao/existe/nota.xml");
    EXPECT_EQ(r.status, TXMLParseResult::FileError);
    // The message carries the path in brackets and may go on after it.
    EXPECT_TRUE(r.message.startsWith("Não foi possível abrir o arquivo XML [/nao/existe/nota.xml]"));
}

TEST(Load, TextIsDeliveredAsTheParserDecodesIt)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Three encodings of the same text must give the same characters: the reference to 231 and
    // &amp; are decoded, and the double space is kept.
    const Case cases[] = {
        {"utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x>Ação  e&#231;&amp;</x>"},
        {"utf-8 with BOM", "\xEF\xBB\xBF<x>Ação  e&#231;&amp;</x>"},
        {"latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>A\xE7\xE3o  e&#231;&amp;</x>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        ASSERT_TRUE(doc.LoadFromXML(c.bytes));
        EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("Ação  eç&"));
    }
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // The QString overload takes the text as already decoded, so the Latin-1 declaration does not
    // change "Ação".
    ASSERT_TRUE(doc.LoadFromXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>Ação</x>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("Ação"));
}

TEST(Load, WhitespaceBetweenElementsIsDropped)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // The whitespace-only text between elements and the comment at root level are both dropped,
    // leaving one child, while the spaces inside a are kept.
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<r>\n  <a> x </a>\n  <!-- nota -->\n</r>")));
    EXPECT_EQ(doc.DocumentElement().ChildNodeCount(), 1);
    EXPECT_EQ(doc.DocumentElement().FindChild("a").Text(), " x ");
}

namespace {

// The bytes of the text in UTF-16 LE after its byte-order mark.
QByteArray utf16le(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

// pugixml would end the text at "&#0;" and keep "&nbsp;" as text: neither is XML, so the document is refused, in text
// and in attribute values, whichever way it is handed over.
TEST(Load, ReferencesXmlDoesNotAllowAreRefused)
{
    const char *const caractere = "referência a caractere que o XML não admite";
    const char *const entidade = "referência a entidade não definida";
    struct Case {
        const char *reference;
        const char *what;
    };
    const Case cases[] = {
        {"&#0;", caractere},      {"&#x0;", caractere},     {"&#1;", caractere},        {"&#8;", caractere},
        {"&#x0B;", caractere},    {"&#12;", caractere},     {"&#x1F;", caractere},      {"&#xD800;", caractere},
        {"&#57343;", caractere},  {"&#xFFFE;", caractere},  {"&#65535;", caractere},    {"&#x110000;", caractere},
        {"&#1114112;", caractere}, {"&#99999999999999999999;", caractere}, {"&#;", caractere}, {"&#x;", caractere},
        {"&#12a;", caractere},    {"&#x1G;", caractere},    {"&#X41;", caractere},      {"&#65", caractere},
        {"&nbsp;", entidade},     {"&eacute;", entidade},   {"&AMP;", entidade},        {"&amp", entidade},
        {"& ", entidade},         {"&", entidade},
    };
    for (const Case &c : cases) {
        for (const bool inAttribute : {false, true}) {
            SCOPED_TRACE(std::string(c.reference) + (inAttribute ? " in an attribute" : " in text"));
            const QByteArray head = inAttribute ? "<r><a v=\"x" : "<r><a>x";
            const QByteArray xml = head + c.reference + (inAttribute ? "y\"/></r>" : "y</a></r>");
            const QString message =
                QStringLiteral("Documento XML inválido: %1 na posição %2.").arg(QString::fromUtf8(c.what)).arg(head.size());
            IXMLDocument doc = IXMLDocument::NewXMLDocument();
            // The byte and QString loads must agree on message and offset, which holds here
            // because head is ASCII, so bytes and characters count alike.
            for (const TXMLParseResult &r : {doc.LoadFromXML(xml), doc.LoadFromXML(QString::fromUtf8(xml))}) {
                EXPECT_EQ(r.status, TXMLParseResult::Syntax);
                EXPECT_EQ(r.message, message);
                EXPECT_EQ(r.offset, head.size());
                EXPECT_TRUE(doc.DocumentElement().IsNull());
            }
            // For UTF-16 only the status is checked.
            EXPECT_EQ(doc.LoadFromXML(utf16le(xml)).status, TXMLParseResult::Syntax) << "UTF-16";
        }
    }
}

TEST(Load, ReferencesToCharactersOfXmlAndThePredefinedEntitiesRead)
{
    struct Case {
        const char *reference;
        QString text;
    };
    // The edges of the allowed ranges read: D7FF and E000 on either side of the surrogates, 10000,
    // and 10FFFF at the top. Leading zeros are allowed as well.
    const Case cases[] = {
        {"&#9;", QStringLiteral("\t")},          {"&#xA;", QStringLiteral("\n")},
        {"&#13;", QStringLiteral("\r")},         {"&#32;", QStringLiteral(" ")},
        {"&#231;", QStringLiteral("ç")},         {"&#x20AC;", QStringLiteral("€")},
        {"&#xD7FF;", QString(QChar(0xD7FF))},    {"&#xE000;", QString(QChar(0xE000))},
        {"&#xfffd;", QString(QChar(0xFFFD))},    {"&#x10000;", QString::fromUcs4(U"\U00010000")},
        {"&#1114111;", QString::fromUcs4(U"\U0010FFFF")}, {"&#0000065;", QStringLiteral("A")},
        {"&lt;", QStringLiteral("<")},           {"&gt;", QStringLiteral(">")},
        {"&amp;", QStringLiteral("&")},          {"&apos;", QStringLiteral("'")},
        {"&quot;", QStringLiteral("\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reference);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        // Each reference goes into both an attribute value and text, with x and y around it in the
        // text so nothing next to it is lost.
        const QByteArray xml = QByteArray("<r v=\"") + c.reference + "\">x" + c.reference + "y</r>";
        const TXMLParseResult r = doc.LoadFromXML(xml);
        ASSERT_TRUE(r) << r.message.toStdString();
        EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("x") + c.text + QStringLiteral("y"));
        // attribute values are normalised: tab, line feed and carriage return referenced stay as they are
        EXPECT_EQ(doc.DocumentElement().Attribute("v"), c.text);
    }
}

// Inside comments, CDATA sections and processing instructions a reference is no reference: only text.
TEST(Load, ReferenceLookalikesOutOfTextAreNotChecked)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // Only the CDATA section adds to the root's text, so its reference lookalikes come back
    // literally.
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<?pi &#0;?><!-- &nbsp; --><r><![CDATA[&#0;&nbsp; & ]]><!-- & --></r>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("&#0;&nbsp; & "));
}

// An element's text is all of its character data: text and CDATA sections joined, comments and processing
// instructions left out, the whitespace between them kept; whitespace alone between elements still goes.
TEST(Load, TextSplitByCommentsCdataOrInstructionsIsReadWhole)
{
    struct Case {
        const char *name;
        const char *xml;
        const char *text;
    };
    // Blanks next to only comments are dropped, as in "blanks around a comment". Blanks joined to
    // CDATA or text are kept, so "blanks before a CDATA section" gives two spaces and then B.
    const Case cases[] = {
        {"comment", "<r><a>FILTRO <!-- x -->DE OLEO</a></r>", "FILTRO DE OLEO"},
        {"CDATA beside text", "<r><a>JUNTA <![CDATA[M&M <1/2>]]> TAMPA</a></r>", "JUNTA M&M <1/2> TAMPA"},
        {"processing instruction", "<r><a>A<?pi x?>B</a></r>", "AB"},
        {"comment first", "<r><a><!-- x -->AB</a></r>", "AB"},
        {"comment last", "<r><a>AB<!-- x --></a></r>", "AB"},
        {"only a comment", "<r><a><!-- x --></a></r>", ""},
        {"blanks around a comment", "<r><a>  <!-- x -->  </a></r>", ""},
        {"blanks between CDATA sections", "<r><a><![CDATA[A]]> <![CDATA[B]]></a></r>", "A B"},
        {"blanks before a CDATA section", "<r><a> <!-- x --> <![CDATA[B]]></a></r>", "  B"},
        {"CDATA of blanks", "<r><a><![CDATA[ ]]><!-- x --></a></r>", " "},
        {"many pieces", "<r><a>1<!--a-->2<![CDATA[3]]><?p?>4<!--b--><![CDATA[]]>5</a></r>", "12345"},
        {"references among the pieces", "<r><a>&lt;<!--x-->&#231;</a></r>", "<ç"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &bytes : {QByteArray(c.xml), utf16le(c.xml)}) {
            IXMLDocument doc = IXMLDocument::NewXMLDocument();
            const TXMLParseResult r = doc.LoadFromXML(bytes);
            ASSERT_TRUE(r) << r.message.toStdString();
            const IXMLNode a = doc.DocumentElement().FindChild("a");
            EXPECT_EQ(a.Text(), QString::fromUtf8(c.text));
            // The pieces are joined into at most one text node at load time, and none when nothing
            // remains.
            EXPECT_LE(a.ChildNodeCount(), 1);
            doc.SetReadOnlyLookups(true);
            EXPECT_EQ(doc.DocumentElement().FindChild("a").Text(), QString::fromUtf8(c.text)) << "read-only";
        }
    }
    // Whitespace between elements goes as in any other document, comments or not; mixed content stays mixed.
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<r>\n  <!-- a -->\n  <a>1<!--x-->2</a>\n  <b>x<c/>y<!--z-->w</b>\n</r>")));
    // The root-level comment and blanks go, leaving a and b. In b the comment disappears and y and
    // w join, giving the three children x, c and yw.
    EXPECT_EQ(doc.DocumentElement().ChildNodeCount(), 2);
    EXPECT_EQ(doc.DocumentElement().FindChild("a").Text(), "12");
    EXPECT_EQ(doc.DocumentElement().FindChild("b").ChildNodeCount(), 3);
    doc.DocumentElement().FindChild("a").SetText("novo");
    // SetText replaces the joined text of a, and serialising shows b's text joined as "yw".
    EXPECT_EQ(doc.XML(), "<r><a>novo</a><b>x<c/>yw</b></r>");
}

// Written as they are, the characters XML does not have are refused as their references are (a NUL used to end the
// document where it stood); tab, line feed and carriage return are text. Anywhere: in text, attribute values,
// comments and CDATA sections alike.
TEST(Load, CharactersXmlDoesNotHaveWrittenAsTheyAreAreRefused)
{
    struct Case {
        const char *name;
        QByteArray xml;
        qint64 offset;
    };
    // Each offset is the byte of the bad character, for example 19 after "<r>" (3) and sixteen
    // letters. The NUL case has -1, so its message is not compared.
    const Case cases[] = {
        {"NUL in text", QByteArray("<r><a>x\0y</a></r>", 17), -1}, // the parser says first that the text ends there
        {"U+0001 in text", "<r><a>x\x01y</a></r>", 7},
        {"U+000B in an attribute", "<r><a v=\"x\x0By\"/></r>", 10},
        {"U+001F in a comment", "<r><!-- \x1F --></r>", 8},
        {"U+000C in CDATA", "<r><![CDATA[\x0C]]></r>", 12},
        {"U+0008 after eight bytes of text", "<r>abcdefghijklmnop\x08</r>", 19},
        {"U+FFFE", "<r>x\xEF\xBF\xBE</r>", 4},
        {"U+FFFF", "<r>\xEF\xBF\xBF</r>", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        for (const TXMLParseResult &r : {doc.LoadFromXML(c.xml), doc.LoadFromXML(QString::fromUtf8(c.xml))}) {
            EXPECT_EQ(r.status, TXMLParseResult::Syntax);
            if (c.offset >= 0) {
                EXPECT_EQ(r.message, QStringLiteral("Documento XML inválido: caractere que o XML não admite na posição %1.")
                                         .arg(c.offset));
            }
            EXPECT_TRUE(doc.DocumentElement().IsNull());
        }
    }
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    // Carriage return plus line feed reads as one line feed in text, a tab in an attribute value
    // becomes a space, and the two trailing characters are allowed and kept.
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<r v=\"a\tb\">\r\n\tx\ty\r\n \xEF\xBF\xBD\xEF\xBB\xBF</r>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("\n\tx\ty\n ") + QChar(0xFFFD) + QChar(0xFEFF));
    EXPECT_EQ(doc.DocumentElement().Attribute("v"), "a b");
    // In Latin-1 those bytes are three letters.
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xEF\xBF\xBF</r>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("ï¿¿"));
}

namespace {

// Attributes enough to have a start tag's names sorted rather than compared in pairs, the last one given.
QByteArray manyAttributes(const char *last)
{
    // 20 attributes a0 to a19 come before the given one, 21 names in all.
    QByteArray xml = "<r";
    for (int i = 0; i < 20; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    return xml + ' ' + last + "/>";
}

} // namespace

// Markup XML 1.0 does not allow where it stands, which pugixml reads anyway: "]]>" in text out of a CDATA section, '<'
// in an attribute value, an attribute written twice on one element. The place told is where the fault starts.
TEST(Load, MarkupOutOfPlaceIsRefused)
{
    const char *const fimCdata = "\"]]>\" fora de seção CDATA";
    const char *const menor = "\"<\" em valor de atributo";
    const char *const repetido = "atributo repetido";
    struct Case {
        const char *name;
        QByteArray xml;
        const char *what;
        qint64 offset;
    };
    const QByteArray many = manyAttributes("a7=\"x\"");
    // The offset is where the fault begins: the first ']' of "]]>", the '<' in a value, or the
    // start of the repeated name. For "]]]>" that is 4, and after "<![CDATA[x]]>" it is 16. When
    // two faults occur, the one earlier in the text is reported.
    const Case cases[] = {
        {"]]> in text", "<r><a>x]]>y</a></r>", fimCdata, 7},
        {"]]> alone as a text", "<r>]]></r>", fimCdata, 3},
        {"]]> after a third ]", "<r>]]]></r>", fimCdata, 4},
        {"]]> right after a CDATA section", "<r><![CDATA[x]]>]]></r>", fimCdata, 16},
        {"]]> after a comment holding one", "<r><!-- ]]> -->t]]></r>", fimCdata, 16},
        {"]]> after an attribute value holding one", "<r a=\"]]>\">]]></r>", fimCdata, 11},
        {"]]> before the root", "]]><r/>", fimCdata, 0},
        {"< in a value", "<r><a v=\"x<y\"/></r>", menor, 10},
        {"< alone in a value in apostrophes", "<r a='<'/>", menor, 6},
        {"< in the last of three values", "<r a=\"1\" b=\"2\" c=\"3<\"></r>", menor, 19},
        {"< of an element in a value", "<r a=\"<b/>\"/>", menor, 6},
        {"the same attribute twice", "<r><a v=\"1\" v=\"2\"/></r>", repetido, 12},
        {"twice, blanks around '='", "<r><a v = \"1\"\n\tw='2' v\t=\t'1'></a></r>", repetido, 21},
        {"twice with a prefix", "<r xmlns:p=\"u\"><a p:v=\"1\" p:v=\"1\"/></r>", repetido, 26},
        {"xmlns twice", "<r xmlns=\"u\" xmlns=\"u\"/>", repetido, 13},
        {"twice among many", many, repetido, many.lastIndexOf("a7=")},
        {"< before a repeated name", "<r a=\"<\" a=\"1\"/>", menor, 6},
        {"a repeated name before <", "<r a=\"1\" a=\"2\" b=\"<\"/>", repetido, 9},
        {"&nbsp; before ]]>", "<r>&nbsp;]]></r>", "referência a entidade não definida", 3},
        {"]]> before &nbsp;", "<r>]]>&nbsp;</r>", fimCdata, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message =
            QStringLiteral("Documento XML inválido: %1 na posição %2.").arg(QString::fromUtf8(c.what)).arg(c.offset);
        IXMLDocument doc = IXMLDocument::NewXMLDocument();
        for (const TXMLParseResult &r : {doc.LoadFromXML(c.xml), doc.LoadFromXML(QString::fromUtf8(c.xml))}) {
            EXPECT_EQ(r.status, TXMLParseResult::Syntax);
            EXPECT_EQ(r.message, message);
            EXPECT_EQ(r.offset, c.offset);
            EXPECT_TRUE(doc.DocumentElement().IsNull());
        }
        // For UTF-16 only the status is checked.
        EXPECT_EQ(doc.LoadFromXML(utf16le(c.xml)).status, TXMLParseResult::Syntax) << "UTF-16";
    }
}

// What is near those faults but XML allows stays readable, and markup-like text where markup is not read (comments,
// CDATA sections, processing instructions, the declaration) is never checked as markup.
TEST(Load, MarkupLikeTheRefusedButAllowedReads)
{
    struct Case {
        const char *name;
        QByteArray xml;
        const char *attribute; // the root's attribute read, or nullptr for the root's text
        const char *value;
    };
    // Names count as repeats only when they are written exactly alike. a, A, ab and b differ, as
    // do p:a, q:a and a, and the 21 distinct names take the sorted path without a false repeat.
    const Case cases[] = {
        {"'>' alone in text", "<r>a > b</r>", nullptr, "a > b"},
        {"]] not followed by '>'", "<r>a]]b] ]] >]]</r>", nullptr, "a]]b] ]] >]]"},
        {"]]&gt;", "<r>]]&gt;</r>", nullptr, "]]>"},
        {"]] before a comment", "<r>]]<!-- x --></r>", nullptr, "]]"},
        {"] > apart", "<r>]>]]</r>", nullptr, "]>]]"},
        {"CDATA ending in ]]]]>", "<r><![CDATA[a]]]]></r>", nullptr, "a]]"},
        {"CDATA section then text", "<r><![CDATA[a]]>]]<![CDATA[]]>b</r>", nullptr, "a]]b"},
        {"]]> in a comment", "<r><!-- ]]> -->t</r>", nullptr, "t"},
        {"]]> in a processing instruction", "<r><?p ]]>?>t</r>", nullptr, "t"},
        {"markup in CDATA", "<r><![CDATA[<a b=\"<\" b='1'>]]></r>", nullptr, "<a b=\"<\" b='1'>"},
        {"markup in a comment", "<!-- <a b=\"<\" b='1'> ]]> --><r>t</r>", nullptr, "t"},
        {"markup in a processing instruction", "<?p a=\"<\" a=\"1\"?><r>t</r>", nullptr, "t"},
        {"a full declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r>t</r>", nullptr, "t"},
        {"]]> in a value", "<r a=\"]]>\"/>", "a", "]]>"},
        {"'>' in a value", "<r a=\"x>y\"/>", "a", "x>y"},
        {"&lt; in a value", "<r a='&lt;x&gt;'/>", "a", "<x>"},
        {"quotes inside the other quotes", "<r a=\"it's\" b='say \"x\"'/>", "b", "say \"x\""},
        {"names that differ in case or length", "<r a=\"1\" A=\"2\" ab=\"3\" b=\"4\"/>", "ab", "3"},
        {"one local name under two prefixes", "<r xmlns:p=\"u\" xmlns:q=\"v\" p:a=\"1\" q:a=\"2\" a=\"3\"/>", "q:a", "2"},
        {"a prefix declared and an attribute of its name", "<r xmlns:a=\"u\" a=\"1\"/>", "a", "1"},
        {"the same name on two elements", "<r a=\"1\"><s a=\"2\"/></r>", "a", "1"},
        {"many names, none twice", manyAttributes("a20=\"x\""), "a20", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &bytes : {c.xml, utf16le(c.xml)}) {
            IXMLDocument doc = IXMLDocument::NewXMLDocument();
            const TXMLParseResult r = doc.LoadFromXML(bytes);
            ASSERT_TRUE(r) << r.message.toStdString();
            const IXMLNode root = doc.DocumentElement();
            // Reads the named attribute when one is given, and the root's text otherwise.
            EXPECT_EQ(c.attribute ? root.Attribute(c.attribute) : root.Text(), QString::fromUtf8(c.value));
        }
    }
}
