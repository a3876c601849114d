#!/usr/bin/env bash
# The installer on Windows as users have it, under wine, in a fresh prefix of the architecture
# ZDL_WINEARCH names (win32: 32-bit Windows; win64: 64-bit Windows, where the 32-bit installer,
# host and plug-in run as 32-bit programs do there). A host's folder with a profile, another
# plug-in and the host's program in it; then, silently:
#   - each refusal (no folder given, a folder without PlugIns, a folder that does not exist) has
#     its exit code and its line in the setup log, and nothing is written;
#   - the previous release installs, with /D in quotes (as PowerShell passes it); the current one
#     installs over it in place (an upgrade); each time the DLL in PlugIns and the guide and
#     zdl-settings.exe in the plug-in's own folder are the released ones byte for byte, the
#     Start menu has the guide and the uninstaller, the uninstall entry in the 32-bit registry
#     view names the version and both folders, and nothing else of the host's folder has changed;
#   - the previous release over the current one is refused (exit code 5) unless /DOWNGRADE says
#     go on; run by a user (pages answered by answer_dialogs.exe, with a display), its folder page
#     names the version installed there and it asks first; the DLL loaded by a program (as the host has it) is refused by the installer and the
#     uninstaller (4); a DLL that may not be written is refused (6);
#   - the test host loads the installed DLL and the smoke set of the Windows tests passes:
#     lifecycle, a press, a jog, Config with OK storing the keys;
#   - the uninstaller removes exactly what the installer put there, in both places: the folders,
#     the Start menu and the registry are as they were before.
#   tests/release/check_installer.sh RELEASES
# RELEASES holds current/ and previous/, as tests/release/check_release.sh leaves them; the
# Windows tests must be built (build/win32, scripts/test-win32.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
releases="$(cd "${1:?usage: $0 RELEASES}" && pwd)"
# shellcheck source=checks.sh
source "$here/checks.sh"

# The smoke set: the Windows tests that the installed DLL must pass.
smoke_tests=(
  PluginDllTest.EveryExportIsFoundByItsPlainName
  PluginDllTest.VersionResourceDescribesTheFile
  PluginDllTest.ProfileNameIsTakenAndReleasedAndTheDisplayNameReturned
  PluginDllTest.StopPlugEndsTheJogTimerAndANewControllerStartsFromTheFactory
  PluginDllTest.ButtonSendsItsHostButtonOncePerPress
  PluginDllTest.StickJogsTheAxisFromSelectionToRelease
  ConfigDialogs.OkWritesTheFortyTwoKeysAndCancelNone
)
test_build="$repo/build/win32"
require "the Windows tests are built" test -f "$test_build/bin/zdl_win32_plugin_tests.exe"

# shellcheck source=../../scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
echo "        (a $WINEARCH prefix)"

the_release() { # FOLDER SUFFIX: the one file of the release that ends so
  local found
  found=$(ls "$releases/$1"/zdl_pendant-*"$2")
  echo "$found"
}
current_setup=$(the_release current -setup.exe)
previous_setup=$(the_release previous -setup.exe)
version_of() { basename "$1" | sed 's/^zdl_pendant-\(.*\)-setup\.exe$/\1/'; }
current_version=$(version_of "$current_setup")
previous_version=$(version_of "$previous_setup")
unpacked="$ZDL_WINE_ROOT/unpacked"
for which in current previous; do
  mkdir -p "$unpacked/$which"
  unzip -q -j "$(the_release "$which" -win32.zip)" '*/zdl_pendant.dll' '*/operator-guide.html' \
    '*/zdl-settings.exe' -d "$unpacked/$which"
done

drive_c="$WINEPREFIX/drive_c"
host="$drive_c/CNC Host"
host_windows='C:\CNC Host'
plugins="$host/PlugIns"
if [ "$WINEARCH" = win32 ]; then
  program_files="$drive_c/Program Files"
  program_files_windows='C:\Program Files'
else
  program_files="$drive_c/Program Files (x86)"
  program_files_windows='C:\Program Files (x86)'
fi
own="$program_files/zdl_pendant"
own_windows="$program_files_windows\\zdl_pendant"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entry="$uninstall_key\\zdl_pendant"
temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
setup_log="$temp/zdl_pendant-setup.log"
uninstall_log="$temp/zdl_pendant-uninstall.log"

# The host's folder as an installation leaves it: its program, a profile, another plug-in.
mkdir -p "$plugins"
printf 'MZ the host program\n' >"$host/host.exe"
printf '<profile>\r\n  <Preferences><Units>1</Units></Preferences>\r\n</profile>\r\n' \
  >"$host/Plasma.xml"
printf 'MZ another plug-in\n' >"$plugins/another-plugin.dll"
touch -d '2020-02-02 02:02:02' "$host"/* "$plugins"/*

# The files of a folder (name, size, mode, time, bytes) and its folders by name.
snapshot() {
  (cd "$1" && find . -type d | sort && find . -type f -printf '%p %s %m %T@\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
snapshot_without_plugin() {
  snapshot "$host" | grep -v -E '/PlugIns/zdl_pendant\.dll'
}
# What the installer may touch outside the host's folder: the program files folder and the
# Start menu, the folders and files by name.
elsewhere() { (cd "$program_files" && find . | sort) && (cd "$start_menu" && find . | sort); }
registry() { # VIEW: the uninstall entries of the programs in that registry view
  wine reg query "$uninstall_key" /s "/reg:$1" 2>/dev/null | tr -d '\r'
}
value() { # NAME [VIEW]: a value of the plug-in's uninstall entry
  wine reg query "$entry" /v "$1" "/reg:${2:-32}" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $1    REG_[A-Z_]*    //p"
}
no_entry() { ! wine reg query "$entry" /reg:32 >/dev/null 2>&1; }
# run PROGRAM ARGUMENTS: runs a Windows program with exactly that command line (as cmd.exe runs
# what is typed: /D= takes the rest of the line, spaces and all), prints its exit code.
run() {
  local batch="$drive_c/run.bat" code=0
  printf '@"%s" %s\r\n@exit %%ERRORLEVEL%%\r\n' "$(winepath -w "$1")" "$2" >"$batch"
  wine cmd /c 'C:\run.bat' </dev/null >/dev/null 2>&1 || code=$?
  echo "$code"
}
unchanged() { equal "$1" "$(snapshot "$2")"; }
# Waits for a condition, up to a limit: an uninstaller hands its work to a copy of itself and
# returns at once.
wait_for() {
  local limit=$(($(date +%s) + 60))
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.2
  done
}
gone() { [ ! -e "$1" ]; }
# logged LOG LINE: the log (of the last run) holds that line.
logged() {
  [ -f "$1" ] || { echo "no log at $1"; return 1; }
  tr -d '\r' <"$1" | grep -qxF -- "$2" || { echo "the log:"; tr -d '\r' <"$1"; return 1; }
}
# refused CODE ARGUMENTS LINE: the current installer with those arguments exits with CODE and its
# log holds the line.
refused() {
  local code
  rm -f "$setup_log"
  code=$(run "$current_setup" "$2")
  equal "$1" "$code" && logged "$setup_log" "refused (exit code $1): $3"
}

host_before=$(snapshot "$host")
elsewhere_before=$(elsewhere)
registry_before=$(registry 32)
[ "$WINEARCH" = win32 ] || registry64_before=$(registry 64)

# --- Refusals before anything is installed --------------------------------------------------
check "no folder given, nothing installed before: refused (exit code 3), the log says why" \
  refused 3 /S "No folder was given, and the plug-in was not installed before. Give the host's folder: setup.exe /S /D=C:\\Host Folder (last on the line)."
mkdir -p "$drive_c/NoHost"
printf 'not a host\n' >"$drive_c/NoHost/readme.txt"
no_host_before=$(snapshot "$drive_c/NoHost")
check "a folder without PlugIns is refused (exit code 2), the log says why" \
  refused 2 '/S /D=C:\NoHost' "There is no PlugIns folder in C:\\NoHost. Choose the host's folder: the folder that holds PlugIns."
check "... and left as it was" unchanged "$no_host_before" "$drive_c/NoHost"
check "a folder that does not exist is refused" \
  refused 2 '/S /D=C:\Missing Host' "There is no PlugIns folder in C:\\Missing Host. Choose the host's folder: the folder that holds PlugIns."
check "... and not made" gone "$drive_c/Missing Host"
elsewhere_unchanged() { equal "$elsewhere_before" "$(elsewhere)"; }
check "... and no own folder, no Start-menu entry is made" elsewhere_unchanged
check "... nor an uninstall entry" no_entry

# --- The previous release, then the current one over it ----------------------------------
# installed WHICH: the files of that release in both places, byte for byte.
installed() {
  same_bytes "$unpacked/$1/zdl_pendant.dll" "$plugins/zdl_pendant.dll" &&
    same_bytes "$unpacked/$1/operator-guide.html" "$own/operator-guide.html" &&
    same_bytes "$unpacked/$1/zdl-settings.exe" "$own/zdl-settings.exe"
}
rm -f "$setup_log"
require "the previous release $previous_version installs silently, /D in quotes as PowerShell passes it" \
  equal 0 "$(run "$previous_setup" "/S \"/D=$host_windows\"")"
check "... the log names the folder given in quotes" \
  logged "$setup_log" "the folder given in quotes: $host_windows"
check "the DLL in PlugIns, the guide and zdl-settings.exe in $own_windows are the previous release's, byte for byte" \
  installed previous
check "the uninstall entry names version $previous_version" \
  equal "$previous_version" "$(value DisplayVersion)"
check "nothing else of the host's folder changed" equal "$host_before" "$(snapshot_without_plugin)"

require "the current release $current_version installs over it silently, in place (no /D)" \
  equal 0 "$(run "$current_setup" /S)"
check "the DLL, the guide and zdl-settings.exe are the current release's, byte for byte" \
  installed current
check "PlugIns holds the DLL besides what it held, and nothing else" \
  equal "$(printf '%s\n' another-plugin.dll zdl_pendant.dll)" "$(ls "$plugins")"
check "the plug-in's own folder holds the guide, zdl-settings.exe and the uninstaller" \
  equal "$(printf '%s\n' operator-guide.html zdl-settings.exe zdl_pendant-uninstall.exe)" \
  "$(ls "$own")"
check "nothing else of the host's folder changed" equal "$host_before" "$(snapshot_without_plugin)"
# points_to SHORTCUT FILE: a shortcut to that file of the plug-in's own folder (it names the
# target's folders and name one by one, in UTF-16, and the folder as the one to start in).
points_to() {
  local names
  names=$(strings -el "$1")
  grep -qxF "$2" <<<"$names" && grep -qF "$own_windows" <<<"$names" || { echo "$names"; return 1; }
}
check "the Start menu has the guide and the uninstaller, in a folder zdl_pendant" \
  equal "$(printf '%s\n' "Uninstall zdl_pendant.lnk" "zdl_pendant operator's guide.lnk")" \
  "$(ls "$start_menu/zdl_pendant")"
check "... the guide's entry opens the installed guide" \
  points_to "$start_menu/zdl_pendant/zdl_pendant operator's guide.lnk" operator-guide.html
check "... the other entry runs the uninstaller" \
  points_to "$start_menu/zdl_pendant/Uninstall zdl_pendant.lnk" zdl_pendant-uninstall.exe
check "the log says what was installed where" logged "$setup_log" \
  "installed version $current_version: $host_windows\\PlugIns\\zdl_pendant.dll; $own_windows\\operator-guide.html, zdl-settings.exe, zdl_pendant-uninstall.exe; the Start-menu folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\zdl_pendant"

check "the uninstall entry: name, version, publisher, folders, uninstaller" equal \
  "$(printf '%s\n' "zdl_pendant - Zandrel VRK-420 pendant" "$current_version" \
    "the zdl_pendant developers" "$own_windows" "$host_windows" \
    "\"$own_windows\\zdl_pendant-uninstall.exe\"" \
    "\"$own_windows\\zdl_pendant-uninstall.exe\" /S")" \
  "$(for name in DisplayName DisplayVersion Publisher InstallLocation HostFolder \
    UninstallString QuietUninstallString; do value "$name"; done)"
size_covers_files() {
  local kib=0 file
  for file in "$plugins/zdl_pendant.dll" "$own/operator-guide.html" "$own/zdl-settings.exe"; do
    kib=$((kib + $(stat -c %s "$file") / 1024))
  done
  [ "$(($(value EstimatedSize)))" -ge "$kib" ] || { echo "$(value EstimatedSize) < $kib KiB"; return 1; }
}
check "... its size covers the three files" size_covers_files
if [ "$WINEARCH" = win64 ]; then
  in_32_bit_view_only() {
    ! wine reg query "$entry" /reg:64 >/dev/null 2>&1 &&
      wine reg query "${entry/\\Software\\/\\Software\\Wow6432Node\\}" /reg:64 >/dev/null 2>&1
  }
  check "the entry is in the 32-bit registry view only (Wow6432Node)" in_32_bit_view_only
  check "the 64-bit view's uninstall entries are as they were" \
    equal "$registry64_before" "$(registry 64)"
fi

# --- An older version over a newer one ------------------------------------------------------
downgrade_refused() {
  local code
  rm -f "$setup_log"
  code=$(run "$previous_setup" /S)
  equal 5 "$code" && logged "$setup_log" "refused (exit code 5): Version $current_version of the plug-in is installed in $host_windows, newer than this version $previous_version. To install the older version all the same, add /DOWNGRADE before /D."
}
check "the previous release over the current one, silently: refused (exit code 5), the log says why" \
  downgrade_refused
check "... and the current release is still installed" installed current
# asked_and_kept: the previous release run as a user runs it, answered by answer_dialogs.exe:
# Install on the folder page, No to the question, then Cancel and Yes to leave.
asked_and_kept() {
  local code=0 texts
  rm -f "$setup_log" "$drive_c/texts.txt"
  wine "$previous_setup" </dev/null >/dev/null 2>&1 &
  local installer=$!
  wine "$answerer" 'C:\texts.txt' 1:1 7:7 2:2 6:6 </dev/null >/dev/null 2>&1 ||
    { kill "$installer"; echo "the installer's pages did not come as expected"; return 1; }
  wait "$installer" || code=$?
  texts=$(tr -d '\r' <"$drive_c/texts.txt")
  equal 1 "$code" &&
    grep -qxF "Version $current_version of the plug-in is installed in this folder; this is version $previous_version." <<<"$texts" &&
    grep -qxF "Version $current_version of the plug-in is installed in $host_windows, newer than this version $previous_version." <<<"$texts" &&
    logged "$setup_log" "the user kept the newer version $current_version in $host_windows" ||
    { echo "$texts"; return 1; }
}
if [ -n "${DISPLAY:-}" ]; then
  answerer="$drive_c/answer_dialogs.exe"
  i686-w64-mingw32-g++ -std=c++20 -O1 -static -o "$answerer" "$here/answer_dialogs.cpp"
  check "run by a user, the folder page names the version installed there; the older version asks first, and No keeps the newer one (exit code 1 on leaving)" \
    asked_and_kept
  check "... which is still installed" installed current
else
  echo "        (no display: the installer's pages are not tried)"
fi
check "with /DOWNGRADE the previous release installs over the current one" \
  equal 0 "$(run "$previous_setup" "/S /DOWNGRADE /D=$host_windows")"
check "... and is installed" installed previous
require "the current release installs again" equal 0 "$(run "$current_setup" /S)"

# --- The plug-in in use, a DLL that may not be written ---------------------------------------
holder="$drive_c/hold_library.exe"
i686-w64-mingw32-g++ -std=c++20 -O1 -static -o "$holder" "$here/hold_library.cpp"
rm -f "$drive_c/loaded" "$drive_c/stop"
wine 'C:\hold_library.exe' "$host_windows\\PlugIns\\zdl_pendant.dll" 'C:\loaded' 'C:\stop' \
  </dev/null >/dev/null 2>&1 &
holder_pid=$!
require "a program loads the installed DLL, as the host does" wait_for test -e "$drive_c/loaded"
in_use="$host_windows\\PlugIns\\zdl_pendant.dll is in use: the host (or another program) has the plug-in loaded. Close the host and run this again."
check "the installer is refused while the DLL is loaded (exit code 4), the log says why" \
  refused 4 /S "$in_use"
uninstaller_refused() {
  local code
  rm -f "$uninstall_log"
  # _?= runs the uninstaller in place, so that its exit code is seen (it stays then).
  code=$(run "$own/zdl_pendant-uninstall.exe" "/S _?=$own_windows")
  equal 4 "$code" && logged "$uninstall_log" "refused (exit code 4): $in_use"
}
check "so is the uninstaller (exit code 4), its log says why" uninstaller_refused
check "... and both left everything installed" installed current
touch "$drive_c/stop"
wait "$holder_pid" || true

if chattr +i "$plugins/zdl_pendant.dll" 2>/dev/null; then
  check "a DLL that may not be written is refused (exit code 6), the log says why" \
    refused 6 /S "$host_windows\\PlugIns\\zdl_pendant.dll may not be written (Windows error 5, access denied): run this as an administrator, or let the file and its folder be written (not read-only)."
  chattr -i "$plugins/zdl_pendant.dll"
else
  echo "        (no immutable files on this disk: the refusal of a DLL that may not be written is not tried)"
fi
check "... and everything is installed as it was" installed current

# --- The installed DLL in the test host ---------------------------------------------------
smoke() { # REGEX: the Windows tests of that name, on the installed DLL
  ZDL_PLUGIN_DLL="$host_windows\\PlugIns\\zdl_pendant.dll" ctest --test-dir "$test_build" -R "$1" \
    --output-on-failure --no-tests=error --timeout 120
}
smoke_passes() {
  local log
  log=$(smoke "^($(IFS='|'; echo "${smoke_tests[*]}"))\$" 2>&1) || { tail -n 40 <<<"$log"; return 1; }
  if ! grep -q "100% tests passed, 0 tests failed out of ${#smoke_tests[@]}\$" <<<"$log" ||
    grep -q '(Skipped)' <<<"$log"; then
    tail -n 20 <<<"$log"
    return 1
  fi
}
check "the test host loads the installed DLL and the ${#smoke_tests[@]} smoke tests pass" smoke_passes

# --- Uninstalling -------------------------------------------------------------------------
rm -f "$uninstall_log"
require "the uninstaller starts silently" \
  equal 0 "$(run "$own/zdl_pendant-uninstall.exe" /S)"
check "the uninstaller finishes: its entry is gone" wait_for no_entry
check "... and its own folder" wait_for gone "$own"
check "the host's folder is as it was before the installation" unchanged "$host_before" "$host"
check "the program files folder and the Start menu are as they were" elsewhere_unchanged
check "the uninstall entries are as they were" equal "$registry_before" "$(registry 32)"
[ "$WINEARCH" = win32 ] ||
  check "... in the 64-bit view too" equal "$registry64_before" "$(registry 64)"
check "the uninstaller's log says what it removed" wait_for logged "$uninstall_log" \
  "removed: $host_windows\\PlugIns\\zdl_pendant.dll; $own_windows with operator-guide.html, zdl-settings.exe, zdl_pendant-uninstall.exe; the Start-menu folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\zdl_pendant; the entry in the list of programs"
smoke_fails() { ! smoke '^PluginDllTest\.EveryExportIsFoundByItsPlainName$' >/dev/null 2>&1; }
check "the test host finds no DLL there now (the smoke set ran the installed one)" smoke_fails
checks_done
