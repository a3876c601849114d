// The profile calls' cost against what the XML library itself must do for the same work: naming
// an unchanged profile (open, 42 reads, close, which writes nothing) against pugixml's parse of
// the file alone; the configuration confirmed with OK after a change (the dialog, then open, 42
// writes, close, which saves) and the store's open, 42 changed writes and close on their own,
// against a safe save done with pugixml: parse, save into a temporary file, flush it, rename it
// over the file, flush the folder. On the real host profiles and on a generated profile of 1 MB,
// each on the disk and, where there is one, on a memory file system (where a flush costs
// nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "plugin/lifecycle.h"
#include "plugin/shell.h"
#include "profile/settings.h"
#include "profile/xml_profile.h"
#include "tests/fixtures/host_profiles.h"
#include "xml/xml_parse.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The profile calls within 15 % of what the XML library itself must do.
constexpr double kGoal = 1.15;

// The parse and save options of the XML document: everything the host wrote is kept and written
// back as it was held.
constexpr unsigned kParse = xml::parse::kParseOptions;
constexpr unsigned kSave = xml::parse::kSaveOptions;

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
    std::string profile;  // the file the naming and the configuration name
    std::string store;    // the same bytes, for the store's writes on their own
    std::string copy;     // the same bytes, read by the baseline
    std::string output;   // where the baseline saves
};

void BaselineParse(benchmark::State& state, const ProfileCase& c) {
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(c.copy.c_str(), kParse, pugi::encoding_auto)) {
            state.SkipWithError("pugixml could not parse the profile");
            break;
        }
    }
}

// pugixml's serialisation into a file descriptor.
class FdWriter final : public pugi::xml_writer {
  public:
    explicit FdWriter(int fd) : fd_(fd) {}
    void write(const void* data, std::size_t size) override {
        ok_ = ok_ && ::write(fd_, data, size) == static_cast<ssize_t>(size);
    }
    bool ok() const { return ok_; }

  private:
    int fd_;
    bool ok_ = true;
};

// What any save that never leaves a half-written profile must do, with pugixml.
void BaselineSafeSave(benchmark::State& state, const ProfileCase& c) {
    const std::string temp = c.output + ".tmp";
    const std::string folder = fs::path(c.output).parent_path().string();
    for (auto _ : state) {
        pugi::xml_document doc;
        bool ok = static_cast<bool>(doc.load_file(c.copy.c_str(), kParse, pugi::encoding_auto));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        FdWriter writer(fd);
        doc.save(writer, "", kSave, pugi::encoding_auto);
        ok = ok && fd >= 0 && writer.ok() && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), c.output.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        ::close(dir);
        if (!ok) {
            state.SkipWithError("the safe save with pugixml failed");
            break;
        }
    }
}

// Naming a profile whose settings are stored and unchanged: nothing is written.
void SetProNameCycle(benchmark::State& state, const ProfileCase& c) {
    Host();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin::NameProfile(c.profile));
    }
}

// Each OK reverses stick slot 1, so that every close saves.
void ConfigOkCycle(benchmark::State& state, const ProfileCase& c) {
    Host();
    plugin::NameProfile(c.profile);
    sim::SetDialogDriver([](sim::OpenDialog& d) {
        d.Click(4178);  // Reverse dir 1
        d.PressOk();
    });
    for (auto _ : state) {
        plugin::RunConfig();
    }
    sim::SetDialogDriver({});
    if (ReadFile(c.profile).find("<DEFAULT_LAYOUT>") == std::string::npos ||
        !sim::TakeMessageBoxes().empty()) {
        state.SkipWithError("the settings did not reach the profile");
    }
}

// The store's profiles whose leftovers were looked for, as the plug-in keeps them: the look is
// made at the set-up's first open, not in the figure.
profile::LeftoverLooks& StoreLooks() {
    static profile::LeftoverLooks looks;
    return looks;
}

// Each cycle writes the other of two values into every key, so that every close saves.
void StoreWriteCycle(benchmark::State& state, const ProfileCase& c) {
    for (auto _ : state) {
        profile::XmlProfile store(c.store, true, &StoreLooks());
        const std::int32_t value =
            1 - store.ReadInt(pendant::kSettingsSection, pendant::kSettingKeys[0].name, 0);
        for (int i = 0; i < pendant::kSettingCount; ++i) {
            store.WriteInt(pendant::kSettingsSection, pendant::kSettingKeys[i].name, value);
        }
        if (store.Close().outcome != platform::ProfileSave::Outcome::kWritten) {
            state.SkipWithError("the store did not save");
            break;
        }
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
    c.store = (folder / "store.xml").string();
    c.copy = (folder / "copy.xml").string();
    c.output = (folder / "pugixml-saved.xml").string();
    std::ofstream(c.profile, std::ios::binary) << bytes;

    // The profile as the host has it after the first configuration: the section stored, holding
    // the controller's own settings, so that naming it leaves the pendant benchmarks' controller
    // as it was. The store's writes change every key of a copy of their own.
    Host();
    plugin::NameProfile(c.profile);
    sim::SetDialogDriver([](sim::OpenDialog& d) { d.PressOk(); });
    plugin::RunConfig();
    sim::SetDialogDriver({});
    fs::copy_file(c.profile, c.store, fs::copy_options::overwrite_existing);
    profile::XmlProfile(c.store, true, &StoreLooks()).Discard();
    fs::copy_file(c.profile, c.copy, fs::copy_options::overwrite_existing);

    const std::string tail = "/" + name + "/" + where;
    const std::string parse = "Baseline/pugixml_parse" + tail;
    const std::string safeSave = "Baseline/pugixml_safe_save" + tail;
    benchmark::RegisterBenchmark(parse.c_str(), BaselineParse, c)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(safeSave.c_str(), BaselineSafeSave, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("SetProName" + tail).c_str(), SetProNameCycle, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ConfigOk" + tail).c_str(), ConfigOkCycle, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("StoreWrites" + tail).c_str(), StoreWriteCycle, c)
        ->Unit(benchmark::kMicrosecond);

    std::vector<Figure>& f = Figures();
    const std::string of = " " + name + ", " + where;
    f.push_back({"SetProName, unchanged:" + of, "SetProName" + tail, parse, kGoal});
    f.push_back({"Config with OK, saved:" + of, "ConfigOk" + tail, safeSave, kGoal});
    f.push_back({"Store, 42 writes, saved:" + of, "StoreWrites" + tail, safeSave, kGoal});
}

}  // namespace

void RegisterProfileBenchmarks() {
    // Our host-like profiles always, the real host profiles when their folder is there.
    std::vector<std::pair<std::string, std::string>> profiles;
    for (const host_profiles::HostProfile& profile : host_profiles::kAll) {
        const std::string bytes = host_profiles::Bytes(profile);
        if (!bytes.empty()) {
            profiles.emplace_back(profile.name, bytes);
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
