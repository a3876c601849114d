// Element text between the file's form (with references) and the DOM's (the characters).
#include "xml/xml_entity_text.h"

#include "xml/xml_encoding.h"

#include <array>
#include <cstdint>

namespace xml::text {

namespace {

// The predefined entities of XML.
struct NamedEntity {
    std::string_view name;
    char value;
};
// Names stand without '&' and ';', as AppendDecoded cuts them out, and match only in this exact
// case.
constexpr std::array<NamedEntity, 5> kNamedEntities{{
    {"lt", '<'},
    {"gt", '>'},
    {"amp", '&'},
    {"quot", '"'},
    {"apos", '\''},
}};

// The character a numeric reference body ("#65", "#x41") stands for; false when it is none.
bool DecodeCharacterReference(std::string_view body, std::uint32_t& cp) {
    int base = 10;
    // Needs a body that starts with '#', which AppendDecoded checks before the call.
    body.remove_prefix(1);  // '#'
    if (!body.empty() && body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
    // Eight digits, even FFFFFFFF, fit in 32 bits, so the sum below cannot overflow. Longer bodies
    // are refused even if the extra digits are leading zeros.
    if (body.empty() || body.size() > 8) {
        return false;
    }
    cp = 0;
    for (char c : body) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        // For "#x41" this gives 4, then 4 * 16 + 1 = 65, the letter A.
        cp = cp * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return cp != 0 && cp <= 0x10FFFF && !surrogate;
}

}  // namespace

// Makes one pass and never looks at its own output again, so "&amp;lt;" becomes the text "&lt;"
// and not "<".
void AppendDecoded(std::string& out, std::string_view raw) {
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        // Without a further '&' amp is npos, and substr takes all the rest.
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) {
            return;
        }
        raw.remove_prefix(amp);
        const std::size_t semi = raw.find(';');
        bool decoded = false;
        // In "&;" the semicolon is at 1 and the body would be empty; the test keeps body.front()
        // valid.
        if (semi != std::string_view::npos && semi > 1) {
            const std::string_view body = raw.substr(1, semi - 1);
            if (body.front() == '#') {
                std::uint32_t cp = 0;
                if (DecodeCharacterReference(body, cp)) {
                    encoding::AppendUtf8(out, cp);
                    decoded = true;
                }
            } else {
                for (const NamedEntity& entity : kNamedEntities) {
                    if (entity.name == body) {
                        out += entity.value;
                        decoded = true;
                    }
                }
            }
        }
        if (decoded) {
            raw.remove_prefix(semi + 1);
        } else {
            // Passes only the '&', not everything up to the semicolon, so a later reference still
            // decodes: in "&x &lt;" the first body is "x &lt", which matches nothing, and "&lt;"
            // is then found on its own.
            out += '&';
            raw.remove_prefix(1);
        }
    }
}

std::string Escaped(std::string_view text, EscapeFor target) {
    const bool html = target == EscapeFor::kHtml;
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound for UTF-8, since the bytes of a multi-byte character are all
    // 0x80 or above and match none of these. Each input byte is seen once, so the '&' of a
    // reference just written is not escaped again.
    for (char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '\r' && !html) {
            // AppendDecoded turns this back into a carriage return.
            out += "&#13;";
        } else if (c == '"' && html) {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace xml::text
