// The XML document behind the profile store on the native build, on pugixml.
//
// The host's profile is the user's whole machine configuration, so the document is kept as close
// to the host's bytes as pugixml allows: white space between elements, line endings, entity
// references, comments, processing instructions, the declaration and the document type are kept
// as written, and the file is saved in the encoding (and with the byte-order mark) it was read in.
// Texts are held as they stand in the file; Text() decodes references and SetText() escapes.
//
// Saving writes a temporary file beside the profile and renames it over the profile in one step,
// so that the host never finds a half-written profile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/xml_document.h"

namespace {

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

// The predefined entities of XML, as Text() decodes them.
struct NamedEntity {
    std::string_view name;
    char value;
};
constexpr std::array<NamedEntity, 5> kNamedEntities{{
    {"lt", '<'},
    {"gt", '>'},
    {"amp", '&'},
    {"quot", '"'},
    {"apos", '\''},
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

// The character a numeric reference body ("#65", "#x41") stands for; false when it is none.
bool DecodeCharacterReference(std::string_view body, std::uint32_t& cp) {
    int base = 10;
    body.remove_prefix(1);  // '#'
    if (!body.empty() && body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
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
        cp = cp * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return cp != 0 && cp <= 0x10FFFF && !surrogate;
}

// Text as it stands in the file, with its references replaced by the characters they stand for.
// A reference that is not understood stays as written.
void AppendDecoded(std::string& out, std::string_view raw) {
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) {
            return;
        }
        raw.remove_prefix(amp);
        const std::size_t semi = raw.find(';');
        bool decoded = false;
        if (semi != std::string_view::npos && semi > 1) {
            const std::string_view body = raw.substr(1, semi - 1);
            if (body.front() == '#') {
                std::uint32_t cp = 0;
                if (DecodeCharacterReference(body, cp)) {
                    AppendUtf8(out, cp);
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
            out += '&';
            raw.remove_prefix(1);
        }
    }
}

// Text to be held as it will stand in the file.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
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

// A file descriptor that closes itself.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether everything written reached the file system.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A temporary file that is removed unless it was moved into place.
class TempFile {
  public:
    TempFile() = default;
    ~TempFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void Set(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    void Release() { path_.clear(); }

  private:
    std::string path_;
};

// Which file a path named, to tell later whether someone replaced or changed it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSec = 0;
    std::int64_t modifiedNsec = 0;

    static FileIdentity Of(const struct stat& st) {
        FileIdentity id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modifiedSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        id.modifiedNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
        return id;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The whole file, read straight into one buffer sized from the file's length (and grown when
// the file grew since).
class FileBytes {
  public:
    bool ReadAll(int fd, std::size_t expected) {
        Reserve(expected + 1);  // one byte more: the end of the file is seen without a regrowth
        for (;;) {
            if (size_ == capacity_) {
                Reserve(capacity_ * 2);
            }
            const ssize_t n = ::read(fd, data_.get() + size_, capacity_ - size_);
            if (n == 0) {
                return true;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            size_ += static_cast<std::size_t>(n);
        }
    }
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    void Reserve(std::size_t capacity) {
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) {
            std::memcpy(grown.get(), data_.get(), size_);
        }
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a location stands for: a symbolic link is followed, so that the profile it points to
// is replaced and the link stays.
std::string ResolvedTarget(const std::string& location) {
    struct stat st {};
    if (::lstat(location.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(location.c_str(), nullptr);
        if (real != nullptr) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return location;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates a new, empty file beside target, for writing; the process id and an attempt number
// make its name unique among the files a crashed save may have left.
int CreateTempBeside(const std::string& target, TempFile& temp) {
    const std::string stem = DirectoryOf(target) + "/.zdl-profile-" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = stem + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.Set(std::move(path));
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

void SyncDirectory(const std::string& directory) {
    FileHandle dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}

// Writes the serialised document to a file through one buffer: the file gets it in a few large
// writes, and no copy of the whole document is made first. The first failed write ends the
// writing; Finish() tells whether everything reached the file.
class FileWriter final : public pugi::xml_writer {
  public:
    explicit FileWriter(int fd)
        : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

    void write(const void* data, std::size_t size) override {
        const std::string_view bytes(static_cast<const char*>(data), size);
        if (size > kCapacity - used_) {
            Flush();
            if (size >= kCapacity) {
                ok_ = ok_ && WriteAll(fd_, bytes);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, bytes.data(), size);
        used_ += size;
    }

    bool Finish() {
        Flush();
        return ok_;
    }

  private:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void Flush() {
        ok_ = ok_ && WriteAll(fd_, std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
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
                    AppendDecoded(text, node.value());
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
            const std::string escaped = Escaped(text);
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
        loadedIdentity_ = FileIdentity{};
        if (location.empty()) {
            return LoadResult::kNoFile;
        }
        // Not blocking: a location that names a pipe or a device is not waited on.
        FileHandle file(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file.valid()) {
            // A file that is there but cannot be read must not be taken for a missing one: the
            // save would replace the host's profile with what the store created.
            return errno == ENOENT || errno == ENOTDIR ? LoadResult::kNoFile
                                                       : LoadResult::kUnparseable;
        }
        struct stat st {};
        if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return LoadResult::kUnparseable;
        }
        loadedIdentity_ = FileIdentity::Of(st);
        FileBytes file_bytes;
        if (!file_bytes.ReadAll(file.get(), static_cast<std::size_t>(st.st_size))) {
            return LoadResult::kUnparseable;
        }
        const std::string_view bytes = file_bytes.view();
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
    bool WriteTo(int fd) const {
        FileWriter writer(fd);
        if (byteOrderMark_) {
            for (const ByteOrderMark& bom : kByteOrderMarks) {
                if (bom.encoding == encoding_) {
                    writer.write(bom.bytes.data(), bom.bytes.size());
                }
            }
        }
        for (pugi::xml_node node : doc_.children()) {
            if (node != holding_) {
                node.print(writer, "", kSaveOptions, encoding_);
            }
        }
        return writer.Finish();
    }

    bool SaveFile(const std::string& location) {
        if (location.empty()) {
            return false;
        }
        const std::string target = ResolvedTarget(location);
        struct stat st {};
        FileIdentity current;
        if (::stat(target.c_str(), &st) == 0) {
            // Only a regular file is replaced, and a read-only profile stays as the user set it.
            const bool writable = (st.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
            if (!S_ISREG(st.st_mode) || !writable) {
                return false;
            }
            current = FileIdentity::Of(st);
        } else if (errno != ENOENT) {
            return false;
        }
        // A profile that another writer changed or created since it was loaded is theirs now.
        // One that was deleted is written afresh: the document holds all of it.
        if (location == loadedFrom_ && current.exists && current != loadedIdentity_) {
            return false;
        }

        TempFile temp;
        FileHandle file(CreateTempBeside(target, temp));
        if (!file.valid()) {
            return false;
        }
        if (current.exists) {
            ::fchmod(file.get(), st.st_mode & 07777);
        }
        if (!WriteTo(file.get()) || ::fsync(file.get()) != 0 || !file.Close()) {
            return false;
        }
        if (::rename(temp.path().c_str(), target.c_str()) != 0) {
            return false;
        }
        temp.Release();
        SyncDirectory(DirectoryOf(target));
        // The file now there is this document's: a later save from it may replace it again.
        struct stat saved {};
        if (location == loadedFrom_ && ::stat(target.c_str(), &saved) == 0) {
            loadedIdentity_ = FileIdentity::Of(saved);
        }
        return true;
    }

    pugi::xml_document doc_;
    pugi::xml_node holding_;
    pugi::xml_encoding encoding_ = pugi::encoding_utf8;
    bool byteOrderMark_ = false;
    std::string loadedFrom_;
    FileIdentity loadedIdentity_;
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
