// The reviewed timeline: a run's JSON timeline in the form that an integrator reviews once and
// keeps beside the script, the same wherever the files are and whatever comments and blank lines
// the script gains, and the comparison of a run with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendant_sim {

// What a timeline was made with, beyond the script: the options that change it, the plug-in's
// version and the files the host's profile started from. A reviewed timeline records it in its
// first line, and a check compares it before any event.
struct MadeWith {
    int rate = 10;
    bool keypad = false;        // the keypad read at the start (--keypad, --report, the demo)
    std::string pluginVersion;  // "" for a plug-in that is not this build's
    std::string profile;        // the profile's file name
    std::string profileDigest;  // of the file as it was before the session ("" for none)
    std::string settings;       // the --settings file's name, "" for none
    std::string settingsDigest;
};

// A digest of a file's bytes, "fnv1a64:" and 16 hex digits; "" for a file that is not there.
std::string FileDigest(const std::string& path);
std::string Digest(std::string_view bytes);

// The first line of a reviewed timeline, and what a line of that kind records (nullopt for an
// event's line: a file of the earlier form, which records nothing).
std::string MadeWithLine(const MadeWith& made);
std::optional<MadeWith> ReadMadeWith(const std::string& line);
// How the run is made otherwise than the reviewed timeline was, one plain sentence each.
std::vector<std::string> MadeDifferently(const MadeWith& reviewed, const MadeWith& run);

// The reviewed form of a JSON timeline (one event a line): without the script's line numbers,
// and with the profile's path, where a text names it, as the file name the host was given.
std::string ReviewedForm(std::string_view json, const std::string& profilePath,
                         const std::string& profileName);

// Why a reviewed timeline cannot be compared with (it is not there: then how to create it; it
// cannot be read), or nothing.
std::optional<std::string> ReviewedFileProblem(const std::string& path);

// How a comparison with a reviewed file came out.
enum class Review { kSame, kDiffers, kMissing };

// Compares the reviewed form of a run with the reviewed file. On a difference, `report` names
// the file's line and the script line where the run leaves it, and shows the first differing
// events as a diff (- the file, + the run); for a missing file, how to create it. `run` is the
// run's JSON timeline as --json writes it.
// `lineText` gives the text of a script line, for the report. What the run is made with is
// compared first: a difference there is told alone.
Review CompareWithReviewed(const std::string& path, std::string_view run, const MadeWith& made,
                           const std::string& profilePath, const std::string& profileName,
                           const std::function<std::string(int line)>& lineText,
                           std::string& report);

}  // namespace pendant_sim
