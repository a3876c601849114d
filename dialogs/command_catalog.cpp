/*
 * Builds and searches the table that gives each function code its display name. The constructor
 * loads the host's commands and then the plug-in's own functions into one container keyed by code,
 * which Insert can extend and Find reads. Everything hands out a single shared, read-only catalog
 * holding just those two tables. The host table has to stay in ascending order: the compile-time
 * check looks at its last entry alone to prove that the host's codes end before the plug-in's
 * begin.
 */
#include "dialogs/command_catalog.h"

#include <iterator>

#include "pendant/own_functions.h"

namespace dialogs {

namespace {

// One row of the host table. It is a plain aggregate of constant-expression types, so the whole
// table is formed at compile time and is ready before any constructor runs.
struct CommandEntry {
    // The key of the entry. Codes may have gaps, as from 101 to 103, but should not repeat, since
    // the catalog keeps one name per code.
    std::int32_t code;
    // Views a string literal, which lives as long as the program. The name does not identify a
    // command: 158 \"Joystick ON\" and 206 \"Joystick On\" differ only in case, so tell entries
    // apart by code.
    std::string_view name;
};

// Every host function offered ("None" first), in ascending code order.
constexpr CommandEntry kHostCommands[] = {
    {0, "None"},
    {100, "Inc Inc Up"},
    {101, "Inc Inc Down"},
    {103, "Jog mode toggle"},
    {104, "Goto Safe Z"},
    {106, "Units (mm/inch)"},
    {108, "Feed raise"},
    {109, "Feed lower"},
    {110, "Spindle CW, reset THC height"},
    {111, "Slow Jog Up"},
    {112, "Slow Jog Dn"},
    {113, "Flood toggle"},
    {114, "Mist toggle"},
    {115, "Edit G-code"},
    {116, "Zero radius DRO on X"},
    {117, "Zero radius DRO on Y"},
    {118, "Zero radius DRO on Z"},
    {119, "Software limits"},
    {120, "Touch button for Tool length offset"},
    {123, "THC On/Off Toggle"},
    {124, "Torch Cal Zero"},
    {125, "Enc Load X"},
    {126, "Enc To X"},
    {127, "Enc Load Y"},
    {128, "Enc To Y"},
    {129, "Enc Load Z"},
    {130, "Enc To Z"},
    {131, "Toggle Mill/Turn mode"},
    {132, "Tool Path Toggle"},
    {133, "Zero X Encoder"},
    {134, "Zero Y Encoder"},
    {135, "Zero Z Encoder"},
    {136, "Tool Offset Tog"},
    {137, "Fixture Off"},
    {138, "Go Home"},
    {139, "Part X Offset Touch"},
    {140, "Part Y Offset Touch"},
    {141, "Part Z Offset Touch"},
    {142, "Part A Offset Touch"},
    {143, "Part B Offset Touch"},
    {144, "Part C Offset Touch"},
    {145, "Tool X Offset Touch"},
    {146, "Tool Z Offset Touch"},
    {147, "Joy Throttle select"},
    {148, "Touch Corr Enable Toggle"},
    {149, "Auto Lim Override Toggle"},
    {150, "OverRide Limits"},
    {151, "SS on Act4 Toggle"},
    {155, "Units/rev - Units/min toggle"},
    {156, "Set this line as next to execute"},
    {157, "Jog Follow"},
    {158, "Joystick ON"},
    {159, "Joystick OFF"},
    {160, "Regen toolpath display"},
    {161, "Zero X-Z to stock as defined in DROs (Turn)"},
    {162, "Coordinate mode (G90/91)"},
    {163, "Raise spindle speed"},
    {164, "Lower spindle speed"},
    {165, "Laser Probe Enable Toggle"},
    {166, "Zero laser grid at current location"},
    {167, "Z inhibit toggle"},
    {168, "Ignore Tool Change toggle"},
    {171, "Jog increment cycle"},
    {172, "Clear error label"},
    {173, "Spindle CCW toggle"},
    {176, "Block Delete \"switch\" toggle"},
    {177, "Optional Stop \"switch\" toggle"},
    {178, "Offline toggle"},
    {179, "Display Abs Machine coordinates (i.e. Machine coords ON)"},
    {180, "Display Work + G92 coordinates (i.e. Machine coords OFF)"},
    {181, "Display Work coords (i.e. not with G92)"},
    {184, "Home X, Home Z (Turn)"},
    {201, "Feed override Off"},
    {202, "Feed override Jog"},
    {203, "Feed override Feed"},
    {204, "Jog mode Continuous"},
    {206, "Joystick On"},
    {207, "Joystick Off"},
    {208, "Clear Z tool offset (Turn)"},
    {209, "Clear X tool offset (Turn)"},
    {210, "Set stock correction to Zero (Turn)"},
    {211, "Home X Home Z (Turn)"},
    {212, "Home X (Turn)"},
    {213, "Home Z (Turn)"},
    {217, "Tool flip toggle (Turn front/rear toolposts)"},
    {218, "Z-inhibit ON"},
    {219, "Z-inhibit OFF"},
    {220, "Port Bit-Test Set (diagnostic)"},
    {221, "Anti-dive enabled toggle"},
    {222, "THC Anti-dive OFF"},
    {223, "THC Anti-dive ON"},
    {224, "Flood ON"},
    {225, "Flood OFF"},
    {226, "Mist ON"},
    {227, "Mist OFF"},
    {228, "Load Teach file"},
    {229, "Toolpath Machine/Job toggle"},
    {233, "Output 4 ON"},
    {234, "Output 4 OFF"},
    {235, "Output 5 ON"},
    {236, "Output 5 OFF"},
    {237, "Output 6 ON"},
    {238, "Output 6 OFF"},
    {239, "Set Help context"},
    {240, "Def-Ref all axes"},
    {241, "Tangential toggle"},
    {242, "Save XYZ to G59.254 work offset"},
    {243, "do G0G53 to G59.254 offset location"},
    {244, "Move to G59.254 with midpoint selection"},
    {245, "Toggle Jog Mode through Cont/Step/MPG as relevant"},
    {246, "Force Referenced on all axes"},
    {247, "CV feed toggle"},
    {248, "CV feed OFF"},
    {249, "CV feed ON"},
    {250, "Disable movement on axis X"},
    {251, "Disable movement on axis Y"},
    {252, "Disable movement on axis Z"},
    {253, "Disable movement on axis A"},
    {254, "Disable movement on axis B"},
    {255, "Disable movement on axis C"},
    {259, "Select encoder jog on axis X"},
    {260, "Select encoder jog on axis Y"},
    {261, "Select encoder jog on axis Z"},
    {262, "Select encoder jog on axis A"},
    {263, "Select encoder jog on axis B"},
    {264, "Select encoder jog on axis C"},
    {265, "Select Step value 1"},
    {266, "Select Step value 2"},
    {267, "Select Step value 3"},
    {268, "Select Step value 4"},
    {269, "Select Step value 5"},
    {270, "Select Step value 6"},
    {271, "Select Step value 7"},
    {272, "Select Step value 8"},
    {273, "Select Step value 9"},
    {274, "Select Step value 10"},
    {276, "Set Jog mode CONT"},
    {277, "Increment feedrate"},
    {278, "Decrement feedrate"},
    {279, "Run reverse"},
    {285, "Return to paused state"},
    {286, "Remember paused state"},
    {287, "Toggle override of rapid feeds"},
    {288, "Crop current dwell now"},
    {290, "Inhibit jog of X axis"},
    {291, "Inhibit jog of Y axis"},
    {292, "Inhibit jog of Z axis"},
    {293, "Inhibit jog of A axis"},
    {294, "Inhibit jog of B axis"},
    {295, "Inhibit jog of C axis"},
    {296, "Do screw calibration routine"},
    {297, "Unconditional crop any dwell now"},
    {299, "Toggle bypass feed (enables value in OEM DRO 122)"},
    {300, "Toggle current tool is in front toolpost"},
    {307, "Push to jog X++"},
    {308, "Push to jog X--"},
    {309, "Push to jog Y++"},
    {310, "Push to jog Y--"},
    {311, "Push to jog Z++"},
    {312, "Push to jog Z--"},
    {313, "Push to jog A++"},
    {314, "Push to jog A--"},
    {324, "Turn mode tool touch off X axis"},
    {325, "Toggle use of spindle step line to control Torch volts"},
    {326, "Turn mode tool touch off Z axis"},
    {333, "Toggle axis DROs display Dist to Go"},
    {1000, "Run"},
    {1001, "Pause"},
    {1002, "Rewind"},
    {1003, "Stop"},
    {1004, "Single"},
    {1005, "Resume"},
    {1007, "Zero All"},
    {1008, "Zero X"},
    {1009, "Zero Y"},
    {1010, "Zero Z"},
    {1011, "Zero A"},
    {1012, "Zero B"},
    {1013, "Zero C"},
    {1014, "Feedrate reset"},
    {1016, "Run from here"},
    {1017, "GotoZs"},
    {1020, "Verify"},
    {1021, "Reset"},
    {1022, "Ref X"},
    {1023, "Ref Y"},
    {1024, "Ref Z"},
    {1025, "Ref A"},
    {1026, "Ref B"},
    {1027, "Ref C"},
    {1029, "Softlimits Toggle"},
    {1030, "Radius Tracking Toggle"},
    {1031, "Jog Toggle"},
};

// The host's codes all lie below the plug-in's own functions, which follow them.
static_assert(std::prev(std::end(kHostCommands))->code < pendant::kFirstOwnFunction);

}  // namespace

// Every catalog starts with the full list, so code 0 is present as \"None\" before anything is
// inserted.
CommandCatalog::CommandCatalog() {
    // Both tables are in ascending code order: each entry goes in at the end without a search. A
    // code given twice would still keep its first name.
    for (const CommandEntry& entry : kHostCommands) {
        // The end position is only a hint. A row out of order would still be stored under its own
        // code, but at the cost of a search, and the check on the table's last code would no
        // longer cover the largest one.
        entries_.emplace_hint(entries_.end(), entry.code, entry.name);
    }
    // The own functions go in second because their codes continue after the host's last, 1031.
    // This keeps the end hint right across the join of the two tables, and a host name would win
    // if a code were ever shared.
    for (const pendant::OwnFunction& own : pendant::kOwnFunctions) {
        entries_.emplace_hint(entries_.end(), own.value, own.name);
    }
}

// The catalog is built at the first call, and later calls return the same object. The language
// makes that first construction happen once even when threads arrive together. The reference is
// const, so Insert cannot be called through it and one user cannot change the list for the others.
const CommandCatalog& CommandCatalog::Everything() {
    static const CommandCatalog catalog;
    return catalog;
}

// Adds a command to this catalog alone and returns whether it was added. Code and name are taken
// as given, without a check of range or of empty text.
bool CommandCatalog::Insert(std::int32_t code, std::string_view name) {
    // An existing code keeps its name: inserting 1000 with another name returns false, and
    // Find(1000) still gives \"Run\". This call therefore cannot rename an entry.
    return entries_.try_emplace(code, name).second;
}

// Looks up the name by exact code, without falling back to a neighbouring entry, and leaves the
// catalog unchanged.
std::optional<std::string_view> CommandCatalog::Find(std::int32_t code) const {
    const auto it = entries_.find(code);
    if (it == entries_.end()) {
        // An unknown code yields no value, which differs from code 0, whose name is \"None\". In a
        // catalog as constructed, 102 falls in a gap of the host table and ends here, while 103
        // gives \"Jog mode toggle\". Callers must test the result before using the name.
        return std::nullopt;
    }
    return it->second;
}

}  // namespace dialogs
