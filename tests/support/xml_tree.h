// Two versions of the host's profile compared as XML trees, leaving out the plug-in's section:
// every node outside the first section of the root element (elements, attributes, texts,
// comments, processing instructions, the declaration and the document type) must be in the
// second, in the same order, with the same names and values. Entity references are compared by
// what they stand for.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace testsupport {
namespace xml_tree {

inline constexpr unsigned kReferenceParse =
    pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
    pugi::parse_pi | pugi::parse_ws_pcdata | pugi::parse_escapes | pugi::parse_fragment;

inline bool Parse(pugi::xml_document& doc, const std::string& bytes) {
    return static_cast<bool>(
        doc.load_buffer(bytes.data(), bytes.size(), kReferenceParse, pugi::encoding_auto));
}

inline pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node n : parent.children()) {
        if (n.type() == pugi::node_element) {
            return n;
        }
    }
    return {};
}

inline pugi::xml_node FirstSection(pugi::xml_node root, const char* section) {
    return root ? root.child(section) : pugi::xml_node();
}

// Children of a and b match in order, skipping the node skipA in a and skipB in b.
inline bool SameChildren(pugi::xml_node a, pugi::xml_node b, pugi::xml_node skipA,
                         pugi::xml_node skipB, pugi::xml_node rootA, pugi::xml_node rootB,
                         const char* section, std::string& where);

inline bool SameNode(pugi::xml_node a, pugi::xml_node b, pugi::xml_node rootA, pugi::xml_node rootB,
                     const char* section, std::string& where) {
    if (a.type() != b.type() || std::string_view(a.name()) != b.name() ||
        std::string_view(a.value()) != b.value()) {
        where = std::string("node <") + a.name() + "> / \"" + a.value() + "\"";
        return false;
    }
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
        if (std::string_view(x.name()) != y.name() || std::string_view(x.value()) != y.value()) {
            where = std::string("attribute ") + x.name() + " of <" + a.name() + ">";
            return false;
        }
    }
    if (x || y) {
        where = std::string("attributes of <") + a.name() + ">";
        return false;
    }
    const bool isRoot = a == rootA;
    return SameChildren(a, b, isRoot ? FirstSection(rootA, section) : pugi::xml_node(),
                        isRoot ? FirstSection(rootB, section) : pugi::xml_node(), rootA, rootB,
                        section, where);
}

inline bool SameChildren(pugi::xml_node a, pugi::xml_node b, pugi::xml_node skipA,
                         pugi::xml_node skipB, pugi::xml_node rootA, pugi::xml_node rootB,
                         const char* section, std::string& where) {
    pugi::xml_node x = a.first_child();
    pugi::xml_node y = b.first_child();
    for (;;) {
        if (x && x == skipA) {
            x = x.next_sibling();
        }
        if (y && y == skipB) {
            y = y.next_sibling();
        }
        if (!x || !y) {
            break;
        }
        if (!SameNode(x, y, rootA, rootB, section, where)) {
            return false;
        }
        x = x.next_sibling();
        y = y.next_sibling();
    }
    if (x || y) {
        where = std::string("children of <") + a.name() + ">";
        return false;
    }
    return true;
}

}  // namespace xml_tree

struct TreeComparison {
    bool originalParsed = false;
    bool savedParsed = false;
    // Where the trees part; empty when the saved profile holds all of the original.
    std::string difference;
};

// The original profile parsed once, for comparing several saved profiles with it.
struct ParsedProfile {
    explicit ParsedProfile(const std::string& bytes) : parsed(xml_tree::Parse(doc, bytes)) {}
    pugi::xml_document doc;
    bool parsed;
};

// When the original had no root element, the root a store added is not part of the comparison.
inline TreeComparison CompareOutsideSection(const ParsedProfile& original, const std::string& saved,
                                            const char* section) {
    TreeComparison result;
    pugi::xml_document after;
    result.originalParsed = original.parsed;
    result.savedParsed = xml_tree::Parse(after, saved);
    if (!result.originalParsed || !result.savedParsed) {
        return result;
    }
    const pugi::xml_node rootA = xml_tree::FirstElement(original.doc);
    const pugi::xml_node rootB = xml_tree::FirstElement(after);
    const pugi::xml_node addedRoot = rootA ? pugi::xml_node() : rootB;
    xml_tree::SameChildren(original.doc, after, pugi::xml_node(), addedRoot, rootA, rootB, section,
                           result.difference);
    return result;
}

inline TreeComparison CompareOutsideSection(const std::string& original, const std::string& saved,
                                            const char* section) {
    return CompareOutsideSection(ParsedProfile(original), saved, section);
}

}  // namespace testsupport
