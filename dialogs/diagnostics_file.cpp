/*
 * Builds the text of a diagnostics file in memory; writing it to disk is left to the caller.
 * DiagnosticsText puts the version, the settings, the connection's lines and the history one after
 * the other, and has HistoryLine word each event. HistoryLine in turn leaves the outcome to
 * DidText, which takes function names from the catalogue. Times count from the oldest event still
 * held, so the first history line reads 0.000s.
 */
#include "dialogs/diagnostics_file.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "dialogs/pendant_words.h"
#include "dialogs/settings_text.h"
#include "host/interface.h"
#include "pendant/connections.h"
#include "pendant/outcome_words.h"

namespace dialogs {

namespace {

// Pads the milliseconds to three digits: 45007 gives "45.007s", where plain joining would give
// "45.7s". The remainder has at most three digits, so the pad count cannot go below zero.
std::string Seconds(std::uint64_t ms) {
    std::string millis = std::to_string(ms % 1000);
    millis.insert(0, 3 - millis.size(), '0');
    return std::to_string(ms / 1000) + "." + millis + "s";
}

// The axis check comes before the lookup and keeps a number that is no machine axis from indexing
// the letter table.
std::string AxisLetter(int axis) {
    return host::IsMachineAxis(axis)
               ? std::string(1, host::kAxisLetters[static_cast<std::size_t>(axis)])
               : std::string("no axis");
}

// The axes of a stop mask: "X Y Z".
std::string Axes(std::uint8_t mask) {
    std::string axes;
    for (int axis = 0; axis < host::kAxisCount; ++axis) {
        // Bit n stands for axis n: a mask of 5 (bits 0 and 2) gives the first and third letters
        // with one space between.
        if ((mask & (1u << axis)) != 0) {
            axes.append(axes.empty() ? "" : " ").append(AxisLetter(axis));
        }
    }
    return axes;
}

// What the outcome did, with its numbers.
std::string DidText(const pendant::Outcome& o, const CommandCatalog& catalog) {
    using pendant::Did;
    std::string text = pendant::WordsOf(o.did);
    switch (o.did) {
        case Did::kHostButton:
        case Did::kOwnFunction: {
            // A code the catalogue lacks still shows its number; just the name is left out.
            const auto name = catalog.Find(o.value);
            text.append(" ").append(std::to_string(o.value));
            if (name) {
                text.append(" ").append(*name);
            }
            text.append(" (").append(KeyName(o.code)).append(")");
            break;
        }
        case Did::kFlag:
            text.append(" ").append(std::to_string(o.value));
            break;
        case Did::kStickMode:
        case Did::kStep:
        case Did::kJogStart:
            text.append(", slot ")
                .append(std::to_string(o.slot))
                .append(o.direction == 0 ? " +" : " -");
            if (o.axis >= 0) {
                text.append(", axis ").append(AxisLetter(o.axis));
            }
            if (o.slow) {
                text += ", slow";
            }
            break;
        case Did::kVelocity:
            text.append(" ").append(AxisLetter(o.axis)).append(" ").append(std::to_string(o.value));
            break;
        default:
            break;
    }
    // Stands after the switch because any kind of outcome may carry stop requests as well.
    if (o.stopped != 0) {
        text.append(", stop requests ").append(Axes(o.stopped));
    }
    return text;
}

}  // namespace

std::string HistoryLine(const pendant::HistoryEvent& e, std::uint64_t firstMs,
                        const CommandCatalog& catalog) {
    const pendant::Outcome& o = e.outcome;
    // Unsigned subtraction: firstMs must not be later than the event, or the difference wraps to a
    // huge time.
    std::string line = Seconds(e.atMs - firstMs);
    // Pads the time to ten columns: "1.250s" gets four spaces. A time of ten characters or more
    // still gets one, so it cannot run into the code.
    line.resize(std::max<std::size_t>(line.size() + 1, 10), ' ');
    std::string code = "code " + std::to_string(o.code);
    // "code 31" is filled up to nine columns so that the '#' lines up. resize also cuts, so nine
    // columns leave room for four digits.
    code.resize(9, ' ');
    line += code + "# ";
    line += o.by == pendant::ReadBy::kTick ? "tick: " : "update: ";
    line += DidText(o, catalog);
    // An outcome whose reason has no keyword gets no brackets.
    if (const char* keyword = pendant::WordsOf(o.why).keyword) {
        line += std::string(" (") + keyword + ")";
    }
    if (e.updatesBetween != 0 || e.ticksBetween != 0) {
        line += "; before it " + std::to_string(e.updatesBetween) + " updates and " +
                std::to_string(e.ticksBetween) + " ticks read the same code";
    }
    return line;
}

std::string DiagnosticsText(const DiagnosticsInput& in) {
    std::string text =
        "# zdl_pendant diagnostics: what the plug-in read from the pendant and what it did,\n"
        "# saved from the pendant test of the configuration dialog.\n"
        "version = " +
        in.version + "\n\n";

    text +=
        "# the settings in use, as zdl-settings writes them (a value the profile holds that has "
        "no\n# name is its number)\n" +
        settings_text::SectionsText(in.settings);

    text += "\n[lines]\n# the six input lines of the connection in use: bit, port and pin\n";
    // Null when the stored number matches no connection; the section then gives that number
    // instead of pins.
    if (const pendant::Connection* c = pendant::ChosenConnection(in.settings)) {
        text += "connection = " + std::string(c->name) + "\n";
        for (std::size_t k = 0; k < c->lines.size(); ++k) {
            text += "bit " + std::to_string(k) + " = port " + std::to_string(c->lines[k].port) +
                    ", pin " + std::to_string(c->lines[k].pin) + "\n";
        }
    } else {
        text += "connection = " + std::to_string(in.settings.hardwareConnection) +
                " (no such connection: the lines are left as the host has them)\n";
    }

    text +=
        "\n[history]\n# the Updates and jog ticks that mattered, oldest first: the time from "
        "the first, the code on the\n# lines, and what the plug-in did with it\n";
    if (in.history.Wrapped()) {
        text += "# (the oldest events were dropped to make room)\n";
    }
    // An empty history has no At(0) to read; the 0 used instead goes nowhere, as the loop below
    // does not run.
    const std::uint64_t first = in.history.Size() > 0 ? in.history.At(0).atMs : 0;
    for (std::size_t i = 0; i < in.history.Size(); ++i) {
        text += HistoryLine(in.history.At(i), first, in.catalog) + "\n";
    }
    return text;
}

}  // namespace dialogs
