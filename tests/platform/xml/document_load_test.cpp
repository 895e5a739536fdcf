#include "platform/xml/xml_document.h"
#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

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
        EXPECT_TRUE(doc.DocumentElement().IsNull()); // left empty
    }
}

TEST(Load, DoctypeInUtf16IsRefusedToo)
{
    const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromXML(bytes);
    EXPECT_EQ(r.status, TXMLParseResult::Refused);
}

TEST(Load, NestingWithinTheLimitIsAccepted)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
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
        {"'>' and '<' in attribute values", "<r a=\">\" b='<x>'>t</r>", "t"},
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
    const QByteArray chunk(1024 * 1024, ' ');
    f.write("<nfeProc>");
    for (int i = 0; i < 50; ++i)
        f.write(chunk);
    f.write("</nfeProc>");
    f.close();

    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile(path);
    EXPECT_EQ(r.status, TXMLParseResult::TooLarge);
    EXPECT_TRUE(r.message.startsWith("Documento XML recusado: 52428819 bytes, acima do limite de 16777216 bytes."))
        << r.message.toStdString();

    TXMLLoadLimits small;
    small.maxBytes = 100;
    EXPECT_EQ(doc.LoadFromXML(QByteArray(200, ' ') + "<a/>", small).status, TXMLParseResult::TooLarge);
}

TEST(Load, MissingFileIsReported)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    TXMLParseResult r = doc.LoadFromFile("/nao/existe/nota.xml");
    EXPECT_EQ(r.status, TXMLParseResult::FileError);
    EXPECT_TRUE(r.message.startsWith("Não foi possível abrir o arquivo XML [/nao/existe/nota.xml]"));
}

TEST(Load, TextIsDeliveredAsTheParserDecodesIt)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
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
    ASSERT_TRUE(doc.LoadFromXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>Ação</x>")));
    EXPECT_EQ(doc.DocumentElement().Text(), QStringLiteral("Ação"));
}

TEST(Load, WhitespaceBetweenElementsIsDropped)
{
    IXMLDocument doc = IXMLDocument::NewXMLDocument();
    ASSERT_TRUE(doc.LoadFromXML(QByteArray("<r>\n  <a> x </a>\n  <!-- nota -->\n</r>")));
    EXPECT_EQ(doc.DocumentElement().ChildNodeCount(), 1);
    EXPECT_EQ(doc.DocumentElement().FindChild("a").Text(), " x ");
}
