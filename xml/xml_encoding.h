// The character encodings a profile file may be in (those pugixml reads), and the lossless
// conversion of a whole file between its encoding and UTF-8, in which the XML document holds and
// edits it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xml::encoding {

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kLatin1 };

// bytes, in encoding, as UTF-8 (a byte-order mark becomes the UTF-8 one). False when the bytes
// are not exactly text in that encoding (a length that is no multiple of the character size, an
// unpaired surrogate, a code point beyond Unicode), so that they could not be written back the
// same.
bool ToUtf8(std::string_view bytes, Encoding encoding, std::string& out);

// UTF-8 text in encoding. False when a character cannot be written in it (beyond Latin-1 in
// Latin-1) or the text is not UTF-8.
bool FromUtf8(std::string_view utf8, Encoding encoding, std::string& out);

// Appends one code point in UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);

}  // namespace xml::encoding
