// The profile's XML document on the MSXML DOM document, reached through COM.
//
// COM belongs to the host: the host initialises it on the thread that names the profile, and the
// plug-in never does. Texts are 8-bit in the ANSI code page inside the plug-in and wide (BSTR)
// inside MSXML; they are converted at each call (the COM and text helpers are com_helpers.h's).
#include <msxml2.h>
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/com_helpers.h"
#include "platform/xml_document.h"

namespace {

using platform::com::Bstr;
using platform::com::ComRef;
using platform::com::FromBstr;
using platform::com::ToBstr;
using platform::com::ToTextVariant;
using platform::com::Variant;

// The MSXML DOM document class (an in-process server) and the interfaces the document is used
// through.
constexpr GUID kClsidDomDocument = {
    0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr GUID kIidXmlDomDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// The second document interface, which carries the parser's properties.
constexpr GUID kIidXmlDomDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The element text without the XML white space around it.
std::string Trimmed(std::string text) {
    constexpr std::string_view kWhite = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kWhite);
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kWhite);
    return text.substr(first, last - first + 1);
}

// A plain XML element name: a letter or underscore, then letters, digits, '_', '-' and '.'.
// Only such names reach the component, as element names and as the child query, so a name can
// never be read as a query expression (an axis, a wildcard, a predicate or a namespace prefix).
bool IsPlainName(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto follower = [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (name.empty() || !letter(name.front())) {
        return false;
    }
    for (const char c : name.substr(1)) {
        if (!follower(c)) {
            return false;
        }
    }
    return true;
}

// Sets one parser property on the second document interface, where the component has it.
void SetProperty(IXMLDOMDocument2* doc, const wchar_t* name, VARIANT value) {
    Bstr property;
    property.reset(SysAllocString(name));
    if (property.get() != nullptr) {
        doc->setProperty(property.get(), value);
    }
}

class MsxmlDocument final : public platform::XmlDocument {
  public:
    explicit MsxmlDocument(ComRef<IXMLDOMDocument> doc) : doc_(std::move(doc)) {}
    MsxmlDocument(const MsxmlDocument&) = delete;
    MsxmlDocument& operator=(const MsxmlDocument&) = delete;

    ~MsxmlDocument() override {
        for (IXMLDOMNode* node : nodes_) {
            node->Release();
        }
    }

    LoadResult Load(const std::string& location) override {
        try {
            Clear();
            loadedFrom_ = location;
            loadedFile_ = FileIdentity{};
            if (location.empty()) {
                return LoadResult::kNoFile;
            }
            DWORD error = ERROR_SUCCESS;
            FileIdentity file;
            if (!FileIdentity::Of(location, file, error)) {
                // A file that is there but cannot even be looked at must not be taken for a
                // missing one: the save would replace the host's profile with what the store
                // created.
                return IsMissing(error) ? LoadResult::kNoFile : LoadResult::kUnparseable;
            }
            if (file.folder) {
                return LoadResult::kUnparseable;
            }
            loadedFile_ = file;
            if (file.size == 0) {
                return LoadResult::kLoaded;  // an empty file is an empty document
            }
            Variant where;
            VARIANT_BOOL loaded = VARIANT_FALSE;
            if (!ToTextVariant(location, where) || FAILED(doc_->load(where.get(), &loaded)) ||
                loaded != VARIANT_TRUE) {
                // The file gives no document: the document stays empty, and the caller knows not
                // to write over that file.
                Clear();
                return LoadResult::kUnparseable;
            }
            return LoadResult::kLoaded;
        } catch (...) {
            Clear();
            return LoadResult::kUnparseable;
        }
    }

    Node Root() override {
        ComRef<IXMLDOMElement> root;
        if (doc_->get_documentElement(root.put()) != S_OK || !root) {
            return nullptr;
        }
        return Keep(root.release());
    }

    Node CreateElement(const std::string& name) override {
        Bstr tag;
        if (!IsPlainName(name) || !ToBstr(name, tag)) {
            return nullptr;
        }
        ComRef<IXMLDOMElement> element;
        if (doc_->createElement(tag.get(), element.put()) != S_OK || !element) {
            return nullptr;
        }
        return Keep(element.release());
    }

    Node AppendChild(Node parent, Node child) override {
        if (child == nullptr) {
            return nullptr;
        }
        if (parent == nullptr) {
            // The document holds one root element.
            ComRef<IXMLDOMElement> root;
            if (doc_->get_documentElement(root.put()) == S_OK && root) {
                return nullptr;
            }
        }
        ComRef<IXMLDOMNode> appended;
        if (NodeOf(parent)->appendChild(NodeOf(child), appended.put()) != S_OK) {
            return nullptr;
        }
        return child;
    }

    Node FirstChildElement(Node parent, const std::string& name) override {
        Bstr query;
        // A bare name selects the context node's child elements of that name, in document order.
        if (!IsPlainName(name) || !ToBstr(name, query)) {
            return nullptr;
        }
        ComRef<IXMLDOMNode> found;
        if (NodeOf(parent)->selectSingleNode(query.get(), found.put()) != S_OK || !found) {
            return nullptr;
        }
        return Keep(found.release());
    }

    std::string Text(Node element) override {
        if (element == nullptr) {
            return {};
        }
        try {
            Bstr text;
            if (NodeOf(element)->get_text(text.put()) != S_OK) {
                return {};
            }
            return Trimmed(FromBstr(text.get()));
        } catch (...) {
            return {};
        }
    }

    void SetText(Node element, const std::string& text) override {
        Bstr value;
        if (element == nullptr || !ToBstr(text, value)) {
            return;
        }
        // The element's children leave the tree one by one first, so that those still held
        // through a handle live on outside the tree; then the one text takes their place.
        IXMLDOMNode* node = NodeOf(element);
        for (;;) {
            ComRef<IXMLDOMNode> first;
            if (node->get_firstChild(first.put()) != S_OK || !first) {
                break;
            }
            ComRef<IXMLDOMNode> removed;
            if (node->removeChild(first.get(), removed.put()) != S_OK) {
                break;
            }
        }
        node->put_text(value.get());
    }

    void Remove(Node element) override {
        if (element == nullptr) {
            return;
        }
        ComRef<IXMLDOMNode> parent;
        if (NodeOf(element)->get_parentNode(parent.put()) != S_OK || !parent) {
            return;
        }
        ComRef<IXMLDOMNode> removed;
        parent->removeChild(NodeOf(element), removed.put());
    }

    bool Save(const std::string& location) override {
        try {
            return SaveFile(location);
        } catch (...) {
            return false;
        }
    }

  private:
    // Which file a location named when it was loaded, to tell at the save whether someone
    // replaced or changed it since.
    struct FileIdentity {
        bool exists = false;
        bool folder = false;
        DWORD volume = 0;
        DWORD indexHigh = 0;
        DWORD indexLow = 0;
        ULONGLONG size = 0;
        ULONGLONG modified = 0;

        bool operator==(const FileIdentity&) const = default;

        // False with the error code when nothing can be learnt about the location.
        static bool Of(const std::string& location, FileIdentity& out, DWORD& error) {
            const DWORD attributes = GetFileAttributesA(location.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                error = GetLastError();
                return false;
            }
            out = FileIdentity{};
            out.exists = true;
            out.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (out.folder) {
                return true;
            }
            // No access is asked for: only the file's identity and times are read.
            HANDLE file = CreateFileA(location.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                error = GetLastError();
                return false;
            }
            BY_HANDLE_FILE_INFORMATION info{};
            const bool known = GetFileInformationByHandle(file, &info) != 0;
            error = known ? ERROR_SUCCESS : GetLastError();
            CloseHandle(file);
            if (!known) {
                return false;
            }
            out.volume = info.dwVolumeSerialNumber;
            out.indexHigh = info.nFileIndexHigh;
            out.indexLow = info.nFileIndexLow;
            out.size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            out.modified = (static_cast<ULONGLONG>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime;
            return true;
        }
    };

    // The file attributes that a replaced profile keeps.
    static constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                             FILE_ATTRIBUTE_ARCHIVE |
                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

    bool SaveFile(const std::string& location) {
        if (location.empty()) {
            return false;
        }
        DWORD error = ERROR_SUCCESS;
        FileIdentity current;
        if (!FileIdentity::Of(location, current, error) && !IsMissing(error)) {
            return false;
        }
        const DWORD attributes = current.exists ? GetFileAttributesA(location.c_str()) : 0;
        // Only a file is replaced, and a read-only profile stays as the user set it.
        if (current.folder || (current.exists && (attributes == INVALID_FILE_ATTRIBUTES ||
                                                  (attributes & FILE_ATTRIBUTE_READONLY) != 0))) {
            return false;
        }
        // A profile that another writer changed or created since it was loaded is theirs now.
        // One that was deleted is written afresh: the document holds all of it.
        if (location == loadedFrom_ && current.exists && !(current == loadedFile_)) {
            return false;
        }

        // The new text goes into a fresh file in the profile's own folder, which then takes the
        // profile's place in one step; a failure on the way leaves the old file whole.
        const std::size_t slash = location.find_last_of("\\/");
        const std::string folder =
            slash == std::string::npos ? std::string(".") : location.substr(0, slash + 1);
        char temp[MAX_PATH + 1] = {};
        if (GetTempFileNameA(folder.c_str(), "zdl", 0, temp) == 0) {
            return false;
        }
        Variant where;
        bool written = ToTextVariant(temp, where) && doc_->save(where.get()) == S_OK;
        if (written && current.exists) {
            const DWORD kept = attributes & kKeptAttributes;
            SetFileAttributesA(temp, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
        }
        written = written && MoveFileExA(temp, location.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!written) {
            DeleteFileA(temp);
            return false;
        }
        // The file now there is this document's: a later save from it may replace it again.
        if (location == loadedFrom_) {
            FileIdentity::Of(location, loadedFile_, error);
        }
        return true;
    }

    // The error codes that say nothing is at a location.
    static bool IsMissing(DWORD error) {
        switch (error) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME:
            case ERROR_BAD_PATHNAME:
            case ERROR_INVALID_DRIVE:
                return true;
            default:
                return false;
        }
    }

    // The node behind a handle; no handle stands for the document itself.
    IXMLDOMNode* NodeOf(Node handle) const {
        return handle != nullptr ? static_cast<IXMLDOMNode*>(handle) : doc_.get();
    }

    // Holds the reference the component handed out until the document goes, so that the
    // handle stays valid, and returns the handle. On running out of memory the reference is
    // dropped and no handle is returned.
    Node Keep(IXMLDOMNode* node) {
        try {
            nodes_.push_back(node);
            return node;
        } catch (...) {
            node->Release();
            return nullptr;
        }
    }

    // Empties the document: every top-level node goes (root, processing instructions,
    // comments). Handles given out before stay valid.
    void Clear() {
        for (;;) {
            ComRef<IXMLDOMNode> first;
            if (doc_->get_firstChild(first.put()) != S_OK || !first) {
                return;
            }
            ComRef<IXMLDOMNode> removed;
            if (doc_->removeChild(first.get(), removed.put()) != S_OK) {
                return;
            }
        }
    }

    ComRef<IXMLDOMDocument> doc_;
    std::vector<IXMLDOMNode*> nodes_;
    std::string loadedFrom_;
    FileIdentity loadedFile_;
};

}  // namespace

namespace platform {

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    ComRef<IXMLDOMDocument> doc;
    if (FAILED(CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER,
                                kIidXmlDomDocument, reinterpret_cast<void**>(doc.put()))) ||
        !doc) {
        return nullptr;
    }
    // Load completes before load returns; nothing outside the file is fetched or obeyed: no
    // external entities, no document type definitions, no validation against one.
    doc->put_async(VARIANT_FALSE);
    // The host's indentation and line breaks are text of its profile: keep them, so that the
    // save writes them back.
    doc->put_preserveWhiteSpace(VARIANT_TRUE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    ComRef<IXMLDOMDocument2> doc2;
    if (SUCCEEDED(doc->QueryInterface(kIidXmlDomDocument2, reinterpret_cast<void**>(doc2.put()))) &&
        doc2) {
        VARIANT prohibit;
        VariantInit(&prohibit);
        prohibit.vt = VT_BOOL;
        prohibit.boolVal = VARIANT_TRUE;
        SetProperty(doc2.get(), L"ProhibitDTD", prohibit);
        Variant language;
        if (ToTextVariant("XPath", language)) {
            SetProperty(doc2.get(), L"SelectionLanguage", language.get());
        }
    }
    try {
        return std::make_unique<MsxmlDocument>(std::move(doc));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace platform
