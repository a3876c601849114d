// The XML document behind the profile store on the native build, on pugixml.
//
// The host's profile is the user's whole machine configuration, so the document is kept as close
// to the host's bytes as pugixml allows: white space between elements, line endings, entity
// references, comments, processing instructions, the declaration and the document type are kept
// as written, and the file is saved in the encoding (and with the byte-order mark) it was read in.
// Texts are held as they stand in the file; Text() decodes references and SetText() escapes.
//
// This file holds the DOM on pugixml; the entity text is in xml_entity_text.cpp and the file's
// read and one-step replacement in posix_file.cpp.
#include <pugixml.hpp>

#include <array>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/sim/posix_file.h"
#include "platform/sim/xml_entity_text.h"
#include "platform/xml_document.h"

namespace {

namespace posix = platform::posix;

// Whether the XML component can be created; a test turns it off to play a system without one.
bool xmlComponentAvailable = true;

// Parsing keeps everything the host wrote: no end-of-line conversion, no reference decoding, no
// attribute white-space conversion, white-space-only text kept. Fragment mode keeps the white
// space around the root element too; the shape of the document is checked after the parse.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                                   pugi::parse_ws_pcdata | pugi::parse_fragment;

// Saving writes the nodes exactly as they are held: no indentation, no added declaration, texts
// not escaped (they are held escaped already).
constexpr unsigned kSaveOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// The byte-order marks of the encodings pugixml detects, as they start a file.
struct ByteOrderMark {
    pugi::xml_encoding encoding;
    std::string_view bytes;
};
constexpr std::array<ByteOrderMark, 5> kByteOrderMarks{{
    {pugi::encoding_utf32_be, std::string_view("\x00\x00\xFE\xFF", 4)},
    {pugi::encoding_utf32_le, std::string_view("\xFF\xFE\x00\x00", 4)},
    {pugi::encoding_utf8, std::string_view("\xEF\xBB\xBF", 3)},
    {pugi::encoding_utf16_be, std::string_view("\xFE\xFF", 2)},
    {pugi::encoding_utf16_le, std::string_view("\xFF\xFE", 2)},
}};

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool HasByteOrderMark(std::string_view bytes, pugi::xml_encoding encoding) {
    for (const ByteOrderMark& bom : kByteOrderMarks) {
        if (bom.encoding == encoding && bytes.substr(0, bom.bytes.size()) == bom.bytes) {
            return true;
        }
    }
    return false;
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

// True when the start tag of element, read from the file's bytes, ends with "/>".
bool WrittenSelfClosed(std::string_view bytes, pugi::xml_node element) {
    const std::ptrdiff_t offset = element.offset_debug();
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes.size()) {
        return true;
    }
    char quote = 0;
    for (std::size_t i = static_cast<std::size_t>(offset); i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i > 0 && bytes[i - 1] == '/';
        }
    }
    return true;
}

// An attribute value that holds a double quote (it was written in single quotes) gets it as a
// reference, since pugixml writes every value in double quotes.
void KeepAttributeForms(pugi::xml_node element) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const std::string_view value = attribute.value();
        if (value.find('"') != std::string_view::npos) {
            std::string fixed;
            for (char c : value) {
                fixed += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
            }
            attribute.set_value(fixed.c_str());
        }
    }
}

bool IsIllFormedComment(std::string_view text) {
    return text.find("--") != std::string_view::npos || (!text.empty() && text.back() == '-');
}

// The checks and fixes the parsed tree needs, made in one walk over every node in document
// order. False when the file is not taken as a profile.
//
// - A comment that holds "--" or ends with "-" is not allowed in XML. pugixml reads it all the
//   same but could only write it back altered (it puts a blank between the hyphens), so such a
//   file is not taken as a profile: it is left as it is.
// - Shapes pugixml would otherwise write differently from the file: an element written with a
//   start and an end tag but nothing between keeps that form (an empty text inside it makes
//   pugixml write both tags), and attribute values keep their double quotes (above).
//
// bytes are the file as parsed when offsetsMatchBytes; otherwise the written form of empty
// elements cannot be told and they are written self-closed.
bool CheckAndKeepWrittenForms(pugi::xml_document& doc, std::string_view bytes,
                              bool offsetsMatchBytes) {
    // Only a value written in single quotes can hold a double quote: a UTF-8 file without a
    // single quote has none, and its attributes need no look.
    const bool mayQuote = !offsetsMatchBytes || bytes.find('\'') != std::string_view::npos;
    // type() is the one question asked of each node: an empty handle is of type node_null.
    int depth = 0;
    pugi::xml_node node = doc.first_child();
    pugi::xml_node_type type = node.type();
    while (type != pugi::node_null) {
        if (type == pugi::node_element) {
            if (mayQuote) {
                KeepAttributeForms(node);
            }
            const pugi::xml_node child = node.first_child();
            const pugi::xml_node_type childType = child.type();
            if (childType != pugi::node_null) {
                node = child;
                type = childType;
                ++depth;
                continue;
            }
            // The text added here is not walked; it needs nothing.
            if (offsetsMatchBytes && !WrittenSelfClosed(bytes, node)) {
                node.append_child(pugi::node_pcdata);
            }
        } else if (type == pugi::node_comment && IsIllFormedComment(node.value())) {
            return false;
        }
        // On to the next sibling of the node or of its nearest ancestor that has one; no node
        // but an element has children.
        pugi::xml_node next = node.next_sibling();
        type = next.type();
        while (type == pugi::node_null && depth > 0) {
            node = node.parent();
            --depth;
            next = node.next_sibling();
            type = next.type();
        }
        node = next;
    }
    return true;
}

// A profile is one element, with at most comments, processing instructions, a declaration, a
// document type and white space around it. (pugixml's fragment mode accepts more.)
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
    return elements <= 1;
}

// pugixml's serialisation into the buffered file output.
class OutputWriter final : public pugi::xml_writer {
  public:
    explicit OutputWriter(posix::FileOutput& output) : output_(output) {}
    void write(const void* data, std::size_t size) override {
        output_.Write(std::string_view(static_cast<const char*>(data), size));
    }

  private:
    posix::FileOutput& output_;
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
        if (!node) {
            return nullptr;
        }
        pugi::xml_node target = parent == nullptr ? pugi::xml_node(doc_) : FromHandle(parent);
        // The document holds one root element.
        if (parent == nullptr && node.type() == pugi::node_element && Root() != nullptr) {
            return nullptr;
        }
        return target.append_move(node) ? child : nullptr;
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
        } catch (...) {
        }
    }

    void Remove(Node element) override {
        pugi::xml_node node = FromHandle(element);
        if (node && node.parent() && node != holding_) {
            Detach(node);
        }
    }

    bool Save(const std::string& location) override {
        try {
            return SaveFile(location);
        } catch (...) {
            return false;
        }
    }

  private:
    static Node ToHandle(pugi::xml_node node) { return node.internal_object(); }
    static pugi::xml_node FromHandle(Node node) {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node));
    }

    void Clear() {
        doc_.reset();
        holding_ = pugi::xml_node();
        encoding_ = pugi::encoding_utf8;
        byteOrderMark_ = false;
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
        loadedFrom_ = location;
        posix::FileBytes fileBytes;
        switch (posix::ReadWholeFile(location, fileBytes, loadedIdentity_)) {
            case posix::ReadOutcome::kRead:
                break;
            case posix::ReadOutcome::kMissing:
                return LoadResult::kNoFile;
            case posix::ReadOutcome::kUnreadable:
                // A file that is there but cannot be read must not be taken for a missing one:
                // the save would replace the host's profile with what the store created.
                return LoadResult::kUnparseable;
        }
        const std::string_view bytes = fileBytes.view();
        const pugi::xml_parse_result result =
            doc_.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
        if (!result || !IsOneDocument(doc_)) {
            Clear();
            return LoadResult::kUnparseable;
        }
        // pugixml parses a UTF-8 file from an unchanged copy, so element offsets are file offsets.
        if (!CheckAndKeepWrittenForms(doc_, bytes, result.encoding == pugi::encoding_utf8)) {
            Clear();
            return LoadResult::kUnparseable;
        }
        encoding_ = result.encoding;
        byteOrderMark_ = HasByteOrderMark(bytes, result.encoding);
        return LoadResult::kLoaded;
    }

    // Writes the document as held, after the byte-order mark it was read with.
    bool WriteTo(posix::FileOutput& output) const {
        OutputWriter writer(output);
        if (byteOrderMark_) {
            for (const ByteOrderMark& bom : kByteOrderMarks) {
                if (bom.encoding == encoding_) {
                    output.Write(bom.bytes);
                }
            }
        }
        for (pugi::xml_node node : doc_.children()) {
            if (node != holding_) {
                node.print(writer, "", kSaveOptions, encoding_);
            }
        }
        return true;
    }

    bool SaveFile(const std::string& location) {
        // A profile that another writer changed or created since it was loaded is theirs now;
        // one that was deleted is written afresh: the document holds all of it.
        const bool sameFile = location == loadedFrom_;
        posix::FileIdentity written;
        if (!posix::ReplaceFile(
                location, sameFile ? &loadedIdentity_ : nullptr,
                [this](posix::FileOutput& output) { return WriteTo(output); }, &written)) {
            return false;
        }
        // The file now there is this document's: a later save from it may replace it again.
        if (sameFile && written.exists) {
            loadedIdentity_ = written;
        }
        return true;
    }

    pugi::xml_document doc_;
    pugi::xml_node holding_;
    pugi::xml_encoding encoding_ = pugi::encoding_utf8;
    bool byteOrderMark_ = false;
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

}  // namespace sim

namespace platform {

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    if (!xmlComponentAvailable) {
        return nullptr;
    }
    return std::unique_ptr<XmlDocument>(new (std::nothrow) PugiDocument());
}

}  // namespace platform
