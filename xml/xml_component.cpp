// The XML component the profile store asks for: the one document on pugixml, where the platform
// has the component.
#include <memory>

#include "platform/profile_file.h"
#include "xml/pugi_document.h"
#include "xml/xml_document.h"

namespace xml {

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    if (!platform::XmlComponentAvailable()) {
        return nullptr;
    }
    return NewPugiDocument();
}

}  // namespace xml
