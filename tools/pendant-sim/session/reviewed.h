// The reviewed timeline: a run's JSON timeline in the form that an integrator reviews once and
// keeps beside the script, the same wherever the files are and whatever comments and blank lines
// the script gains, and the comparison of a run with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pendant_sim {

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
// `lineText` gives the text of a script line, for the report.
Review CompareWithReviewed(const std::string& path, std::string_view run,
                           const std::string& profilePath, const std::string& profileName,
                           const std::function<std::string(int line)>& lineText,
                           std::string& report);

}  // namespace pendant_sim
