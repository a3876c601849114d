// Reading an element's extent from the file's text: tags, with attribute values in either quote
// (which may hold '>'), comments, CDATA sections and processing instructions (which may hold
// anything but their own end).
#include "xml/xml_source_text.h"

namespace xml::source {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// The position after the '>' that ends the tag whose '<' is before from, outside quotes; kNone
// when there is none.
std::size_t TagEnd(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return kNone;
}

// The position after terminator, searched from from; kNone when it does not come.
std::size_t After(std::string_view text, std::size_t from, std::string_view terminator) {
    const std::size_t at = text.find(terminator, from);
    return at == kNone ? kNone : at + terminator.size();
}

}  // namespace

bool FindElement(std::string_view text, std::size_t nameAt, ElementSpan& span) {
    if (nameAt == 0 || nameAt > text.size() || text[nameAt - 1] != '<') {
        return false;
    }
    span.begin = nameAt - 1;
    span.startTagEnd = TagEnd(text, nameAt);
    if (span.startTagEnd == kNone) {
        return false;
    }
    span.selfClosed = text[span.startTagEnd - 2] == '/';
    if (span.selfClosed) {
        span.endTagBegin = span.end = span.startTagEnd;
        return true;
    }
    // The content, up to the end tag that closes this element.
    std::size_t depth = 1;
    std::size_t i = span.startTagEnd;
    while (i != kNone) {
        i = text.find('<', i);
        if (i == kNone) {
            return false;
        }
        if (StartsWith(text, i, "<!--")) {
            i = After(text, i + 4, "-->");
        } else if (StartsWith(text, i, "<![CDATA[")) {
            i = After(text, i + 9, "]]>");
        } else if (StartsWith(text, i, "<?")) {
            i = After(text, i + 2, "?>");
        } else if (StartsWith(text, i, "</")) {
            const std::size_t tagBegin = i;
            i = TagEnd(text, i + 2);
            if (i != kNone && --depth == 0) {
                span.endTagBegin = tagBegin;
                span.end = i;
                return true;
            }
        } else {
            const std::size_t tagEnd = TagEnd(text, i + 1);
            if (tagEnd != kNone && text[tagEnd - 2] != '/') {
                ++depth;
            }
            i = tagEnd;
        }
    }
    return false;
}

}  // namespace xml::source
