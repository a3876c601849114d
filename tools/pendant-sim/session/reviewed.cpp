/*
 * Reduces a run's JSON timeline to a form free of script line numbers and of the profile's folder,
 * and compares it event by event with a saved file. CompareWithReviewed checks the file, brings
 * both sides to that form and looks for the first index at which they differ. That one index then
 * serves as the file's line number, as the place in the raw run from which to look back for a
 * script line, and as the start of the diff. This works because the reduction keeps one line per
 * event: raw and reduced run must stay parallel.
 */
#include "tools/pendant-sim/session/reviewed.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

namespace {

// The field that holds an event's script line; a G-code event's field of the same name holds a
// text, never a number.
constexpr std::string_view kLineField = ",\"line\":";
// How far the diff looks for the run and the file to agree again, and how much of it it shows.
constexpr std::size_t kResyncWindow = 200;
// This many events in a row must match before the two sides count as agreeing again, so a single
// event that happens to recur does not end the diff early.
constexpr std::size_t kResyncLength = 3;
constexpr std::size_t kShownLines = 8;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A final newline adds no empty last line: "a\nb" and "a\nb\n" both give two lines, and an empty
// text gives none.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Where an event's script-line field starts, if it has one.
std::size_t LineFieldAt(std::string_view line) {
    for (std::size_t at = line.find(kLineField); at != std::string_view::npos;
         at = line.find(kLineField, at + 1)) {
        // A digit must follow the field name. Where a quote follows, the field holds a text and
        // the search goes on behind it.
        const std::size_t value = at + kLineField.size();
        if (value < line.size() && IsDigit(line[value])) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The field's leading comma goes too, so the rest stays valid JSON: {"a":1,"line":12,"b":2}
// becomes {"a":1,"b":2}.
std::string WithoutLineNumber(std::string line) {
    const std::size_t at = LineFieldAt(line);
    if (at != std::string::npos) {
        std::size_t end = at + kLineField.size();
        while (end < line.size() && IsDigit(line[end])) {
            ++end;
        }
        line.erase(at, end - at);
    }
    return line;
}

// `from` must not be empty, as it would match everywhere and the loop would not end. The search
// resumes behind the inserted text, so a `to` that contains `from` is not replaced again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The script line of the run's events up to `index`: "script line 12: 2s expect jog X +".
std::string ScriptLineBefore(const std::vector<std::string>& run, std::size_t index,
                             const std::function<std::string(int line)>& lineText) {
    // Walks back from the event at `index` itself, or from the last event if the run ended before
    // it: with 5 events and index 5, i starts at 5 and the first one looked at is 4. `run` must be
    // the raw timeline, since the reduced one has lost its numbers.
    for (std::size_t i = std::min(index + 1, run.size()); i-- > 0;) {
        const std::size_t at = LineFieldAt(run[i]);
        if (at == std::string::npos) {
            continue;
        }
        const std::size_t value = at + kLineField.size();
        std::size_t end = value;
        while (end < run[i].size() && IsDigit(run[i][end])) {
            ++end;
        }
        const std::string line = run[i].substr(value, end - value);
        return "after script line " + line + ": " + lineText(std::stoi(line));
    }
    return "before the script's first line";
}

// The first lengths (a of the file, b of the run) after which both agree again.
std::pair<std::size_t, std::size_t> Resync(const std::vector<std::string>& want,
                                           const std::vector<std::string>& got, std::size_t i) {
    // Tells whether the sides match once a lines of the file and b of the run are skipped.
    // Reaching both ends together counts as a match, even with fewer than kResyncLength lines
    // left; one end without the other does not.
    auto agree = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < kResyncLength; ++k) {
            const bool wantEnds = i + a + k >= want.size();
            const bool gotEnds = i + b + k >= got.size();
            if (wantEnds || gotEnds) {
                return wantEnds && gotEnds;
            }
            if (want[i + a + k] != got[i + b + k]) {
                return false;
            }
        }
        return true;
    };
    // Tries the fewest skipped lines first. For a file A X B C D and a run A Y B C D with i = 1,
    // no split of d = 1 fits, and d = 2 gives {1, 1}: one event replaced by another. This order
    // also keeps a and b within the lines that are left, which Diff relies on when it indexes
    // them.
    for (std::size_t d = 1; d <= kResyncWindow; ++d) {
        for (std::size_t a = 0; a <= d; ++a) {
            if (agree(a, d - a)) {
                return {a, d - a};
            }
        }
    }
    // No agreement within the window: a few lines of either side are shown. i is at most the size
    // of both lists, so the subtractions cannot wrap.
    return {std::min(want.size() - i, kShownLines), std::min(got.size() - i, kShownLines)};
}

// The first differing events as a diff, with the line before them.
std::string Diff(const std::vector<std::string>& want, const std::vector<std::string>& got,
                 std::size_t i) {
    const auto [a, b] = Resync(want, got, i);
    std::string diff = i > 0 ? "    " + want[i - 1] + "\n" : "";
    // Shows n lines of one side from i on: for n = 11, eight lines and "... and 3 more". With n =
    // 0 the text `end` stands in, so that a side without lines is still visible.
    auto show = [&](const std::vector<std::string>& lines, std::size_t n, const char* mark,
                    const char* end) {
        for (std::size_t k = 0; k < std::min(n, kShownLines); ++k) {
            diff += std::string("  ") + mark + " " + lines[i + k] + "\n";
        }
        if (n > kShownLines) {
            diff += "  " + std::string(mark) + " ... and " + std::to_string(n - kShownLines) +
                    " more\n";
        }
        if (n == 0) {
            diff += std::string("  ") + mark + " " + end + "\n";
        }
    };
    show(want, a, "-", i >= want.size() ? "(the end of the reviewed timeline)" : "(nothing)");
    show(got, b, "+", i >= got.size() ? "(the end of the run)" : "(nothing)");
    return diff;
}

}  // namespace

std::string ReviewedForm(std::string_view json, const std::string& profilePath,
                         const std::string& profileName) {
    // The timeline holds its texts escaped, so the path has to be searched for in its escaped
    // form.
    const std::string path = JsonEscape(profilePath);
    const std::string name = JsonEscape(profileName);
    std::string out;
    for (std::string line : Lines(json)) {
        line = WithoutLineNumber(std::move(line));
        // Keeps ReplaceAll from an empty `from`, and skips the work when the path is already the
        // bare name.
        if (!path.empty() && path != name) {
            ReplaceAll(line, path, name);
        }
        out += line + '\n';
    }
    return out;
}

std::optional<std::string> ReviewedFileProblem(const std::string& path) {
    std::error_code error;
    // With an error code, exists() does not throw; a path that cannot be examined gives false and
    // is reported as not there.
    if (!std::filesystem::exists(path, error)) {
        return path + ": no reviewed timeline yet: create it with --update " + path +
               " and the same options and script, review it and keep it beside the script";
    }
    std::ifstream in(path, std::ios::binary);
    // Opening a folder as a stream can succeed on POSIX systems, so the stream's state alone would
    // not rule one out.
    if (std::filesystem::is_directory(path, error) || !in) {
        return path + ": cannot read the reviewed timeline: it is a folder or may not be read";
    }
    return std::nullopt;
}

Review CompareWithReviewed(const std::string& path, std::string_view run,
                           const std::string& profilePath, const std::string& profileName,
                           const std::function<std::string(int line)>& lineText,
                           std::string& report) {
    if (auto problem = ReviewedFileProblem(path)) {
        report = std::move(*problem);
        return Review::kMissing;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream file;
    // Inserting a stream buffer sets the fail bit when no character comes through, so an empty
    // file ends here too.
    if (!in || !(file << in.rdbuf())) {
        report = path + ": cannot read the reviewed timeline";
        return Review::kMissing;
    }
    const std::vector<std::string> raw = Lines(run);
    const std::vector<std::string> got = Lines(ReviewedForm(run, profilePath, profileName));
    std::vector<std::string> want = Lines(file.str());
    // The file's events lose their line numbers as well, so a file that holds them compares equal
    // to the run.
    for (auto& line : want) {
        line = WithoutLineNumber(std::move(line));
    }
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) {
        ++i;
    }
    // Both sides must be used up: a run that merely stops early, or goes on after the file's last
    // event, differs.
    if (i == want.size() && i == got.size()) {
        report = path + ": " + std::to_string(want.size()) + " events as reviewed";
        return Review::kSame;
    }
    // i counts from 0 and the file's lines from 1. If the file ended first, the number is one past
    // its last line.
    report = path + ":" + std::to_string(i + 1) + ": the run differs from the reviewed timeline\n" +
             "  the first difference comes " + ScriptLineBefore(raw, i, lineText) + "\n" +
             Diff(want, got, i) + "  (--update " + path + " takes the run as reviewed)";
    return Review::kDiffers;
}

}  // namespace pendant_sim
