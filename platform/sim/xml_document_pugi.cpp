// The XML document behind the profile store on the native build, on pugixml.
//
// The host's profile is the user's whole machine configuration, so a save keeps every byte of the
// host's file that the store did not change: the document holds the file's text as it was read,
// and a save writes that text again with only the changed elements' bytes replaced (a key's
// content, a section's new keys before its end tag, a removed key's bytes left out). Quotes, white
// space inside tags, empty elements as written, the declaration, the document type and anything
// after the root stay as they were, in the file's own encoding and byte-order mark. pugixml's
// tree serves the lookups and tells where each element stands in the text.
//
// Texts are held as they stand in the file; Text() decodes references and SetText() escapes.
// This file holds the DOM; the entity text is in xml_entity_text.cpp, the encodings in
// xml_encoding.cpp, the reading of an element's extent in xml_source_text.cpp, and the file's read
// and one-step replacement in posix_file.cpp.
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/posix_file.h"
#include "platform/sim/sim_control.h"
#include "platform/sim/xml_encoding.h"
#include "platform/sim/xml_entity_text.h"
#include "platform/sim/xml_source_text.h"
#include "platform/xml_document.h"

namespace {

namespace posix = platform::posix;
using platform::xml_encoding::Encoding;
using platform::xml_source::ElementSpan;

// Whether the XML component can be created; a test turns it off to play a system without one.
bool xmlComponentAvailable = true;

// What became of the profile at each store's close, for the host simulator and the tests, while
// they record it.
struct ProfileSaveRecord {
    bool on = false;
    std::vector<platform::ProfileSave> saves;
};
ProfileSaveRecord& ProfileSaves() {
    static ProfileSaveRecord record;
    return record;
}

// Parsing keeps everything the host wrote: no end-of-line conversion, no reference decoding, no
// attribute white-space conversion, white-space-only text kept. Fragment mode keeps the white
// space around the root element too; the shape of the document is checked after the parse.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                                   pugi::parse_ws_pcdata | pugi::parse_fragment;

// New elements are written exactly as they are held: no indentation, no added declaration,
// texts not escaped (they are held escaped already).
constexpr unsigned kSaveOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

std::optional<Encoding> EncodingOf(pugi::xml_encoding encoding) {
    switch (encoding) {
        case pugi::encoding_utf8:
            return Encoding::kUtf8;
        case pugi::encoding_utf16_le:
            return Encoding::kUtf16Le;
        case pugi::encoding_utf16_be:
            return Encoding::kUtf16Be;
        case pugi::encoding_utf32_le:
            return Encoding::kUtf32Le;
        case pugi::encoding_utf32_be:
            return Encoding::kUtf32Be;
        case pugi::encoding_latin1:
            return Encoding::kLatin1;
        default:
            return std::nullopt;
    }
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next node after node in document order, staying inside the subtree of top.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node top) {
    if (node.first_child()) {
        return node.first_child();
    }
    while (node && node != top) {
        if (node.next_sibling()) {
            return node.next_sibling();
        }
        node = node.parent();
    }
    return {};
}

// A comment that holds "--" or ends with "-" is not allowed in XML (pugixml reads it all the
// same): such a file is not taken as a profile, as a strict reader would not.
bool CommentsWellFormed(const pugi::xml_document& doc) {
    for (pugi::xml_node node = doc.first_child(); node; node = NextInSubtree(node, doc)) {
        if (node.type() == pugi::node_comment) {
            const std::string_view text = node.value();
            if (text.find("--") != std::string_view::npos ||
                (!text.empty() && text.back() == '-')) {
                return false;
            }
        }
    }
    return true;
}

// Whether the text holds a comment's start "<!--". Searched for by its '!', which is rare in a
// profile, where a search for '<' would stop at every tag.
bool HasComment(std::string_view text) {
    for (std::size_t at = text.find('!'); at != std::string_view::npos;
         at = text.find('!', at + 1)) {
        if (at > 0 && text[at - 1] == '<' && text.substr(at + 1, 2) == "--") {
            return true;
        }
    }
    return false;
}

// A profile is one element, with at most comments, processing instructions, a declaration, a
// document type and white space around it. (pugixml's fragment mode accepts more, and less.)
bool IsOneDocument(const pugi::xml_document& doc) {
    int elements = 0;
    for (pugi::xml_node node : doc.children()) {
        switch (node.type()) {
            case pugi::node_element:
                ++elements;
                break;
            case pugi::node_pcdata: {
                const std::string_view text = node.value();
                for (char c : text) {
                    if (!IsXmlSpace(c)) {
                        return false;
                    }
                }
                break;
            }
            case pugi::node_cdata:
                return false;
            default:
                break;
        }
    }
    return elements == 1;
}

// Parses a whole profile file into doc. encoding gets the file's encoding; when that is not
// UTF-8, converted gets the file's text in UTF-8, from which the tree was parsed (element offsets
// are offsets in it). False when the bytes are no profile this document can keep: they do not
// parse, hold no element or more than one, hold a comment XML does not allow, or are not exactly
// text in their own encoding (so that they could not be written back the same).
bool ParseProfile(std::string_view raw, pugi::xml_document& doc, Encoding& encoding,
                  std::string& converted) {
    converted.clear();
    pugi::xml_parse_result result =
        doc.load_buffer(raw.data(), raw.size(), kParseOptions, pugi::encoding_auto);
    const std::optional<Encoding> found = EncodingOf(result.encoding);
    if (!result || !found) {
        return false;
    }
    encoding = *found;
    std::string_view source = raw;
    if (encoding != Encoding::kUtf8) {
        std::string back;
        if (!platform::xml_encoding::ToUtf8(raw, encoding, converted) ||
            !platform::xml_encoding::FromUtf8(converted, encoding, back) || back != raw) {
            return false;
        }
        result =
            doc.load_buffer(converted.data(), converted.size(), kParseOptions, pugi::encoding_utf8);
        if (!result) {
            return false;
        }
        source = converted;
    }
    return IsOneDocument(doc) && (!HasComment(source) || CommentsWellFormed(doc));
}

// pugixml's serialisation of a document's nodes (leaving out skip), as the comparison of two
// documents uses it.
void Serialise(const pugi::xml_document& doc, pugi::xml_node skip, pugi::xml_writer& writer) {
    for (pugi::xml_node node : doc.children()) {
        if (node != skip) {
            node.print(writer, "", kSaveOptions, pugi::encoding_utf8);
        }
    }
}

class StringWriter final : public pugi::xml_writer {
  public:
    explicit StringWriter(std::size_t size) { text.reserve(size); }
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

// Compares what it is given, piece by piece, with an expected text.
class ComparingWriter final : public pugi::xml_writer {
  public:
    explicit ComparingWriter(std::string_view expected) : rest_(expected) {}
    void write(const void* data, std::size_t size) override {
        const std::string_view piece(static_cast<const char*>(data), size);
        same_ = same_ && rest_.substr(0, size) == piece;
        rest_.remove_prefix(std::min(size, rest_.size()));
    }
    bool Same() const { return same_ && rest_.empty(); }

  private:
    std::string_view rest_;
    bool same_ = true;
};

// pugixml's serialisation of new elements, handed on piece by piece.
class SinkWriter final : public pugi::xml_writer {
  public:
    explicit SinkWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
    void write(const void* data, std::size_t size) override {
        sink_(std::string_view(static_cast<const char*>(data), size));
    }

  private:
    const std::function<void(std::string_view)>& sink_;
};

class PugiDocument final : public platform::XmlDocument {
  public:
    LoadResult Load(const std::string& location) override {
        try {
            return LoadFile(location);
        } catch (...) {
            Clear();
            return LoadResult::kUnparseable;
        }
    }

    Node Root() override {
        for (pugi::xml_node node : doc_.children()) {
            if (node.type() == pugi::node_element && node != holding_) {
                return ToHandle(node);
            }
        }
        return nullptr;
    }

    Node CreateElement(const std::string& name) override {
        pugi::xml_node holding = Holding();
        return ToHandle(holding ? holding.append_child(name.c_str()) : pugi::xml_node());
    }

    Node AppendChild(Node parent, Node child) override {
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
            appendedTo_.push_back(target);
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
            std::string text;
            for (pugi::xml_node node = top.first_child(); node; node = NextInSubtree(node, top)) {
                if (node.type() == pugi::node_pcdata) {
                    platform::xml_text::AppendDecoded(text, node.value());
                } else if (node.type() == pugi::node_cdata) {
                    text += node.value();
                }
            }
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            if (first == std::string::npos) {
                return {};
            }
            const std::size_t last = text.find_last_not_of(" \t\r\n");
            return text.substr(first, last - first + 1);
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
            const std::string escaped = platform::xml_text::Escaped(text);
            while (pugi::xml_node child = node.first_child()) {
                Detach(child);
            }
            if (!escaped.empty()) {
                node.append_child(pugi::node_pcdata).set_value(escaped.c_str());
            }
            if (FromFile(node)) {
                rewritten_.push_back(node);
            }
        } catch (...) {
        }
    }

    void Remove(Node element) override {
        try {
            pugi::xml_node node = FromHandle(element);
            if (!node || !node.parent() || node == holding_ || !InTree(node)) {
                return;
            }
            Detach(node);
            if (FromFile(node)) {
                removed_.push_back(node);
            }
        } catch (...) {
        }
    }

    SaveResult Save(const std::string& location) override {
        try {
            return SaveFile(location);
        } catch (...) {
            return {SaveResult::Status::kFailed, "there was not enough memory to save it"};
        }
    }

  private:
    // An edit of the file's text: the bytes from begin to end give way to what the element has
    // now (nothing, for a removed element).
    struct Edit {
        enum class Kind { kRemove, kRewrite, kAppend };
        std::size_t begin;
        std::size_t end;
        Kind kind;
        pugi::xml_node node;
        bool selfClosed;
    };

    static Node ToHandle(pugi::xml_node node) { return node.internal_object(); }
    static pugi::xml_node FromHandle(Node node) {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node));
    }

    // Whether node is an element read from the file: pugixml knows where its name stands in
    // the text parsed (an element made since has a name of its own, and no offset).
    static bool FromFile(pugi::xml_node node) {
        return node.type() == pugi::node_element && node.offset_debug() >= 0;
    }

    std::string_view Source() const {
        return encoding_ == Encoding::kUtf8 ? raw_.view() : std::string_view(converted_);
    }

    void Clear() {
        doc_.reset();
        holding_ = pugi::xml_node();
        fromFile_ = false;
        encoding_ = Encoding::kUtf8;
        converted_.clear();
        rewritten_.clear();
        appendedTo_.clear();
        removed_.clear();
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

    // Whether node is part of the document's content (not waiting in the holding element).
    bool InTree(pugi::xml_node node) const {
        for (; node; node = node.parent()) {
            if (node == holding_) {
                return false;
            }
            if (node.type() == pugi::node_document) {
                return true;
            }
        }
        return false;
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
        loadedFrom_ = location;
        switch (posix::ReadWholeFile(location, raw_, loadedIdentity_)) {
            case posix::ReadOutcome::kRead:
                break;
            case posix::ReadOutcome::kMissing:
                return LoadResult::kNoFile;
            case posix::ReadOutcome::kUnreadable:
                // A file that is there but cannot be read must not be taken for a missing one:
                // the save would replace the host's profile with what the store created.
                return LoadResult::kUnparseable;
        }
        if (!ParseProfile(raw_.view(), doc_, encoding_, converted_)) {
            Clear();
            return LoadResult::kUnparseable;
        }
        fromFile_ = true;
        return LoadResult::kLoaded;
    }

    // The changes to the file's text, in text order; nested ones (inside an element removed or
    // rewritten as a whole) are left to the outer one. False when an element's place in the text
    // cannot be read.
    bool CollectEdits(std::vector<Edit>& edits) const {
        const std::string_view source = Source();
        const auto span = [&](pugi::xml_node node, ElementSpan& out) {
            const std::ptrdiff_t at = node.offset_debug();
            return at > 0 &&
                   platform::xml_source::FindElement(source, static_cast<std::size_t>(at), out);
        };
        ElementSpan s;
        for (pugi::xml_node node : removed_) {
            if (InTree(node)) {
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
        for (pugi::xml_node node : rewritten_) {
            if (InTree(node)) {
                if (!span(node, s)) {
                    return false;
                }
                content(node, Edit::Kind::kRewrite);
            }
        }
        for (pugi::xml_node node : appendedTo_) {
            const bool rewritten =
                std::find(rewritten_.begin(), rewritten_.end(), node) != rewritten_.end();
            if (InTree(node) && !rewritten) {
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

    // The document as text in UTF-8, handed to sink piece by piece: the file's text with the
    // changed elements' bytes replaced, or a new document's nodes.
    bool Emit(const std::function<void(std::string_view)>& sink) const {
        SinkWriter writer(sink);
        if (!fromFile_) {
            for (pugi::xml_node node : doc_.children()) {
                if (node != holding_) {
                    node.print(writer, "", kSaveOptions, pugi::encoding_utf8);
                }
            }
            return true;
        }
        std::vector<Edit> edits;
        if (!CollectEdits(edits)) {
            return false;
        }
        const std::string_view source = Source();
        std::size_t cursor = 0;
        for (const Edit& edit : edits) {
            if (edit.begin < cursor) {
                continue;  // inside an element already written whole
            }
            sink(source.substr(cursor, edit.begin - cursor));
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
                    sink("/>");
                    continue;
                }
                sink(">");
            }
            for (pugi::xml_node child : children) {
                if (isNew(child)) {
                    child.print(writer, "", kSaveOptions, pugi::encoding_utf8);
                }
            }
            if (edit.selfClosed) {
                sink("</");
                sink(edit.node.name());
                sink(">");
            }
        }
        sink(source.substr(cursor));
        return true;
    }

    // Writes the document in the file's own encoding.
    bool WriteTo(posix::FileOutput& output) const {
        if (encoding_ == Encoding::kUtf8) {
            return Emit([&output](std::string_view bytes) { output.Write(bytes); });
        }
        std::string utf8;
        std::string bytes;
        if (!Emit([&utf8](std::string_view piece) { utf8.append(piece); }) ||
            !platform::xml_encoding::FromUtf8(utf8, encoding_, bytes)) {
            return false;
        }
        output.Write(bytes);
        return true;
    }

    // Whether the file written reads back, with the same component, as this document: the two
    // documents' serialised forms are the same. A UTF-8 file is parsed in place (its bytes are
    // needed no more).
    bool ReadsBackTheSame(posix::FileBytes& written) const {
        pugi::xml_document again;
        const std::string_view bytes = written.view();
        if (encoding_ == Encoding::kUtf8) {
            if (!again.load_buffer_inplace(written.NulTerminated(), bytes.size() + 1, kParseOptions,
                                           pugi::encoding_utf8) ||
                !IsOneDocument(again)) {
                return false;
            }
        } else {
            Encoding encoding = Encoding::kUtf8;
            std::string converted;
            if (!ParseProfile(bytes, again, encoding, converted) || encoding != encoding_) {
                return false;
            }
        }
        StringWriter reread(bytes.size());
        Serialise(again, {}, reread);
        ComparingWriter mine(reread.text);
        Serialise(doc_, holding_, mine);
        return mine.Same();
    }

    SaveResult SaveFile(const std::string& location) {
        // A profile that another writer changed or created since it was loaded is theirs now;
        // one that was deleted is written afresh: the document holds all of it.
        const bool sameFile = location == loadedFrom_;
        posix::FileIdentity written;
        const posix::ReplaceResult replaced = posix::ReplaceFile(
            location, sameFile ? &loadedIdentity_ : nullptr,
            [this](posix::FileOutput& output) { return WriteTo(output); },
            [this](posix::FileBytes& bytes) { return ReadsBackTheSame(bytes); }, &written);
        switch (replaced.status) {
            case posix::ReplaceResult::Status::kReplaced:
                // The file now there is this document's: a later save from it may replace it
                // again.
                if (sameFile && written.exists) {
                    loadedIdentity_ = written;
                }
                return {SaveResult::Status::kSaved, {}};
            case posix::ReplaceResult::Status::kChangedSinceRead:
                return {SaveResult::Status::kChangedSinceLoad, replaced.reason};
            case posix::ReplaceResult::Status::kFailed:
                break;
        }
        return {SaveResult::Status::kFailed, replaced.reason};
    }

    pugi::xml_document doc_;
    pugi::xml_node holding_;
    // The file as read, and its text in UTF-8 when it is in another encoding.
    posix::FileBytes raw_;
    std::string converted_;
    Encoding encoding_ = Encoding::kUtf8;
    // Whether the document was read from a file (and is saved as that file's text, changed).
    bool fromFile_ = false;
    // Elements of the file whose content was replaced, that got new children, that were removed.
    std::vector<pugi::xml_node> rewritten_;
    std::vector<pugi::xml_node> appendedTo_;
    std::vector<pugi::xml_node> removed_;
    std::string loadedFrom_;
    posix::FileIdentity loadedIdentity_;
};

}  // namespace

namespace sim {

// Test control of the simulated platform: while false, CreateXmlDocument() reports that the XML
// component cannot be created.
void SetXmlComponentAvailable(bool available) {
    xmlComponentAvailable = available;
}

void RecordProfileSaves(bool on) {
    ProfileSaves().on = on;
    if (!on) {
        ProfileSaves().saves.clear();
    }
}

std::vector<ProfileSave> TakeProfileSaves() {
    std::vector<ProfileSave> saves;
    saves.swap(ProfileSaves().saves);
    return saves;
}

void ResetProfileFiles() {
    RecordProfileSaves(false);
    SetProfileSaveHook({});
}

}  // namespace sim

namespace platform {

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    if (!xmlComponentAvailable) {
        return nullptr;
    }
    return std::unique_ptr<XmlDocument>(new (std::nothrow) PugiDocument());
}

void RemoveStaleSaveFiles(const std::string& location) {
    try {
        posix::RemoveStaleTemporaryFiles(location);
    } catch (...) {
    }
}

void NoteProfileSave(const ProfileSave& save) {
    if (ProfileSaves().on) {
        ProfileSaves().saves.push_back(save);
    }
}

}  // namespace platform
