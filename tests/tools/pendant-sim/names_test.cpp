// Every host button of the command catalogue, called through a session script, is named by its
// catalogue name in the text timeline, in the JSON timeline and in the summary, whatever the
// keypad held at the start; a code the catalogue does not hold says so in words.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "dialogs/vrk420_config_dlg.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/temp_dir.h"

namespace pendant_sim {
namespace {

// The simulator's standard output for a command line.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
        out.append(buf, n);
    }
    pclose(pipe);
    return out;
}

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The pendant codes whose button-map entry a press calls and the user may give a function: 1 to
// 31 but the Spindle button's and the buttons that keep their own function.
std::vector<int> PressableCodes() {
    std::vector<int> codes;
    for (int code = 1; code <= 31; ++code) {
        if (code != 12 && code != 28 && dialogs::LetsTheUserChange(code)) {
            codes.push_back(code);
        }
    }
    return codes;
}

TEST(CatalogueNames, EveryHostButtonIsNamedInTextJsonAndSummary) {
    const std::string sim = PENDANT_SIM_PATH;
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string factory = Output(sim + " --print-profile");
    ASSERT_NE(factory.find("<BUTTON1>"), std::string::npos);

    std::vector<std::pair<int, std::string>> buttons;  // code, name ("" outside the catalogue)
    for (const auto& [code, name] : KnownButtonNames()) {
        if (IsHostButton(code)) {
            buttons.emplace_back(code, name);
        }
    }
    ASSERT_GT(buttons.size(), 40u);
    constexpr int kOutside = 99999;
    ASSERT_EQ(CatalogueName(kOutside), "");
    buttons.emplace_back(kOutside, "");

    const std::vector<int> pressable = PressableCodes();
    for (std::size_t first = 0; first < buttons.size(); first += pressable.size()) {
        const std::size_t n = std::min(pressable.size(), buttons.size() - first);
        std::string profile = factory;
        std::string script;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string key = ButtonKey(pressable[i]);
            profile = std::regex_replace(
                profile, std::regex("<" + key + ">[0-9]*</" + key + ">"),
                "<" + key + ">" + std::to_string(buttons[first + i].first) + "</" + key + ">");
            script +=
                std::to_string(i + 1) + "s press " + std::to_string(pressable[i]) + " for 200ms\n";
        }
        const std::string args =
            " --profile " + dir.Write("p.xml", profile) + " " + dir.Write("s.txt", script);
        const std::string text = Output(sim + args);
        const std::string json = Output(sim + " --json" + args);
        const std::string summary = json.substr(json.rfind("{\"time_ms\""));
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [code, name] = buttons[first + i];
            SCOPED_TRACE("DoButton(" + std::to_string(code) + ") " + name);
            const std::string shown = name.empty() ? "not in the catalogue" : name;
            EXPECT_NE(text.find("DoButton(" + std::to_string(code) + ")  " + shown + "\n"),
                      std::string::npos);
            EXPECT_NE(json.find("\"event\":\"do-button\",\"code\":" + std::to_string(code) +
                                ",\"name\":" + JsonQuoted(shown) + "}"),
                      std::string::npos);
            const std::string counted =
                name.empty() ? std::to_string(code) + " not in the catalogue" : name;
            EXPECT_NE(summary.find(JsonQuoted(counted) + ":1"), std::string::npos);
            EXPECT_NE(text.find(" " + counted + " 1"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace pendant_sim
