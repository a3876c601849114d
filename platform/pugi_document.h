// The one XML document of both builds, on pugixml (platform/xml_document.cpp). Each backend's
// CreateXmlDocument() hands it out: the simulated one only while its test control lets it.
#pragma once

#include <memory>

#include "platform/xml_document.h"

namespace platform {

// A new, empty document, or nullptr when memory runs out.
std::unique_ptr<XmlDocument> NewPugiDocument();

}  // namespace platform
