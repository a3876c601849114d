// Writes the lists a user sees, as the product's tables hold them, for the reviewed files in
// tests/lists/ and the generated blocks of the documents:
//   list_writer catalogue|dialogs|setting-keys|factory-layouts|connections
//       one reviewed list, as macro rows that the tests' support headers expand
//   list_writer wiring|key-table
//       a Markdown table of the README and the operator's guide
//   list_writer count keys|functions
//       a count the documents state
// Each list is renewed from this program's output and read in review, so a name, a layout or a
// count that changes shows as a difference of the reviewed file that a test fails on until it is
// renewed (tests/lists/check_lists.sh).
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/command_catalog.h"
#include "dialogs/connection_and_layout_dlgs.h"
#include "dialogs/dialog_templates.h"
#include "host/interface.h"
#include "pendant/connections.h"
#include "pendant/factory_layouts.h"
#include "pendant/pendant_settings.h"
#include "tests/support/dialog_styles.h"

namespace {

// A text as a C string literal.
std::string Quoted(std::string_view text) {
    // The rows are compiled as C++ source, so a quote, backslash, newline or tab inside a text
    // must be escaped: say "now" becomes "say \"now\"". Other characters pass through unchanged.
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// The comment a list opens with: what it holds and how its rows read, then how it is renewed.
void Header(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        std::cout << "// " << line << "\n";
    }
    std::cout
        << "// Written by tests/lists/list_writer.cpp from the product's tables, never by hand:\n"
        << "// renew with ZDL_RENEW=1 ctest --test-dir build/native -R '^Lists\\.' and review\n"
        << "// the difference.\n";
}

// --- Styles by the names of the tests' own style values -----------------------------------------

struct StyleName {
    // May hold more than one bit; StyleNames counts a window style or flag as set only when all
    // its bits are.
    std::uint32_t value;
    std::string_view name;
};

namespace ds = testsupport::dialog_style;

// The window's own bits, in the order they are named.
constexpr StyleName kWindowStyles[] = {
    {ds::kPopup, "kPopup"},       {ds::kChild, "kChild"},     {ds::kVisible, "kVisible"},
    {ds::kDisabled, "kDisabled"}, {ds::kCaption, "kCaption"}, {ds::kBorder, "kBorder"},
    {ds::kVScroll, "kVScroll"},   {ds::kSysMenu, "kSysMenu"}, {ds::kGroup, "kGroup"},
    {ds::kTabStop, "kTabStop"},
};

// A kind's own bits: its type in the low bits (one of several values under a mask), then flags.
struct KindStyles {
    // A mask of 0 means that the kind has no type field, and StyleNames then skips the comparison
    // with types.
    std::uint32_t typeMask;
    std::vector<StyleName> types;  // the type 0 has no name
    std::vector<StyleName> flags;
};

// Gives StyleNames the names to use for a control's own bits. The same low bits mean different
// things for different kinds, so they can be named only once the kind is known.
KindStyles StylesOf(platform::ControlKind kind) {
    using platform::ControlKind;
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::AutoCheckBox:
        case ControlKind::AutoRadioButton:
        case ControlKind::GroupBox:
        case ControlKind::Lamp:
            // The low four bits hold one number, not four flags. In Win32 a group box is 7, which
            // contains the bits of an automatic check box, 3, so testing bit by bit would name the
            // wrong type.
            return {0xF,
                    {{ds::kDefPushButton, "kDefPushButton"},
                     {ds::kAutoCheckBox, "kAutoCheckBox"},
                     {ds::kPlainRadio, "kPlainRadio"},
                     {ds::kGroupBox, "kGroupBox"},
                     {ds::kAutoRadio, "kAutoRadio"}},
                    {{ds::kMultiLine, "kMultiLine"}}};
        case ControlKind::StaticText:
            // No own style is named for static text, so any such bit appears in the list as a
            // number.
            return {0, {}, {}};
        case ControlKind::ComboBox:
            return {0x3,
                    {{ds::kDropDownList, "kDropDownList"}},
                    {{ds::kComboNoIntegralHeight, "kComboNoIntegralHeight"}}};
        case ControlKind::ListBox:
            return {0,
                    {},
                    {{ds::kListNotify, "kListNotify"},
                     {ds::kListSort, "kListSort"},
                     {ds::kListNoIntegralHeight, "kListNoIntegralHeight"},
                     {ds::kListDisableNoScroll, "kListDisableNoScroll"}}};
    }
    // Reached only for a kind the switch does not list; its own bits then come out as a number
    // instead of being dropped.
    return {};
}

// The dialog window's counterpart to StylesOf: flags only, without a type field.
const KindStyles kDialogStyles{
    0, {}, {{ds::kSetFont, "kSetFont"}, {ds::kModalFrame, "kModalFrame"}}};

// A style as the names of its bits, joined by " | "; bits without a name as a number, so that
// nothing of the style is lost.
std::string StyleNames(std::uint32_t style, const KindStyles& own, bool ownFirst) {
    // Works by elimination: style is a local copy, and each bit that gets a name is cleared from
    // it, so what is left at the end is exactly what no table names.
    std::vector<std::string> windowNames;
    for (const StyleName& s : kWindowStyles) {
        // Because a match is cleared at once, the order of the table matters where values share
        // bits. In Win32 the caption style includes the border bit, so kCaption must be tried
        // before kBorder, or a captioned window would lose its caption's name.
        if ((style & s.value) == s.value) {
            windowNames.emplace_back(s.name);
            style &= ~s.value;
        }
    }
    std::vector<std::string> ownNames;
    if (own.typeMask != 0) {
        // Compared as a whole and read before the loop clears the field. A type that has no name
        // matches nothing, stays in style and is printed with the leftover bits; type 0 leaves
        // nothing to print.
        const std::uint32_t type = style & own.typeMask;
        for (const StyleName& s : own.types) {
            if (type == s.value) {
                ownNames.emplace_back(s.name);
                style &= ~own.typeMask;
            }
        }
    }
    for (const StyleName& s : own.flags) {
        if ((style & s.value) == s.value) {
            ownNames.emplace_back(s.name);
            style &= ~s.value;
        }
    }
    // The order affects only how the row reads: Dialogs puts a dialog's own styles first, while
    // controls start with the window styles.
    std::vector<std::string> names = ownFirst ? ownNames : windowNames;
    for (const std::string& n : ownFirst ? windowNames : ownNames) {
        names.push_back(n);
    }
    if (style != 0) {
        // Room enough for "0x", the eight digits of a 32-bit value and the terminator, 11
        // characters in all.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(style));
        names.emplace_back(hex);
    }
    // A style without bits still needs a value, since an empty macro argument would not be a
    // usable number.
    if (names.empty()) {
        return "0";
    }
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : " | ") + n;
    }
    return out;
}

std::string_view KindName(platform::ControlKind kind) {
    using platform::ControlKind;
    switch (kind) {
        case ControlKind::PushButton:
            return "PushButton";
        case ControlKind::AutoCheckBox:
            return "AutoCheckBox";
        case ControlKind::AutoRadioButton:
            return "AutoRadioButton";
        case ControlKind::GroupBox:
            return "GroupBox";
        case ControlKind::StaticText:
            return "StaticText";
        case ControlKind::ComboBox:
            return "ComboBox";
        case ControlKind::ListBox:
            return "ListBox";
        case ControlKind::Lamp:
            return "Lamp";
    }
    return "?";
}

// --- Names the lists share ----------------------------------------------------------------------

// The name of factory layout n: its choice in "Default Layout".
std::string_view LayoutName(int n) {
    // The name is looked up through the id of the dialog's choice, so the lists follow the
    // dialog's text without a second table of names. The index is not checked: n must be a valid
    // layout number.
    const int id = dialogs::kLayoutChoiceIds[static_cast<std::size_t>(n)];
    for (const platform::ControlTemplate& c : dialogs::kTemplateLayout.controls) {
        if (c.id == id) {
            return c.text;
        }
    }
    return "?";
}

// "0 X, 1 Y, ...": the numbers of a setting's values with their names.
template <typename NameOf>
std::string NumberedNames(int count, NameOf nameOf) {
    // Calls nameOf with 0 to count - 1. The result is converted explicitly, so nameOf may return a
    // string view as LayoutName does. A count of 0 gives an empty text.
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += (i == 0 ? "" : ", ") + std::to_string(i) + " " + std::string(nameOf(i));
    }
    return out;
}

// --- The reviewed lists -------------------------------------------------------------------------

void Catalogue() {
    Header({"The command catalogue: every function a pendant button can be given, in code order,",
            "with the name the user sees: ZDL_FUNCTION(code, name)."});
    // The temporary catalogue is itself the range, so it lives until the loop ends. Looping over
    // something a member call on a temporary returns would not extend the temporary's life in the
    // same way before C++23.
    for (const auto& [code, name] : dialogs::CommandCatalog{}) {
        std::cout << "ZDL_FUNCTION(" << code << ", " << Quoted(name) << ")\n";
    }
}

void Dialogs() {
    Header({"Every dialog in resource order, its controls in tab order:",
            "  ZDL_DIALOG(id, title, x, y, width, height, style, font, size)",
            "  ZDL_CONTROL(id, kind, text, x, y, width, height, style) for each control",
            "  ZDL_DIALOG_END",
            "Positions and sizes in dialog units; styles by the names of "
            "tests/support/dialog_styles.h."});
    for (const platform::DialogTemplate* d : dialogs::kAllTemplates) {
        // Titles and control texts go through Quoted, which also keeps a comma in a text from
        // splitting the macro argument. Numbers and style expressions are left bare so that the
        // compiler can evaluate them.
        std::cout << "ZDL_DIALOG(" << d->id << ", " << Quoted(d->title) << ", " << d->x << ", "
                  << d->y << ", " << d->width << ", " << d->height << ", "
                  << StyleNames(d->style, kDialogStyles, true) << ", " << Quoted(d->fontName)
                  << ", " << d->fontSize << ")\n";
        for (const platform::ControlTemplate& c : d->controls) {
            std::cout << "ZDL_CONTROL(" << c.id << ", " << KindName(c.kind) << ", "
                      << Quoted(c.text) << ", " << c.x << ", " << c.y << ", " << c.width << ", "
                      << c.height << ", " << StyleNames(c.style, StylesOf(c.kind), false) << ")\n";
        }
        // Closes the dialog's row group, so the expanding macros can end whatever ZDL_DIALOG
        // began, also for a dialog without controls.
        std::cout << "ZDL_DIALOG_END\n";
    }
}

void SettingKeys() {
    Header({"The profile keys of the pendant's settings, in the order a new section holds them,",
            "each with the value a factory-new plug-in stores in it:",
            "  ZDL_SETTING_KEY(name, factory value)"});
    // A default-constructed Settings serves as the factory state, so changing a default member
    // value changes this list. Each key reads its own value out of it.
    pendant::Settings factory;
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        std::cout << "ZDL_SETTING_KEY(" << Quoted(key.name) << ", " << key.Value(factory) << ")\n";
    }
}

void FactoryLayouts() {
    Header(
        {"The factory layouts by their number, and the stick's factory slots:",
         "  ZDL_FACTORY_LAYOUT(number, name as \"Default Layout\" shows it,",
         "                     the function of pendant code 0, 1, ..., eight a line)",
         "  ZDL_FACTORY_STICK(the axis of slot 1, 2, ... (0 X, 1 Y, ...), the reversal of each)"});
    for (int n = 0; n < pendant::kLayoutCount; ++n) {
        const pendant::ButtonLayout& layout = *pendant::kFactoryLayouts[n];
        std::cout << "ZDL_FACTORY_LAYOUT(" << n << ", " << Quoted(LayoutName(n));
        for (std::size_t code = 0; code < layout.size(); ++code) {
            // The break comes before codes 0, 8, 16 and so on, so the number and name stand alone
            // on the first line and each further line starts at a multiple of eight.
            std::cout << (code % 8 == 0 ? ",\n    " : ", ") << layout[code];
        }
        std::cout << ")\n";
    }
    std::cout << "ZDL_FACTORY_STICK(";
    // Empty only before the very first value. It is not reset between the two loops, so the
    // reversals continue the same argument list after the axes.
    const char* separator = "";
    for (const std::int32_t axis : pendant::kFactoryAxes) {
        std::cout << separator << axis;
        separator = ", ";
    }
    for (const std::int32_t reversed : pendant::kFactoryAxisNeg) {
        std::cout << separator << reversed;
    }
    std::cout << ")\n";
}

void Connections() {
    Header(
        {"The hardware connections by their number, as \"Pendant Connection\" names them, with the",
         "port and pin of the line of each code bit from bit 0:",
         "  ZDL_CONNECTION(number, name, port, pin of bit 0, port, pin of bit 1, ...)"});
    for (const pendant::Connection& c : pendant::kConnections) {
        std::cout << "ZDL_CONNECTION(" << c.number << ", " << Quoted(c.name);
        for (const pendant::InputLine& line : c.lines) {
            // The conversion to int makes the stream print a number even if the field is a byte
            // type, which would otherwise be written as a character. The braces reject a type that
            // int might not hold.
            std::cout << ", " << int{line.port} << ", " << int{line.pin};
        }
        std::cout << ")\n";
    }
}

// --- The documents' tables and counts -----------------------------------------------------------

void Wiring() {
    std::cout << "| bit |";
    for (const pendant::Connection& c : pendant::kConnections) {
        std::cout << " \"" << c.name << "\": port, pin |";
    }
    std::cout << "\n|---|";
    // One divider cell for each connection, after the one for the bit column. The header loops
    // over the connections themselves, so kConnectionCount must equal their number or the Markdown
    // table breaks.
    for (int i = 0; i < pendant::kConnectionCount; ++i) {
        std::cout << "---|";
    }
    std::cout << "\n";
    // The table is turned against the Connections list: a row is a code bit and a column a
    // connection. Each connection must therefore have a line for every input entry of the engine.
    for (std::size_t bit = 0; bit < host::records::engine::kInputEntryCount; ++bit) {
        std::cout << "| " << bit << " |";
        for (const pendant::Connection& c : pendant::kConnections) {
            std::cout << " " << int{c.lines[bit].port} << ", " << int{c.lines[bit].pin} << " |";
        }
        std::cout << "\n";
    }
}

// A run of keys whose names differ only in their number (BUTTON0 to BUTTON31), with what each
// holds. Its pattern is the name with the number as '#'.
struct KeyGroup {
    std::string pattern;
    std::string first;
    std::string last;
    // Stays -1, like lastNumber, for a name without digits, which KeyTable never joins to a run.
    int firstNumber = -1;
    int lastNumber = -1;
};

// Makes a group of one key, which KeyTable may then extend. AXIS3NEG gives the pattern AXIS#NEG,
// first and last AXIS3NEG, and 3 for both numbers.
KeyGroup GroupOf(std::string_view name) {
    KeyGroup g;
    std::string digits;
    for (const char c : name) {
        if (c >= '0' && c <= '9') {
            // Only the first digit adds the '#', so BUTTON7 and BUTTON12 share the pattern
            // BUTTON#. The scheme relies on a name holding a single number.
            if (digits.empty()) {
                g.pattern += '#';
            }
            digits += c;
        } else {
            g.pattern += c;
        }
    }
    g.first = g.last = std::string(name);
    // std::stoi throws on an empty text, so names without digits must skip it.
    if (!digits.empty()) {
        g.firstNumber = g.lastNumber = std::stoi(digits);
    }
    return g;
}

// What the keys of a pattern hold, "#" standing for their numbers; nothing for a pattern no
// sentence is written for yet (then the table cannot be written: add the sentence here).
std::optional<std::string> Holding(const std::string& pattern) {
    const auto axes = [](int i) {
        return host::kAxisLetters.substr(static_cast<std::size_t>(i), 1);
    };
    const auto connections = [](int i) { return pendant::kConnections[i].name; };
    // Patterns are compared whole, so AXIS# does not catch AXIS#NEG. A sentence may use '#' once,
    // because KeyTable replaces only the first one.
    if (pattern == "BUTTON#") {
        return "the function of pendant code #, by its code in \"Key Commands\" (0 none)";
    }
    if (pattern == "AXIS#") {
        return "the axis stick slot # drives: " + NumberedNames(host::kAxisCount, axes);
    }
    if (pattern == "AXIS#NEG") {
        return std::string("1 when stick slot # is reversed (any value but 0 reverses it)");
    }
    if (pattern == "HARDWARE_CONNECTION") {
        return "the connection: " + NumberedNames(pendant::kConnectionCount, connections);
    }
    if (pattern == "DEFAULT_LAYOUT") {
        return "the factory layout chosen last: " +
               NumberedNames(pendant::kLayoutCount, LayoutName);
    }
    return std::nullopt;
}

bool KeyTable() {
    std::vector<KeyGroup> groups;
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        KeyGroup g = GroupOf(key.name);
        // A key joins the last group only if it directly follows it in the key order, with the
        // same pattern and the next number. After BUTTON0 and BUTTON1, BUTTON2 extends the run,
        // while BUTTON4 or a key of another pattern starts a new row.
        if (!groups.empty() && groups.back().pattern == g.pattern && g.firstNumber >= 0 &&
            g.firstNumber == groups.back().lastNumber + 1) {
            groups.back().last = g.last;
            groups.back().lastNumber = g.lastNumber;
        } else {
            groups.push_back(g);
        }
    }
    // The table is collected here and printed only when complete, so a missing sentence leaves
    // standard output empty instead of half a table.
    std::ostringstream table;
    table << "| key | holds |\n|---|---|\n";
    for (const KeyGroup& g : groups) {
        std::optional<std::string> holding = Holding(g.pattern);
        if (!holding) {
            std::cerr << "list_writer: no sentence says what " << g.first
                      << " holds; write one in Holding()\n";
            return false;
        }
        // A run from 0 to 31 gives "0 to 31", a single numbered key just its number. For a key
        // without a number this text is -1, but its sentence has no '#' to put it in.
        const std::string numbers =
            g.firstNumber == g.lastNumber
                ? std::to_string(g.firstNumber)
                : std::to_string(g.firstNumber) + " to " + std::to_string(g.lastNumber);
        if (const auto at = holding->find('#'); at != std::string::npos) {
            holding->replace(at, 1, numbers);
        }
        table << "| `" << g.first << "`" << (g.first == g.last ? "" : " to `" + g.last + "`")
              << " | " << *holding << " |\n";
    }
    std::cout << table.str();
    return true;
}

}  // namespace

// Exit status 0 means the output was written, 1 that the key table lacks a sentence, and 2 that
// the arguments were not understood. Messages go to standard error, so they never mix with a list
// captured from standard output.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Without arguments this is empty, and neither size test below matches, so the usage line is
    // printed.
    const std::string_view what = args.empty() ? "" : args[0];
    if (args.size() == 1) {
        if (what == "catalogue") {
            Catalogue();
        } else if (what == "dialogs") {
            Dialogs();
        } else if (what == "setting-keys") {
            SettingKeys();
        } else if (what == "factory-layouts") {
            FactoryLayouts();
        } else if (what == "connections") {
            Connections();
        } else if (what == "wiring") {
            Wiring();
        } else if (what == "key-table") {
            return KeyTable() ? 0 : 1;
        } else {
            std::cerr << "list_writer: no list '" << what << "'\n";
            return 2;
        }
        return 0;
    }
    if (args.size() == 2 && what == "count") {
        if (args[1] == "keys") {
            std::cout << pendant::kSettingCount << "\n";
        } else if (args[1] == "functions") {
            std::cout << dialogs::CommandCatalog{}.Size() << "\n";
        } else {
            std::cerr << "list_writer: no count '" << args[1] << "'\n";
            return 2;
        }
        return 0;
    }
    std::cerr << "usage: list_writer LIST | list_writer count keys|functions\n";
    return 2;
}
