/* Window style bits and control kinds of the plug-in's dialog templates.
 *
 * Read by the C++ tables that the headless backend runs and by the resource compiler that builds
 * the real dialog resources of the Windows library from the same template file, so this header
 * holds preprocessor definitions only. The values are the standard Windows style bits under names
 * of our own, so that it can sit next to <windows.h> without a clash.
 */
#ifndef ZDL_PLATFORM_DIALOG_STYLES_H
#define ZDL_PLATFORM_DIALOG_STYLES_H

/* Window styles. */
#define ZDL_WS_POPUP 0x80000000
#define ZDL_WS_CHILD 0x40000000
#define ZDL_WS_VISIBLE 0x10000000
#define ZDL_WS_DISABLED 0x08000000
#define ZDL_WS_CAPTION 0x00C00000
#define ZDL_WS_BORDER 0x00800000
#define ZDL_WS_VSCROLL 0x00200000
#define ZDL_WS_SYSMENU 0x00080000
#define ZDL_WS_GROUP 0x00020000
#define ZDL_WS_TABSTOP 0x00010000

/* Dialog box styles. */
#define ZDL_DS_SETFONT 0x00000040
#define ZDL_DS_MODALFRAME 0x00000080

/* Button styles; the low four bits are the button type. */
#define ZDL_BS_TYPEMASK 0x0000000F
#define ZDL_BS_PUSHBUTTON 0x00000000
#define ZDL_BS_DEFPUSHBUTTON 0x00000001
#define ZDL_BS_RADIOBUTTON 0x00000004
#define ZDL_BS_AUTOCHECKBOX 0x00000003
#define ZDL_BS_GROUPBOX 0x00000007
#define ZDL_BS_AUTORADIOBUTTON 0x00000009
#define ZDL_BS_MULTILINE 0x00002000

/* Static text styles. */
#define ZDL_SS_LEFT 0x00000000

/* Combo box styles; the low two bits are the combo type. */
#define ZDL_CBS_DROPDOWNLIST 0x00000003
#define ZDL_CBS_SORT 0x00000100
#define ZDL_CBS_NOINTEGRALHEIGHT 0x00000400

/* List box styles. */
#define ZDL_LBS_NOTIFY 0x00000001
#define ZDL_LBS_SORT 0x00000002
#define ZDL_LBS_NOINTEGRALHEIGHT 0x00000100
#define ZDL_LBS_DISABLENOSCROLL 0x00001000

/* The control IDs every dialog shares: OK (also Enter), Cancel (also Escape and the system
 * menu's close), and the ID of a control that no code addresses (a static text, a group box). */
#define ZDL_ID_OK 1
#define ZDL_ID_CANCEL 2
#define ZDL_ID_NONE -1

/* The font of every dialog. */
#define ZDL_DIALOG_FONT_NAME "MS Shell Dlg"
#define ZDL_DIALOG_FONT_SIZE 8

/* Control kinds: the window class each kind is made of and the style bits every control of that
 * kind has. A template line gives the kind's name and only the further style bits. */
#define ZDL_KIND_CLASS_PushButton "Button"
#define ZDL_KIND_STYLE_PushButton (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_BS_PUSHBUTTON)
#define ZDL_KIND_CLASS_AutoCheckBox "Button"
#define ZDL_KIND_STYLE_AutoCheckBox (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_BS_AUTOCHECKBOX)
#define ZDL_KIND_CLASS_AutoRadioButton "Button"
#define ZDL_KIND_STYLE_AutoRadioButton (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_BS_AUTORADIOBUTTON)
#define ZDL_KIND_CLASS_GroupBox "Button"
#define ZDL_KIND_STYLE_GroupBox (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_BS_GROUPBOX)
#define ZDL_KIND_CLASS_StaticText "Static"
#define ZDL_KIND_STYLE_StaticText (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_SS_LEFT)
#define ZDL_KIND_CLASS_ComboBox "ComboBox"
#define ZDL_KIND_STYLE_ComboBox (ZDL_WS_CHILD | ZDL_WS_VISIBLE)
#define ZDL_KIND_CLASS_ListBox "ListBox"
#define ZDL_KIND_STYLE_ListBox (ZDL_WS_CHILD | ZDL_WS_VISIBLE)
/* A lamp: a radio button that a click does not tick; only the dialog sets it, to show a state. */
#define ZDL_KIND_CLASS_Lamp "Button"
#define ZDL_KIND_STYLE_Lamp (ZDL_WS_CHILD | ZDL_WS_VISIBLE | ZDL_BS_RADIOBUTTON)

#endif /* ZDL_PLATFORM_DIALOG_STYLES_H */
