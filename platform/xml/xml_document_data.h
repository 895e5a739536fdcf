#pragma once

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace ombrexa {

// Shared state of one document behind its handles: the tree and a few list cursors, so that walking a list by
// index (Count, then Items(0..n-1)) costs one pass instead of one pass per item.
struct XmlDocData {
    struct ListCursor {
        pugi::xml_node_struct *host = nullptr;
        const char *tag = nullptr;
        bool anyNamespace = false;
        pugi::xml_node_struct *node = nullptr; // item at index, or nullptr when unknown
        int index = -1;
        int count = -1; // -1 when unknown
        unsigned long long lastUse = 0; // when last asked for, to evict the least recently used
    };

    // The element children of one parent by local name (the first of each name in the parent's namespace), so
    // that a reader asking for many members, most of them absent, does not walk the siblings for each one. Only
    // kept while lookups are read-only; any change to the tree drops them.
    struct ChildIndex {
        struct Slot {
            const char *local = nullptr;
            pugi::xml_node_struct *node = nullptr;
            std::uint32_t hash = 0;
        };
        pugi::xml_node_struct *parent = nullptr;
        std::vector<Slot> slots; // open addressing, size a power of two, at least twice the children
        unsigned long long lastUse = 0; // when last asked for, to evict the least recently used
    };

    QByteArray buffer; // the parsed text, which the tree points into; declared first, so it outlives the tree
    pugi::xml_document doc;
    bool readOnlyLookups = false;
    // UTF-16 copies of the texts read from a read-only document, each at its text's offset in the buffer (a text's
    // UTF-16 form is never longer than its UTF-8 bytes), so that the strings handed out share one allocation. An
    // offset is filled once: a text written over in place later is read into a string of its own.
    QString textMirror;
    std::vector<bool> mirrored;
    std::array<ListCursor, 8> cursors;
    unsigned long long cursorClock = 0;
    std::array<ChildIndex, 8> childIndexes;
    unsigned long long indexClock = 0;
    ChildIndex *lastIndex = nullptr; // the one asked for last, looked at before the others

    ListCursor &Cursor(pugi::xml_node_struct *host, const char *tag, bool anyNamespace);
    // The host's child list changed (a child appended or inserted).
    void ChildrenChanged(pugi::xml_node_struct *host);
    // Nodes left the tree: no cursor can be trusted.
    void NodesRemoved();
    // Some element's children or namespace declarations changed: no child index can be trusted.
    void DropChildIndexes();
};

} // namespace ombrexa
