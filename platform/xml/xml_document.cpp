#include "platform/xml/xml_document.h"

#include "platform/core/leitura_limitada.h"
#include "platform/xml/xml_document_data.h"
#include "platform/xml/xml_errors.h"
#include "platform/xml/xml_namespace.h"
#include "platform/xml/xml_scan.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace ombrexa {

// ---- list cursors

XmlDocData::ListCursor &XmlDocData::Cursor(pugi::xml_node_struct *host, const char *tag, bool anyNamespace)
{
    // The least recently used cursor gives way: a reader walking a long list while it reads a few small lists
    // inside each item keeps the long list's place, so reading item n does not walk items 0..n-1 again.
    ListCursor *oldest = &cursors[0];
    for (ListCursor &c : cursors) {
        if (c.host == host && c.anyNamespace == anyNamespace && c.tag && std::strcmp(c.tag, tag) == 0) {
            c.lastUse = ++cursorClock;
            return c;
        }
        if (c.lastUse < oldest->lastUse)
            oldest = &c;
    }
    *oldest = ListCursor{host, tag, anyNamespace, nullptr, -1, -1, ++cursorClock};
    return *oldest;
}

void XmlDocData::ChildrenChanged(pugi::xml_node_struct *host)
{
    for (ListCursor &c : cursors) {
        if (c.host == host)
            c = ListCursor{};
    }
    DropChildIndexes();
}

void XmlDocData::NodesRemoved()
{
    cursors.fill(ListCursor{});
    DropChildIndexes();
}

void XmlDocData::DropChildIndexes()
{
    for (ChildIndex &i : childIndexes) {
        i.parent = nullptr;
        i.lastUse = 0;
    }
}

// ---- loading

namespace {

TXMLParseResult failure(TXMLParseResult::Status status, const QString &message, qint64 offset = -1)
{
    TXMLParseResult r;
    r.status = status;
    r.message = message;
    r.offset = offset;
    return r;
}

QString syntaxText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_bad_pi: return QStringLiteral("instrução de processamento mal formada");
    case pugi::status_bad_comment: return QStringLiteral("comentário mal formado");
    case pugi::status_bad_cdata: return QStringLiteral("seção CDATA mal formada");
    case pugi::status_bad_doctype: return QStringLiteral("declaração de tipo de documento mal formada");
    case pugi::status_bad_pcdata: return QStringLiteral("texto mal formado");
    case pugi::status_bad_start_element: return QStringLiteral("marca de início mal formada");
    case pugi::status_bad_attribute: return QStringLiteral("atributo mal formado");
    case pugi::status_bad_end_element: return QStringLiteral("marca de fim mal formada");
    case pugi::status_end_element_mismatch: return QStringLiteral("marca de fim não corresponde à de início");
    case pugi::status_unrecognized_tag: return QStringLiteral("marca não reconhecida");
    case pugi::status_out_of_memory: return QStringLiteral("memória insuficiente");
    default: return QStringLiteral("erro de leitura");
    }
}

TXMLParseResult refusedDeclarations()
{
    return failure(TXMLParseResult::Refused,
                   QStringLiteral("Documento XML recusado: declarações DOCTYPE e ENTITY não são aceitas."));
}

TXMLParseResult tooDeep(int limit)
{
    return failure(TXMLParseResult::TooDeep,
                   QStringLiteral("Documento XML recusado: mais de %1 níveis de elementos.").arg(limit));
}

TXMLParseResult notWellFormed(const char *what, qint64 offset)
{
    return failure(TXMLParseResult::Syntax,
                   QStringLiteral("Documento XML inválido: %1 na posição %2.").arg(QString::fromUtf8(what)).arg(offset),
                   offset);
}

// Whether pugixml reads the bytes as Latin-1 when left to choose: it does so for a declaration naming "ISO-8859-1" or
// "latin1" (case ignored), and reads any other text without a byte-order mark as UTF-8.
bool declaresLatin1(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return false;
    const qsizetype end = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(end < 0 ? 0 : end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return false;
    const qsizetype quote = declaration.indexOf('=', at) + 1;
    const QByteArray value = declaration.mid(quote).trimmed();
    const auto is = [&](const char *name) {
        const qsizetype n = qsizetype(std::strlen(name));
        return value.size() == n + 2 && value.mid(1, n).compare(name, Qt::CaseInsensitive) == 0;
    };
    return quote > 0 && (is("iso-8859-1") || is("latin1"));
}

bool asciiMarkup(const QByteArray &bytes, pugi::xml_encoding encoding)
{
    if (encoding == pugi::encoding_utf8 || encoding == pugi::encoding_latin1)
        return true;
    // Without BOM and with no NUL among the first bytes the markup is ASCII-compatible.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    const int head = int(std::min<qsizetype>(bytes.size(), 4));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    for (int i = 0; i < head; ++i) {
        if (bytes[i] == '\0')
            return false;
    }
    return true;
}

// Deepest element nesting, walked without recursion so that hostile nesting cannot exhaust the stack.
int depthOf(const pugi::xml_document &doc, int limit)
{
    int depth = 0;
    int deepest = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element)
            deepest = std::max(deepest, depth + 1);
        if (deepest > limit)
            return deepest;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n.type() == pugi::node_document)
                return deepest;
        }
        if (n)
            n = n.next_sibling();
    }
    return deepest;
}

// Text in UTF-16 or UTF-32 that Qt recognises (by its byte-order mark, or by a first '<' without one) becomes UTF-8,
// so that the byte scan sees it as it sees any other document. False, the bytes untouched, when it is not such text.
bool widenedToUtf8(QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8)
        return false;
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    bytes = text.toUtf8();
    return true;
}

bool isText(pugi::xml_node n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

bool isBlank(const char *s)
{
    for (; *s; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    }
    return true;
}

pugi::xml_node firstElement(pugi::xml_node n)
{
    while (n && n.type() != pugi::node_element)
        n = n.next_sibling();
    return n;
}

// An element's text is the whole of its character data: each run of adjacent text and CDATA nodes (left apart by
// comments and processing instructions, which the tree does not keep) becomes one node holding the run's text, and a
// run of whitespace alone between elements goes, as it would in a document parsed without whitespace nodes. Walked
// without recursion, as depthOf.
void joinTexts(pugi::xml_document &doc)
{
    pugi::xml_node n = doc.document_element();
    while (n) {
        pugi::xml_node c = n.first_child();
        while (c) {
            if (!isText(c)) {
                c = c.next_sibling();
                continue;
            }
            pugi::xml_node last = c;
            bool blank = c.type() == pugi::node_pcdata && isBlank(c.value());
            std::string joined = c.value();
            for (pugi::xml_node t = c.next_sibling(); t && isText(t); t = t.next_sibling()) {
                blank = blank && t.type() == pugi::node_pcdata && isBlank(t.value());
                joined += t.value();
                last = t;
            }
            pugi::xml_node after = last.next_sibling();
            if (blank) {
                for (pugi::xml_node t = c; t != after;) {
                    pugi::xml_node next = t.next_sibling();
                    n.remove_child(t);
                    t = next;
                }
            } else if (c != last) {
                for (pugi::xml_node t = c.next_sibling(); t != after;) {
                    pugi::xml_node next = t.next_sibling();
                    n.remove_child(t);
                    t = next;
                }
                c.set_value(joined.c_str());
            }
            c = after;
        }
        // next element in document order
        if (pugi::xml_node child = firstElement(n.first_child())) {
            n = child;
            continue;
        }
        while (n && !firstElement(n.next_sibling())) {
            n = n.parent();
            if (n.type() == pugi::node_document)
                return;
        }
        if (n)
            n = firstElement(n.next_sibling());
    }
}

// The bytes become the document's own buffer, parsed in place: a text handed over whole is not copied again.
TXMLParseResult parseInto(XmlDocData &data, QByteArray bytes, pugi::xml_encoding encoding,
                          const TXMLLoadLimits &limits)
{
    data.NodesRemoved();
    data.doc.reset();
    data.buffer.clear();
    // Strings read from the former tree keep its mirror; the new tree's texts start one of their own.
    data.textMirror = QString();
    data.mirrored.clear();
    if (bytes.size() > limits.maxBytes)
        return failure(TXMLParseResult::TooLarge,
                       QStringLiteral("Documento XML recusado: %1 bytes, acima do limite de %2 bytes.")
                           .arg(bytes.size())
                           .arg(limits.maxBytes));
    // External entities and entity expansion have no place in an NF-e: refuse such input before parsing, and
    // hostile nesting too. Input in UTF-16 or UTF-32 is checked on the parsed tree instead.
    if (!asciiMarkup(bytes, encoding) && widenedToUtf8(bytes))
        encoding = pugi::encoding_utf8;
    const bool scanned = asciiMarkup(bytes, encoding);
    bool splitText = false;
    TXMLParseResult malformed;
    if (scanned) {
        const char *const begin = bytes.constData();
        const xmlscan::MarkupScan scan = xmlscan::ScanMarkup(begin, begin + bytes.size(), limits.maxDepth);
        if (scan.declarations)
            return refusedDeclarations();
        if (scan.depth > limits.maxDepth)
            return tooDeep(limits.maxDepth);
        // What the parser finds wrong is said first: a file that is no XML at all is told so, not by the first
        // control byte in it.
        const bool utf8 = encoding == pugi::encoding_utf8 || (encoding == pugi::encoding_auto && !declaresLatin1(bytes));
        if (const char *forbidden = xmlscan::FirstForbiddenCharacter(begin, begin + bytes.size(), utf8))
            malformed = notWellFormed("caractere que o XML não admite", forbidden - begin);
        else if (scan.malformed)
            malformed = notWellFormed(scan.problem, scan.malformed - begin);
        splitText = scan.splitText;
    }
    // Where comments, CDATA sections or processing instructions split some element's text, the whitespace between
    // them is part of it: it is parsed too, and the pieces are joined after parsing.
    unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;
    if (splitText)
        options |= pugi::parse_ws_pcdata;
    data.buffer = std::move(bytes);
    pugi::xml_parse_result parsed =
        data.doc.load_buffer_inplace(data.buffer.data(), size_t(data.buffer.size()), options, encoding);
    if (!parsed) {
        data.doc.reset();
        if (parsed.status == pugi::status_no_document_element)
            return failure(TXMLParseResult::Empty, QStringLiteral("Documento XML vazio: nenhum elemento raiz."));
        return failure(TXMLParseResult::Syntax,
                       QStringLiteral("Documento XML inválido: %1 na posição %2.")
                           .arg(syntaxText(parsed.status))
                           .arg(qint64(parsed.offset)),
                       qint64(parsed.offset));
    }
    int roots = 0;
    bool doctype = false;
    for (pugi::xml_node n = data.doc.first_child(); n; n = n.next_sibling()) {
        roots += n.type() == pugi::node_element;
        doctype |= n.type() == pugi::node_doctype;
    }
    if (!malformed) {
        data.doc.reset();
        return malformed;
    }
    if (doctype) { // a declaration in an encoding the byte scan above cannot see
        data.doc.reset();
        return refusedDeclarations();
    }
    if (roots != 1) {
        data.doc.reset();
        return failure(TXMLParseResult::Syntax, QStringLiteral("Documento XML inválido: mais de um elemento raiz."));
    }
    if (!scanned && depthOf(data.doc, limits.maxDepth) > limits.maxDepth) {
        data.doc.reset();
        return tooDeep(limits.maxDepth);
    }
    if (splitText)
        joinTexts(data.doc);
    return {};
}

XmlDocData &requireData(const std::shared_ptr<XmlDocData> &doc)
{
    if (!doc)
        throw EXMLDocError(QStringLiteral("Documento XML não criado."));
    return *doc;
}

} // namespace

IXMLDocument IXMLDocument::NewXMLDocument(const QString &version)
{
    auto data = std::make_shared<XmlDocData>();
    pugi::xml_node decl = data->doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value(version.toStdString().c_str());
    return IXMLDocument(std::move(data));
}

TXMLParseResult IXMLDocument::LoadFromXML(const QByteArray &bytes, const TXMLLoadLimits &limits) const
{
    return parseInto(requireData(m_doc), bytes, pugi::encoding_auto, limits);
}

void IXMLDocument::SetReadOnlyLookups(bool somenteLeitura) const
{
    XmlDocData &data = requireData(m_doc);
    data.readOnlyLookups = somenteLeitura;
    data.DropChildIndexes();
}

TXMLParseResult IXMLDocument::LoadFromXML(QStringView text, const TXMLLoadLimits &limits) const
{
    // The text is already decoded: whatever encoding its declaration names, its bytes here are UTF-8.
    return parseInto(requireData(m_doc), text.toUtf8(), pugi::encoding_utf8, limits);
}

TXMLParseResult IXMLDocument::LoadFromFile(const QString &path, const TXMLLoadLimits &limits) const
{
    XmlDocData &data = requireData(m_doc);
    data.NodesRemoved();
    data.doc.reset();
    QFileInfo info(path);
    if (info.exists() && info.size() > limits.maxBytes)
        return failure(TXMLParseResult::TooLarge,
                       QStringLiteral("Documento XML recusado: %1 bytes, acima do limite de %2 bytes.")
                           .arg(info.size())
                           .arg(limits.maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(TXMLParseResult::FileError,
                       QStringLiteral("Não foi possível abrir o arquivo XML [%1]: %2").arg(path, file.errorString()));
    // Read one byte beyond the limit so a file that grew after the size check is still refused.
    return parseInto(data, LeAteLimite(file, limits.maxBytes), pugi::encoding_auto, limits);
}

IXMLNode IXMLDocument::DocumentElement() const
{
    if (!m_doc)
        return {};
    pugi::xml_node root = m_doc->doc.document_element();
    return IXMLNode(m_doc, root.internal_object(), &TXMLNode);
}

QString IXMLDocument::Version() const
{
    if (!m_doc)
        return {};
    for (pugi::xml_node n = m_doc->doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration)
            return QString::fromUtf8(n.attribute("version").value());
    }
    return {};
}

QByteArray IXMLDocument::XMLUtf8() const
{
    if (!m_doc)
        return {};
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    m_doc->doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The declaration node of the tree is written as it stands; pugixml only adds none of its own.
    return writer.out;
}

QString IXMLDocument::XML() const
{
    return QString::fromUtf8(XMLUtf8());
}

IXMLNode IXMLDocument::BindRoot(const char *tag, const char *ns, const TXMLClass *cls) const
{
    XmlDocData &data = requireData(m_doc);
    pugi::xml_node root = data.doc.document_element();
    if (!root) {
        root = data.doc.append_child(tag);
        root.append_attribute("xmlns").set_value(ns);
        data.ChildrenChanged(data.doc.internal_object());
    }
    const bool matches = xmlns::NameMatches(root.name(), tag) &&
                         (*ns == '\0' || xmlns::SameNamespace(ns, xmlns::NamespaceOf(root)));
    return IXMLNode(m_doc, root.internal_object(), matches ? cls : &TXMLNode);
}

} // namespace ombrexa
