// Whole profile files between their own encoding and UTF-8.
#include "xml/xml_encoding.h"

#include <cstddef>
#include <cstdint>

namespace xml::encoding {

namespace {

// The next code point of UTF-8 text at i; false at a byte that starts no well-formed sequence.
bool NextUtf8(std::string_view text, std::size_t& i, std::uint32_t& cp) {
    // The cast keeps bytes of 0x80 and above from turning negative where char is signed, so the
    // masks and comparisons below see 0 to 255.
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails here, before the loop below could read past
    // it.
    if (i + length > text.size()) {
        return false;
    }
    // Each continuation byte adds six bits. For E2 82 AC the lead leaves 0x2, then 0x82 gives 0x82
    // and 0xAC gives 0x20AC.
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // i has already moved on when a surrogate or too large value returns false here, so a caller
    // must stop at a failure and not resume from i.
    i += length;
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// The size of one code unit, not of one character: a UTF-16 character beyond 0xFFFF takes two
// units.
std::size_t UnitSize(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be:
            return 2;
        case Encoding::kUtf32Le:
        case Encoding::kUtf32Be:
            return 4;
        default:
            return 1;
    }
}

bool BigEndian(Encoding encoding) {
    return encoding == Encoding::kUtf16Be || encoding == Encoding::kUtf32Be;
}

// Collects the unit from its most significant byte down, so little-endian bytes are taken from the
// end: 3D D8 gives 0xD83D. The caller must make sure that size bytes exist at at.
std::uint32_t Unit(std::string_view bytes, std::size_t at, std::size_t size, bool big) {
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t from = big ? k : size - 1 - k;
        unit = (unit << 8) | static_cast<std::uint8_t>(bytes[at + from]);
    }
    return unit;
}

// The inverse of Unit(): 0xD83D goes out as 3D D8 in little-endian order and as D8 3D in
// big-endian order.
void AppendUnit(std::string& out, std::uint32_t unit, std::size_t size, bool big) {
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t shift = 8 * (big ? size - 1 - k : k);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

}  // namespace

// Does not check cp; both ToUtf8 and the reference decoder reject surrogates and values above
// 0x10FFFF first. As an example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool ToUtf8(std::string_view bytes, Encoding encoding, std::string& out) {
    // Cleared before bytes is read, so bytes must not view out's own storage. After a false return
    // out may hold the part converted so far.
    out.clear();
    if (encoding == Encoding::kUtf8) {
        out.assign(bytes);
        return true;
    }
    out.reserve(bytes.size());
    // Every Latin-1 byte is its own code point, so this branch cannot fail.
    if (encoding == Encoding::kLatin1) {
        for (char c : bytes) {
            AppendUtf8(out, static_cast<std::uint8_t>(c));
        }
        return true;
    }
    const std::size_t size = UnitSize(encoding);
    const bool big = BigEndian(encoding);
    // Guarantees that each Unit() call below finds a whole unit.
    if (bytes.size() % size != 0) {
        return false;
    }
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        std::uint32_t cp = Unit(bytes, at, size, big);
        if (size == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            // Steps onto the low surrogate; the loop's own increment then passes it. At the end of
            // the input low becomes 0, which the range check refuses.
            at += size;
            const std::uint32_t low = at < bytes.size() ? Unit(bytes, at, size, big) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            // Reached by a low surrogate with no high one before it, and in UTF-32 by any
            // surrogate or a value beyond Unicode.
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

bool FromUtf8(std::string_view utf8, Encoding encoding, std::string& out) {
    out.clear();
    if (encoding == Encoding::kUtf8) {
        out.assign(utf8);
        return true;
    }
    const std::size_t size = UnitSize(encoding);
    const bool big = BigEndian(encoding);
    // Enough for the whole result: no character needs more units than it has UTF-8 bytes.
    out.reserve(utf8.size() * size);
    // There is no increment here because NextUtf8 advances i past each character.
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        if (!NextUtf8(utf8, i, cp)) {
            return false;
        }
        if (encoding == Encoding::kLatin1) {
            if (cp > 0xFF) {
                return false;
            }
            out += static_cast<char>(cp);
        } else if (size == 2 && cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction: 0x1F600 leaves 0xF600, whose upper
            // ten bits 0x3D give D83D and lower ten 0x200 give DE00.
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10), size, big);
            AppendUnit(out, 0xDC00 + (cp & 0x3FF), size, big);
        } else {
            AppendUnit(out, cp, size, big);
        }
    }
    return true;
}

}  // namespace xml::encoding
