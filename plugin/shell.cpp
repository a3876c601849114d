#include "plugin/shell.h"

#include <cstdint>
#include <memory>

#include "dialogs/messages.h"
#include "dialogs/pendant_access.h"
#include "dialogs/vrk420_config_dlg.h"
#include "host/interface.h"
#include "pendant/controller.h"
#include "pendant/pendant_settings.h"
#include "platform/dialog_kit/dialog.h"
#include "platform/platform.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"
#include "profile/settings.h"
#include "profile/xml_profile.h"

namespace plugin {
namespace {

ShellState& Shell() {
    return Module().shell;
}

// Opens the store on the recorded location for the length of one host call; the close at the
// end of the call saves the profile.
class OpenStore {
  public:
    OpenStore() {
        Shell().openStore = std::make_unique<profile::XmlProfile>(
            Shell().profilePath, platform::IsNtFamily(), &Shell().leftoverLooks);
    }
    ~OpenStore() { Shell().openStore.reset(); }
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    profile::XmlProfile& store() { return *Shell().openStore; }
};

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// The running plug-in as the configuration dialog and the pendant test see it, for the length of
// one Config call: the pendant held by the dialog (a key shows its cell, nothing acts) from its
// start to its end.
class DialogPendant final : public dialogs::PendantAccess {
  public:
    explicit DialogPendant(const pendant::PendantController& controller)
        : controller_(controller), view_(Module().decoder) {
        Module().shell.hold = PendantHold::kConfiguration;
    }
    ~DialogPendant() override {
        Module().shell.hold = PendantHold::kNone;
        // A key pressed while the dialog was open (to find its cell) and still held when it
        // closes is not acted on: the decoder did not read the lines meanwhile, so no code but 0
        // acts until the lines have shown 0. A jog the jog loop kept behind the dialog goes on as
        // it was.
        if (!Module().decoder.stickMode) {
            LoseSightOfHeldCode();
        }
    }
    DialogPendant(const DialogPendant&) = delete;
    DialogPendant& operator=(const DialogPendant&) = delete;

    bool ReadLines(std::uint16_t& code) override {
        if (!host::HasEngine()) {
            return false;
        }
        code = pendant::decoder::ReadLines(view_);
        // A selection the dialog saw leaves the stick off centre for the decoder too; what else
        // the dialog sees (a 0 among it) changes nothing of the decoder's: only its own reads
        // may make it less careful.
        if (view_.stickPushed) {
            Module().decoder.stickPushed = true;
        }
        return true;
    }
    bool StickOffCentre() const override { return view_.stickPushed || Module().decoder.stickMode; }
    pendant::Outcome Meaning(const pendant::Settings& settings, std::uint16_t code) const override {
        return pendant::decoder::MeaningOf(settings, view_, code);
    }
    std::string Version() const override { return ZDL_VERSION; }
    const pendant::Settings& SettingsInUse() const override { return controller_.settings; }
    const pendant::History& History() const override { return Module().history; }
    std::string HostFolder() const override {
        // The plug-in lies in the host's PlugIns folder; the host's folder is the one above.
        static const int kAddressInThisLibrary = 0;
        std::string folder = platform::ModulePathOf(&kAddressInThisLibrary);
        for (int up = 0; up < 2; ++up) {
            const auto slash = folder.find_last_of("/\\");
            if (slash == std::string::npos) {
                return {};
            }
            folder.erase(slash);
            const auto name = folder.substr(folder.find_last_of("/\\") + 1);
            if (up == 0 && !EqualsNoCase(name, "PlugIns")) {
                break;
            }
        }
        return folder;
    }
    std::int32_t ConnectionInUse() const override {
        return controller_.settings.hardwareConnection;
    }
    void BeginTest() override {
        Module().shell.hold = PendantHold::kTest;
        StopStickJogs();
    }
    void EndTest() override {
        Module().shell.hold = PendantHold::kConfiguration;
        // Nothing acted on the lines during the test: a key or the stick still held when it
        // closes acts only after the lines have shown 0 (the stick pushed again).
        LoseSightOfHeldCode();
    }

  private:
    // A code other than 0 on the lines now was not read by the decoder when it came: it is
    // treated as lines unseen. (A 0 now clears nothing: the decoder's own reads do that.)
    void LoseSightOfHeldCode() {
        std::uint16_t code = 0;
        if (ReadLines(code) && code != 0) {
            Module().decoder.linesUnseen = true;
        }
    }

    const pendant::PendantController& controller_;
    // The decoder's state as the dialogs' own reads of the lines leave it (whether the stick is
    // off centre), kept apart from the decoder's.
    pendant::DecoderState view_;
};

// Runs the configuration dialog on a copy of settings; after OK the edited copy replaces them.
// Cancel, or a dialog that could not open, leaves them as they are. True after OK.
bool EditSettings(const pendant::PendantController& controller, pendant::Settings& settings) {
    DialogPendant pendant(controller);
    dialogs::Vrk420ConfigDlg dialog;
    dialog.m_settings = settings;
    dialog.m_pendant = &pendant;
    if (dialog.DoModal() != platform::kIdOk) {
        return false;
    }
    settings = dialog.m_settings;
    return true;
}

}  // namespace

std::string LibraryBaseName(const std::string& libraryPath) {
    std::string base = libraryPath;
    const auto slash = base.find_last_of("/\\");
    if (slash != std::string::npos) {
        base.erase(0, slash + 1);
    }
    const auto dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        base.erase(dot);
    }
    return base;
}

const char* NameProfile(std::string profilePath) {
    ShellState& shell = Shell();
    shell.profilePath = std::move(profilePath);
    {
        OpenStore open;
        if (pendant::PendantController* controller = Controller()) {
            profile::LoadSettings(open.store(), controller->settings, dialogs::kFixedEntries);
        } else {
            platform::ShowMessageBox(dialogs::messages::kNoController);
        }
        shell.banner = kBanner;
        static const int kAddressInThisLibrary = 0;
        shell.displayName =
            LibraryBaseName(platform::ModulePathOf(&kAddressInThisLibrary)) + shell.banner;
    }
    return shell.displayName.c_str();
}

void RunConfig() {
    pendant::PendantController* controller = Controller();
    if (controller == nullptr) {
        // Nothing to configure yet: say why instead of opening an empty dialog.
        platform::ShowMessageBox(dialogs::messages::kNoController);
        return;
    }
    OpenStore open;
    pendant::Settings settings = controller->settings;
    if (!EditSettings(*controller, settings)) {
        return;  // nothing changes, nothing is written
    }
    // The edited settings are applied (the next Update sets the input lines up for their
    // connection), then stored in one uninterrupted sequence.
    pendant::ApplySettings(*controller, Module().decoder, settings);
    profile::StoreSettings(open.store(), settings);
    // Settings confirmed with OK that did not reach the file must not pass for stored.
    const platform::ProfileSave& saved = open.store().Close();
    if (saved.outcome == platform::ProfileSave::Outcome::kFailed) {
        platform::ShowMessageBox(dialogs::messages::SettingsNotSaved(saved.path, saved.reason));
    }
}

void Stop() {
    StopStickJogs();
    DestroyController();
}

}  // namespace plugin
