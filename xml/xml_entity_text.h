// Element text as it stands in an XML file and as the DOM's text property gives it, for the XML
// document, which holds every text as written: decoding the predefined entities and character
// references, and escaping a new text for the file (or, for the tools, for an HTML page).
#pragma once

#include <string>
#include <string_view>

namespace xml::text {

// Appends raw, text as it stands in the file, to out with its references replaced by the
// characters they stand for (in UTF-8). A reference that is not understood stays as written.
void AppendDecoded(std::string& out, std::string_view raw);

// What a text is escaped for. '&', '<' and '>' always become references; besides them:
enum class EscapeFor {
    // Element text of the XML document: carriage returns, which a reader would take for line
    // ends.
    kElementText,
    // HTML and SVG, text and values of attributes in double quotes: double quotes.
    kHtml,
};

// Text as it will stand in the file or the page, with references where `target` needs them.
std::string Escaped(std::string_view text, EscapeFor target = EscapeFor::kElementText);

}  // namespace xml::text
