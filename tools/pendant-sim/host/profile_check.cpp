#include "tools/pendant-sim/host/profile_check.h"

#include "pendant/connections.h"
#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/dialogs.h"

namespace pendant_sim {

namespace {

std::vector<std::string> ConnectionNames() {
    std::vector<std::string> names;
    for (const pendant::Connection& c : pendant::kConnections) {
        names.emplace_back(c.name);
    }
    return names;
}

std::vector<std::string> AxisNames() {
    std::vector<std::string> letters;
    for (std::size_t a = 0; a < kAxisCount; ++a) {
        letters.push_back(AxisLetter(a));
    }
    return letters;
}

}  // namespace

std::vector<EventNote> FindingNotes(const ProfileLook& look) {
    std::vector<EventNote> notes;
    for (const ProfileFinding& f : look.findings) {
        notes.push_back(
            {"profile-finding", "profile: " + f.text, {{"key", f.key}, {"text", f.text}}});
    }
    return notes;
}

SettingsRows DescribeSettings(const pendant::Settings& now, const pendant::Settings* before) {
    auto choice = [](const std::vector<std::string>& names, std::int32_t v) {
        return v >= 0 && static_cast<std::size_t>(v) < names.size()
                   ? names[static_cast<std::size_t>(v)]
                   : "none (" + std::to_string(v) + ")";
    };
    const std::vector<std::string> letters = AxisNames();
    auto stick = [&](const pendant::Settings& s) {
        std::string text;
        for (std::size_t i = 0; i < s.axis.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " +
                    choice(letters, s.axis[i]) + (s.axisNeg[i] != 0 ? " reversed" : "");
        }
        return text;
    };
    const auto connections = ConnectionNames();
    const auto layouts = ChoiceNames(kLayoutDialog);
    const pendant::Settings& then = before != nullptr ? *before : now;
    const auto row = [](const char* label, const std::string& is, const std::string& was) {
        return std::pair<std::string, std::string>(
            label, is + (was != is ? " (at the start: " + was + ")" : ""));
    };
    return {row("stick slots", stick(now), stick(then)),
            row("connection", choice(connections, now.hardwareConnection),
                choice(connections, then.hardwareConnection)),
            row("factory layout", choice(layouts, now.defaultLayout),
                choice(layouts, then.defaultLayout))};
}

}  // namespace pendant_sim
