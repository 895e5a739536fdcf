#pragma once

#include "platform/xml/xml_node.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace ombrexa {

// Outcome of loading a document: status, byte offset of a syntax error (-1 when none) and a Portuguese message.
struct TXMLParseResult {
    enum Status { Ok, Empty, Syntax, Refused, TooLarge, TooDeep, FileError };
    Status status = Ok;
    qint64 offset = -1;
    QString message;

    explicit operator bool() const { return status == Ok; }
};

// Bounds on outside input. NF-e documents are a few hundred kilobytes and about a dozen levels deep.
struct TXMLLoadLimits {
    qint64 maxBytes = 16 * 1024 * 1024;
    int maxDepth = 256;
};

// An XML document: a pugixml tree shared by every handle to it, freed with the last one.
class IXMLDocument {
public:
    IXMLDocument() = default;

    // A new, empty document with the given XML version in its declaration.
    static IXMLDocument NewXMLDocument(const QString &version = QStringLiteral("1.0"));

    bool IsNull() const { return !m_doc; }

    // Replace the content by the parsed text. DOCTYPE and entity declarations are refused before parsing;
    // oversized or too deeply nested input is refused. On failure the document is left empty.
    TXMLParseResult LoadFromXML(const QByteArray &bytes, const TXMLLoadLimits &limits = {}) const;
    TXMLParseResult LoadFromXML(QStringView text, const TXMLLoadLimits &limits = {}) const;
    TXMLParseResult LoadFromFile(const QString &path, const TXMLLoadLimits &limits = {}) const;

    // Reading without adding: while set, reading an absent text element, attribute or child through a binding
    // answers empty (an empty handle for a child) and leaves the document as it was loaded. Writing is unchanged.
    void SetReadOnlyLookups(bool somenteLeitura) const;

    IXMLNode DocumentElement() const;
    QString Version() const;
    // The whole document as text (declaration included, no indentation).
    QString XML() const;
    QByteArray XMLUtf8() const;

    // Root binding: a document without root element gets one with the tag, declaring the namespace as its
    // default. The root is made as cls when its qualified or local name is the tag (case included) and its
    // namespace equals ns (case ignored); otherwise as the plain node class.
    IXMLNode BindRoot(const char *tag, const char *ns, const TXMLClass *cls) const;

private:
    explicit IXMLDocument(std::shared_ptr<XmlDocData> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<XmlDocData> m_doc;
    friend class IXMLNode;
};

} // namespace ombrexa
