/*
 * Keeps the script commands in one constant table and answers from it both which function reads a
 * command and what the help text says. A lookup walks the table and hands back the matching row,
 * whose function then reads the rest of the line into steps. The help is joined from an
 * introduction, the rows gathered under the heading of their part, and an example session. Example
 * names stand in these texts as marks between @ signs, and they are replaced last, once the whole
 * text is together, with the names the dialogs and the catalogue give.
 */
#include "tools/pendant-sim/script/commands.h"

#include <iterator>

#include "pendant/own_functions.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/script/script.h"

namespace pendant_sim {

namespace {

using P = SyntaxPart;

// clang-format off
constexpr Command kCommands[] = {
    {"press", ParsePress, P::kPendant,
     "  press NAME [lower|upper]   a keypad button by name (@REF_X@, @ZERO_Y@, @LOAD_MATERIAL@,\n"
     "                             ...) on the pendant's lower page (default) or upper page\n"
     "  press CODE                 a keypad button by its pendant code, 1 to 31\n"},
    {"release", ParseRelease, P::kPendant,
     "  release                    nothing pressed, stick centred (code 0); also: centre\n"},
    {"centre", ParseRelease, P::kStick,
     "  centre                     let the stick go (code 0)\n"},
    {"center", ParseRelease, P::kStick, ""},
    {"run", ParseRun, P::kPendant,
     "  run                        the pendant's Run code (62)\n"},
    {"reset", ParseReset, P::kPendant,
     "  reset                      the pendant's reset code (63)\n"},
    {"flag", ParseFlag, P::kPendant,
     "  flag on | flag off         the flag codes: 61 sets the pendant flag, 12 clears it\n"},
    {"step", ParseStep, P::kPendant,
     "  step SLOT+ | SLOT-         one step of stick slot 1 to 4, forward or back (48 to 55)\n"},
    {"code", ParseCode, P::kPendant,
     "  code N                     any pendant code 0 to 63\n"},
    {"stick", ParseStick, P::kStick,
     "  stick SLOT+|SLOT- [slow] DEFLECTION\n"
     "                             push the stick on slot 1 to 4, forward (+) or back (-),\n"
     "                             at normal or slow speed, deflection 1 to 31 (31 = full);\n"
     "                             the slot's selection code comes first, the deflection\n"
     "                             once two Update calls and a jog tick have seen it\n"},
    {"deflect", ParseDeflect, P::kStick,
     "  deflect DEFLECTION         a new deflection of the stick that is held\n"},
    {"engine", ParseEngine, P::kHost,
     "  engine busy | engine idle  the host engine is moving, or idle\n"},
    {"dro", ParseDro, P::kHost,
     "  dro N VALUE                host DRO N takes VALUE\n"},
    {"position", ParsePosition, P::kHost,
     "  position AXIS VALUE        axis X, Y, Z, A, B or C is at VALUE\n"},
    {"increment", ParseIncrement, P::kHost,
     "  increment VALUE            the host's step increment\n"},
    {"host", ParseHost, P::kHost,
     "  host pause for DURATION    the host calls no Update for that long (a modal window,\n"
     "                             a long load); the clock and the plug-in's jog timer run on\n"
     "  host restart               the host starts again: StopPlug, then InitControl with\n"
     "                             the same records and SetProName on the same profile\n"},
    {"limit", ParseLimit, P::kHost,
     "  limit AXIS MIN MAX         soft limits of an axis: a jog stops there, and the host\n"
     "                             refuses a line that would cross one; limit AXIS off\n"},
    {"expect", ParseExpect, P::kChecks,
     "  expect [no] DoButton [CODE|NAME]   since the expect lines of an earlier moment\n"
     "  expect [no] gcode [LINE]           (or the start): a call, a G-code line,\n"
     "  expect [no] jog [AXIS [+|-]]       a jog start, a stop request (\"stop all\":\n"
     "  expect [no] stop [AXIS|all]        every axis), a key posted to the host\n"
     "  expect [no] key [LETTER]           window\n"
     "  expect nothing                     the plug-in did nothing at all since then\n"
     "  expect position AXIS VALUE [within TOLERANCE]   now (tolerance 0.0001)\n"
     "  expect velocity AXIS N             the axis's jog velocity field now\n"
     "  expect dro N VALUE [within TOLERANCE]\n"
     "  expect flag 0|1                    the pendant flag byte now\n"
     "  expect profile key KEY VALUE       the profile file now\n"
     "  A check sees what happened before the host's Update of its millisecond.\n"},
    {"config", ParseConfig, P::kConfiguration,
     "  config open                the host's Config call: the configuration dialog opens\n"
     "  config click CONTROL       click a control of the dialog shown, by its text\n"
     "                             (@RUN@, @REF_X@, @RESET_DEFAULTS@, @CONNECTION@, @REVERSE_2@,\n"
     "                             @PLASMA_TORCH@, @CONNECTION_0@, ...) or number\n"
     "  config pick NAME           in the picker: select the command of that catalogue name\n"
     "  config axis SLOT AXIS      stick slot 1 to 4 drives axis X, Y, Z, A, B or C\n"
     "  config ok | config cancel  close the dialog shown with OK or Cancel\n"
     "  config load FILE           the host stops, the settings file FILE (as zdl-settings\n"
     "                             export writes one) goes into its profile as zdl-settings\n"
     "                             apply writes it, and the host starts again\n"},
    {"end", ParseEnd, P::kSession,
     "  end                        the session ends here (otherwise 1s after the last line)\n"},
};
// clang-format on

struct PartHeading {
    // Compared with Command::part. A command whose part has no row in kParts would still be read
    // in a script but be missing from the help.
    SyntaxPart part;
    std::string_view heading;
};

// The order here decides the order of the parts in the help, whatever the order of kCommands.
// "centre", for instance, stands between "release" and "run" in the command table but is printed
// under "Jog stick", ahead of "stick".
constexpr PartHeading kParts[] = {
    {P::kPendant, "Keypad and pendant codes"},
    {P::kStick, "Jog stick"},
    {P::kHost, "Host"},
    {P::kChecks,
     "Checks (a failed one names its line and what was seen; the exit status is then 1)"},
    {P::kConfiguration, "Configuration (the lines after \"config open\" come without a time)"},
    {P::kSession, "Session"},
};

// Printed as it stands. The blank line at its end sets it apart from the first heading, since
// ScriptSyntax puts none between them.
constexpr std::string_view kIntroduction =
    R"(Session script: one event per line; '#' starts a comment.

  [TIME] COMMAND ARGUMENTS [for DURATION]

TIME is when the event happens: 1.5s or 1500ms from the start of the session,
or +0.5s / +200ms after the line before. A line without a time happens at the
same moment as the line before it. Times never go backwards.
A code put on the pendant's lines stays there until another line changes it;
"for DURATION" takes it off again (back to 0) after that long.

)";

// The product's names the syntax shows as examples, each read from the dialog templates or the
// catalogue, by its mark in the text above.
std::vector<std::pair<std::string_view, std::string>> ExampleNames() {
    // Dialog and id must both match, because the table holds the controls of several dialogs.
    auto control = [](int dialog, int id) {
        for (const DialogControl& c : DialogControls()) {
            if (c.dialog == dialog && c.control == id) {
                return c.name;
            }
        }
        // A control missing from the table shows as "?" in the help instead of making the help
        // fail.
        return std::string("?");
    };
    // The keypad buttons' texts come from ConfigControl, which is asked by id alone.
    auto key = [](int id) { return std::string(ConfigControl(id).text); };
    // A mark used in the syntax texts needs a pair here, or it is shown as written. The closing @
    // belongs to the mark, so @CONNECTION@ does not match inside @CONNECTION_0@ and the order of
    // the pairs does not matter for them.
    return {
        {"@RUN@", key(ZDL_IDC_KEY_RUN)},
        {"@REF_X@", key(ZDL_IDC_KEY_REF_X)},
        {"@ZERO_Y@", key(ZDL_IDC_KEY_ZERO_Y)},
        {"@LOAD_MATERIAL@", key(ZDL_IDC_KEY_LOAD_MATERIAL)},
        {"@RESET_DEFAULTS@", control(kConfigDialog, ZDL_IDC_RESET_DEFAULTS)},
        {"@CONNECTION@", control(kConfigDialog, ZDL_IDC_CONNECTION)},
        {"@REVERSE_2@", control(kConfigDialog, dialogs::kReverseIds[1])},
        {"@PLASMA_TORCH@", control(kLayoutDialog, ZDL_IDC_PLASMA_TORCH)},
        {"@CONNECTION_0@", control(kConnectionDialog, dialogs::ConnectionChoiceId(0))},
        {"@PICK@", CatalogueName(pendant::kTorchUp)},
    };
}

// The line break at the start gives the blank line before "Example". The stick is held from 1s to
// 3s, and +3s counts from the 1s line, so the configuration opens at 4s, after the hold has ended.
// Two "config ok" lines are needed: the first closes the picker, the second the configuration
// dialog under it.
constexpr std::string_view kExample = R"(
Example
  0.5s  press @REF_X@ for 200ms
  1s    stick 1+ 16 for 2s
  +3s   config open
        config click @REF_X@
        config pick @PICK@
        config ok
        config ok
)";

}  // namespace

// A view of the constant table, valid for the whole run of the program.
std::span<const Command> Commands() {
    return kCommands;
}

// Takes the first row that matches, so a name that stood in the table twice would reach only its
// first row. A second spelling is found like any other: "center" gives its own row, which leads to
// ParseRelease just as "centre" does.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (SameName(command.name, name)) {
            return &command;
        }
    }
    return nullptr;
}

std::vector<std::string> CommandList() {
    std::vector<std::string> names;
    for (const Command& command : kCommands) {
        // Empty syntax is the sign of a second spelling: "center" works in a script but is not
        // offered in messages.
        if (!command.syntax.empty()) {
            names.emplace_back(command.name);
        }
    }
    return names;
}

std::string CommandNames() {
    const std::vector<std::string> names = CommandList();
    // These views point into the strings of names, so that list has to stay alive in a local until
    // ListOf has joined them.
    const std::vector<std::string_view> words(names.begin(), names.end());
    return ListOf(words);
}

// Goes through the whole command table once for each part, so commands of one part keep their
// table order even when others stand between them. The text is built anew at each call.
std::string ScriptSyntax() {
    std::string text(kIntroduction);
    for (const PartHeading& part : kParts) {
        text += std::string(part.heading) + "\n";
        for (const Command& command : kCommands) {
            if (command.part == part.part) {
                // A second spelling adds nothing here, as its syntax is empty, so it needs no
                // check of its own.
                text += command.syntax;
            }
        }
    }
    // Has to be added before the marks are replaced, because it holds marks too, among them
    // @PICK@, which no command row uses.
    text += kExample;
    // The examples name the dialogs' controls and the catalogue as the plug-in has them.
    for (const auto& [mark, name] : ExampleNames()) {
        // Replaces every occurrence, not just the first: @REF_X@ stands in the rows of "press" and
        // "config" and twice in the example.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.replace(at, mark.size(), name);
            // Goes on behind the inserted name. Searching from its start again would never end if
            // a name held its own mark.
            at += name.size();
        }
    }
    return text;
}

}  // namespace pendant_sim
