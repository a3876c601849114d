/* The numbers of the plug-in's dialogs and of their controls.
 *
 * Read by the dialog template file (dialogs/dialog_templates.inc), and through it by the resource
 * compiler of the Windows library, and by the C++ code that addresses the controls; so the names
 * are preprocessor definitions, and the C++ groups at the end stand where the resource compiler
 * does not look. A number is unique within its dialog only: the picker's list and the keypad's
 * Ref XY button share one, as do the connection dialog's choices and two keypad buttons. OK,
 * Cancel and the controls that no code addresses carry the platform's ZDL_ID_OK, ZDL_ID_CANCEL
 * and ZDL_ID_NONE (platform/dialog_kit/dialog_styles.h).
 */
#ifndef ZDL_DIALOGS_CONTROL_IDS_H
#define ZDL_DIALOGS_CONTROL_IDS_H

/* The dialogs (resource numbers). */
#define ZDL_IDD_COMMANDS 4016     /* the command picker, "Key Commands" */
#define ZDL_IDD_CONFIG 4017       /* the pendant configuration */
#define ZDL_IDD_CONNECTION 4019   /* "Pendant Connection" */
#define ZDL_IDD_LAYOUT 4020       /* "Default Layout" */
#define ZDL_IDD_PENDANT_TEST 4021 /* "Pendant Test" */

/* The command picker: the list of every function. */
#define ZDL_IDC_COMMAND_LIST 4165

/* The configuration dialog's keypad, row by row, each button named by its legend. */
#define ZDL_IDC_KEY_RUN 4155
#define ZDL_IDC_KEY_JOG_SPEED 4029
#define ZDL_IDC_KEY_JOG_TYPE 4156
#define ZDL_IDC_KEY_AXIS_SELECT 4162
#define ZDL_IDC_KEY_REF_XY 4165
#define ZDL_IDC_KEY_REF_X 4158
#define ZDL_IDC_KEY_REF_Y 4159
#define ZDL_IDC_KEY_REF_Z 4161
#define ZDL_IDC_KEY_OUTPUT_2 4157
#define ZDL_IDC_KEY_ZERO_X 4160
#define ZDL_IDC_KEY_ZERO_Y 4163
#define ZDL_IDC_KEY_ZERO_Z 4036
#define ZDL_IDC_KEY_SPINDLE 4171
#define ZDL_IDC_KEY_LOAD_MATERIAL 4170
#define ZDL_IDC_KEY_STOP 4035
#define ZDL_IDC_KEY_RESET_ESTOP 4169

/* The rest of the configuration dialog: the page indicator, the stick's four slots (axis combo
 * and reverse box of each) and the buttons that open the other dialogs. */
#define ZDL_IDC_SHIFT_MODE 4164
#define ZDL_IDC_AXIS_1 4172
#define ZDL_IDC_AXIS_2 4173
#define ZDL_IDC_AXIS_3 4174
#define ZDL_IDC_AXIS_4 4175
#define ZDL_IDC_REVERSE_1 4178
#define ZDL_IDC_REVERSE_2 4179
#define ZDL_IDC_REVERSE_3 4180
#define ZDL_IDC_REVERSE_4 4181
#define ZDL_IDC_RESET_DEFAULTS 4176
#define ZDL_IDC_CONNECTION 4182
/* The button that opens the pendant test, and the line that names the focused key. */
#define ZDL_IDC_PENDANT_TEST 4183
#define ZDL_IDC_KEY_LEGEND 4184

/* The connection dialog's choices: connection n of pendant/connections.h is
 * ZDL_IDC_CONNECTION_FIRST + n. */
#define ZDL_IDC_CONNECTION_FIRST 4035

/* The default layout dialog's two choices. */
#define ZDL_IDC_ROUTER_MILL 4166  /* layout 0 */
#define ZDL_IDC_PLASMA_TORCH 4033 /* layout 1 */

/* The pendant test: the lamps of the six lines (line k, which carries bit k of the code, is
 * ZDL_IDC_LAMP_FIRST + k), the connection they belong to, the code on them and what it means, the
 * codes seen last, and the button that saves a diagnostics file. */
#define ZDL_IDC_LAMP_FIRST 4200
#define ZDL_IDC_TEST_CONNECTION 4210
#define ZDL_IDC_TEST_CODE 4211
#define ZDL_IDC_TEST_MEANING 4212
#define ZDL_IDC_TEST_HISTORY 4213
#define ZDL_IDC_SAVE_DIAGNOSTICS 4214

#ifdef __cplusplus
#include <array>

#include "pendant/code_space.h"

namespace dialogs {

// The keypad's buttons, row by row: button i presents pendant code i on the lower page and
// 16 + i on the upper page.
inline constexpr std::array<int, 16> kKeypadIds = {
    ZDL_IDC_KEY_RUN,      ZDL_IDC_KEY_JOG_SPEED,     ZDL_IDC_KEY_JOG_TYPE, ZDL_IDC_KEY_AXIS_SELECT,
    ZDL_IDC_KEY_REF_XY,   ZDL_IDC_KEY_REF_X,         ZDL_IDC_KEY_REF_Y,    ZDL_IDC_KEY_REF_Z,
    ZDL_IDC_KEY_OUTPUT_2, ZDL_IDC_KEY_ZERO_X,        ZDL_IDC_KEY_ZERO_Y,   ZDL_IDC_KEY_ZERO_Z,
    ZDL_IDC_KEY_SPINDLE,  ZDL_IDC_KEY_LOAD_MATERIAL, ZDL_IDC_KEY_STOP,     ZDL_IDC_KEY_RESET_ESTOP,
};

// Stick slots 1 to 4: the axis combo and the reverse box of each.
inline constexpr std::array<int, pendant::codes::kSlotCount> kAxisComboIds = {
    ZDL_IDC_AXIS_1, ZDL_IDC_AXIS_2, ZDL_IDC_AXIS_3, ZDL_IDC_AXIS_4};
inline constexpr std::array<int, pendant::codes::kSlotCount> kReverseIds = {
    ZDL_IDC_REVERSE_1, ZDL_IDC_REVERSE_2, ZDL_IDC_REVERSE_3, ZDL_IDC_REVERSE_4};

// The pendant test's lamp of line k.
constexpr int LampId(int line) {
    return ZDL_IDC_LAMP_FIRST + line;
}

// The connection dialog's choice of a connection.
constexpr int ConnectionChoiceId(int connection) {
    return ZDL_IDC_CONNECTION_FIRST + connection;
}

}  // namespace dialogs
#endif

#endif /* ZDL_DIALOGS_CONTROL_IDS_H */
