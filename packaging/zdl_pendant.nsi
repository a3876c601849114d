; The installer of the pendant plug-in. It asks for the host's folder (the one that holds the
; PlugIns folder) and puts two sets of files in two places:
;   - the host's PlugIns folder gets zdl_pendant.dll and nothing else; no other file of the host's
;     folder is touched: not its profiles, not the other plug-ins, not PlugIns itself;
;   - a folder of the plug-in's own, zdl_pendant in the 32-bit program files folder, gets the
;     operator's guide, zdl-settings.exe and the uninstaller, with Start-menu entries (for all
;     users) for the guide and for uninstalling.
; The uninstall entry is written in the 32-bit registry view, where a 32-bit host's programs are
; listed: InstallLocation is the plug-in's own folder, HostFolder the host's folder.
;
;   setup.exe                       asks for the folder (the previous installation's, when there is one)
;   setup.exe /S /D=C:\Host Dir     silently, into that folder (/D comes last; in quotes too, as
;                                   "/D=C:\Host Dir")
;   setup.exe /S /DOWNGRADE /D=...  silently, also when a newer version is installed there
;   zdl_pendant-uninstall.exe /S    removes, silently, exactly what the installer put there
; Exit codes (the installer's and the uninstaller's):
;   0 installed (removed); 1 cancelled by the user; 2 the folder has no PlugIns folder;
;   3 no folder given (silent, no /D and no earlier installation); 4 the plug-in is in use (the
;   host has it loaded); 5 a newer version is installed there (silent, without /DOWNGRADE);
;   6 a file or folder may not be written (no right to write, a read-only file or disk).
; Every run writes what it did, and the reason of a refusal, to %TEMP%\zdl_pendant-setup.log
; (the uninstaller to %TEMP%\zdl_pendant-uninstall.log); the first line names the command line.
;
; Built by scripts/release.sh:
;   makensis -DVERSION=1.0.0 -DDLL=<zdl_pendant.dll> -DGUIDE=<operator-guide.html>
;            -DSETTINGS=<zdl-settings.exe> -DOUTFILE=<setup.exe> zdl_pendant.nsi

!ifndef VERSION | DLL | GUIDE | SETTINGS | OUTFILE
  !error "define VERSION, DLL, GUIDE, SETTINGS and OUTFILE (see the head of this file)"
!endif

!define PRODUCT "zdl_pendant"
!define DISPLAY_NAME "zdl_pendant - Zandrel VRK-420 pendant"
!define PUBLISHER "the zdl_pendant developers"
!define PLUGIN_FILE "zdl_pendant.dll"
!define GUIDE_FILE "operator-guide.html"
!define SETTINGS_FILE "zdl-settings.exe"
!define UNINSTALLER "zdl_pendant-uninstall.exe"
!define OWN_FOLDER "$PROGRAMFILES32\${PRODUCT}"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define GUIDE_LINK "${MENU_FOLDER}\zdl_pendant operator's guide.lnk"
!define UNINSTALL_LINK "${MENU_FOLDER}\Uninstall zdl_pendant.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETUP_LOG "$TEMP\zdl_pendant-setup.log"
!define UNINSTALL_LOG "$TEMP\zdl_pendant-uninstall.log"

!define EXIT_NO_PLUGINS 2
!define EXIT_NO_FOLDER 3
!define EXIT_IN_USE 4
!define EXIT_DOWNGRADE 5
!define EXIT_NOT_WRITABLE 6

Unicode true
; The same input gives the same installer: no file times are stored, and the solid LZMA stream
; has no time in it.
SetDateSave off
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

Name "${DISPLAY_NAME} ${VERSION}"
OutFile "${OUTFILE}"
ShowInstDetails show
BrandingText "${PRODUCT} ${VERSION}"
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include WinMessages.nsh
!include MUI2.nsh

Var Log            ; the log file's handle
Var HostFolder     ; the uninstaller: the host's folder the plug-in was installed into
Var Installed      ; the version of the plug-in in the chosen folder ("" none)
Var DowngradeAsked ; the folder for which the user said yes to an older version
Var Refusal        ; why the chosen folder cannot take the plug-in ("" it can)
Var RefusalCode    ; that refusal's exit code

!define DIRECTORY_TEXT "Setup puts the plug-in ${PLUGIN_FILE} into the PlugIns folder of the host, and the operator's guide, zdl-settings.exe and the uninstaller into ${OWN_FOLDER}. Choose the host's folder: the folder that holds PlugIns. Close the host before you go on."

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "${DIRECTORY_TEXT}"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "The host's folder"
!define MUI_PAGE_HEADER_TEXT "Choose the host's folder"
!define MUI_PAGE_HEADER_SUBTEXT "The plug-in goes into the PlugIns folder of the host."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "The plug-in is installed"
!define MUI_FINISHPAGE_TEXT "What to do next: start the host, enable ${DISPLAY_NAME} in the host's configuration of plug-ins, and restart the host if it asks. The host's button for configuring the plug-in then opens the pendant's configuration.$\r$\n$\r$\nThe operator's guide is in the Start menu, zdl_pendant."
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_SHOWREADME "${OWN_FOLDER}\${GUIDE_FILE}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the operator's guide"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Removes zdl_pendant.dll from $HostFolder\PlugIns, and the plug-in's folder below with the operator's guide, zdl-settings.exe and the uninstaller; its Start-menu entries and its entry in the list of programs. Nothing else."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Its folder:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${DISPLAY_NAME} ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) ${PUBLISHER}; MIT licence"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

!macro Log TEXT
  FileWrite $Log "${TEXT}$\r$\n"
!macroend

; Refuses: the reason into the log and to the user (silent: the log only), the exit code set, and
; the run ended. In a section the installation stops there.
!macro Refuse CODE TEXT
  !insertmacro Log "refused (exit code ${CODE}): ${TEXT}"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}$\r$\n$\r$\nNothing was installed. (This is written in ${SETUP_LOG}.)" /SD IDOK
  SetErrorLevel ${CODE}
  FileClose $Log
  Quit
!macroend

; Whether a file can be written: $R0 the path, $R1 1 when the file may be made (it need not
; exist); sets $R2 to 0 (it can), or to Windows' error. A file made only to ask is gone when the
; handle closes.
!macro WritableCheck UN
Function ${UN}Writable
  ${If} $R1 = 1
  ${AndIfNot} ${FileExists} $R0
    ; CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE
    System::Call 'kernel32::CreateFileW(w R0, i 0x40000000, i 0, p 0, i 1, i 0x04000080, p 0) p .R3 ?e'
  ${Else}
    ; OPEN_EXISTING, no sharing: a DLL the host has loaded cannot be opened so
    System::Call 'kernel32::CreateFileW(w R0, i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .R3 ?e'
  ${EndIf}
  Pop $R2
  ${If} $R3 = -1
    ${If} $R2 = 0
      StrCpy $R2 1
    ${EndIf}
  ${Else}
    System::Call 'kernel32::CloseHandle(p R3)'
    StrCpy $R2 0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro WritableCheck ""
!insertmacro WritableCheck "un."

; The refusal for a file that cannot be written ($R0), from Windows' error ($R2): Refusal and
; RefusalCode, or nothing when $R2 is 0.
!macro WriteRefusal UN
Function ${UN}WriteRefusal
  ${If} $R2 = 32
  ${OrIf} $R2 = 33
    StrCpy $RefusalCode ${EXIT_IN_USE}
    StrCpy $Refusal "$R0 is in use: the host (or another program) has the plug-in loaded. Close the host and run this again."
  ${ElseIf} $R2 <> 0
    StrCpy $RefusalCode ${EXIT_NOT_WRITABLE}
    ${If} $R2 = 5
      StrCpy $Refusal "$R0 may not be written (Windows error 5, access denied): run this as an administrator, or let the file and its folder be written (not read-only)."
    ${ElseIf} $R2 = 19
      StrCpy $Refusal "$R0 lies on a read-only disk (Windows error 19)."
    ${Else}
      StrCpy $Refusal "$R0 could not be written (Windows error $R2)."
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro WriteRefusal ""
!insertmacro WriteRefusal "un."

; The version of the plug-in in the chosen host's folder into Installed: "" when there is none, or
; "unknown" for a zdl_pendant.dll without a version.
Function InstalledVersion
  StrCpy $Installed ""
  ${If} ${FileExists} "$INSTDIR\PlugIns\${PLUGIN_FILE}"
    ClearErrors
    GetDLLVersion "$INSTDIR\PlugIns\${PLUGIN_FILE}" $R0 $R1
    ${If} ${Errors}
      StrCpy $Installed "unknown"
    ${Else}
      IntOp $R2 $R0 >> 16
      IntOp $R2 $R2 & 0xFFFF
      IntOp $R3 $R0 & 0xFFFF
      IntOp $R4 $R1 >> 16
      IntOp $R4 $R4 & 0xFFFF
      StrCpy $Installed "$R2.$R3.$R4"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Why the chosen folder cannot take the plug-in, into Refusal and RefusalCode ("" and 0 when it
; can). Asks nothing: the downgrade is decided by the caller.
Function CheckFolder
  StrCpy $Refusal ""
  StrCpy $RefusalCode 0
  ${If} $INSTDIR == ""
    StrCpy $RefusalCode ${EXIT_NO_FOLDER}
    StrCpy $Refusal "No folder was given, and the plug-in was not installed before. Give the host's folder: setup.exe /S /D=C:\Host Folder (last on the line)."
    Return
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\PlugIns\*.*"
    StrCpy $RefusalCode ${EXIT_NO_PLUGINS}
    StrCpy $Refusal "There is no PlugIns folder in $INSTDIR. Choose the host's folder: the folder that holds PlugIns."
    Return
  ${EndIf}
  StrCpy $R0 "$INSTDIR\PlugIns\${PLUGIN_FILE}"
  StrCpy $R1 1
  Call Writable
  Call WriteRefusal
  ${If} $RefusalCode <> 0
    Return
  ${EndIf}
  ; The plug-in's own folder, or where it is made.
  ${If} ${FileExists} "${OWN_FOLDER}\*.*"
    StrCpy $R0 "${OWN_FOLDER}\${UNINSTALLER}"
  ${Else}
    StrCpy $R0 "$PROGRAMFILES32\${PRODUCT}.setup-check"
  ${EndIf}
  StrCpy $R1 1
  Call Writable
  Call WriteRefusal
FunctionEnd

; The text of the directory page, with what is installed in the folder chosen.
Function .onVerifyInstDir
  Call InstalledVersion
  ${If} $Installed == ""
    StrCpy $R5 "No version of the plug-in is installed in this folder."
  ${Else}
    StrCpy $R5 "Version $Installed of the plug-in is installed in this folder; this is version ${VERSION}."
  ${EndIf}
  FindWindow $R6 "#32770" "" $HWNDPARENT
  GetDlgItem $R7 $R6 1006
  SendMessage $R7 ${WM_SETTEXT} 0 "STR:${DIRECTORY_TEXT}$\r$\n$\r$\n$R5"
FunctionEnd

; /D= in quotes ("/D=C:\Host Dir", as PowerShell passes an argument with a space) is not taken by
; Windows' installer start-up: it is read here. Sets $R0 to the folder, or "".
Function QuotedFolder
  StrCpy $R0 ""
  StrLen $R1 $CMDLINE
  StrCpy $R2 0
  ${DoWhile} $R2 < $R1
    StrCpy $R3 $CMDLINE 4 $R2
    ${If} $R3 == '"/D='
      IntOp $R2 $R2 + 4
      StrCpy $R4 $CMDLINE "" $R2
      StrCpy $R5 0
      ${Do}
        StrCpy $R3 $R4 1 $R5
        ${IfThen} $R3 == '"' ${|} ${ExitDo} ${|}
        ${IfThen} $R3 == "" ${|} ${ExitDo} ${|}
        IntOp $R5 $R5 + 1
      ${Loop}
      StrCpy $R0 $R4 $R5
      Return
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
FunctionEnd

Function .onInit
  SetRegView 32
  SetShellVarContext all
  FileOpen $Log "${SETUP_LOG}" w
  !insertmacro Log "${PRODUCT} ${VERSION} setup, command line: $CMDLINE"
  ${If} $INSTDIR == ""
    Call QuotedFolder
    ${If} $R0 != ""
      StrCpy $INSTDIR $R0
      !insertmacro Log "the folder given in quotes: $INSTDIR"
    ${EndIf}
  ${EndIf}
  ; An upgrade goes where the installed version is, unless /D names another folder.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "HostFolder"
    ${If} $INSTDIR == ""
      ; An installation of the earlier layout, which kept everything in the host's folder.
      ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ${If} ${FileExists} "$R0\PlugIns\${UNINSTALLER}"
        StrCpy $INSTDIR $R0
      ${EndIf}
    ${EndIf}
    ${If} $INSTDIR != ""
      !insertmacro Log "the folder of the earlier installation: $INSTDIR"
    ${EndIf}
  ${EndIf}
  ${If} ${Silent}
    Call CheckFolder
    ${If} $RefusalCode <> 0
      !insertmacro Refuse $RefusalCode $Refusal
    ${EndIf}
    Call InstalledVersion
    ${If} $Installed != ""
    ${AndIf} $Installed != "unknown"
      ${VersionCompare} $Installed ${VERSION} $R0
      ${If} $R0 = 1
        ${GetParameters} $R1
        ClearErrors
        ${GetOptions} $R1 "/DOWNGRADE" $R2
        ${If} ${Errors}
          !insertmacro Refuse ${EXIT_DOWNGRADE} "Version $Installed of the plug-in is installed in $INSTDIR, newer than this version ${VERSION}. To install the older version all the same, add /DOWNGRADE before /D."
        ${EndIf}
        !insertmacro Log "installing the older version ${VERSION} over $Installed, as /DOWNGRADE says"
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; The directory page lets the user on only with a folder that can take the plug-in; an older
; version over a newer one is asked first.
Function DirectoryLeave
  Call CheckFolder
  ${If} $RefusalCode <> 0
    !insertmacro Log "not taken (would be exit code $RefusalCode): $Refusal"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$Refusal"
    Abort
  ${EndIf}
  Call InstalledVersion
  ${If} $Installed != ""
  ${AndIf} $Installed != "unknown"
  ${AndIf} $DowngradeAsked != $INSTDIR
    ${VersionCompare} $Installed ${VERSION} $R0
    ${If} $R0 = 1
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Version $Installed of the plug-in is installed in $INSTDIR, newer than this version ${VERSION}.$\r$\n$\r$\nInstall the older version ${VERSION} over it?" IDYES downgrade
      !insertmacro Log "the user kept the newer version $Installed in $INSTDIR"
      Abort
      downgrade:
      !insertmacro Log "the user chose the older version ${VERSION} over $Installed"
      StrCpy $DowngradeAsked $INSTDIR
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "zdl_pendant" SectionPlugin
  SetRegView 32
  SetShellVarContext all
  ; The host may have been started since the page was left.
  Call CheckFolder
  ${If} $RefusalCode <> 0
    !insertmacro Refuse $RefusalCode $Refusal
  ${EndIf}
  SetOverwrite on
  ClearErrors
  SetOutPath "$INSTDIR\PlugIns"
  File "/oname=${PLUGIN_FILE}" "${DLL}"
  ; The earlier layout kept the uninstaller in PlugIns: it goes, the new one is in the own folder.
  Delete "$INSTDIR\PlugIns\${UNINSTALLER}"
  SetOutPath "${OWN_FOLDER}"
  File "/oname=${GUIDE_FILE}" "${GUIDE}"
  File "/oname=${SETTINGS_FILE}" "${SETTINGS}"
  WriteUninstaller "${OWN_FOLDER}\${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_NOT_WRITABLE} "A file in $INSTDIR\PlugIns or ${OWN_FOLDER} could not be written. Close the host and run the installer again."
  ${EndIf}
  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${GUIDE_LINK}" "${OWN_FOLDER}\${GUIDE_FILE}"
  CreateShortcut "${UNINSTALL_LINK}" "${OWN_FOLDER}\${UNINSTALLER}"

  SectionGetSize ${SectionPlugin} $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${OWN_FOLDER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HostFolder" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${OWN_FOLDER}\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${OWN_FOLDER}\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro Log "installed version ${VERSION}: $INSTDIR\PlugIns\${PLUGIN_FILE}; ${OWN_FOLDER}\${GUIDE_FILE}, ${SETTINGS_FILE}, ${UNINSTALLER}; the Start-menu folder ${MENU_FOLDER}"
  FileClose $Log
SectionEnd

; --- The uninstaller, in the plug-in's own folder ($INSTDIR here) --------------------------

!macro UnRefuse CODE TEXT
  !insertmacro Log "refused (exit code ${CODE}): ${TEXT}"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}$\r$\n$\r$\nNothing was removed. (This is written in ${UNINSTALL_LOG}.)" /SD IDOK
  SetErrorLevel ${CODE}
  FileClose $Log
  Quit
!macroend

Function un.onInit
  SetRegView 32
  SetShellVarContext all
  FileOpen $Log "${UNINSTALL_LOG}" w
  !insertmacro Log "${PRODUCT} ${VERSION} uninstall, command line: $CMDLINE"
  ; The host's folder, when the entry is this installation's.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    ReadRegStr $HostFolder HKLM "${UNINSTALL_KEY}" "HostFolder"
  ${EndIf}
  !insertmacro Log "the host's folder: $HostFolder"
FunctionEnd

Section "Uninstall"
  SetRegView 32
  SetShellVarContext all
  ${If} $HostFolder != ""
  ${AndIf} ${FileExists} "$HostFolder\PlugIns\${PLUGIN_FILE}"
    StrCpy $R0 "$HostFolder\PlugIns\${PLUGIN_FILE}"
    StrCpy $R1 0
    Call un.Writable
    StrCpy $RefusalCode 0
    Call un.WriteRefusal
    ${If} $RefusalCode <> 0
      !insertmacro UnRefuse $RefusalCode $Refusal
    ${EndIf}
    Delete "$HostFolder\PlugIns\${PLUGIN_FILE}"
    ${If} ${FileExists} "$HostFolder\PlugIns\${PLUGIN_FILE}"
      !insertmacro UnRefuse ${EXIT_IN_USE} "$HostFolder\PlugIns\${PLUGIN_FILE} could not be removed. Close the host and run the uninstaller again."
    ${EndIf}
  ${EndIf}
  Delete "${GUIDE_LINK}"
  Delete "${UNINSTALL_LINK}"
  RMDir "${MENU_FOLDER}"
  Delete "$INSTDIR\${GUIDE_FILE}"
  Delete "$INSTDIR\${SETTINGS_FILE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a file of the user's own in it stays, and so the folder.
  RMDir "$INSTDIR"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  !insertmacro Log "removed: $HostFolder\PlugIns\${PLUGIN_FILE}; $INSTDIR with ${GUIDE_FILE}, ${SETTINGS_FILE}, ${UNINSTALLER}; the Start-menu folder ${MENU_FOLDER}; the entry in the list of programs"
  FileClose $Log
SectionEnd
