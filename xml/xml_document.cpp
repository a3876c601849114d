// The XML document behind the profile store, in both builds, on pugixml.
//
// The host's profile is the user's whole machine configuration, so a save keeps every byte of the
// host's file that the store did not change: the document holds the file's text as it was read
// (one buffer), and a save writes that text again with only the changed elements' bytes replaced
// (xml_splice.cpp). Quotes, white space inside tags, empty elements as written, the declaration,
// the document type, line ends and anything after the root stay as they were, in the file's own
// encoding and byte-order mark. pugixml's tree serves the lookups and tells where each element
// stands in the text.
//
// Texts are held as they stand in the file; Text() decodes references and SetText() escapes
// (xml_entity_text.cpp). The file is read and replaced through platform/file_replacement.h.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_replacement.h"
#include "xml/pugi_document.h"
#include "xml/xml_encoding.h"
#include "xml/xml_entity_text.h"
#include "xml/xml_parse.h"
#include "xml/xml_splice.h"

namespace {

using xml::encoding::Encoding;
using xml::splice::FromFile;
namespace files = platform::files;

class PugiDocument final : public xml::XmlDocument {
  public:
    LoadResult Load(const std::string& location) override {
        try {
            return LoadFile(location);
        } catch (...) {
            Clear();
            loadFailure_ = "there was not enough memory to read it";
            return LoadResult::kUnparseable;
        }
    }

    const std::string& LoadFailure() const override { return loadFailure_; }

    Node Root() override {
        for (pugi::xml_node node : doc_.children()) {
            if (node.type() == pugi::node_element && node != holding_) {
                return ToHandle(node);
            }
        }
        return nullptr;
    }

    Node CreateElement(const std::string& name) override {
        index_ = ChildIndex{};
        pugi::xml_node holding = Holding();
        return ToHandle(holding ? holding.append_child(name.c_str()) : pugi::xml_node());
    }

    Node AppendChild(Node parent, Node child) override {
        index_ = ChildIndex{};
        pugi::xml_node node = FromHandle(child);
        // An element of the file stays where the file has it: the saved text is the file's,
        // around the changes.
        if (!node || FromFile(node)) {
            return nullptr;
        }
        pugi::xml_node target = parent == nullptr ? pugi::xml_node(doc_) : FromHandle(parent);
        // The document holds one root element.
        if (parent == nullptr && node.type() == pugi::node_element && Root() != nullptr) {
            return nullptr;
        }
        if (!target.append_move(node)) {
            return nullptr;
        }
        if (FromFile(target)) {
            changes_.appendedTo.push_back(target);
        }
        return child;
    }

    Node FirstChildElement(Node parent, const std::string& name) override {
        // No element's name holds a NUL; pugixml compares names up to one.
        if (name.find('\0') != std::string::npos) {
            return nullptr;
        }
        const pugi::xml_node container =
            parent == nullptr ? pugi::xml_node(doc_) : FromHandle(parent);
        if (name.empty()) {
            // pugixml holds an empty name as none, and its search by name passes over those.
            for (pugi::xml_node node : container.children()) {
                if (node.type() == pugi::node_element && node != holding_ && *node.name() == 0) {
                    return ToHandle(node);
                }
            }
            return nullptr;
        }
        const Node key = ToHandle(container);
        if (index_.parent == key && (index_.ready || IndexChildren(container))) {
            const std::uint32_t hash = NameHash(name.c_str());
            for (const IndexedChild& child : index_.children) {
                if (child.hash == hash && name == FromHandle(child.node).name()) {
                    return child.node;
                }
            }
            return nullptr;
        }
        // The second search of the same parent in a row (no change of the tree between) makes
        // its index.
        index_ = ChildIndex{};
        index_.parent = key;
        // pugixml's own search of the children by name; a processing instruction has a name
        // too, and the holding element is no child of the document's content.
        for (pugi::xml_node node = container.child(name.c_str()); node;
             node = node.next_sibling(name.c_str())) {
            if (node.type() == pugi::node_element && node != holding_) {
                return ToHandle(node);
            }
        }
        return nullptr;
    }

    std::string Text(Node element) override {
        try {
            const pugi::xml_node top = FromHandle(element);
            // A setting's key as the store writes it: one text, no reference in it.
            if (const pugi::xml_node only = top.first_child();
                only && only.type() == pugi::node_pcdata && !only.next_sibling()) {
                const std::string_view value = only.value();
                if (value.find('&') == std::string_view::npos) {
                    return std::string(Trimmed(value));
                }
            }
            std::string text;
            for (pugi::xml_node node = top.first_child(); node;
                 node = xml::parse::NextInSubtree(node, top)) {
                if (node.type() == pugi::node_pcdata) {
                    xml::text::AppendDecoded(text, node.value());
                } else if (node.type() == pugi::node_cdata) {
                    text += node.value();
                }
            }
            return std::string(Trimmed(text));
        } catch (...) {
            return {};
        }
    }

    void SetText(Node element, const std::string& text) override {
        try {
            pugi::xml_node node = FromHandle(element);
            if (!node) {
                return;
            }
            if (index_.parent == element) {
                index_ = ChildIndex{};
            }
            const std::string escaped = xml::text::Escaped(text);
            while (pugi::xml_node child = node.first_child()) {
                Detach(child);
            }
            if (!escaped.empty()) {
                node.append_child(pugi::node_pcdata).set_value(escaped.c_str());
            }
            if (FromFile(node)) {
                changes_.rewritten.push_back(node);
            }
        } catch (...) {
        }
    }

    void Remove(Node element) override {
        try {
            index_ = ChildIndex{};
            pugi::xml_node node = FromHandle(element);
            if (!node || !node.parent() || node == holding_ ||
                !xml::splice::InTree(node, holding_)) {
                return;
            }
            Detach(node);
            if (FromFile(node)) {
                changes_.removed.push_back(node);
            }
        } catch (...) {
        }
    }

    SaveResult Save(const std::string& location) override { return Saved(location, false); }

    SaveResult SaveAndRelease(const std::string& location) override {
        return Saved(location, true);
    }

  private:
    SaveResult Saved(const std::string& location, bool release) {
        try {
            return SaveFile(location, release);
        } catch (...) {
            return {SaveResult::Status::kFailed, "there was not enough memory to save it"};
        }
    }

    // text without the white space around it.
    static std::string_view Trimmed(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            return {};
        }
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    // FNV-1a over a name's bytes.
    static std::uint32_t NameHash(const char* name) {
        std::uint32_t hash = 2166136261u;
        for (; *name != 0; ++name) {
            hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
        }
        return hash;
    }

    // The element children of parent, in document order, with their names' hashes.
    // False when there was no memory for it (the children are then searched one by one).
    bool IndexChildren(pugi::xml_node parent) {
        try {
            for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
                if (node.type() == pugi::node_element && node != holding_) {
                    index_.children.push_back({NameHash(node.name()), ToHandle(node)});
                }
            }
            index_.ready = true;
        } catch (...) {
            index_.children.clear();
        }
        return index_.ready;
    }

    static Node ToHandle(pugi::xml_node node) { return node.internal_object(); }
    static pugi::xml_node FromHandle(Node node) {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node));
    }

    std::string_view Source() const {
        return encoding_ == Encoding::kUtf8 ? raw_.view() : std::string_view(converted_);
    }

    void Clear() {
        index_ = ChildIndex{};
        doc_.reset();
        holding_ = pugi::xml_node();
        fromFile_ = false;
        encoding_ = Encoding::kUtf8;
        converted_.clear();
        changes_.Clear();
        loadFailure_.clear();
    }

    // Elements made but not yet placed, and elements taken out of the tree, wait in one element
    // at the end of the document that is never saved: pugixml has no free-standing nodes, and
    // the handles of removed elements stay usable.
    pugi::xml_node Holding() {
        if (!holding_) {
            holding_ = doc_.append_child(pugi::node_element);
        }
        return holding_;
    }

    // Takes node out of its parent; an element is kept (its handle stays valid), anything else
    // is freed.
    void Detach(pugi::xml_node node) {
        if (node.type() == pugi::node_element) {
            pugi::xml_node holding = Holding();
            if (holding && holding.append_move(node)) {
                return;
            }
        }
        node.parent().remove_child(node);
    }

    LoadResult LoadFile(const std::string& location) {
        Clear();
        released_ = false;
        loadedFrom_ = location;
        std::string reason;
        switch (files::ReadWholeFile(location, raw_, loadedIdentity_, reason)) {
            case files::ReadOutcome::kRead:
                break;
            case files::ReadOutcome::kMissing:
                return LoadResult::kNoFile;
            case files::ReadOutcome::kUnreadable:
                // A file that is there but cannot be read must not be taken for a missing one:
                // the save would replace the host's profile with what the store created.
                loadFailure_ = std::move(reason);
                return LoadResult::kUnparseable;
        }
        if (!xml::parse::ParseProfile(raw_.view(), doc_, encoding_, converted_)) {
            Clear();
            loadFailure_ = "the file could not be read as an XML profile, so it was left as it is";
            return LoadResult::kUnparseable;
        }
        fromFile_ = true;
        return LoadResult::kLoaded;
    }

    // The document as the file's bytes: the file's text with the changes spliced in, or a new
    // document's nodes; in the file's own encoding.
    bool Render(std::string& bytes) const {
        std::string utf8;
        utf8.reserve(Source().size() + Source().size() / 8 + 4096);
        if (!fromFile_) {
            xml::splice::AppendNew(doc_, holding_, utf8);
        } else if (!xml::splice::AppendChanged(Source(), changes_, holding_, utf8)) {
            return false;
        }
        if (encoding_ == Encoding::kUtf8) {
            bytes = std::move(utf8);
            return true;
        }
        return xml::encoding::FromUtf8(utf8, encoding_, bytes);
    }

    SaveResult SaveFile(const std::string& location, bool release) {
        if (released_) {
            return {SaveResult::Status::kFailed, "the document could not be written out"};
        }
        std::string bytes;
        if (!Render(bytes)) {
            return {SaveResult::Status::kFailed, "the document could not be written out"};
        }
        // A profile that another writer changed or created since it was loaded is theirs now;
        // one that was deleted is written afresh: the document holds all of it.
        const bool sameFile = location == loadedFrom_;
        files::FileIdentity written;
        const Encoding encoding = encoding_;
        if (release) {
            // Nothing is asked of the tree now: its memory goes back to the heap, where the check's
            // parse of the new file finds it, rather than taking fresh pages from the system.
            Clear();
            released_ = true;
        }
        const files::FileResult replaced = files::ReplaceInOneStep(
            location, sameFile ? &loadedIdentity_ : nullptr, bytes,
            [encoding](char* text, std::size_t size) {
                return xml::parse::ParsesAsProfile(text, size, encoding);
            },
            release ? nullptr : &written);  // a document given up saves no more: no last look
        if (replaced) {
            // The file now there is this document's: a later save from it may replace it again.
            if (sameFile && written.exists) {
                loadedIdentity_ = written;
            }
            return {SaveResult::Status::kSaved, {}};
        }
        return {replaced.status == files::FileStatus::kChangedSinceRead
                    ? SaveResult::Status::kChangedSinceLoad
                    : SaveResult::Status::kFailed,
                files::Describe(replaced)};
    }

    pugi::xml_document doc_;
    pugi::xml_node holding_;
    // The element children of the parent searched last, for the searches that follow (the store
    // reads its keys in one section). Any change of the tree that could change them clears it.
    struct IndexedChild {
        std::uint32_t hash;
        Node node;
    };
    struct ChildIndex {
        Node parent = nullptr;
        bool ready = false;
        std::vector<IndexedChild> children;
    };
    ChildIndex index_;
    // The file as read, and its text in UTF-8 when it is in another encoding.
    files::FileBytes raw_;
    std::string converted_;
    Encoding encoding_ = Encoding::kUtf8;
    // Whether the document was read from a file (and is saved as that file's text, changed).
    bool fromFile_ = false;
    xml::splice::Changes changes_;
    // Whether SaveAndRelease() gave the tree up (until the next Load()).
    bool released_ = false;
    std::string loadFailure_;
    std::string loadedFrom_;
    files::FileIdentity loadedIdentity_;
};

}  // namespace

namespace xml {

std::unique_ptr<XmlDocument> NewPugiDocument() {
    return std::unique_ptr<XmlDocument>(new (std::nothrow) PugiDocument());
}

void RemoveStaleSaveFiles(const std::string& location) {
    try {
        files::RemoveStaleSaveFiles(location);
    } catch (...) {
    }
}

}  // namespace xml
