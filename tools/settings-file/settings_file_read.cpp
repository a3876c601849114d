// A settings file from a disk or from standard input: its bytes read within a bound and taken
// as UTF-8 (a UTF-16 file decoded), then read as any settings text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "tools/settings-file/settings_text.h"
#include "xml/xml_encoding.h"

namespace settings_file {

namespace {

// Reads a whole file ("-": standard input) of at most most bytes; on failure says why.
bool ReadFileText(const std::string& path, std::size_t most, std::string& text,
                  std::string& error) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        if (text.size() > most) {
            error = "it is larger than " + std::to_string(most / 1024) +
                    " KiB, which no settings file is";
            failed = true;
            break;
        }
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                error = std::strerror(errno);
                failed = true;
            }
            break;
        }
    }
    if (file != stdin) {
        std::fclose(file);
    }
    return !failed;
}

// A file's text as UTF-8: UTF-16 with its byte-order mark (what Windows PowerShell 5.1's '>'
// writes), either byte order, is decoded; other text with NUL bytes is refused. Nothing when the
// text cannot be read so; error then says why.
std::optional<std::string> AsUtf8(const std::string& text, std::string& error) {
    using xml::encoding::Encoding;
    const bool little = text.starts_with("\xFF\xFE");
    if (!little && !text.starts_with("\xFE\xFF")) {
        if (text.find('\0') != std::string::npos) {
            error =
                "it holds NUL bytes: 16-bit text without a byte-order mark, or no text; save it "
                "as UTF-8";
            return std::nullopt;
        }
        return text;
    }
    std::string utf8;
    if (!xml::encoding::ToUtf8(text, little ? Encoding::kUtf16Le : Encoding::kUtf16Be, utf8) ||
        utf8.find('\0') != std::string::npos) {
        error = "it is UTF-16 text that does not decode; save it as UTF-8";
        return std::nullopt;
    }
    return utf8;
}

}  // namespace

std::optional<SettingsRead> ReadSettingsFile(const std::string& path, std::string& error,
                                             Completeness completeness) {
    std::string text;
    if (!ReadFileText(path, kMaxFileBytes, text, error)) {
        return std::nullopt;
    }
    const std::optional<std::string> utf8 = AsUtf8(text, error);
    if (!utf8) {
        return std::nullopt;
    }
    return ParseSettingsText(*utf8, path == "-" ? "<stdin>" : path, completeness);
}

}  // namespace settings_file
