// The profile calls' cost against the XML library's own parse and save of the same file: naming
// the profile (open, 42 reads, close), the configuration confirmed with OK (the dialog, then
// open, 42 writes, close), and the store's open, 42 writes and close on their own. On the real
// host profiles and on a generated profile of 1 MB, each on the disk and, where there is one, on
// a memory file system (where a sync of the file costs nothing).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "platform/sim/sim_dialogs.h"
#include "plugin/lifecycle.h"
#include "plugin/shell.h"
#include "profile/settings.h"
#include "profile/xml_profile.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 1.3;

// The parse and save options of the native XML document: everything the host wrote is kept and
// written back as it was held.
constexpr unsigned kParse = pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration |
                            pugi::parse_doctype | pugi::parse_pi | pugi::parse_ws_pcdata |
                            pugi::parse_fragment;
constexpr unsigned kSave = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// Scratch folders, removed at exit.
class Scratch {
  public:
    ~Scratch() {
        std::error_code ignored;
        for (const fs::path& p : folders_) {
            fs::remove_all(p, ignored);
        }
    }
    fs::path Make(const fs::path& base) {
        std::string pattern = (base / "zdl-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return {};
        }
        folders_.emplace_back(pattern);
        return folders_.back();
    }

  private:
    std::vector<fs::path> folders_;
};
Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A host profile of about 1 MB, in the shape the host writes: one line, one large section.
std::string GeneratedProfile() {
    std::string xml = "<profile><Preferences><Profile>Generated</Profile>";
    for (int i = 0; xml.size() < 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        xml += "<OEMDRO" + n + ">0.</OEMDRO" + n + "><OEMLED" + n + ">0</OEMLED" + n + ">";
    }
    xml += "</Preferences><GCodeVar><GVar500>0.</GVar500></GCodeVar></profile>";
    return xml;
}

struct ProfileCase {
    std::string profile;  // the file the benchmarks name
    std::string copy;     // the same bytes, read by the baseline
    std::string output;   // where the baseline saves
};

void BaselineParseSave(benchmark::State& state, const ProfileCase& c) {
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(c.copy.c_str(), kParse, pugi::encoding_auto) ||
            !doc.save_file(c.output.c_str(), "", kSave, pugi::encoding_auto)) {
            state.SkipWithError("pugixml could not parse and save the profile");
            break;
        }
    }
}

void SetProNameCycle(benchmark::State& state, const ProfileCase& c) {
    Host();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin::NameProfile(c.profile));
    }
}

void ConfigOkCycle(benchmark::State& state, const ProfileCase& c) {
    Host();
    plugin::NameProfile(c.profile);
    sim::SetDialogDriver([](sim::OpenDialog& d) { d.PressOk(); });
    for (auto _ : state) {
        plugin::RunConfig();
    }
    sim::SetDialogDriver({});
    if (ReadFile(c.profile).find("<DEFAULT_LAYOUT>") == std::string::npos) {
        state.SkipWithError("the settings did not reach the profile");
    }
}

void StoreWriteCycle(benchmark::State& state, const ProfileCase& c) {
    std::int32_t value = 0;
    for (auto _ : state) {
        profile::XmlProfile store(c.profile);
        for (int i = 0; i < profile::kSettingCount; ++i) {
            store.WriteInt(profile::kSettingsSection, profile::SettingAt(i).name, value);
        }
        value = 1 - value;
    }
}

void Register(const std::string& name, const std::string& bytes, const std::string& where,
              const fs::path& base) {
    const fs::path folder = TheScratch().Make(base);
    if (folder.empty()) {
        return;
    }
    ProfileCase c;
    c.profile = (folder / "profile.xml").string();
    c.copy = (folder / "copy.xml").string();
    c.output = (folder / "pugixml-saved.xml").string();
    std::ofstream(c.profile, std::ios::binary) << bytes;
    std::ofstream(c.copy, std::ios::binary) << bytes;

    const std::string tail = "/" + name + "/" + where;
    const std::string baseline = "Baseline/pugixml_parse_save" + tail;
    benchmark::RegisterBenchmark(baseline.c_str(), BaselineParseSave, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("SetProName" + tail).c_str(), SetProNameCycle, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ConfigOk" + tail).c_str(), ConfigOkCycle, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("StoreWrites" + tail).c_str(), StoreWriteCycle, c)
        ->Unit(benchmark::kMicrosecond);

    std::vector<Figure>& f = Figures();
    const std::string of = " " + name + ", " + where;
    f.push_back({"SetProName:" + of, "SetProName" + tail, baseline, kGoal});
    f.push_back({"Config with OK:" + of, "ConfigOk" + tail, baseline, kGoal});
    f.push_back({"Store, 42 writes:" + of, "StoreWrites" + tail, baseline, kGoal});
}

}  // namespace

void RegisterProfileBenchmarks() {
    std::vector<std::pair<std::string, std::string>> profiles;
    for (const char* name :
         {"mill-profile.xml", "plasma-profile.xml", "mill-profile-with-control-char.xml"}) {
        const std::string bytes = ReadFile(fs::path(ZDL_HOST_PROFILES_DIR) / name);
        if (!bytes.empty()) {
            profiles.emplace_back(name, bytes);
        }
    }
    profiles.emplace_back("generated-1MB.xml", GeneratedProfile());

    std::vector<std::pair<std::string, fs::path>> places = {{"disk", fs::temp_directory_path()}};
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) {
        places.emplace_back("memory", "/dev/shm");
    }
    for (const auto& [where, base] : places) {
        for (const auto& [name, bytes] : profiles) {
            Register(name, bytes, where, base);
        }
    }
}

}  // namespace bench
