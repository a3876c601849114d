// Reading a session script's file, or standard input, up to the largest script.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/pendant-sim/script/script.h"

namespace pendant_sim {

// Loads a whole script into memory, from the named file or, for the path "-", from standard input.
// The text is cleared once the source is open, so a failed open leaves the caller's text as it
// was, while a later failure leaves the part already read.
bool ReadScriptText(const std::string& path, std::string& text, std::string& error) {
    const bool stdinput = path == "-";
    const int fd = stdinput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the session script " + path + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // A signal can interrupt the wait before any byte arrives; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "cannot read the session script " + path + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Tested before the append, so the text never grows past the limit; exactly
        // kMaxScriptBytes still passes.
        if (text.size() + static_cast<std::size_t>(n) > kMaxScriptBytes) {
            error = "the session script " + path + " is larger than " +
                    std::to_string(kMaxScriptBytes / 1024) +
                    " KiB: a session script is at most that long";
            ok = false;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Standard input was not opened here, so it stays open.
    if (!stdinput) {
        close(fd);
    }
    return ok;
}

}  // namespace pendant_sim
