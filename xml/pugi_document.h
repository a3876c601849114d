// The one XML document of both builds, on pugixml (xml/xml_document.cpp), which
// CreateXmlDocument() hands out where the platform has the component (xml/xml_component.cpp).
#pragma once

#include <memory>

#include "xml/xml_document.h"

namespace xml {

// A new, empty document, or nullptr when memory runs out.
std::unique_ptr<XmlDocument> NewPugiDocument();

}  // namespace xml
