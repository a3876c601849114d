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
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/save_file_names.h"
#include "platform/win32/com_helpers.h"
#include "platform/xml_document.h"

namespace {

namespace save_files = platform::save_files;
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

// A new MSXML DOM document, set up to read a profile safely, or nothing when the component cannot
// be created.
ComRef<IXMLDOMDocument> NewDomDocument() {
    ComRef<IXMLDOMDocument> doc;
    if (FAILED(CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER,
                                kIidXmlDomDocument, reinterpret_cast<void**>(doc.put()))) ||
        !doc) {
        return {};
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
    return doc;
}

// Loads the file at location into doc; true when it gave a document.
bool LoadInto(IXMLDOMDocument* doc, const std::string& location) {
    Variant where;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    return ToTextVariant(location, where) && SUCCEEDED(doc->load(where.get(), &loaded)) &&
           loaded == VARIANT_TRUE;
}

// The folder of a location, with its separator at the end ("" for a bare file name).
std::string FolderOf(const std::string& location) {
    const std::size_t slash = location.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : location.substr(0, slash + 1);
}

// Whether the process of that id still runs (or cannot be looked at, which is taken for yes).
bool ProcessAlive(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) == 0 || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// The files of one save beside the profile: the new text's file, and the name the old profile
// takes while the new one moves into its place. The new text's file is removed unless it was
// moved into place.
struct SaveFiles {
    explicit SaveFiles(const std::string& location) : folder(FolderOf(location)) {}
    ~SaveFiles() {
        if (!temp.empty()) {
            DeleteFileA(temp.c_str());
        }
    }
    SaveFiles(const SaveFiles&) = delete;
    SaveFiles& operator=(const SaveFiles&) = delete;

    // Creates the new text's file under a name no other file has; false with the last error
    // set when no file can be created there.
    bool Create() {
        const DWORD self = GetCurrentProcessId();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = folder + save_files::Name(self, attempt);
            const std::string old = folder + save_files::Name(self, attempt, ".old");
            if (GetFileAttributesA(old.c_str()) != INVALID_FILE_ATTRIBUTES) {
                continue;
            }
            HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
                temp = path;
                backup = old;
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
                return false;
            }
        }
        return false;
    }

    std::string folder;
    std::string temp;
    std::string backup;
};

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
            // The file gives no document (an empty file, white space or comments only among
            // them): the document stays empty, and the caller knows not to write over that file.
            if (file.size == 0 || !LoadInto(doc_.get(), location) || Root() == nullptr) {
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

    SaveResult Save(const std::string& location) override {
        try {
            return SaveFile(location);
        } catch (...) {
            return {SaveResult::Status::kFailed, "there was not enough memory to save it"};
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

    static SaveResult Failed(std::string reason) {
        return {SaveResult::Status::kFailed, std::move(reason)};
    }
    static SaveResult ChangedSinceLoad() {
        return {SaveResult::Status::kChangedSinceLoad,
                "another program changed the profile while the plug-in had it open"};
    }

    // The profile as it is at location now, when that can be learnt: exists is false when
    // nothing is there.
    static bool CurrentFile(const std::string& location, FileIdentity& current) {
        DWORD error = ERROR_SUCCESS;
        if (FileIdentity::Of(location, current, error)) {
            return true;
        }
        current = FileIdentity{};
        return IsMissing(error);
    }

    // The document written to the new file, then the file flushed, loaded again and compared
    // with the document; the profile is looked at once more right before the new file takes
    // its place. ReplaceFile keeps the replaced profile's attributes, access rights and streams;
    // the old profile waits under a backup name until the new one is in place, so that no
    // failure of the replacement can lose both.
    SaveResult SaveFile(const std::string& location) {
        if (location.empty()) {
            return Failed("no profile location is known");
        }
        FileIdentity current;
        if (!CurrentFile(location, current)) {
            return Failed(Reason(GetLastError()));
        }
        if (current.folder) {
            return Failed("the profile's location is a folder, not a file");
        }
        const DWORD attributes = current.exists ? GetFileAttributesA(location.c_str()) : 0;
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return Failed(Reason(GetLastError()));
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return Failed("the profile is read-only");
        }
        // A profile that another writer changed or created since it was loaded is theirs now.
        // One that was deleted is written afresh: the document holds all of it.
        if (location == loadedFrom_ && current.exists && !(current == loadedFile_)) {
            return ChangedSinceLoad();
        }

        SaveFiles files(location);
        if (!files.Create()) {
            return Failed(Reason(GetLastError()));
        }
        Variant where;
        if (!ToTextVariant(files.temp, where)) {
            return Failed("there was not enough memory to save it");
        }
        const HRESULT saved = doc_->save(where.get());
        if (saved != S_OK) {
            return Failed(Reason(HRESULT_FACILITY(saved) == FACILITY_WIN32
                                     ? static_cast<DWORD>(HRESULT_CODE(saved))
                                     : ERROR_WRITE_FAULT));
        }
        if (!Flush(files.temp)) {
            return Failed(Reason(GetLastError()));
        }
        if (!ReadsBackTheSame(files.temp)) {
            return Failed("the new file did not read back as the profile that was written");
        }

        // The last look at the profile, right before it is replaced.
        FileIdentity now;
        if (!CurrentFile(location, now)) {
            return Failed(Reason(GetLastError()));
        }
        if (!(now == current)) {
            return ChangedSinceLoad();
        }
        if (current.exists) {
            // ReplaceFile gives the new file the profile's attributes itself; not every
            // implementation of it does (wine's does not), so they are set beforehand too.
            const DWORD kept = attributes & kKeptAttributes;
            if (kept != 0) {
                SetFileAttributesA(files.temp.c_str(), kept);
            }
            if (ReplaceFileA(location.c_str(), files.temp.c_str(), files.backup.c_str(),
                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
                const DWORD error = GetLastError();
                // The new file could not take the profile's place after the profile had moved
                // to the backup name: the old profile goes back.
                if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                    MoveFileExA(files.backup.c_str(), location.c_str(), MOVEFILE_WRITE_THROUGH);
                }
                return Failed(Reason(error));
            }
        } else if (MoveFileExA(files.temp.c_str(), location.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
            // Not over a file another writer created meanwhile.
            const DWORD error = GetLastError();
            return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                       ? ChangedSinceLoad()
                       : Failed(Reason(error));
        }
        DeleteFileA(files.backup.c_str());
        // The file now there is this document's: a later save from it may replace it again.
        if (location == loadedFrom_) {
            CurrentFile(location, loadedFile_);
        }
        return {SaveResult::Status::kSaved, {}};
    }

    // Whether the file at path loads, in a new document of the same component, as this document:
    // their texts as the component gives them are compared.
    bool ReadsBackTheSame(const std::string& path) const {
        ComRef<IXMLDOMDocument> again = NewDomDocument();
        Bstr mine;
        Bstr theirs;
        return again && LoadInto(again.get(), path) && doc_->get_xml(mine.put()) == S_OK &&
               again->get_xml(theirs.put()) == S_OK &&
               SysStringLen(mine.get()) == SysStringLen(theirs.get()) &&
               std::wmemcmp(mine.get(), theirs.get(), SysStringLen(mine.get())) == 0;
    }

    // Writes what the system still holds of the file to the disk.
    static bool Flush(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool flushed = FlushFileBuffers(file) != 0;
        const DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        return flushed;
    }

    // What a failed call on the way means to the operator.
    static std::string Reason(DWORD error) {
        switch (error) {
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return "the disk is full";
            case ERROR_ACCESS_DENIED:
                return "the profile or its folder may not be written";
            case ERROR_WRITE_PROTECT:
                return "the profile lies on a write-protected disk";
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return "another program holds the profile open";
            case ERROR_PATH_NOT_FOUND:
            case ERROR_FILE_NOT_FOUND:
            case ERROR_INVALID_NAME:
            case ERROR_BAD_PATHNAME:
                return "the profile's folder does not exist";
            default:
                return "the file could not be written (Windows error " + std::to_string(error) +
                       ")";
        }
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
    ComRef<IXMLDOMDocument> doc = NewDomDocument();
    if (!doc) {
        return nullptr;
    }
    try {
        return std::make_unique<MsxmlDocument>(std::move(doc));
    } catch (...) {
        return nullptr;
    }
}

void RemoveStaleSaveFiles(const std::string& location) {
    try {
        const std::string folder = FolderOf(location);
        WIN32_FIND_DATAA found{};
        const std::string pattern =
            folder + std::string(save_files::kPrefix) + "*" + std::string(save_files::kTempSuffix);
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            const DWORD owner = save_files::Owner(found.cFileName);
            if (owner != 0 && owner != GetCurrentProcessId() &&
                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !ProcessAlive(owner)) {
                DeleteFileA((folder + found.cFileName).c_str());
            }
        } while (FindNextFileA(search, &found) != 0);
        FindClose(search);
    } catch (...) {
    }
}

void NoteProfileSave(const ProfileSave& /*save*/) {
    // Nobody to tell on Windows: the plug-in keeps no log, and the operator hears of a failed
    // save after the configuration dialog from the shell.
}

}  // namespace platform
