// The pendant's settings as a small text file that people read, review and keep under version
// control: INI style, one setting a line by names (see WriteSettingsText for the layout), read
// back exactly as written. The one reader of the format, and the writer of the whole file for
// every tool (its settings' lines by the dialogs' writer, dialogs/settings_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/settings_text.h"
#include "pendant/pendant_settings.h"
#include "tools/settings-file/setting_names.h"

namespace settings_file {

// Where a setting stands in the file, its value as the file writes it, a fixed button's mark:
// the dialogs' writer's (dialogs/settings_text.h).
using dialogs::settings_text::FixedText;
using dialogs::settings_text::kFixedMark;
using dialogs::settings_text::Place;
using dialogs::settings_text::PlaceOf;
using dialogs::settings_text::ValueText;

// What is wrong with a value outside a setting's range: "9 is no axis (X, Y, Z, A, B, C)".
std::string OutOfRange(Holds holds, std::int32_t value);

// One finding: where (a file and line, or a profile and key) and what is wrong there.
struct Finding {
    std::string where;
    std::string message;
    int line = 0;  // in a settings file: the line; 0 elsewhere

    std::string Text() const { return where + ": " + message; }
};

// The settings a file gives: their values and which of them it names. A whole set-up names every
// setting but the fixed buttons; a partial file names some, and the others stay as each profile
// has them.
struct SettingsChange {
    pendant::Settings settings;  // the named settings' values, the factory values elsewhere
    std::vector<bool> named = std::vector<bool>(AllSettings().size(), false);  // by AllSettings()

    // A whole set-up: every setting named.
    static SettingsChange Whole(const pendant::Settings& settings);
    // Whether every setting a file can give is named.
    bool IsWhole() const;
    // How many settings are named.
    int Count() const;
    // base with the named settings put in.
    pendant::Settings Over(pendant::Settings base) const;
};

struct SettingsRead : SettingsChange {
    std::vector<Finding> findings;  // in the order of the file

    bool Ok() const { return findings.empty(); }
};

// Whether a file must name every setting (a whole set-up) or may name some.
enum class Completeness { kPartial, kWhole };

// What a file's values may be: those a setting's range and names allow, or also any whole number
// (the settings in use, as a diagnostics file records them: a value outside its range is kept as
// the profile holds it, and the plug-in uses it so).
enum class Values { kInRange, kAnyNumber };

// How many settings a file can give: all but the fixed buttons.
int SettableCount();

// The text of a settings file: a header comment (its first lines say what the file is; origin
// adds lines that say where it came from), then the sections [lower page] and [upper page] with
// each keypad button by its legend and its function's catalogue name, [stick] with each slot's
// axis letter and reverse flag, and [pendant] with the connection and the factory layout by the
// names their dialogs give them.
std::string WriteSettingsText(const pendant::Settings& settings,
                              const std::vector<std::string>& origin);

// Reads a settings file's text; file names it in the findings ("file:line: ..."). Every name is
// checked against the keypad, the catalogue and the dialogs (with the nearest name for a
// misspelling), every value against its range, and each setting for being given twice; with
// Completeness::kWhole also each for being missing. A file that names no setting at all is a
// finding. A UTF-8 byte-order mark and CRLF line ends are read as any other text.
SettingsRead ParseSettingsText(std::string_view text, const std::string& file,
                               Completeness completeness = Completeness::kPartial,
                               Values values = Values::kInRange);

// Reads and parses a settings file ("-": standard input) of at most kMaxFileBytes. Nothing
// when it cannot be read; error then says why.
std::optional<SettingsRead> ReadSettingsFile(const std::string& path, std::string& error,
                                             Completeness completeness = Completeness::kPartial);

// The settings in which b differs from a, one line each in the file's order:
// "[stick] slot 2: Y -> Z".
std::vector<std::string> Differences(const pendant::Settings& a, const pendant::Settings& b);
// The same for what two files or profiles name: against a whole set-up only what both name; of
// two partial files what either names, a setting only one names told with "(not named)" on the
// other side.
std::vector<std::string> Differences(const SettingsChange& a, const SettingsChange& b);

// The largest settings file read (one is some two kilobytes).
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

}  // namespace settings_file
