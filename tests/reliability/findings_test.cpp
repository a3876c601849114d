// Faults the fuzz targets found in other parts of the product, kept as tests through the exports.
// Each one fails until the fault is fixed; its saved fuzz input lies under regressions/.
#include <gtest/gtest.h>

#include "tests/reliability/reliability_support.h"

namespace reliability {
namespace {

std::string WithoutSection(std::string text) {
    const auto begin = text.find("<ZdlVrk420>");
    const auto end = text.find("</ZdlVrk420>");
    if (begin != std::string::npos && end != std::string::npos) {
        text.erase(begin, end + std::string("</ZdlVrk420>").size() - begin);
    }
    return text;
}

// A comment of the host's profile that holds a double hyphen, or ends in one (not allowed in a
// comment by XML, but loaded by the native XML document all the same), came back from a save
// with a blank put between the hyphens: the host's text changed outside the plug-in's section.
// Either the profile is kept as written or it is not taken as a profile and left untouched.
TEST(Findings, CommentsWithDoubleHyphensInTheHostsProfileAreKeptAsWritten) {
    for (const std::string& original : {
             std::string("<profile><!-- ports -- set by the installer --><Units>1</Units>"
                         "</profile>"),
             std::string("<profile><Units>1</Units><!-- trailing hyphen---></profile>"),
             std::string("<!----->"),
         }) {
        SCOPED_TRACE(original);
        std::unique_ptr<Host> host = StartedHost();
        ScratchDir dir;
        const std::string path = dir.File("profile.xml");
        WriteFile(path, original);
        host->SetProName(path);
        sim::SetDialogDriver([](sim::OpenDialog& d) { d.PressOk(); });
        host->CallConfig();
        sim::SetDialogDriver({});
        host->StopPlug();
        const std::string saved = WithoutSection(FileText(path));
        // A profile without an element gains the root the store adds; nothing else may change.
        EXPECT_TRUE(saved == original || saved == original + "<profile></profile>") << saved;
    }
}

}  // namespace
}  // namespace reliability
