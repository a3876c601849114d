/*
 * Runs the pendant test window: a timer samples the code on the lines, and a code that differs
 * from the one shown updates the lamps, the code, its meaning and the list of recent codes.
 * OnInitDialog fills the fixed texts, notes the opening time, takes a first sample and starts the
 * timer; after that Sample decides whether Show has anything to do. The access to the plug-in may
 * be null, in which case nothing is sampled and saving is disabled. Saving passes the plug-in's
 * own stored settings and history to DiagnosticsText, not the settings being edited.
 */
#include "dialogs/pendant_test_dlg.h"

#include <cstddef>
#include <string>
#include <utility>

#include "dialogs/control_ids.h"
#include "dialogs/diagnostics_file.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/messages.h"
#include "dialogs/pendant_words.h"
#include "host/records.h"
#include "pendant/connections.h"
#include "platform/file_replacement.h"
#include "platform/platform.h"

namespace dialogs {

namespace {

constexpr int kLineCount = static_cast<int>(host::records::engine::kInputEntryCount);

// Null for a number outside the table; the callers below turn that into words instead of indexing
// with it.
const pendant::Connection* ConnectionOf(std::int32_t number) {
    return number >= 0 && number < pendant::kConnectionCount
               ? &pendant::kConnections[static_cast<std::size_t>(number)]
               : nullptr;
}

// "12.345 s" since the test opened.
std::string Seconds(std::uint64_t ms) {
    std::string millis = std::to_string(ms % 1000);
    millis.insert(0, 3 - millis.size(), '0');
    return std::to_string(ms / 1000) + "." + millis + " s";
}

}  // namespace

PendantTestDlg::PendantTestDlg(const pendant::Settings& settings, const CommandCatalog& catalog,
                               PendantAccess* access, platform::WindowHandle parent)
    : platform::Dialog(kTemplatePendantTest, *ThisMessageMap(), parent),
      m_settings(settings),
      m_catalog(catalog),
      m_access(access) {}

const platform::MessageMap* PendantTestDlg::ThisMessageMap() {
    // Close is the base's Cancel.
    static constexpr platform::MessageMapEntry kEntries[] = {
        {ZDL_IDC_SAVE_DIAGNOSTICS, platform::OnClicked<&PendantTestDlg::OnSaveDiagnostics>},
    };
    // Chained to the base dialog's map, which handles the controls not listed here, Close among
    // them.
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

void PendantTestDlg::OnSaveDiagnostics() {
    if (m_access == nullptr) {
        return;
    }
    const platform::SaveFileRequest request{"Save diagnostics", m_access->HostFolder(),
                                            kDiagnosticsFileName, "Text files", "txt"};
    std::string path;
    if (!AskSaveFileName(request, path)) {
        return;  // cancelled: nothing is written
    }
    // The input holds references to the settings, history and catalogue, so it is built in the
    // call and used up there.
    std::string text = DiagnosticsText(
        {m_access->Version(), m_access->SettingsInUse(), m_access->History(), m_catalog});
    const platform::files::FileResult result = platform::files::ReplaceInOneStep(
        path, nullptr, text, [](char*, std::size_t) { return true; }, nullptr);
    if (!result) {
        // The file layer words its reasons for the host's profile; here it is our own file.
        std::string reason = platform::files::Describe(result);
        // The search resumes at the place just replaced. "the file" does not contain "the
        // profile", so each pass leaves one match fewer and the loop ends.
        for (auto at = reason.find("the profile"); at != std::string::npos;
             at = reason.find("the profile", at)) {
            // 11 is the length of "the profile"; it has to change together with the search text.
            reason.replace(at, 11, "the file");
        }
        platform::ShowMessageBox(messages::DiagnosticsNotSaved(path, reason));
    }
}

std::string PendantTestDlg::LampText(std::int32_t connection, int line) {
    std::string text = "bit " + std::to_string(line) + ": ";
    const pendant::Connection* c = ConnectionOf(connection);
    if (c == nullptr || line < 0 || line >= kLineCount) {
        return text + "no line";
    }
    const pendant::InputLine& l = c->lines[static_cast<std::size_t>(line)];
    return text + "port " + std::to_string(l.port) + ", pin " + std::to_string(l.pin);
}

// Compares the connection being edited with the one the host reads now, since the lamps are
// labelled for the first but lit from the second until OK.
std::string PendantTestDlg::ConnectionText(std::int32_t edited, std::int32_t inUse) {
    const pendant::Connection* chosen = ConnectionOf(edited);
    const pendant::Connection* used = ConnectionOf(inUse);
    const std::string usedName =
        used != nullptr ? std::string(used->name) : "connection " + std::to_string(inUse);
    // Tested before the comparison, so an unknown number gets this text even when it is also the
    // one in use.
    if (chosen == nullptr) {
        return "Connection " + std::to_string(edited) +
               " routes no line; the host reads the lines as they were.";
    }
    if (edited == inUse) {
        return std::string(chosen->name) + " (in use).";
    }
    return std::string(chosen->name) + ": chosen, in use after OK. Until then the host reads " +
           "the lines of " + usedName + ".";
}

std::string PendantTestDlg::CodeText(std::uint16_t code) {
    std::string bits;
    // Runs from the highest line down so that bit 0 stands rightmost, as binary is written: code 5
    // gives "5 (binary 000101)".
    for (int line = kLineCount - 1; line >= 0; --line) {
        bits += ((code >> line) & 1u) != 0 ? '1' : '0';
    }
    return std::to_string(code) + " (binary " + bits + ")";
}

bool PendantTestDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    for (int line = 0; line < kLineCount; ++line) {
        SetItemText(LampId(line), LampText(m_settings.hardwareConnection, line));
    }
    const std::int32_t inUse =
        m_access != nullptr ? m_access->ConnectionInUse() : m_settings.hardwareConnection;
    SetItemText(ZDL_IDC_TEST_CONNECTION, ConnectionText(m_settings.hardwareConnection, inUse));
    // Without the running plug-in there is no history to save.
    EnableItem(ZDL_IDC_SAVE_DIAGNOSTICS, m_access != nullptr);
    // Set before the first Sample, because Show subtracts it to date the entry it adds to the
    // list.
    m_openedMs = platform::ClockMs();
    // Sampled at once, so the window has its contents before the first timer tick.
    Sample();
    StartTimer(kSamplePeriodMs);
    return true;
}

void PendantTestDlg::OnTimer() {
    Sample();
}

void PendantTestDlg::Sample() {
    std::uint16_t code = 0;
    if (m_access == nullptr || !m_access->ReadLines(code)) {
        // m_shown holds the code on display, or a negative mark: -1 while nothing has been shown,
        // -2 once this message stands. The message is thus written a single time, and a read that
        // fails after a code was shown leaves that code in place.
        if (m_shown == -1) {
            SetItemText(ZDL_IDC_TEST_CODE,
                        "no lines to read: the host has not started the "
                        "plug-in");
            m_shown = -2;
        }
        return;
    }
    // Compared as 32-bit values, so no code can equal a negative mark: a first code of 0 is still
    // shown, and so is the first code after the message.
    if (static_cast<std::int32_t>(code) == m_shown) {
        return;
    }
    Show(code);
}

// Uses m_access unchecked; Sample calls this after a successful read through it, and another
// caller would have to make the same check.
void PendantTestDlg::Show(std::uint16_t code) {
    m_shown = code;
    for (int line = 0; line < kLineCount; ++line) {
        SetCheck(LampId(line),
                 ((code >> line) & 1u) != 0 ? platform::kChecked : platform::kUnchecked);
    }
    SetItemText(ZDL_IDC_TEST_CODE, CodeText(code));
    const pendant::Outcome o = m_access->Meaning(m_settings, code);
    // The last stick mode outcome is kept while other codes follow and is handed to OutcomeText
    // with them; code 0 drops it, unless that code itself reads as a stick mode.
    if (o.did == pendant::Did::kStickMode) {
        m_selection = o;
    } else if (code == 0) {
        m_selection.reset();
    }
    std::string meaning = OutcomeText(o, m_catalog, m_selection ? &*m_selection : nullptr);
    SetItemText(ZDL_IDC_TEST_MEANING, meaning);
    // The newest first; the oldest drops off the end.
    for (int i = kHistoryLength - 1; i > 0; --i) {
        m_seen[static_cast<std::size_t>(i)] = std::move(m_seen[static_cast<std::size_t>(i - 1)]);
    }
    // The meaning is moved into the list here, so it must already have been written to its
    // control.
    m_seen[0] = Seen{platform::ClockMs() - m_openedMs, code, std::move(meaning)};
    if (m_seenCount < kHistoryLength) {
        ++m_seenCount;
    }
    ShowHistory();
}

// Rebuilds the whole list, since a new code at the front shifts every entry; m_seenCount keeps
// unused places out of it.
void PendantTestDlg::ShowHistory() {
    ListResetContent(ZDL_IDC_TEST_HISTORY);
    for (int i = 0; i < m_seenCount; ++i) {
        const Seen& seen = m_seen[static_cast<std::size_t>(i)];
        ListAddString(ZDL_IDC_TEST_HISTORY, Seconds(seen.atMs) + "   code " +
                                                std::to_string(seen.code) + "   " + seen.meaning);
    }
}

}  // namespace dialogs
