#pragma once

#include <pugixml.hpp>

#include <array>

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
    };

    pugi::xml_document doc;
    bool readOnlyLookups = false;
    std::array<ListCursor, 8> cursors;
    unsigned nextCursor = 0;

    ListCursor &Cursor(pugi::xml_node_struct *host, const char *tag, bool anyNamespace);
    // The host's child list changed (a child appended or inserted).
    void ChildrenChanged(pugi::xml_node_struct *host);
    // Nodes left the tree: no cursor can be trusted.
    void NodesRemoved();
};

} // namespace ombrexa
