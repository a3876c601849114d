// A folder of its own under the system's temporary folder, removed with its files at the end (the
// simulator's main lets a reader that stops early end its output, not the process, so that the
// end is reached).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace pendant_sim {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pendant-sim.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) {
            path_ = buf.data();
        }
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Writes a file into the folder and returns its path, or "" on failure.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = path_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << content;
        return out ? path : std::string();
    }

  private:
    std::string path_;
};

}  // namespace pendant_sim
