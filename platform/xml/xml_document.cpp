#include "platform/xml/xml_document.h"

#include "platform/core/leitura_limitada.h"
#include "platform/xml/xml_document_data.h"
#include "platform/xml/xml_errors.h"
#include "platform/xml/xml_namespace.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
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

// What a single pass over the raw text finds before any parsing: declarations that would bring in entities,
// and the deepest element nesting. Works for encodings where markup is ASCII (UTF-8, Latin-1); text and CDATA
// are skipped, quoted attribute values may hold '>'. Malformed markup simply ends the scan: the parser reports it.
struct MarkupScan {
    bool declarations = false;
    int depth = 0;
};

// The next byte c from p, or nullptr: the distances between markup are mostly a few bytes, where a plain loop beats
// a call to memchr; longer texts still go to it.
inline const char *nextByte(const char *p, const char *end, char c)
{
    for (const char *stop = end - p > 32 ? p + 32 : end; p < stop; ++p) {
        if (*p == c)
            return p;
    }
    return p < end ? static_cast<const char *>(std::memchr(p, c, size_t(end - p))) : nullptr;
}

MarkupScan scanMarkup(const char *p, const char *end, int depthLimit)
{
    MarkupScan scan;
    int depth = 0;
    auto find = [&](const char *from, const char *what) -> const char * {
        const size_t n = std::strlen(what);
        for (const char *q = from; q + n <= end; ++q) {
            q = static_cast<const char *>(std::memchr(q, what[0], size_t(end - q)));
            if (!q || q + n > end)
                return nullptr;
            if (std::memcmp(q, what, n) == 0)
                return q;
        }
        return nullptr;
    };
    while (p < end) {
        p = nextByte(p, end, '<');
        if (!p || p + 1 >= end)
            break;
        const char next = p[1];
        if (next == '!') {
            if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                p = find(p + 4, "-->");
            } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
                p = find(p + 9, "]]>");
            } else {
                scan.declarations = true; // <!DOCTYPE, <!ENTITY, <!ELEMENT, <!ATTLIST
                return scan;
            }
            if (!p)
                break;
            continue;
        }
        if (next == '?') {
            p = find(p + 2, "?>");
            if (!p)
                break;
            continue;
        }
        if (next == '/') {
            --depth;
            p = nextByte(p, end, '>');
            if (!p)
                break;
            continue;
        }
        // A start tag: find its '>' outside quoted values; "/>" closes it at once.
        const char *q = p + 1;
        char quote = 0;
        for (; q < end; ++q) {
            if (quote) {
                q = nextByte(q, end, quote);
                if (!q)
                    break;
                quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        if (!q || q >= end)
            break;
        if (q[-1] != '/') {
            ++depth;
            scan.depth = std::max(scan.depth, depth);
            if (scan.depth > depthLimit)
                return scan;
        } else {
            scan.depth = std::max(scan.depth, depth + 1);
        }
        p = q + 1;
    }
    return scan;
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
    const bool scanned = asciiMarkup(bytes, encoding);
    if (scanned) {
        const MarkupScan scan = scanMarkup(bytes.constData(), bytes.constData() + bytes.size(), limits.maxDepth);
        if (scan.declarations)
            return refusedDeclarations();
        if (scan.depth > limits.maxDepth)
            return tooDeep(limits.maxDepth);
    }
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;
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
