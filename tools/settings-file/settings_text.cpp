/*
 * Turns settings text into values with findings, and settings back into text or into lists of
 * differences. A Reader goes through the text once: headers choose the current section, and
 * assignments are looked up in Places and AllSettings, whose common index also picks the flag in
 * named and the entry in lineOf_. A bad line becomes a finding and reading goes on; what is
 * missing is judged only at the end. The named flags tell a stated value from an untouched one,
 * and counting, overlaying and comparing changes all depend on them.
 */
#include "tools/settings-file/settings_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "tools/common/messages.h"

namespace settings_file {

namespace {

using tools_common::NearestName;
using tools_common::Quote;

using dialogs::settings_text::kSections;
constexpr std::string_view kStick = pendant::kStickSection;
constexpr std::string_view kPendant = pendant::kPendantSection;

// Names for a message, with commas between them; each in quotes when one holds a comma itself.
std::string Join(const std::vector<std::string_view>& names) {
    const bool quoted = std::any_of(names.begin(), names.end(), [](std::string_view name) {
        return name.find(',') != std::string_view::npos;
    });
    std::string out;
    for (const std::string_view name : names) {
        out += out.empty() ? "" : ", ";
        if (quoted) {
            out += '\'';
            out += name;
            out += '\'';
        } else {
            out += name;
        }
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    // '\r' counts as blank, so lines ending in CRLF read like the others. Text of blanks only must
    // return before the subtraction below, which needs a first character.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::int32_t> WholeNumber(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x" stops at the x and gives nothing, as do an empty text,
    // a leading '+' and a number too large for 32 bits.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Places()[i] is where AllSettings()[i] stands in the file; the loops below index both with the
// same i.
const std::vector<Place>& Places() {
    return dialogs::settings_text::AllPlaces();
}

// The names of a section's settings, in the file's order.
std::vector<std::string_view> NamesIn(std::string_view section) {
    std::vector<std::string_view> names;
    for (const Place& place : Places()) {
        if (place.section == section) {
            names.push_back(place.name);
        }
    }
    return names;
}

std::string_view WhatIsIn(std::string_view section) {
    return section == kStick     ? "stick setting"
           : section == kPendant ? "pendant setting"
                                 : "keypad button";
}

// A name shorter than this is too short for a guess at what was meant.
constexpr std::size_t kShortestGuessed = 3;

// What is wrong with a value that names nothing the setting can hold (a number is shown as it
// is): the names it may have, and the nearest one to a misspelt name. The catalogue's names are
// too many to list.
std::string UnknownValue(Holds holds, std::string_view value, bool number) {
    const std::vector<std::string_view> names = ValueNames(holds);
    std::string message =
        (number ? std::string(value) : Quote(value)) + " is no " + std::string(ValueNoun(holds));
    if (holds != Holds::kButton) {
        message += " (" + Join(names) + ")";
    }
    // A number gets no guess, since resembling a name's spelling says nothing about it.
    if (!number && value.size() >= kShortestGuessed) {
        if (const auto near = NearestName(value, names)) {
            message += "; did you mean '" + *near + "'?";
        }
    }
    return message;
}

// At most this many findings are told of one file; the rest are counted.
constexpr std::size_t kMostFindings = 50;

// The reader's state over one file.
class Reader {
  public:
    Reader(const std::string& file, Completeness completeness, Values values)
        : file_(file),
          completeness_(completeness),
          values_(values),
          lineOf_(AllSettings().size(), 0) {}

    // For one call per Reader: it moves found_ out at the end and does not reset the section or
    // the line records.
    SettingsRead Read(std::string_view text);

  private:
    void Line(int number, std::string_view line);
    void Assign(int number, std::string_view name, std::string_view value);
    void KeepFixed(int number, const Setting& setting, std::string_view name,
                   std::string_view value);
    void CheckComplete(int lastLine);
    // The line goes into the finding twice: as text for the reader ("p.txt:12") and as a number
    // for the sort in Read.
    void Find(int number, std::string message) {
        found_.findings.push_back(
            {file_ + ":" + std::to_string(number), std::move(message), number});
    }

    // Held by reference, so the caller's string must outlive the Reader.
    const std::string& file_;
    const Completeness completeness_;
    const Values values_;
    SettingsRead found_;
    // The section of the lines now read: an index into kSections, or one of these.
    static constexpr int kBeforeAnySection = -1;
    static constexpr int kUnknownSection = -2;  // its lines are not looked at
    int section_ = kBeforeAnySection;
    // The line of each section's first header; 0 while there has been none. CheckComplete places
    // its findings by it.
    std::array<int, kSections.size()> sectionLine_{};
    // The line each setting was given on; 0: not given.
    std::vector<int> lineOf_;
};

SettingsRead Reader::Read(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would precede the '[' of a first-line header, and the line would not
    // be taken for one.
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        Line(++number, text.substr(0, end));
        // A last line without a newline takes all that remains. "a\nb" and "a\nb\n" both give two
        // lines, since the loop ends once nothing is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (completeness_ == Completeness::kWhole) {
        CheckComplete(number);
    } else if (found_.Count() == 0 && found_.findings.empty()) {
        Find(std::max(number, 1), "the file names no setting");
    }
    // CheckComplete adds its findings last but places them at section headers further up, hence
    // the sort; being stable, it keeps findings of the same line in the order they were made.
    std::stable_sort(found_.findings.begin(), found_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    if (found_.findings.size() > kMostFindings) {
        const std::size_t more = found_.findings.size() - kMostFindings;
        found_.findings.resize(kMostFindings);
        found_.findings.push_back({file_, std::to_string(more) + " more findings not shown", 0});
    }
    // found_ is a member, so without the move it would be copied.
    return std::move(found_);
}

void Reader::Line(int number, std::string_view line) {
    // A comment starts at the first '#' or ';' anywhere in the line, so neither character can be
    // part of a name or value.
    line = Trim(line.substr(0, line.find_first_of("#;")));
    if (line.empty()) {
        return;
    }
    if (line.front() == '[') {
        // Works for a lone "[" too: size() - 2 wraps to a huge length, substr cuts that to the
        // empty rest, and the test below reports the line.
        const std::string_view name = Trim(line.substr(1, line.size() - 2));
        if (line.back() != ']') {
            Find(number, "expected a section header '[name]', got " + Quote(line));
            // The lines that follow belong to a section nobody can tell. Keeping the previous one
            // would assign them there by mistake.
            section_ = kUnknownSection;
            return;
        }
        for (std::size_t i = 0; i < kSections.size(); ++i) {
            if (kSections[i] == name) {
                section_ = static_cast<int>(i);
                // A section may be opened again further down; its lines are read as usual, but the
                // first header remains the one on record.
                if (sectionLine_[i] == 0) {
                    sectionLine_[i] = number;
                }
                return;
            }
        }
        std::string message = "unknown section " + Quote(name);
        const auto near =
            name.size() >= kShortestGuessed ? NearestName(name, kSections) : std::nullopt;
        if (near) {
            message += "; did you mean '" + *near + "'?";
        } else {
            message += " (the sections are " + Join({kSections.begin(), kSections.end()}) + ")";
        }
        Find(number, message);
        section_ = kUnknownSection;
        return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        Find(number, "expected '[section]' or 'name = value', got " + Quote(line));
        return;
    }
    if (section_ == kBeforeAnySection) {
        Find(number, "a setting before the first section: " + Quote(line));
        return;
    }
    // Under an unknown section the assignment is passed over without a finding, as the header has
    // already had one. The split is at the first '=', so a value may contain others.
    if (section_ >= 0) {
        Assign(number, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
}

void Reader::Assign(int number, std::string_view name, std::string_view value) {
    // Line calls this only with section_ at 0 or above, so the cast gives a valid index.
    const std::string_view section = kSections[static_cast<std::size_t>(section_)];
    const std::span<const Setting> settings = AllSettings();
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Setting& setting = settings[i];
        const Place& place = Places()[i];
        // Both must match: the two keypad pages name their buttons by legend, so a name alone need
        // not tell which setting is meant.
        if (place.section != section || place.name != name) {
            continue;
        }
        // The first line given stands; a repeat is reported and its value is not looked at.
        if (lineOf_[i] != 0) {
            Find(number, Quote(name) + " of [" + std::string(section) +
                             "] is given twice (first on line " + std::to_string(lineOf_[i]) + ")");
            return;
        }
        // Noted before the value is judged, so a setting with a bad value is not also listed as
        // lacking by CheckComplete.
        lineOf_[i] = number;
        if (value.empty()) {
            Find(number, "no value for " + Quote(name));
            return;
        }
        // Returns with named[i] still false, whatever the line says: fixed buttons are not part of
        // Count or SettableCount.
        if (setting.fixed) {
            KeepFixed(number, setting, name, value);
            return;
        }
        // Names come first; the text is tried as a number only when no name matches it.
        std::optional<std::int32_t> stated = ValueNamed(setting.holds, value);
        bool isNumber = false;
        if (!stated) {
            stated = WholeNumber(value);
            isNumber = stated.has_value();
        }
        // kAnyNumber lets through a number the setting's range refuses, but not an unknown word:
        // "yse" for a reverse flag is refused either way.
        if (!stated ||
            (!InRange(setting, *stated) && !(isNumber && values_ == Values::kAnyNumber))) {
            Find(number, UnknownValue(setting.holds, value, isNumber));
            return;
        }
        // For a Settings that may be changed, Of gives the field itself, so this writes into the
        // result.
        setting.Of(found_.settings) = *stated;
        found_.named[i] = true;
        return;
    }
    // Reached only when no setting of this section has the name. The finding offers a near name or
    // else lists them all.
    const std::vector<std::string_view> names = NamesIn(section);
    std::string message = Quote(name) + " is no " + std::string(WhatIsIn(section)) + " of [" +
                          std::string(section) + "]";
    const auto near = name.size() >= kShortestGuessed ? NearestName(name, names) : std::nullopt;
    if (near) {
        message += "; did you mean '" + *near + "'?";
    } else {
        message += " (" + Join(names) + ")";
    }
    Find(number, message);
}

// A fixed button's line may only say what the button keeps: its own function, named or by its
// code, marked as fixed or not (files exported before the mark say "Stop = Stop").
void Reader::KeepFixed(int number, const Setting& setting, std::string_view name,
                       std::string_view value) {
    if (value.ends_with(kFixedMark)) {
        // Trimmed again because cutting off the mark can leave the blank that stood before it.
        value = Trim(value.substr(0, value.size() - kFixedMark.size()));
    }
    const std::int32_t own = FixedFunction(setting);
    const std::optional<std::int32_t> stated = ValueNamed(setting.holds, value);
    // An empty optional equals no number, so an unknown word fails the first test. The second is
    // for a code, and is tried only if the value is not a known name.
    if (stated == own || (!stated && WholeNumber(value) == own)) {
        return;
    }
    Find(number, Quote(name) +
                     " keeps its own function; the configuration dialog does not let it be "
                     "changed (leave its line out, or write " +
                     Quote(FixedText(setting)) + ")");
}

// Every setting must be there when the file is to be a whole set-up, copied as it stands.
void Reader::CheckComplete(int lastLine) {
    // Makes one finding per section, listing all it lacks, and not one per setting. Fixed buttons
    // are never missed, as their lines may be left out.
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        std::vector<std::string_view> names;
        for (std::size_t i = 0; i < Places().size(); ++i) {
            if (Places()[i].section == kSections[s] && lineOf_[i] == 0 && !AllSettings()[i].fixed) {
                names.push_back(Places()[i].name);
            }
        }
        if (names.empty()) {
            continue;
        }
        const std::string section = std::string("[").append(kSections[s]) + "]";
        const std::string list = Join(names);
        // A section that is absent has no line of its own, so its finding goes to the end of the
        // file; otherwise it goes to the section's first header.
        if (sectionLine_[s] == 0) {
            Find(std::max(lastLine, 1), "no section " + section + " (" + list + ")");
        } else {
            Find(sectionLine_[s], section + " lacks " + list);
        }
    }
}

}  // namespace

std::string OutOfRange(Holds holds, std::int32_t value) {
    // Passed as a number, the value is shown without quotes and without a guess: 7 for a reverse
    // flag gives "7 is no reverse flag (no, yes)".
    return UnknownValue(holds, std::to_string(value), true);
}

std::string WriteSettingsText(const pendant::Settings& settings,
                              const std::vector<std::string>& origin) {
    std::string text = "# Pendant settings of the " ZDL_PRODUCT_DESCRIPTION
                       ", written by zdl-settings " ZDL_VERSION "\n";
    for (const std::string& line : origin) {
        // A line of the comment stays one line, whatever a path holds.
        std::string comment = line;
        for (char& c : comment) {
            // The cast keeps bytes of 0x80 and up, as in UTF-8 text, from counting as negative
            // where char is signed; only control characters such as a newline become '?'.
            c = static_cast<unsigned char>(c) < ' ' ? '?' : c;
        }
        text += "# " + comment + "\n";
    }
    // Each line of this help starts with '#', so the reader drops it when the written file is read
    // back. A line added here needs the '#' as well.
    text +=
        "#\n"
        "# One setting a line, \"name = value\"; \"#\" or \";\" starts a comment.\n"
        "# [lower page], [upper page]: the keypad's two pages (Run switches between them in\n"
        "#   the configuration dialog), each button by its legend, with its function as\n"
        "#   the Key Commands list names it.\n"
        "#   A button marked " +
        std::string(kFixedMark) +
        " keeps its own function: the configuration dialog does\n"
        "#   not let it be changed, and neither does a settings file.\n"
        "# [stick]: the axis each stick slot drives (" +
        Join(ValueNames(Holds::kSlotAxis)) +
        "),\n"
        "#   and whether it is reversed (" +
        Join(ValueNames(Holds::kSlotReversed)) +
        ").\n"
        "# [pendant]: the hardware the pendant is connected through, and the factory layout\n"
        "#   chosen last, as their dialogs name them.\n"
        "# Check a file with \"zdl-settings check FILE\"; write it into host profiles with\n"
        "# \"zdl-settings apply FILE PROFILE...\".\n"
        "# A file may name only some settings (delete the other lines): apply then changes just\n"
        "#   those and leaves the rest as each profile has them. \"zdl-settings check --complete\n"
        "#   FILE\" asks for every setting.\n";
    text.append("\n").append(dialogs::settings_text::SectionsText(settings));
    return text;
}

SettingsChange SettingsChange::Whole(const pendant::Settings& settings) {
    SettingsChange change;
    change.settings = settings;
    for (std::size_t i = 0; i < change.named.size(); ++i) {
        // Fixed settings stay unnamed, which makes Count equal SettableCount and so IsWhole true.
        change.named[i] = !AllSettings()[i].fixed;
    }
    return change;
}

bool SettingsChange::IsWhole() const {
    // Comparing counts is enough as long as no fixed setting is ever marked as named; Whole and
    // the reader both keep to that.
    return Count() == SettableCount();
}

int SettingsChange::Count() const {
    return static_cast<int>(std::count(named.begin(), named.end(), true));
}

// base is the caller's copy and is returned changed. If it holds axis 2 for a slot and the change
// names axis 0, the result has 0; if the change does not name that slot, 2 stays.
pendant::Settings SettingsChange::Over(pendant::Settings base) const {
    const std::span<const Setting> all = AllSettings();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (named[i]) {
            all[i].Of(base) = all[i].Of(settings);
        }
    }
    return base;
}

int SettableCount() {
    const std::span<const Setting> all = AllSettings();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const Setting& s) { return !s.fixed; }));
}

SettingsRead ParseSettingsText(std::string_view text, const std::string& file,
                               Completeness completeness, Values values) {
    // The Reader lives only for this expression, within the life of file, to which it keeps a
    // reference.
    return Reader(file, completeness, values).Read(text);
}

std::vector<std::string> Differences(const SettingsChange& a, const SettingsChange& b) {
    constexpr std::string_view kNotNamed = "(not named)";
    // Against a whole set-up, a partial file is compared on what it names: what applying it would
    // change. Two partial files are compared on what either names.
    const bool either = !a.IsWhole() && !b.IsWhole();
    std::vector<std::string> lines;
    const std::span<const Setting> all = AllSettings();
    // Going by section first groups the lines as the file does; within a section they follow
    // AllSettings.
    for (const std::string_view section : kSections) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Setting& setting = all[i];
            const bool compared = either ? a.named[i] || b.named[i] : a.named[i] && b.named[i];
            // Equal values are skipped only where both sides name the setting. Between two partial
            // files, one named on the left alone is always told, as "value -> (not named)".
            if (Places()[i].section != section || setting.fixed || !compared ||
                (a.named[i] && b.named[i] && setting.Of(a.settings) == setting.Of(b.settings))) {
                continue;
            }
            const auto side = [&](const SettingsChange& c) {
                return c.named[i] ? ValueText(setting, setting.Of(c.settings))
                                  : std::string(kNotNamed);
            };
            std::string line(1, '[');
            line.append(section).append("] ").append(Places()[i].name).append(": ");
            line.append(side(a)).append(" -> ").append(side(b));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::string> Differences(const pendant::Settings& a, const pendant::Settings& b) {
    std::vector<std::string> lines;
    const std::span<const Setting> all = AllSettings();
    for (const std::string_view section : kSections) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Setting& setting = all[i];
            // Full sets have no named flags, so each setting is compared, fixed ones included.
            if (Places()[i].section == section && setting.Of(a) != setting.Of(b)) {
                lines.push_back(std::string("[").append(section) + "] " + Places()[i].name + ": " +
                                ValueText(setting, setting.Of(a)) + " -> " +
                                ValueText(setting, setting.Of(b)));
            }
        }
    }
    return lines;
}

}  // namespace settings_file
