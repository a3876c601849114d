; The installer of the pendant plug-in. It asks for the host's folder (the one that holds the
; PlugIns folder), puts zdl_pendant.dll and its uninstaller into PlugIns and writes an uninstall
; entry in the 32-bit registry view, where a 32-bit host's programs are listed. Nothing else of the
; host's folder is touched: not its profiles, not the other plug-ins, not PlugIns itself.
;
;   setup.exe                      asks for the folder (the previous installation's, when there is one)
;   setup.exe /S /D=C:\Host Dir    silently, into that folder (/D comes last, without quotes)
;   zdl_pendant-uninstall.exe /S   removes, silently, exactly what the installer put there
; Exit code: 0 installed; 1 cancelled; 2 not installed (no PlugIns folder, or a file that could not
; be written).
;
; Built by scripts/release.sh:
;   makensis -DVERSION=1.0.0 -DDLL=<zdl_pendant.dll> -DOUTFILE=<setup.exe> zdl_pendant.nsi

!ifndef VERSION | DLL | OUTFILE
  !error "define VERSION, DLL and OUTFILE (see the head of this file)"
!endif

!define PRODUCT "zdl_pendant"
!define DISPLAY_NAME "zdl_pendant - Zandrel VRK-420 pendant"
!define PUBLISHER "the zdl_pendant developers"
!define PLUGIN_FILE "zdl_pendant.dll"
!define UNINSTALLER "zdl_pendant-uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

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
!include MUI2.nsh

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the plug-in ${PLUGIN_FILE} into the PlugIns folder of the host. Choose the host's folder: the folder that holds PlugIns.$\r$\n$\r$\nClose the host before you go on. Its profiles and everything else in its folder stay as they are."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "The host's folder"
!define MUI_PAGE_HEADER_TEXT "Choose the host's folder"
!define MUI_PAGE_HEADER_SUBTEXT "The plug-in goes into the PlugIns folder of the host."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckHostFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${DISPLAY_NAME} ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) ${PUBLISHER}; MIT licence"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

!define NO_PLUGINS_FOLDER "There is no PlugIns folder in $INSTDIR.$\r$\n$\r$\nChoose the host's folder: the folder that holds PlugIns. Nothing was installed."

Function .onInit
  SetRegView 32
  ; An upgrade goes where the installed version is, unless /D names another folder.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
FunctionEnd

; The directory page lets the user on only with a host's folder.
Function CheckHostFolder
  ${IfNot} ${FileExists} "$INSTDIR\PlugIns\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "${NO_PLUGINS_FOLDER}"
    Abort
  ${EndIf}
FunctionEnd

Section "zdl_pendant" SectionPlugin
  SetRegView 32
  ; A silent install skips the directory page: the folder is checked here too.
  ${IfNot} ${FileExists} "$INSTDIR\PlugIns\*.*"
    MessageBox MB_OK|MB_ICONSTOP "${NO_PLUGINS_FOLDER}" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; A file that cannot be replaced (the host still has the plug-in loaded) stops the install.
  SetOverwrite on
  SetOutPath "$INSTDIR\PlugIns"
  ClearErrors
  File "/oname=${PLUGIN_FILE}" "${DLL}"
  WriteUninstaller "$INSTDIR\PlugIns\${UNINSTALLER}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\PlugIns\${PLUGIN_FILE} could not be written. Close the host and run the installer again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  SectionGetSize ${SectionPlugin} $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\PlugIns\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\PlugIns\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller lives in the PlugIns folder it cleans ($INSTDIR here).
Section "Uninstall"
  SetRegView 32
  Delete "$INSTDIR\${PLUGIN_FILE}"
  ${If} ${FileExists} "$INSTDIR\${PLUGIN_FILE}"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\${PLUGIN_FILE} could not be removed. Close the host and run the uninstaller again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  ; The uninstall entry goes with the installation it describes, not with an older copy in
  ; another host's folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} "$0\PlugIns" == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
