// The text of a changed profile, in both builds: the file's own text as it was read, with only the
// changed elements' bytes replaced (a key's content, a section's new keys before its end tag, a
// removed key's bytes left out), so that every other byte of the host's file stays as it was.
// pugixml's tree tells which elements changed and where each stands in the text.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace xml::splice {

// The elements of the file whose content was replaced, that got new children, that were removed.
struct Changes {
    std::vector<pugi::xml_node> rewritten;
    std::vector<pugi::xml_node> appendedTo;
    std::vector<pugi::xml_node> removed;

    void Clear() {
        rewritten.clear();
        appendedTo.clear();
        removed.clear();
    }
};

// Whether node is an element read from the file: pugixml knows where its name stands in the text
// parsed (an element made since has a name of its own, and no offset).
inline bool FromFile(pugi::xml_node node) {
    return node.type() == pugi::node_element && node.offset_debug() >= 0;
}

// Whether node is part of the document's content, not waiting in the holding element (where
// elements made but not yet placed, and elements taken out of the tree, are kept).
bool InTree(pugi::xml_node node, pugi::xml_node holding);

// Appends the document's text in UTF-8 to out: source, the text the tree was parsed from, with
// the changes spliced in. False when an element's place in the text cannot be read.
bool AppendChanged(std::string_view source, const Changes& changes, pugi::xml_node holding,
                   std::string& out);

// Appends the text of a document made from nothing (no file): its nodes, leaving out holding.
void AppendNew(const pugi::xml_document& doc, pugi::xml_node holding, std::string& out);

}  // namespace xml::splice
