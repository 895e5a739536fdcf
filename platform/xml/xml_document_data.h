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
        struct Entry {
            std::uint32_t hash;
            const char *local;
            pugi::xml_node_struct *node;
        };
        pugi::xml_node_struct *parent = nullptr;
        // One bit per name present, taken from the hash: most members asked for are absent and stop here.
        std::uint64_t names = 0;
        std::vector<Entry> entries; // first child of each name, in document order
        // Parents with many names also get an open-addressed table of entry positions plus one (0 is free),
        // sized a power of two at least twice the names; small parents are searched in order.
        std::vector<std::uint32_t> table;
        unsigned long long lastUse = 0; // when last asked for, to evict the least recently used

        static std::uint64_t Bit(std::uint32_t hash) { return std::uint64_t(1) << (hash >> 26); }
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
    // Where each index was last found, by a hash of its parent's address: one comparison finds the index of a
    // parent asked for again, instead of a search through all of them.
    std::array<ChildIndex *, 32> indexByParent{};

    static size_t ParentSlot(const void *parent) { return (reinterpret_cast<std::uintptr_t>(parent) >> 6) & 31; }

    ListCursor &Cursor(pugi::xml_node_struct *host, const char *tag, bool anyNamespace);
    // The host's child list changed (a child appended or inserted).
    void ChildrenChanged(pugi::xml_node_struct *host);
    // Nodes left the tree: no cursor can be trusted.
    void NodesRemoved();
    // Some element's children or namespace declarations changed: no child index can be trusted.
    void DropChildIndexes();
};

} // namespace ombrexa
