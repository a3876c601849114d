// What the dialogs call the pendant's keys and what a code on its lines means: the legend of each
// keypad button (the configuration dialog's own text for its cell), and an outcome of the
// decoder in the operator's words, from the one table of words for outcomes
// (pendant/outcome_words.h) with the dialogs' names for keys and functions filled in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialogs/command_catalog.h"
#include "pendant/outcome.h"

namespace dialogs {

// The legend printed on the keypad button at a position (0 to 15, row by row).
std::string_view KeypadLegend(std::size_t position);

// A key code's legend and page: "Zero X, upper page".
std::string KeyName(std::uint16_t code);

// What an outcome says the code on the lines means, or what came of it: "Zero X, upper page: THC
// On/Off Toggle", "stick mode, slot 2, negative direction (axis Y), slow speed", "the stick's
// deflection 16 of 31", "Run", "no code".
// selection: the stick's selection the deflection belongs to, when the reader knows it ("stick
// mode, slot 2, negative direction (axis Y): deflection 16 of 31").
std::string OutcomeText(const pendant::Outcome& outcome, const CommandCatalog& catalog,
                        const pendant::Outcome* selection = nullptr);

}  // namespace dialogs
