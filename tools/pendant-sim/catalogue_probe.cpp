/*
 * Forks a child that takes the plug-in through one short simulated session and sends the button
 * names back through a pipe. The parent gathers the bytes until the pipe closes, reaps the child
 * and splits the text into the caller's list. The child's exit status decides whether that text
 * counts, so names from a child that failed partway are dropped.
 */
#include "tools/pendant-sim/catalogue_probe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/sim/sim_control.h"
#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/temp_dir.h"

namespace pendant_sim {

namespace {

// The child's part: the names, one a line, to the pipe.
int ProbeInChild(int out, const std::string& pluginPath, const std::string& profileText,
                 const std::string& profileName) {
    TempDir temp;
    const std::string profile = temp.Ok() ? temp.Write(profileName, profileText) : "";
    if (profile.empty()) {
        return 3;
    }
    std::string error;
    auto library = PluginLibrary::Open(pluginPath, error);
    if (!library) {
        return 4;
    }
    sim::Reset();
    std::ostringstream discard;
    Timeline timeline(discard, Format::kText);
    timeline.SetEcho(false);
    std::string names;
    {
        // The host goes at the end of this block, before the library and timeline it was given;
        // names keeps its own copies.
        SimHost host(*library, timeline);
        host.Start(profile);
        host.ReadKeypad();
        host.Stop();
        for (const auto& [code, name] : host.ButtonNames()) {
            names += name + '\n';
        }
    }
    // A pipe may take less than asked: if 4096 of 5000 bytes go, the next pass sends the other
    // 904.
    for (std::string_view rest = names; !rest.empty();) {
        const ssize_t n = write(out, rest.data(), rest.size());
        if (n <= 0) {
            return 5;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

bool ReadCommandNames(const std::string& pluginPath, const std::string& profileText,
                      const std::string& profileName, std::vector<std::string>& names,
                      std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        // _exit: the parent's buffered output is not written a second time.
        _exit(ProbeInChild(fds[1], pluginPath, profileText, profileName));
    }
    // While the parent held this write end, read would never report end of file and the loop below
    // would hang.
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // The wait follows the reading because a child blocked on a full pipe could not exit.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal fails the first test; statuses 3, 4 and 5 fail the second.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the plug-in's command picker could not be read";
        return false;
    }
    // Earlier returns leave the caller's list as it was.
    names.clear();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line);
    }
    return !names.empty();
}

}  // namespace pendant_sim
