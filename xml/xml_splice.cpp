// The changed profile's text: the file's text with the changed elements' bytes spliced in.
#include "xml/xml_splice.h"

#include <algorithm>
#include <cstddef>

#include "xml/xml_parse.h"
#include "xml/xml_source_text.h"

namespace xml::splice {

namespace {

using source::ElementSpan;

// An edit of the file's text: the bytes from begin to end give way to what the element has now
// (nothing, for a removed element).
struct Edit {
    enum class Kind { kRemove, kRewrite, kAppend };
    std::size_t begin;
    std::size_t end;
    Kind kind;
    pugi::xml_node node;
    bool selfClosed;
};

// pugixml's serialisation of new elements, appended to a string.
class AppendingWriter final : public pugi::xml_writer {
  public:
    explicit AppendingWriter(std::string& out) : out_(out) {}
    void write(const void* data, std::size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

  private:
    std::string& out_;
};

// The changes to the file's text, in text order; nested ones (inside an element removed or
// rewritten as a whole) are left to the outer one. False when an element's place in the text
// cannot be read.
bool CollectEdits(std::string_view source, const Changes& changes, pugi::xml_node holding,
                  std::vector<Edit>& edits) {
    const auto span = [&](pugi::xml_node node, ElementSpan& out) {
        const std::ptrdiff_t at = node.offset_debug();
        return at > 0 && source::FindElement(source, static_cast<std::size_t>(at), out);
    };
    ElementSpan s;
    for (pugi::xml_node node : changes.removed) {
        if (InTree(node, holding)) {
            continue;
        }
        if (!span(node, s)) {
            return false;
        }
        edits.push_back({s.begin, s.end, Edit::Kind::kRemove, node, s.selfClosed});
    }
    const auto content = [&](pugi::xml_node node, Edit::Kind kind) {
        // A self-closed element gets its content from the "/>" on.
        if (s.selfClosed) {
            edits.push_back({s.startTagEnd - 2, s.startTagEnd, kind, node, true});
        } else if (kind == Edit::Kind::kRewrite) {
            edits.push_back({s.startTagEnd, s.endTagBegin, kind, node, false});
        } else {
            edits.push_back({s.endTagBegin, s.endTagBegin, kind, node, false});
        }
    };
    for (pugi::xml_node node : changes.rewritten) {
        if (InTree(node, holding)) {
            if (!span(node, s)) {
                return false;
            }
            content(node, Edit::Kind::kRewrite);
        }
    }
    for (pugi::xml_node node : changes.appendedTo) {
        const bool rewritten = std::find(changes.rewritten.begin(), changes.rewritten.end(),
                                         node) != changes.rewritten.end();
        if (InTree(node, holding) && !rewritten) {
            if (!span(node, s)) {
                return false;
            }
            content(node, Edit::Kind::kAppend);
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) {
        if (x.begin != y.begin) {
            return x.begin < y.begin;
        }
        return x.end > y.end;
    });
    // One edit per element (an element may be rewritten or appended to more than once).
    edits.erase(std::unique(edits.begin(), edits.end(),
                            [](const Edit& x, const Edit& y) {
                                return x.begin == y.begin && x.end == y.end && x.node == y.node;
                            }),
                edits.end());
    return true;
}

}  // namespace

bool InTree(pugi::xml_node node, pugi::xml_node holding) {
    for (; node; node = node.parent()) {
        if (node == holding) {
            return false;
        }
        if (node.type() == pugi::node_document) {
            return true;
        }
    }
    return false;
}

bool AppendChanged(std::string_view source, const Changes& changes, pugi::xml_node holding,
                   std::string& out) {
    std::vector<Edit> edits;
    if (!CollectEdits(source, changes, holding, edits)) {
        return false;
    }
    AppendingWriter writer(out);
    std::size_t cursor = 0;
    for (const Edit& edit : edits) {
        if (edit.begin < cursor) {
            continue;  // inside an element already written whole
        }
        out.append(source.substr(cursor, edit.begin - cursor));
        cursor = edit.end;
        if (edit.kind == Edit::Kind::kRemove) {
            continue;
        }
        // A rewritten element's children are all new; an element appended to keeps the
        // children it had in the text, and its new elements follow them.
        const auto isNew = [&edit](pugi::xml_node child) {
            return edit.kind == Edit::Kind::kRewrite ||
                   (child.type() == pugi::node_element && !FromFile(child));
        };
        const auto children = edit.node.children();
        if (edit.selfClosed) {
            if (std::none_of(children.begin(), children.end(), isNew)) {
                out.append("/>");
                continue;
            }
            out.append(">");
        }
        for (pugi::xml_node child : children) {
            if (isNew(child)) {
                child.print(writer, "", parse::kSaveOptions, pugi::encoding_utf8);
            }
        }
        if (edit.selfClosed) {
            out.append("</").append(edit.node.name()).append(">");
        }
    }
    out.append(source.substr(cursor));
    return true;
}

void AppendNew(const pugi::xml_document& doc, pugi::xml_node holding, std::string& out) {
    AppendingWriter writer(out);
    for (pugi::xml_node node : doc.children()) {
        if (node != holding) {
            node.print(writer, "", parse::kSaveOptions, pugi::encoding_utf8);
        }
    }
}

}  // namespace xml::splice
