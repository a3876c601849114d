/*
 * Prints the 32 keypad assignments, lower page before upper, either as one JSON line per button or
 * as two boxed 4 x 4 grids. Both forms take the button names from the same table for both pages
 * and add the upper page's offset to get the code. In the grid, captions are wrapped first,
 * because the tallest cell of a row decides how many text lines that row takes.
 */
#include "tools/pendant-sim/keypad_view.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tools/pendant-sim/dialogs.h"

namespace pendant_sim {

namespace {

// Splits a caption into lines of at most width characters, at blanks where it can.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    // The width must be above 0, or the loop would never shorten the text. An empty caption still
    // gives one empty line.
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        // With width 15, "Spindle Override Up" has its last usable blank at 7, so it becomes
        // "Spindle" and "Override Up".
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) {
            cut = width;
        }
        lines.push_back(rest.substr(0, cut));
        // A cut at the full width may fall inside a word, so no character is skipped there.
        rest = rest.substr(cut == width ? cut : cut + 1);
    }
    lines.push_back(rest);
    return lines;
}

void PrintKeypadPage(std::ostream& out, const std::array<KeypadCaptions::Button, 16>& page,
                     bool upper) {
    constexpr std::size_t kCell = 18;
    const std::string rule = "  +" + [&] {
        std::string r;
        for (int c = 0; c < 4; ++c) {
            r += std::string(kCell, '-') + "+";
        }
        return r;
    }();
    out << (upper ? "  Upper page (shift off), codes 16 to 31\n"
                  : "  Lower page (shift on), codes 0 to 15\n")
        << rule << '\n';
    for (int row = 0; row < 4; ++row) {
        std::array<std::vector<std::string>, 4> cells;
        std::size_t height = 0;
        for (int col = 0; col < 4; ++col) {
            // Row 3, column 1 gives index 13, "Load Material": code 13 on the lower page, 29 on
            // the upper.
            const auto i = static_cast<std::size_t>(row * 4 + col);
            const int code = static_cast<int>(i) + (upper ? kUpperPageOffset : 0);
            auto& cell = cells[static_cast<std::size_t>(col)];
            cell.push_back((code < 10 ? " " : "") + std::to_string(code) + " " +
                           std::string(kKeypad[i].name));
            // The three blanks of indent and 15 characters of caption fill the 18 of a cell
            // exactly, so the padding below never cuts a caption.
            for (auto& l : Wrap(page[i].Shown(), kCell - 3)) {
                cell.push_back("   " + l);
            }
            height = std::max(height, cell.size());
        }
        for (std::size_t line = 0; line < height; ++line) {
            std::string text = "  |";
            for (const auto& cell : cells) {
                // Cells with fewer lines than the tallest are filled with blanks to keep the
                // borders aligned.
                std::string part = line < cell.size() ? cell[line] : "";
                part.resize(kCell, ' ');
                text += part + "|";
            }
            out << text << '\n';
        }
        out << rule << '\n';
    }
}

}  // namespace

void PrintKeypad(std::ostream& out, const KeypadCaptions& keypad, Format format) {
    if (format == Format::kJson) {
        for (int upper = 0; upper < 2; ++upper) {
            const auto& page = upper ? keypad.upper : keypad.lower;
            for (std::size_t i = 0; i < page.size(); ++i) {
                Event ev;
                ev.kind = "keypad";
                ev.fields = {{"page", std::string(upper ? "upper" : "lower")},
                             {"code", static_cast<long long>(i) + (upper ? kUpperPageOffset : 0)},
                             {"button", std::string(kKeypad[i].name)},
                             {"caption", page[i].Shown()},
                             {"enabled", page[i].enabled},
                             {"fixed", page[i].fixed}};
                out << Timeline::JsonLine(ev) << '\n';
            }
        }
        // JSON output ends here, so no heading or grid line mixes with it.
        return;
    }
    out << "Keypad as the configuration dialog captions it (fixed: the dialog does not let that "
           "button's function be changed)\n";
    PrintKeypadPage(out, keypad.lower, false);
    PrintKeypadPage(out, keypad.upper, true);
    out << '\n';
}

}  // namespace pendant_sim
