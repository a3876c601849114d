// Where an element stands in the text of an XML file that parsed: its start tag, its content and
// its end tag, found by reading the text itself, so that the XML document can replace just those
// bytes and keep every other byte of the host's file as it was.
#pragma once

#include <cstddef>
#include <string_view>

namespace xml::source {

struct ElementSpan {
    std::size_t begin = 0;        // its '<'
    std::size_t startTagEnd = 0;  // after the '>' of its start tag
    bool selfClosed = false;      // written as "<name .../>": the '/' is at startTagEnd - 2
    std::size_t endTagBegin = 0;  // the '<' of its end tag (startTagEnd when self-closed)
    std::size_t end = 0;          // after its end tag (startTagEnd when self-closed)
};

// The span of the element whose name begins at nameAt (right after its '<'), in text that parsed
// as XML. False when the text there is no such element.
bool FindElement(std::string_view text, std::size_t nameAt, ElementSpan& span);

}  // namespace xml::source
