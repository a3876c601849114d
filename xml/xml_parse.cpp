// Reading a host's profile with pugixml: the parse, and what a file must be to be kept.
#include "xml/xml_parse.h"

#include <optional>

namespace xml::parse {

namespace {

using encoding::Encoding;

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

pugi::xml_encoding PugiEncoding(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf8:
            return pugi::encoding_utf8;
        case Encoding::kUtf16Le:
            return pugi::encoding_utf16_le;
        case Encoding::kUtf16Be:
            return pugi::encoding_utf16_be;
        case Encoding::kUtf32Le:
            return pugi::encoding_utf32_le;
        case Encoding::kUtf32Be:
            return pugi::encoding_utf32_be;
        case Encoding::kLatin1:
            return pugi::encoding_latin1;
    }
    return pugi::encoding_utf8;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

}  // namespace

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
        if (!encoding::ToUtf8(raw, encoding, converted) ||
            !encoding::FromUtf8(converted, encoding, back) || back != raw) {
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

bool ParsesAsProfile(char* text, std::size_t size, Encoding encoding) {
    // The same parse, with a smaller tree that is only looked at, not kept: white space between
    // elements makes no node, and an element's only text is held in the element itself. What
    // parses, and what a profile's shape is, are the same.
    constexpr unsigned kCheck = (kParseOptions & ~pugi::parse_ws_pcdata) | pugi::parse_embed_pcdata;
    pugi::xml_document doc;
    if (encoding != Encoding::kUtf8) {
        return doc.load_buffer(text, size, kCheck, PugiEncoding(encoding)) && IsOneDocument(doc) &&
               CommentsWellFormed(doc);
    }
    // Looked for before the parse in place changes the text.
    const bool comments = HasComment(std::string_view(text, size));
    return doc.load_buffer_inplace(text, size, kCheck, pugi::encoding_utf8) && IsOneDocument(doc) &&
           (!comments || CommentsWellFormed(doc));
}

}  // namespace xml::parse
