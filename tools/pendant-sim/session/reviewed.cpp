/*
 * Reduces a run's JSON timeline to lines that can be compared as plain text, and finds the first
 * place where they leave a stored file. CompareWithReviewed drives the work: it reads the file,
 * puts the run through ReviewedForm, checks the made-with line and only then walks both lists of
 * events side by side. At the first mismatch Diff, RunLength and ScriptLineBefore each supply a
 * part of the report. The JSON is searched as text, not parsed, so the writers and readers of a
 * field must agree on its exact spelling, without spaces. No state is kept between calls.
 */
#include "tools/pendant-sim/session/reviewed.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
// Three equal lines in a row are asked for, so that one event that happens to repeat is not taken
// for the point where both sides agree again.
constexpr std::size_t kResyncLength = 3;
constexpr std::size_t kShownLines = 8;

// A plain range test does not depend on the locale and accepts a negative char, for which
// std::isdigit is undefined.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A newline at the very end adds no empty last line, while blank lines in between are kept, so an
// index here matches the line's place in the text.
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
    // The first match need not be the right one: when the value does not start with a digit, the
    // search goes on one character further.
    for (std::size_t at = line.find(kLineField); at != std::string_view::npos;
         at = line.find(kLineField, at + 1)) {
        const std::size_t value = at + kLineField.size();
        if (value < line.size() && IsDigit(line[value])) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Cuts the field together with its leading comma, which leaves valid JSON: {"a":1,"line":12,"b":2}
// becomes {"a":1,"b":2}. A line without the field comes back unchanged.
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

// `from` must not be empty, since an empty text is found at every position; ReviewedForm checks
// this before it calls. The search resumes behind the inserted text, so a `to` that contains
// `from` is not replaced again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The script line of the run's events up to `index`: "script line 12: 2s expect jog X +".
std::string ScriptLineBefore(const std::vector<std::string>& run, std::size_t index,
                             const std::function<std::string(int line)>& lineText) {
    // Starts at the event at `index` itself and walks back to the nearest one with a script line.
    // When the run has ended, `index` equals its size and the minimum makes the last event the
    // start. The decrement in the condition lets the unsigned counter stop after 0.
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
    // Skipping a lines of the file and b of the run is a match when the next three lines are
    // equal, or when both sides end at the same point after equal lines. If only one side ends, it
    // is no match.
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
    // Pairs are tried by the total number of skipped lines, so the smallest difference wins, and
    // on a tie the one that skips fewer lines of the file. For a file A B C D and a run A X B C D
    // with i = 1, the first pair (0, 1) compares B C D with B C D and matches: one line was added.
    // The start is 1 because the lines at i already differ. A returned length never reaches past
    // the end of its side, which Diff relies on when it indexes.
    for (std::size_t d = 1; d <= kResyncWindow; ++d) {
        for (std::size_t a = 0; a <= d; ++a) {
            if (agree(a, d - a)) {
                return {a, d - a};
            }
        }
    }
    // Nothing agreed within the window: show the next few lines of each side, or fewer where a
    // side has fewer left.
    return {std::min(want.size() - i, kShownLines), std::min(got.size() - i, kShownLines)};
}

// The first differing events as a diff, with the line before them.
std::string Diff(const std::vector<std::string>& want, const std::vector<std::string>& got,
                 std::size_t i) {
    const auto [a, b] = Resync(want, got, i);
    // The last line both sides share gives the reader a place to start from; at i = 0 there is
    // none.
    std::string diff = i > 0 ? "    " + want[i - 1] + "\n" : "";
    auto show = [&](const std::vector<std::string>& lines, std::size_t n, const char* mark,
                    const char* end) {
        for (std::size_t k = 0; k < std::min(n, kShownLines); ++k) {
            diff += std::string("  ") + mark + " " + lines[i + k] + "\n";
        }
        if (n > kShownLines) {
            diff += "  " + std::string(mark) + " ... and " + std::to_string(n - kShownLines) +
                    " more\n";
        }
        // A side that contributes no lines still gets one, telling whether it has ended or merely
        // lacks the other side's events here.
        if (n == 0) {
            diff += std::string("  ") + mark + " " + end + "\n";
        }
    };
    show(want, a, "-", i >= want.size() ? "(the end of the reviewed timeline)" : "(nothing)");
    show(got, b, "+", i >= got.size() ? "(the end of the run)" : "(nothing)");
    return diff;
}

// Where the run and the reviewed timeline agree up to the end of one of them (the first `same`
// events of both), a line saying which one ends first: a run cut short and a run that goes on
// are differences, however well the events they share agree. "" when an event differs.
std::string RunLength(std::size_t reviewed, std::size_t run, std::size_t same) {
    // With 5 reviewed events, 3 in the run and 3 the same, the run ends first; with 3, 5 and 3 it
    // goes on too long. With 2 the same, neither case applies and the diff alone tells the story.
    const char* ends = same == run && run < reviewed
                           ? "the run ends before the reviewed timeline does"
                       : same == reviewed && reviewed < run
                           ? "the run goes on past the end of the reviewed timeline"
                           : nullptr;
    if (ends == nullptr) {
        return "";
    }
    return std::string("  ")
        .append(ends)
        .append(": it has ")
        .append(std::to_string(run))
        .append(" events, the reviewed timeline ")
        .append(std::to_string(reviewed))
        .append("\n");
}

// The value of a field of a JSON line as it stands there: a number, true or false, or a string
// without its quotes and escapes; nullopt where the line has no such field.
std::optional<std::string> FieldText(const std::string& line, const std::string& key) {
    // The quotes and the colon belong to the search text, so "profile" does not match
    // "profile_digest".
    const std::string name = "\"" + key + "\":";
    const std::size_t at = line.find(name);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::size_t i = at + name.size();
    if (i < line.size() && line[i] == '"') {
        std::string text;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // Dropping the backslash and taking the next character as it stands undoes \" and \\,
            // and keeps an escaped quote from ending the string.
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
            }
            text += line[i];
        }
        return text;
    }
    // A bare value runs to the next comma or closing brace: in "rate":10,"keypad":true the rate is
    // read as 10.
    const std::size_t end = line.find_first_of(",}", i);
    return line.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// MadeWithLine writes this text and ReadMadeWith recognises the line by it, so both must use the
// same constant.
constexpr std::string_view kMadeWithEvent = "\"event\":\"made-with\"";

std::string KeypadWords(bool keypad) {
    return keypad ? "with the keypad read at the start (--keypad, --report or the demo)"
                  : "without the keypad read at the start";
}

}  // namespace

std::string Digest(std::string_view bytes) {
    // FNV-1a: enough to tell a changed file from the one reviewed; no secret is kept here.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // The order matters: FNV-1a mixes the byte in before it multiplies. The cast stops a negative
    // char from being sign-extended into the upper bits, which would make the digest depend on the
    // platform's char. The product wraps at 64 bits, as unsigned arithmetic defines.
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // The prefix takes 8 characters, the padded hex 16 and the terminator 1, so 25 of the 32 are
    // used.
    char text[32];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string FileDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Streaming a buffer that yields no characters sets the failbit, so an empty file comes into
    // this branch as well as one that did not open.
    if (!in || !(bytes << in.rdbuf())) {
        std::error_code error;
        // An empty file reads as no bytes, which is a digest of its own.
        return std::filesystem::is_regular_file(path, error) ? Digest("") : std::string();
    }
    return Digest(bytes.str());
}

// A new member of MadeWith has to be added here, in ReadMadeWith and in MadeDifferently; otherwise
// a change in it goes unnoticed by the comparison.
std::string MadeWithLine(const MadeWith& m) {
    return "{\"time_ms\":0,\"lines\":0," + std::string(kMadeWithEvent) +
           ",\"rate\":" + std::to_string(m.rate) + ",\"keypad\":" + (m.keypad ? "true" : "false") +
           ",\"plugin_version\":\"" + JsonEscape(m.pluginVersion) + "\",\"profile\":\"" +
           JsonEscape(m.profile) + "\",\"profile_digest\":\"" + JsonEscape(m.profileDigest) +
           "\",\"settings\":\"" + JsonEscape(m.settings) + "\",\"settings_digest\":\"" +
           JsonEscape(m.settingsDigest) + "\"}";
}

std::optional<MadeWith> ReadMadeWith(const std::string& line) {
    if (line.find(kMadeWithEvent) == std::string::npos) {
        return std::nullopt;
    }
    MadeWith m;
    // A field the line lacks reads as "", the same value that stands for none in MadeWith.
    const auto text = [&line](const char* key) { return FieldText(line, key).value_or(""); };
    const std::string rate = text("rate");
    // At most nine digits go to std::stoi, so the largest value, 999999999, fits an int and a
    // longer number cannot throw. A rate that is missing or not a number becomes 0.
    m.rate = rate.empty() || !IsDigit(rate[0]) ? 0 : std::stoi(rate.substr(0, 9));
    m.keypad = text("keypad") == "true";
    m.pluginVersion = text("plugin_version");
    m.profile = text("profile");
    m.profileDigest = text("profile_digest");
    m.settings = text("settings");
    m.settingsDigest = text("settings_digest");
    return m;
}

// An empty result means that both were made alike; CompareWithReviewed goes on to the events only
// then.
std::vector<std::string> MadeDifferently(const MadeWith& was, const MadeWith& now) {
    std::vector<std::string> out;
    if (was.rate != now.rate) {
        out.push_back("reviewed at --rate " + std::to_string(was.rate) + ", run at --rate " +
                      std::to_string(now.rate));
    }
    if (was.keypad != now.keypad) {
        out.push_back("reviewed " + KeypadWords(was.keypad) + ", run " + KeypadWords(now.keypad));
    }
    const auto version = [](const std::string& v) {
        return v.empty() ? std::string("a plug-in of another build") : "the plug-in's version " + v;
    };
    if (was.pluginVersion != now.pluginVersion) {
        out.push_back("reviewed with " + version(was.pluginVersion) + ", run with " +
                      version(now.pluginVersion));
    }
    // Digests are compared only under the same file name: for another profile, a differing digest
    // would add nothing. Two empty digests are equal, so the cases below have at least one file
    // that was there.
    if (was.profile != now.profile) {
        out.push_back("reviewed from the profile " + was.profile + ", run from the profile " +
                      now.profile);
    } else if (was.profileDigest != now.profileDigest) {
        out.push_back(now.profileDigest.empty()
                          ? "reviewed from the profile " + was.profile + ", which is not there now"
                      : was.profileDigest.empty()
                          ? "reviewed without the profile " + was.profile + ", which is there now"
                          : "the profile " + was.profile + " has changed since it was reviewed (" +
                                was.profileDigest + " then, " + now.profileDigest + " now)");
    }
    const auto settings = [](const std::string& file) {
        return file.empty() ? std::string("without a settings file") : "with --settings " + file;
    };
    // As with the profile, another name is reported alone and the digest counts only when the name
    // is the same.
    if (was.settings != now.settings) {
        out.push_back("reviewed " + settings(was.settings) + ", run " + settings(now.settings));
    } else if (was.settingsDigest != now.settingsDigest) {
        out.push_back("the settings file " + was.settings + " has changed since it was reviewed (" +
                      was.settingsDigest + " then, " + now.settingsDigest + " now)");
    }
    return out;
}

std::string ReviewedForm(std::string_view json, const std::string& profilePath,
                         const std::string& profileName) {
    // The lines hold their texts in escaped form, so the path must be escaped too before it can be
    // found in them.
    const std::string path = JsonEscape(profilePath);
    const std::string name = JsonEscape(profileName);
    std::string out;
    // One line goes out for each line that comes in, which lets CompareWithReviewed use one index
    // for both the raw run and its reviewed form.
    for (std::string line : Lines(json)) {
        line = WithoutLineNumber(std::move(line));
        if (!path.empty() && path != name) {
            ReplaceAll(line, path, name);
        }
        out += line + '\n';
    }
    return out;
}

std::optional<std::string> ReviewedFileProblem(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return path + ": no reviewed timeline yet: create it with --update " + path +
               " and the same options and script, review it and keep it beside the script";
    }
    std::ifstream in(path, std::ios::binary);
    // On some platforms a folder opens as a stream without an error, so it is asked about
    // separately.
    if (std::filesystem::is_directory(path, error) || !in) {
        return path + ": cannot read the reviewed timeline: it is a folder or may not be read";
    }
    return std::nullopt;
}

// Fills `report` on every way out, including kSame. The events are reached only when the file can
// be read and its made-with line, if it has one, agrees with `made`.
Review CompareWithReviewed(const std::string& path, std::string_view run, const MadeWith& made,
                           const std::string& profilePath, const std::string& profileName,
                           const std::function<std::string(int line)>& lineText,
                           std::string& report) {
    if (auto problem = ReviewedFileProblem(path)) {
        report = std::move(*problem);
        return Review::kMissing;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream file;
    // An empty file also sets the failbit here and returns kMissing, so the list of reviewed lines
    // has at least one entry below.
    if (!in || !(file << in.rdbuf())) {
        report = path + ": cannot read the reviewed timeline";
        return Review::kMissing;
    }
    // The raw lines are kept beside the reviewed form because only they still carry the script's
    // line numbers, which ScriptLineBefore needs.
    const std::vector<std::string> raw = Lines(run);
    const std::vector<std::string> got = Lines(ReviewedForm(run, profilePath, profileName));
    std::vector<std::string> want = Lines(file.str());
    // How the reviewed timeline was made comes first: a run made otherwise differs for that, and
    // its events would only show the consequences. A file of the earlier form records nothing:
    // its events alone are compared.
    std::string earlier;
    if (!want.empty()) {
        if (const auto reviewed = ReadMadeWith(want.front())) {
            const std::vector<std::string> differences = MadeDifferently(*reviewed, made);
            if (!differences.empty()) {
                report = path + ":1: the run is not made as the reviewed timeline was\n";
                for (const std::string& d : differences) {
                    report += "  " + d + "\n";
                }
                report +=
                    "  (the events are compared once the run is made as the reviewed one "
                    "was; --update " +
                    path + " takes the run as reviewed)";
                return Review::kDiffers;
            }
            // The made-with line has no counterpart in the run's lines; once it is gone, the same
            // index means the same event on both sides.
            want.erase(want.begin());
        } else {
            earlier = path +
                      ": the reviewed timeline does not record what it was made with (an earlier "
                      "form, or a --json-file timeline): its events alone are compared; --update " +
                      path + " records it\n";
        }
    }
    // The file may still carry line numbers, as a plain JSON timeline does; they are removed as
    // they were from the run, so they cannot count as a difference.
    for (auto& line : want) {
        line = WithoutLineNumber(std::move(line));
    }
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) {
        ++i;
    }
    // The file's lines are counted as the file has them.
    const std::size_t shift = earlier.empty() ? 1 : 0;
    // Both sides must be used up. When one is only the beginning of the other, the loop also stops
    // without a mismatch, but that counts as a difference.
    if (i == want.size() && i == got.size()) {
        report = earlier + path + ": " + std::to_string(want.size()) + " events as reviewed";
        return Review::kSame;
    }
    report = earlier + path + ":" + std::to_string(i + 1 + shift) +
             ": the run differs from the reviewed timeline\n" +
             RunLength(want.size(), got.size(), i) + "  the first difference comes " +
             ScriptLineBefore(raw, i, lineText) + "\n" + Diff(want, got, i) + "  (--update " +
             path + " takes the run as reviewed)";
    return Review::kDiffers;
}

}  // namespace pendant_sim
