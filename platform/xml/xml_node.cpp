#include "platform/xml/xml_node.h"

#include "platform/xml/xml_document.h"
#include "platform/xml/xml_document_data.h"
#include "platform/xml/xml_errors.h"
#include "platform/xml/xml_namespace.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>
#include <string>

namespace ombrexa {

namespace {

pugi::xml_node wrap(pugi::xml_node_struct *n)
{
    return pugi::xml_node(n);
}

// pugixml's handle is one pointer, and its accessors are calls into the library: reading the pointer through a
// derived view keeps the test for an empty node and the node's identity inline.
struct RawNode : pugi::xml_node {
    explicit RawNode(pugi::xml_node n) : pugi::xml_node(n) {}
    pugi::xml_node_struct *get() const { return _root; }
};

inline pugi::xml_node_struct *raw(pugi::xml_node n)
{
    return RawNode(n).get();
}

QString fromUtf8(const char *s)
{
    return QString::fromUtf8(s);
}

std::string toUtf8(const QString &s)
{
    return s.toStdString();
}

[[noreturn]] void singleTextNodeError(pugi::xml_node node)
{
    throw EXMLDocError(QStringLiteral("Element \"%1\" does not contain a single text node").arg(fromUtf8(node.name())));
}

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool isText(pugi::xml_node n)
{
    const pugi::xml_node_type type = n.type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// The text as a string sharing the document's text mirror: no allocation per text. Texts outside the parsed
// buffer (written ones, or a buffer the parser converted) and malformed UTF-8 take the ordinary conversion.
QString sharedText(XmlDocData &data, const char *s)
{
    if (!*s)
        return QString();
    const char *base = data.buffer.constData();
    const qsizetype at = s - base;
    if (s < base || at >= data.buffer.size())
        return fromUtf8(s);
    if (data.textMirror.isNull()) {
        data.textMirror = QString(data.buffer.size() + 1, Qt::Uninitialized);
        data.mirrored.assign(size_t(data.buffer.size()), false);
    }
    if (data.mirrored[size_t(at)])
        return fromUtf8(s);
    QString::DataPointer &mirror = data.textMirror.data_ptr();
    char16_t *const start = mirror.data() + at;
    char16_t *out = start;
    // ASCII, nearly all of an NF-e, is copied here; from the first other byte on, Qt's own decoding takes over, so
    // that every text reads exactly as QString::fromUtf8 reads it (which drops a byte-order mark that opens the
    // text, and only then). Text it would have to repair takes that conversion instead.
    const char *p = s;
    for (; *p && static_cast<unsigned char>(*p) < 0x80; ++p)
        *out++ = char16_t(*p);
    if (*p) {
        QStringDecoder::Flags modo = QStringDecoder::Flag::Stateless;
        if (p != s)
            modo |= QStringDecoder::Flag::ConvertInitialBom; // a mark after the text's start is a character
        QStringDecoder utf8(QStringDecoder::Utf8, modo);
        out = reinterpret_cast<char16_t *>(utf8.appendToBuffer(reinterpret_cast<QChar *>(out), QByteArrayView(p)));
        if (utf8.hasError())
            return fromUtf8(s);
    }
    *out = 0;
    data.mirrored[size_t(at)] = true;
    mirror.d_ptr()->ref();
    return QString(QString::DataPointer(mirror.d_ptr(), start, out - start));
}

const char *readText(pugi::xml_node node)
{
    pugi::xml_node first = node.first_child();
    if (!raw(first))
        return "";
    if (!isText(first) || raw(first.next_sibling()))
        singleTextNodeError(node);
    return first.value();
}

// XML 1.0 carries no control character but tab, line feed and carriage return, and no unpaired surrogate; such a
// text would otherwise be cut (NUL), mangled by the UTF-8 conversion or written into a document no one can read.
void requireXmlText(const char *where, const QString &value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        bool ok = c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
        if (QChar::isHighSurrogate(c)) {
            ok = i + 1 < value.size() && value.at(i + 1).isLowSurrogate();
            i += ok ? 1 : 0;
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            ok = false;
        }
        if (!ok)
            throw EXMLDocError(QStringLiteral("O texto de \"%1\" tem um caractere que o XML não admite (código %2)")
                                   .arg(QString::fromUtf8(where))
                                   .arg(static_cast<int>(c)));
    }
}

void writeText(pugi::xml_node node, const std::string &value)
{
    pugi::xml_node first = node.first_child();
    if (!first) {
        node.append_child(pugi::node_pcdata).set_value(value.c_str());
        return;
    }
    if (!isText(first) || first.next_sibling())
        singleTextNodeError(node);
    first.set_value(value.c_str());
}

pugi::xml_node findChild(pugi::xml_node parent, const char *tag)
{
    xmlns::ChildMatcher matcher(parent);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (matcher.Matches(c, tag))
            return c;
    }
    return {};
}

using ChildIndex = XmlDocData::ChildIndex;

constexpr size_t kSearchedInOrder = 16; // names a parent may have before its index gets a table

const ChildIndex::Entry *entryNamed(const ChildIndex &index, const char *tag, std::uint32_t hash)
{
    if (!(index.names & ChildIndex::Bit(hash)))
        return nullptr;
    if (index.table.empty()) {
        for (const ChildIndex::Entry &e : index.entries) {
            if (e.hash == hash && std::strcmp(e.local, tag) == 0)
                return &e;
        }
        return nullptr;
    }
    const size_t mask = index.table.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = index.table[at];
        if (!slot)
            return nullptr;
        const ChildIndex::Entry &e = index.entries[slot - 1];
        if (e.hash == hash && std::strcmp(e.local, tag) == 0)
            return &e;
    }
}

void placeInTable(ChildIndex &index, size_t position)
{
    const size_t mask = index.table.size() - 1;
    size_t at = index.entries[position].hash & mask;
    while (index.table[at])
        at = (at + 1) & mask;
    index.table[at] = std::uint32_t(position + 1);
}

void addEntry(ChildIndex &index, const ChildIndex::Entry &entry)
{
    index.entries.push_back(entry);
    index.names |= ChildIndex::Bit(entry.hash);
    const size_t n = index.entries.size();
    if (n <= kSearchedInOrder)
        return;
    if (index.table.size() < n * 2) {
        size_t size = 32;
        while (size < n * 2)
            size *= 2;
        index.table.assign(size, 0);
        for (size_t i = 0; i < n; ++i)
            placeInTable(index, i);
    } else {
        placeInTable(index, n - 1);
    }
}

ChildIndex &childIndexOf(XmlDocData &data, pugi::xml_node parent)
{
    // The least recently used index gives way, so the indexes of a list's host and of the note's main groups
    // outlive those of each item's small groups.
    pugi::xml_node_struct *const key = raw(parent);
    ChildIndex *&cached = data.indexByParent[XmlDocData::ParentSlot(key)];
    if (cached && cached->parent == key) {
        cached->lastUse = ++data.indexClock;
        return *cached;
    }
    ChildIndex *oldest = &data.childIndexes[0];
    for (ChildIndex &i : data.childIndexes) {
        if (i.parent == key) {
            i.lastUse = ++data.indexClock;
            cached = &i;
            return i;
        }
        if (i.lastUse < oldest->lastUse)
            oldest = &i;
    }
    ChildIndex &index = *oldest;
    cached = &index;
    index.parent = key;
    index.lastUse = ++data.indexClock;
    index.names = 0;
    index.entries.clear();
    index.table.clear();
    xmlns::ChildMatcher matcher(parent);
    const bool parentPrefixed = xmlns::PrefixLength(parent.name()) > 0;
    for (pugi::xml_node c = parent.first_child(); raw(c); c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *name = c.name();
        // The local part and its hash in one pass over the name: a prefix starts the hash again after its colon.
        const char *local = name;
        std::uint32_t hash = kXmlNameHashBase;
        for (const char *q = name; *q; ++q) {
            if (*q == ':' && local == name) {
                local = q + 1;
                hash = kXmlNameHashBase;
                continue;
            }
            hash = XmlNameHashStep(hash, *q);
        }
        // The first child of each name wins, as a walk from the first sibling would find it.
        if (entryNamed(index, local, hash))
            continue;
        // Unprefixed under an unprefixed parent and with no attribute (so no xmlns of its own): in the parent's
        // namespace without resolving anything, the usual case in a document.
        const bool plainChild = !parentPrefixed && local == name && !c.first_attribute();
        if (!plainChild && !matcher.Matches(c, local))
            continue;
        addEntry(index, {hash, local, raw(c)});
    }
    return index;
}

// The first child with the tag in the parent's namespace, answered from the parent's child index.
pugi::xml_node indexedChild(XmlDocData &data, pugi::xml_node parent, const char *tag, std::uint32_t hash)
{
    const ChildIndex::Entry *e = entryNamed(childIndexOf(data, parent), tag, hash);
    return e ? pugi::xml_node(e->node) : pugi::xml_node();
}

// The first child with the tag in the parent's namespace; read-only documents answer from a child index.
pugi::xml_node lookupChild(XmlDocData &data, pugi::xml_node parent, const char *tag)
{
    if (!data.readOnlyLookups || std::strchr(tag, ':'))
        return findChild(parent, tag);
    return indexedChild(data, parent, tag, XmlNameHash(tag));
}

pugi::xml_node lookupChild(XmlDocData &data, pugi::xml_node parent, const XmlTag &tag)
{
    if (!data.readOnlyLookups || tag.prefixed)
        return findChild(parent, tag.name);
    return indexedChild(data, parent, tag.name, tag.hash);
}

// A new element with the tag, carrying the host's prefix so that it lands in the host's namespace.
std::string qualifiedLike(pugi::xml_node host, const char *tag)
{
    const char *hostName = host.name();
    const int len = xmlns::PrefixLength(hostName);
    std::string name;
    if (len > 0) {
        name.assign(hostName, size_t(len + 1));
    }
    name.append(tag);
    return name;
}

pugi::xml_node findOrAppend(XmlDocData &data, pugi::xml_node parent, const char *tag)
{
    if (pugi::xml_node found = findChild(parent, tag))
        return found;
    pugi::xml_node created = parent.append_child(qualifiedLike(parent, tag).c_str());
    data.ChildrenChanged(parent.internal_object());
    return created;
}

} // namespace

IXMLNode::IXMLNode(std::shared_ptr<XmlDocData> doc, pugi::xml_node_struct *node, const TXMLClass *cls)
    : m_doc(std::move(doc)), m_node(node), m_class(node ? cls : nullptr)
{
}

void IXMLNode::castError()
{
    throw EIntfCastError(QStringLiteral("Interface not supported"));
}

void IXMLNode::requireNode(const char *what) const
{
    if (!m_node)
        throw EXMLDocError(QStringLiteral("Nó XML vazio: não é possível gravar \"%1\".").arg(fromUtf8(what)));
}

QString IXMLNode::NodeName() const
{
    return m_node ? fromUtf8(wrap(m_node).name()) : QString();
}

QString IXMLNode::LocalName() const
{
    if (!m_node)
        return {};
    const char *name = wrap(m_node).name();
    const int len = xmlns::PrefixLength(name);
    return fromUtf8(len ? name + len + 1 : name);
}

QString IXMLNode::Prefix() const
{
    if (!m_node)
        return {};
    const char *name = wrap(m_node).name();
    return QString::fromUtf8(name, xmlns::PrefixLength(name));
}

QString IXMLNode::NamespaceURI() const
{
    return m_node ? fromUtf8(xmlns::NamespaceOf(wrap(m_node))) : QString();
}

QString IXMLNode::Text() const
{
    return m_node ? fromUtf8(readText(wrap(m_node))) : QString();
}

void IXMLNode::SetText(const QString &value) const
{
    requireNode("text");
    requireXmlText(wrap(m_node).name(), value);
    writeText(wrap(m_node), toUtf8(value));
}

IXMLNode IXMLNode::ChildNodes(const QString &tag) const
{
    if (!m_node)
        return {};
    const std::string t = toUtf8(tag);
    const TXMLClass *registered = m_class ? m_class->RegisteredClass(t.c_str()) : nullptr;
    return IXMLNode(m_doc, findOrAppend(*m_doc, wrap(m_node), t.c_str()).internal_object(),
                    registered ? registered : &TXMLNode);
}

IXMLNode IXMLNode::FindChild(const QString &tag) const
{
    if (!m_node)
        return {};
    const std::string t = toUtf8(tag);
    pugi::xml_node found = lookupChild(*m_doc, wrap(m_node), t.c_str());
    if (!found)
        return IXMLNode(m_doc, nullptr, nullptr);
    const TXMLClass *registered = m_class ? m_class->RegisteredClass(t.c_str()) : nullptr;
    return IXMLNode(m_doc, found.internal_object(), registered ? registered : &TXMLNode);
}

int IXMLNode::ChildNodeCount() const
{
    int n = 0;
    if (m_node) {
        for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling())
            ++n;
    }
    return n;
}

QString IXMLNode::Attribute(const QString &name) const
{
    return m_node ? memberAttribute(toUtf8(name).c_str()) : QString();
}

bool IXMLNode::HasAttribute(const QString &name) const
{
    return m_node && wrap(m_node).attribute(toUtf8(name).c_str());
}

void IXMLNode::SetAttribute(const QString &name, const QString &value) const
{
    setMemberAttribute(toUtf8(name).c_str(), value);
}

IXMLNode IXMLNode::ParentNode() const
{
    if (!m_node)
        return {};
    pugi::xml_node parent = wrap(m_node).parent();
    if (parent.type() != pugi::node_element)
        return IXMLNode(m_doc, nullptr, nullptr);
    return IXMLNode(m_doc, parent.internal_object(), &TXMLNode);
}

IXMLDocument IXMLNode::OwnerDocument() const
{
    return IXMLDocument(m_doc);
}

QString IXMLNode::XML() const
{
    if (!m_node)
        return {};
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
    } writer;
    wrap(m_node).print(writer, "", pugi::format_raw);
    return QString::fromStdString(writer.out);
}

QString IXMLNode::memberText(const XmlTag &tag) const
{
    if (!m_node)
        return {};
    if (m_doc->readOnlyLookups) {
        const pugi::xml_node found = lookupChild(*m_doc, wrap(m_node), tag);
        return raw(found) ? sharedText(*m_doc, readText(found)) : QString();
    }
    return fromUtf8(readText(findOrAppend(*m_doc, wrap(m_node), tag.name)));
}

void IXMLNode::setMemberText(const char *tag, const QString &value) const
{
    requireNode(tag);
    requireXmlText(tag, value);
    writeText(findOrAppend(*m_doc, wrap(m_node), tag), toUtf8(value));
}

QString IXMLNode::memberAttribute(const char *name) const
{
    if (!m_node)
        return {};
    pugi::xml_node node = wrap(m_node);
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        if (m_doc->readOnlyLookups)
            return QString();
        a = node.append_attribute(name);
        m_doc->DropChildIndexes();
    }
    return fromUtf8(a.value());
}

void IXMLNode::setMemberAttribute(const char *name, const QString &value) const
{
    requireNode(name);
    requireXmlText(name, value);
    pugi::xml_node node = wrap(m_node);
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(toUtf8(value).c_str());
    // A namespace declaration changes which children match.
    if (std::strncmp(name, "xmlns", 5) == 0)
        m_doc->DropChildIndexes();
}

IXMLNode IXMLNode::memberChild(const XmlTag &tag, const TXMLClass *cls) const
{
    // An absent member is an empty handle without the document: a reader asks for many, and each copy of the
    // document's reference is an atomic operation.
    if (!m_node)
        return IXMLNode();
    if (m_doc->readOnlyLookups) {
        pugi::xml_node_struct *found = raw(lookupChild(*m_doc, wrap(m_node), tag));
        return found ? IXMLNode(m_doc, found, cls) : IXMLNode();
    }
    return IXMLNode(m_doc, findOrAppend(*m_doc, wrap(m_node), tag.name).internal_object(), cls);
}

// ---- collections

IXMLNodeCollection::IXMLNodeCollection(IXMLNode host, const TXMLClass *listClass)
    : IXMLNode(std::move(host)), m_list(listClass)
{
}

IXMLNodeCollection::IXMLNodeCollection(const IXMLNode &sequenceElement) : IXMLNode(sequenceElement)
{
    if (m_node && (!m_class || m_class->kind != TXMLClassKind::Sequence))
        throw EIntfCastError(QStringLiteral("Interface not supported"));
    m_list = m_class;
}

QString IXMLNodeCollection::ItemTag() const
{
    return m_list && m_list->itemTag ? fromUtf8(m_list->itemTag) : QString();
}

namespace {

const char *requireItemTag(const TXMLClass *list)
{
    if (!list || !list->itemTag || !*list->itemTag)
        throw EXMLDocError(QStringLiteral("ItemTag property is not initialized"));
    return list->itemTag;
}

struct ItemWalk {
    XmlDocData &data;
    pugi::xml_node host;
    const char *tag;
    bool anyNs;

    // The index-th item, or an empty node; keeps the list's cursor so that the next index starts where this
    // one ended.
    pugi::xml_node At(int index)
    {
        if (index < 0)
            return {};
        XmlDocData::ListCursor &cur = data.Cursor(host.internal_object(), tag, anyNs);
        if (cur.count >= 0 && index >= cur.count)
            return {};
        xmlns::ChildMatcher matcher(host, anyNs);
        pugi::xml_node n;
        int i;
        if (cur.node && cur.index <= index) {
            n = pugi::xml_node(cur.node);
            i = cur.index;
        } else {
            n = host.first_child();
            while (n && !matcher.Matches(n, tag))
                n = n.next_sibling();
            i = 0;
        }
        while (n && i < index) {
            n = n.next_sibling();
            while (n && !matcher.Matches(n, tag))
                n = n.next_sibling();
            ++i;
        }
        if (n) {
            cur.node = n.internal_object();
            cur.index = index;
        }
        return n;
    }

    int Count()
    {
        // Most optional lists are absent: the parent's child index says so without walking its children.
        if (!anyNs && data.readOnlyLookups && !std::strchr(tag, ':') && !lookupChild(data, host, tag))
            return 0;
        XmlDocData::ListCursor &cur = data.Cursor(host.internal_object(), tag, anyNs);
        if (cur.count < 0) {
            xmlns::ChildMatcher matcher(host, anyNs);
            int n = 0;
            for (pugi::xml_node c = host.first_child(); c; c = c.next_sibling()) {
                if (matcher.Matches(c, tag))
                    ++n;
            }
            cur.count = n;
        }
        return cur.count;
    }
};

} // namespace

int IXMLNodeCollection::Count() const
{
    if (!m_node || !m_list || !m_list->itemTag)
        return 0;
    return ItemWalk{*m_doc, wrap(m_node), m_list->itemTag, m_list->HasTextItems()}.Count();
}

IXMLNode IXMLNodeCollection::item(int index) const
{
    if (!m_node)
        listIndexError(index);
    const char *tag = requireItemTag(m_list);
    pugi::xml_node n = ItemWalk{*m_doc, wrap(m_node), tag, m_list->HasTextItems()}.At(index);
    if (!n)
        listIndexError(index);
    return IXMLNode(m_doc, n.internal_object(), m_list->itemClass ? m_list->itemClass : &TXMLNode);
}

IXMLNode IXMLNodeCollection::Nodes(int index) const
{
    return item(index);
}

QString IXMLNodeCollection::itemText(int index) const
{
    return item(index).Text();
}

void IXMLNodeCollection::Delete(int index) const
{
    IXMLNode victim = item(index);
    wrap(m_node).remove_child(wrap(victim.m_node));
    m_doc->NodesRemoved();
}

void IXMLNodeCollection::Clear() const
{
    if (!m_node || !m_list || !m_list->itemTag)
        return;
    xmlns::ChildMatcher matcher(wrap(m_node), m_list->HasTextItems());
    pugi::xml_node c = wrap(m_node).first_child();
    while (c) {
        pugi::xml_node next = c.next_sibling();
        if (matcher.Matches(c, m_list->itemTag))
            wrap(m_node).remove_child(c);
        c = next;
    }
    m_doc->NodesRemoved();
}

int IXMLNodeCollection::Remove(const IXMLNode &node) const
{
    if (!m_node || !node.m_node || !m_list || !m_list->itemTag)
        return -1;
    xmlns::ChildMatcher matcher(wrap(m_node), m_list->HasTextItems());
    int index = 0;
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling()) {
        if (!matcher.Matches(c, m_list->itemTag))
            continue;
        if (c.internal_object() == node.m_node) {
            wrap(m_node).remove_child(c);
            m_doc->NodesRemoved();
            return index;
        }
        ++index;
    }
    return -1;
}

IXMLNode IXMLNodeCollection::addItem() const
{
    requireNode("Add");
    const char *tag = requireItemTag(m_list);
    pugi::xml_node host = wrap(m_node);
    pugi::xml_node created = host.append_child(qualifiedLike(host, tag).c_str());
    m_doc->ChildrenChanged(m_node);
    return IXMLNode(m_doc, created.internal_object(), m_list->itemClass ? m_list->itemClass : &TXMLNode);
}

IXMLNode IXMLNodeCollection::insertItem(int position) const
{
    requireNode("Insert");
    const char *tag = requireItemTag(m_list);
    pugi::xml_node host = wrap(m_node);
    pugi::xml_node at = host.first_child();
    int i = 0;
    while (at && i < position) {
        at = at.next_sibling();
        ++i;
    }
    if (position < 0 || i < position)
        listIndexError(position);
    const std::string name = qualifiedLike(host, tag);
    pugi::xml_node created = at ? host.insert_child_before(name.c_str(), at) : host.append_child(name.c_str());
    m_doc->ChildrenChanged(m_node);
    return IXMLNode(m_doc, created.internal_object(), m_list->itemClass ? m_list->itemClass : &TXMLNode);
}

IXMLNode IXMLNodeCollection::addTextItem(const QString &text) const
{
    IXMLNode created = addItem();
    created.SetText(text);
    return created;
}

IXMLNode IXMLNodeCollection::insertTextItem(int position, const QString &text) const
{
    IXMLNode created = insertItem(position);
    created.SetText(text);
    return created;
}

} // namespace ombrexa
