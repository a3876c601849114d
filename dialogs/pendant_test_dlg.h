// The pendant test: a modal dialog, opened from the configuration dialog, that shows live what
// the plug-in reads on the pendant's six lines: each line as a lamp with its code bit and the
// port and pin of the connection being edited, the code on them, and the codes seen last with
// the time of each. While it is open the pendant acts on nothing (the configuration dialog tells
// the plug-in through its PendantAccess); closing it returns to the configuration dialog as it
// was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/command_catalog.h"
#include "dialogs/pendant_access.h"
#include "pendant/pendant_settings.h"
#include "platform/dialog_kit/dialog.h"

namespace dialogs {

class PendantTestDlg : public platform::Dialog {
  public:
    // How many codes the list keeps, and how often the lines are looked at.
    static constexpr int kHistoryLength = 20;
    static constexpr unsigned kSamplePeriodMs = 20;

    // settings: the ones being edited (their connection names the lines, their map the functions
    // keys would run); catalog: the functions' names; access: the running plug-in, none when
    // there is nothing to read.
    PendantTestDlg(const pendant::Settings& settings, const CommandCatalog& catalog,
                   PendantAccess* access, platform::WindowHandle parent = nullptr);

    // The words of the lamp of line k and of the connection line, for the settings being edited
    // and the connection the host reads now.
    static std::string LampText(std::int32_t connection, int line);
    static std::string ConnectionText(std::int32_t edited, std::int32_t inUse);
    // The code line: the number and its six bits, line 5 first.
    static std::string CodeText(std::uint16_t code);

  protected:
    bool OnInitDialog() override;
    void OnTimer() override;

  private:
    static const platform::MessageMap* ThisMessageMap();
    void OnSaveDiagnostics();
    void Sample();
    void Show(std::uint16_t code);
    void ShowHistory();

    struct Seen {
        std::uint64_t atMs;
        std::uint16_t code;
        std::string meaning;
    };

    const pendant::Settings& m_settings;
    const CommandCatalog& m_catalog;
    PendantAccess* m_access;
    std::uint64_t m_openedMs = 0;
    // The stick's latest selection while it has not been centred since, for the deflections.
    std::optional<pendant::Outcome> m_selection;
    // The code shown, -1 before the first read.
    std::int32_t m_shown = -1;
    // The codes seen, the newest first.
    std::array<Seen, kHistoryLength> m_seen;
    int m_seenCount = 0;
};

}  // namespace dialogs
