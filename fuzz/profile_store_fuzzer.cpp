// Fuzz target: the host's profile as the plug-in finds it. Each input is a profile file (arbitrary
// bytes, or a host-like profile whose plug-in section holds arbitrary key texts, now and then
// grown to a megabyte or more) and a sequence of the host's profile calls: the host names its
// profile, the user confirms or cancels the configuration (the headless dialog driver edits and
// presses OK or Cancel), the host stops and starts the plug-in again; any call's save may fail at
// one of its steps (write, flush, read-back, rename), as on a full or failing disk.
//
// The core is linked into the target and driven through the same functions the exports call.
//
// Whatever the input:
//  - nothing crashes and no sanitizer reports;
//  - a file that did not load as a profile is left byte for byte as it was, through every call;
//  - a close that reports the profile unchanged or not written left the file byte for byte; a
//    save after OK that failed is told in exactly one message box, and no other call shows one;
//  - a profile that loaded keeps every node outside the plug-in's section (compared as XML trees
//    after each call), and stays a loadable profile;
//  - after an OK the first section's keys hold exactly the settings the controller now has,
//    and naming the profile again loads those same settings.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/control_ids.h"
#include "fuzz/fuzz_input.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"
#include "plugin/shell.h"
#include "profile/settings.h"
#include "tests/support/files.h"
#include "tests/support/xml_tree.h"
#include "xml/xml_document.h"

namespace {

using fuzz::FuzzInput;

[[noreturn]] void Violation(const std::string& what) {
    std::fprintf(stderr, "profile guarantee broken: %s\n", what.c_str());
    std::abort();
}

// The scratch profile's folder, made once.
const std::string& ScratchProfile() {
    static const testsupport::ScratchDir folder(fuzz::ScratchBase());
    static const std::string path = folder.File("profile.xml");
    if (folder.path().empty()) {
        Violation("no scratch folder");
    }
    return path;
}

// The file's bytes, read in one go into a string of its size; nothing when there is no regular
// file at path. (The large profiles are read after every call.)
std::optional<std::string> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t got = 0;
        for (;;) {
            if (got == bytes->size()) {
                bytes->resize(bytes->size() * 2);
            }
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0) {
                bytes.reset();
                break;
            }
            if (n == 0) {
                bytes->resize(got);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return bytes;
}

// --- The profile file ------------------------------------------------------------------------

// Pieces of host profiles around the plug-in's section.
constexpr std::array<const char*, 12> kHostPieces = {
    "<Preferences><PulseSpeed>0</PulseSpeed><Units>1</Units></Preferences>",
    "<!-- written by the host -->",
    "\n\t",
    "\r\n  ",
    "<Port a='x\"y' b=\"1\"/>",
    "<LaserInit>&gt;</LaserInit>",
    "<?host data?>",
    "<Empty></Empty>",
    "<Motor0Active>1</Motor0Active>",
    "<ZdlVrk420><BUTTON1>10005</BUTTON1></ZdlVrk420>",
    "<Deep><ZdlVrk420><AXIS1>4</AXIS1></ZdlVrk420></Deep>",
    "<![CDATA[ not a section ]]>",
};
constexpr std::array<const char*, 4> kPrologs = {
    "",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
    "<!-- profile -->",
    "\xEF\xBB\xBF",
};

std::string HostPieces(FuzzInput& in) {
    std::string xml;
    const int count = in.Byte() % 4;
    for (int i = 0; i < count; ++i) {
        xml += in.Pick(kHostPieces);
    }
    return xml;
}

// One key of the plug-in's section, in one of the shapes a file may hold it.
std::string KeyElement(FuzzInput& in, const std::string& key) {
    switch (in.Byte() % 8) {
        case 0:
            return {};
        case 1:
            return "<" + key + "/>";
        case 2:
            return "<" + key + "></" + key + ">";
        case 3:
            return "<" + key + "><![CDATA[" + in.Text(16) + "]]></" + key + ">";
        case 4:
            return "<" + key + ">" + in.Text(12) + "<x/>" + in.Text(4) + "</" + key + ">";
        default:
            return "<" + key + ">" + in.Text(24) + "</" + key + ">";
    }
}

// Host content of about a megabyte or more, in the shape the host writes: many small elements.
const std::string& LargeHostContent(FuzzInput& in) {
    // Made once for each of the three sizes: they depend on nothing else.
    static std::array<std::string, 3> made;
    const std::size_t size = in.Byte() % 3;
    std::string& xml = made[size];
    if (xml.empty()) {
        const std::size_t target = (1 + size) * 512 * 1024;
        xml.reserve(target + 4096);
        xml = "<Preferences>";
        for (int i = 0; xml.size() < target; ++i) {
            const std::string n = std::to_string(i);
            xml += "<OEMDRO" + n + ">0.</OEMDRO" + n + ">";
        }
        xml += "</Preferences>";
    }
    return xml;
}

std::string HostLikeProfile(FuzzInput& in) {
    std::string xml = in.Pick(kPrologs);
    const std::string root = (in.Byte() & 1) != 0 ? "profile" : "HostProfile";
    // Now and then a large profile, so that sizes beyond any buffer are tried too.
    const bool large = in.Byte() % 32 == 0;
    xml += "<" + root + ">";
    if (large) {
        const std::string& content = LargeHostContent(in);
        xml.reserve(content.size() + 16 * 1024);
        xml += content;
    } else {
        xml += HostPieces(in);
    }
    xml += "<ZdlVrk420>";
    for (int i = 0; i < pendant::kSettingCount; ++i) {
        const int at = in.Byte() % pendant::kSettingCount;
        xml += HostPieces(in).substr(0, in.Byte() % 2 == 0 ? 0 : std::string::npos);
        xml += KeyElement(in, pendant::kSettingKeys[at].name);
    }
    xml += "</ZdlVrk420>" + HostPieces(in) + "</" + root + ">" + HostPieces(in);
    return xml;
}

// Everything of the original profile outside the plug-in's section is in the saved one.
void CheckHostContentKept(const testsupport::ParsedProfile& original, const std::string& saved) {
    const testsupport::TreeComparison c =
        testsupport::CompareOutsideSection(original, saved, pendant::kSettingsSection);
    if (!c.originalParsed) {
        return;  // the store's own parse accepted what the reference parse does not: nothing to say
    }
    if (!c.savedParsed) {
        Violation("the saved profile no longer parses");
    }
    if (!c.difference.empty()) {
        Violation("the host's profile changed outside the plug-in's section: " + c.difference);
    }
}

// --- The settings as the file holds them ----------------------------------------------------

std::int32_t ControllerSetting(const pendant::PendantController& c, int index) {
    if (index < 32) {
        return c.settings.buttonMap[static_cast<std::size_t>(index)];
    }
    if (index < 36) {
        return c.settings.axis[static_cast<std::size_t>(index - 32)];
    }
    if (index < 40) {
        return c.settings.axisNeg[static_cast<std::size_t>(index - 36)];
    }
    return index == 40 ? c.settings.hardwareConnection : c.settings.defaultLayout;
}

std::array<std::int32_t, pendant::kSettingCount> SettingsOf(const pendant::PendantController& c) {
    std::array<std::int32_t, pendant::kSettingCount> values{};
    for (int i = 0; i < pendant::kSettingCount; ++i) {
        values[static_cast<std::size_t>(i)] = ControllerSetting(c, i);
    }
    return values;
}

// The first section's keys hold the controller's settings, in decimal, read through the same
// document component the store uses.
void CheckKeysReadBack(const std::string& path, const pendant::PendantController& c) {
    const std::unique_ptr<xml::XmlDocument> doc = xml::CreateXmlDocument();
    if (!doc || doc->Load(path) != xml::XmlDocument::LoadResult::kLoaded) {
        Violation("the profile saved after OK does not load");
    }
    const auto section = doc->FirstChildElement(doc->Root(), pendant::kSettingsSection);
    for (int i = 0; i < pendant::kSettingCount; ++i) {
        const std::string& key = pendant::kSettingKeys[i].name;
        const auto node = section == nullptr ? nullptr : doc->FirstChildElement(section, key);
        const std::string expected = std::to_string(ControllerSetting(c, i));
        if (node == nullptr || doc->Text(node) != expected) {
            Violation("key " + key + " does not read back as written (" + expected + ")");
        }
    }
}

// --- The host's calls ------------------------------------------------------------------------

void Select(sim::OpenDialog& d, int list, std::uint8_t choice) {
    const auto count = d.ListItems(list).size();
    if (count > 0) {
        d.SelectList(list, static_cast<int>(choice % count));
    }
}

// The user's edits before OK, chosen by the bits of script.
void Edit(sim::OpenDialog& d, std::uint8_t script, std::uint8_t choice) {
    switch (d.TemplateId()) {
        case ZDL_IDD_CONFIG:
            if ((script & 0x01) != 0) {
                d.SelectCombo(dialogs::kAxisComboIds[choice % 4u], (choice >> 2) % 6);
            }
            if ((script & 0x02) != 0) {
                d.Click(dialogs::kReverseIds[choice % 4u]);
            }
            if ((script & 0x04) != 0) {
                d.Click(ZDL_IDC_CONNECTION);
            }
            if ((script & 0x08) != 0) {
                d.Click(ZDL_IDC_RESET_DEFAULTS);
            }
            if ((script & 0x10) != 0) {
                d.Click(ZDL_IDC_KEY_REF_X);  // the picker for one keypad button
            }
            if ((script & 0x20) != 0) {
                d.Click(ZDL_IDC_KEY_RUN);  // the other page
                d.Click(ZDL_IDC_KEY_ZERO_X);
            }
            break;
        case ZDL_IDD_COMMANDS:
            Select(d, ZDL_IDC_COMMAND_LIST, choice);
            break;
        case ZDL_IDD_CONNECTION:
            d.Click(dialogs::ConnectionChoiceId((choice & 1) != 0 ? 0 : 1));
            break;
        case ZDL_IDD_LAYOUT:
            d.Click((choice & 1) != 0 ? ZDL_IDC_ROUTER_MILL : ZDL_IDC_PLASMA_TORCH);
            break;
        default:
            break;
    }
}

void RunConfig(bool ok, std::uint8_t script, std::uint8_t choice) {
    sim::SetDialogDriver([ok, script, choice](sim::OpenDialog& d) {
        Edit(d, script, choice);
        if (d.TemplateId() != ZDL_IDD_CONFIG || ok) {
            d.PressOk();
        } else {
            d.PressCancel();
        }
    });
    plugin::RunConfig();
    sim::SetDialogDriver({});
}

// Makes the save of the coming call fail at one of its steps, for one value of fault in eight.
void InjectFault(std::uint8_t fault) {
    if (fault % 8 != 0) {
        return;
    }
    constexpr std::array<sim::ProfileSaveStep, 4> kSteps = {
        sim::ProfileSaveStep::kWrite, sim::ProfileSaveStep::kFlush, sim::ProfileSaveStep::kVerify,
        sim::ProfileSaveStep::kRename};
    const sim::ProfileSaveStep failing = kSteps[(fault / 8) % kSteps.size()];
    const int error = (fault & 0x80) != 0 ? ENOSPC : EIO;
    sim::SetProfileSaveHook(
        [failing, error](sim::ProfileSaveStep step) { return step == failing ? error : 0; });
}

// What the call's store reported against what became of the file and what the operator saw.
// True when its save failed.
bool CheckSaveRecord(const std::optional<std::string>& before,
                     const std::optional<std::string>& now, bool config) {
    using Outcome = sim::ProfileSave::Outcome;
    const std::vector<sim::ProfileSave> saves = sim::TakeProfileSaves();
    const std::vector<std::string> boxes = sim::TakeMessageBoxes();
    bool failed = false;
    for (const sim::ProfileSave& save : saves) {
        failed = failed || save.outcome == Outcome::kFailed;
        if (save.outcome != Outcome::kWritten && now != before) {
            Violation("a profile reported as not written was changed");
        }
        if (save.outcome == Outcome::kFailed && save.reason.empty()) {
            Violation("a failed save gives no reason");
        }
    }
    std::size_t failureMessages = 0;
    for (const std::string& box : boxes) {
        failureMessages += box.rfind("Cannot save", 0) == 0 ? 1 : 0;
    }
    if (failureMessages != (config && failed ? 1u : 0u)) {
        Violation("a failed save after OK must be told once, and no other save at all");
    }
    return failed;
}

void ResetSession() {
    // The plug-in as at load: no controller, no profile named yet.
    plugin::ResetModule();
    sim::Reset();
    sim::RecordProfileSaves(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchProfile();
    ResetSession();
    FuzzInput in(data, size);

    struct Step {
        std::uint8_t kind;
        std::uint8_t script;
        std::uint8_t choice;
        std::uint8_t fault;  // one in eight: the call's save fails at one of its steps
    };
    std::vector<Step> steps(1 + in.Byte() % 6u);
    for (Step& step : steps) {
        step = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
    }

    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    const std::uint8_t fileMode = in.Byte() % 4;
    // The file as written: its bytes are known, not read back.
    std::optional<std::string> original;
    if (fileMode != 3) {
        original = fileMode == 0 ? std::string(in.Rest()) : HostLikeProfile(in);
        std::ofstream out(path, std::ios::binary);
        out.write(original->data(), static_cast<std::streamsize>(original->size()));
        if (!out.flush()) {
            Violation("the scratch profile could not be written");
        }
    }

    xml::XmlDocument::LoadResult loaded = xml::XmlDocument::LoadResult::kNoFile;
    if (const auto doc = xml::CreateXmlDocument()) {
        loaded = doc->Load(path);
    }
    const bool unparseable = loaded == xml::XmlDocument::LoadResult::kUnparseable;

    plugin::EnsureController();
    bool named = false;
    // The file holds exactly the controller's settings (an OK was saved since the last stop).
    bool fileHoldsSettings = false;
    std::optional<testsupport::ParsedProfile> parsedOriginal;
    // The file as the last call left it: only the calls change it.
    std::optional<std::string> current = original;
    for (const Step& step : steps) {
        const std::optional<std::string> before = std::move(current);
        InjectFault(step.fault);
        bool checkKeys = false;
        bool config = false;
        switch (step.kind % 5) {
            case 0:
            case 1: {
                const pendant::PendantController* c = plugin::Controller();
                const bool stable = c != nullptr && fileHoldsSettings;
                const auto held =
                    stable ? SettingsOf(*c) : std::array<std::int32_t, pendant::kSettingCount>{};
                plugin::NameProfile(path);
                named = true;
                if (stable && SettingsOf(*plugin::Controller()) != held) {
                    Violation("naming the profile again changed the settings just stored");
                }
                break;
            }
            case 2:
                RunConfig(true, step.script, step.choice);
                config = true;
                checkKeys = named && !unparseable && plugin::Controller() != nullptr;
                fileHoldsSettings = false;
                break;
            case 3:
                RunConfig(false, step.script, step.choice);
                config = true;
                break;
            default:
                plugin::Stop();
                fileHoldsSettings = false;
                if ((step.choice & 1) != 0) {
                    plugin::EnsureController();
                }
                break;
        }
        sim::SetProfileSaveHook({});
        current = ReadFile(path);
        const std::optional<std::string>& now = current;
        const bool failed = CheckSaveRecord(before, now, config);
        // After an OK whose save went through, the file holds exactly the controller's settings.
        checkKeys = checkKeys && !failed;
        fileHoldsSettings = fileHoldsSettings || checkKeys;

        if (unparseable) {
            if (now != original) {
                Violation("a profile that did not load was changed");
            }
            continue;
        }
        // A file as it was before the call was compared already (or is the original itself).
        if (original && now && now != before) {
            if (!parsedOriginal) {
                parsedOriginal.emplace(*original);  // parsed once, for every call's comparison
            }
            CheckHostContentKept(*parsedOriginal, *now);
        }
        if (checkKeys) {
            CheckKeysReadBack(path, *plugin::Controller());
        }
    }
    plugin::DestroyController();
    return 0;
}
