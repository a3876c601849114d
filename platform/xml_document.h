// The XML document component behind the profile store: the few DOM operations the store needs.
// The native build implements it on pugixml (platform/sim/), the Windows build on the MSXML DOM
// document through COM (platform/win32/).
//
// Names, texts and locations are 8-bit text in the system's ANSI code page (UTF-8 on the native
// build); a backend converts them where its component needs wide text.
#pragma once

#include <memory>
#include <string>

namespace platform {

class XmlDocument {
  public:
    // An element of this document, or nullptr for none. Handles stay valid until the document is
    // destroyed or loaded again, also after the element has been removed from the tree.
    using Node = void*;

    enum class LoadResult {
        kLoaded,       // the file was read and parsed; its content is the document (an empty
                       // file, or one without an element, gives a document without a root)
        kNoFile,       // no file at the location, or an empty location: the document is empty
        kUnparseable,  // something is there that did not load as a document: a file that does
                       // not parse, cannot be read, or is no file (a folder); the document is
                       // empty. It must not be taken for a missing profile and saved over.
    };

    virtual ~XmlDocument() = default;

    // Replaces the document's content with the file at location.
    virtual LoadResult Load(const std::string& location) = 0;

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

    // Writes the document to the file at location. The old file is replaced in one step: the
    // text is written beside it and moved over it, so a failure leaves the old file whole.
    // Returns false when nothing was replaced. A read-only file is not replaced. A backend may
    // also refuse (false) to replace a file at the location Load read that another writer
    // changed or created since; a file deleted since is written afresh.
    virtual bool Save(const std::string& location) = 0;
};

// A new, empty document, or nullptr when the XML component cannot be created.
std::unique_ptr<XmlDocument> CreateXmlDocument();

}  // namespace platform
