// The XML document component behind the profile store: the few DOM operations the store needs,
// and the save that replaces the host's profile safely. One implementation serves both builds
// (xml/xml_document.cpp, on pugixml); the file under it is the platform's
// (platform/file_replacement.h, over each backend's file primitives).
//
// Names and texts are UTF-8 (the store's are ASCII). A location is the platform's own narrow path:
// the host's ANSI text on Windows, which the file layer turns into a wide path, and UTF-8 on the
// native build.
#pragma once

#include <memory>
#include <string>

namespace xml {

class XmlDocument {
  public:
    // An element of this document, or nullptr for none. Handles stay valid until the document is
    // destroyed or loaded again, also after the element has been removed from the tree.
    using Node = void*;

    enum class LoadResult {
        kLoaded,       // the file was read and parsed; its content is the document, which has a
                       // root element
        kNoFile,       // no file at the location, or an empty location: the document is empty
        kUnparseable,  // something is there that did not load as a document: a file that does
                       // not parse, holds no element (empty, white space or comments only),
                       // cannot be read, or is no file (a folder); the document is empty. It
                       // must not be taken for a missing profile and saved over.
    };

    struct SaveResult {
        enum class Status {
            kSaved,
            kChangedSinceLoad,  // another writer changed or created the file since it was
                                // loaded (seen before the text was written or right before it
                                // was to replace the file): the file is theirs, left as it is
            kFailed,            // nothing replaced; reason says why
        };
        Status status = Status::kFailed;
        // Why nothing was replaced, in words for the operator ("the profile is read-only").
        std::string reason;

        explicit operator bool() const { return status == Status::kSaved; }
    };

    virtual ~XmlDocument() = default;

    // Replaces the document's content with the file at location.
    virtual LoadResult Load(const std::string& location) = 0;

    // Why the last Load() gave kUnparseable, in words for the operator ("another program holds
    // the profile open"); empty after the other results.
    virtual const std::string& LoadFailure() const = 0;

    // The root element, or nullptr when the document has none.
    virtual Node Root() = 0;

    // A new element, not yet in the tree.
    virtual Node CreateElement(const std::string& name) = 0;

    // Appends child as the last child of parent (nullptr: of the document itself, where it
    // becomes the root element). Inserts no white space. Returns child, or nullptr on failure.
    virtual Node AppendChild(Node parent, Node child) = 0;

    // The first child element of parent, in document order, whose name is exactly name; only
    // direct children are searched.
    virtual Node FirstChildElement(Node parent, const std::string& name) = 0;

    // The element's text content without leading and trailing white space, as the DOM's text
    // property gives it; "" when it has none.
    virtual std::string Text(Node element) = 0;

    // Replaces the element's whole content with one text.
    virtual void SetText(Node element, const std::string& text) = 0;

    // Takes the element out of the tree (from its parent).
    virtual void Remove(Node element) = 0;

    // Writes the document to the file at location, replacing the old file in one step: the text
    // (the file's own, with the changed elements' bytes replaced) is written into a new file
    // beside it and flushed; that file is read back, must hold exactly the bytes written, and is
    // parsed once; only then does it take the old file's place (keeping what the platform lets a
    // replaced file keep: its mode and owner, or its attributes, access rights and streams; a
    // symbolic link stays and its target is replaced). Any failure leaves the old file whole and
    // removes the new one. A read-only file or one that is no regular file is not replaced. A file
    // at the location Load read that another writer changed or created since is not replaced
    // either; one deleted since is written afresh.
    virtual SaveResult Save(const std::string& location) = 0;

    // Save(), for the last use of the document: once its text is made, the tree is given up (its
    // memory then serves the check's parse of the new file instead of fresh pages of the
    // system), and the document is empty, every handle invalid, until the next Load(); a Save()
    // before that fails.
    virtual SaveResult SaveAndRelease(const std::string& location) = 0;
};

// A new, empty document, or nullptr when the XML component cannot be created (no memory, or a
// simulated system without one: platform::XmlComponentAvailable()). xml/xml_component.cpp.
std::unique_ptr<XmlDocument> CreateXmlDocument();

// Removes the temporary files (and, on Windows, the old profiles under a backup name) that saves
// of the profile at location left beside it when their process ended before it could (a crash, a
// kill): only that profile's, found by name, and only those no live save holds (see
// platform::files::RemoveStaleSaveFiles).
void RemoveStaleSaveFiles(const std::string& location);

}  // namespace xml
