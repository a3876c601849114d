#!/usr/bin/env bash
# The installer on Windows as users have it, under wine, in a fresh prefix of the architecture
# ZDL_WINEARCH names (win32: 32-bit Windows; win64: 64-bit Windows, where the 32-bit installer,
# host and plug-in run as 32-bit programs do there). A host's folder with a profile, another
# plug-in and the host's program in it; then, silently:
#   - a folder without PlugIns is refused, and nothing is written;
#   - the previous release installs; the current one installs over it in place (an upgrade);
#     each time the installed DLL is the released one byte for byte, the uninstall entry in the
#     32-bit registry view names the version, and nothing else of the folder has changed;
#   - the test host loads the installed DLL and the smoke set of the Windows tests passes:
#     lifecycle, a press, a jog, Config with OK storing the keys;
#   - the uninstaller removes exactly what the installer put there: the folder and the registry
#     are as they were before.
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
  unzip -q -j "$(the_release "$which" -win32.zip)" '*/zdl_pendant.dll' -d "$unpacked/$which"
done

drive_c="$WINEPREFIX/drive_c"
host="$drive_c/CNC Host"
host_windows='C:\CNC Host'
plugins="$host/PlugIns"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entry="$uninstall_key\\zdl_pendant"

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
  snapshot "$host" | grep -v -E '/PlugIns/(zdl_pendant\.dll|zdl_pendant-uninstall\.exe)'
}
registry() { # VIEW: the uninstall entries of the programs in that registry view
  wine reg query "$uninstall_key" /s "/reg:$1" 2>/dev/null | tr -d '\r'
}
value() { # NAME [VIEW]: a value of the plug-in's uninstall entry
  wine reg query "$entry" /v "$1" "/reg:${2:-32}" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $1    REG_[A-Z_]*    //p"
}
no_entry() { ! wine reg query "$entry" /reg:32 >/dev/null 2>&1; }
# run PROGRAM ARGUMENTS: runs a Windows program with exactly that command line (as cmd.exe runs
# what is typed: /D= takes the rest of the line, spaces and all, and no quotes), prints its exit
# code.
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

host_before=$(snapshot "$host")
registry_before=$(registry 32)
[ "$WINEARCH" = win32 ] || registry64_before=$(registry 64)

# --- A folder that is not a host's ----------------------------------------------------------
mkdir -p "$drive_c/NoHost"
printf 'not a host\n' >"$drive_c/NoHost/readme.txt"
no_host_before=$(snapshot "$drive_c/NoHost")
check "a folder without PlugIns is refused (exit code 2)" \
  equal 2 "$(run "$current_setup" '/S /D=C:\NoHost')"
check "... and left as it was" unchanged "$no_host_before" "$drive_c/NoHost"
check "a folder that does not exist is refused" \
  equal 2 "$(run "$current_setup" '/S /D=C:\Missing Host')"
check "... and not made" gone "$drive_c/Missing Host"
check "... and no uninstall entry is written" no_entry

# --- The previous release, then the current one over it ----------------------------------
require "the previous release $previous_version installs silently into the host's folder" \
  equal 0 "$(run "$previous_setup" "/S /D=$host_windows")"
check "the installed DLL is the previous release's, byte for byte" \
  same_bytes "$unpacked/previous/zdl_pendant.dll" "$plugins/zdl_pendant.dll"
check "the uninstall entry names version $previous_version" \
  equal "$previous_version" "$(value DisplayVersion)"
check "nothing else of the host's folder changed" equal "$host_before" "$(snapshot_without_plugin)"

require "the current release $current_version installs over it silently, in place (no /D)" \
  equal 0 "$(run "$current_setup" /S)"
check "the installed DLL is the current release's, byte for byte" \
  same_bytes "$unpacked/current/zdl_pendant.dll" "$plugins/zdl_pendant.dll"
check "PlugIns holds the DLL and its uninstaller besides what it held" \
  equal "$(printf '%s\n' another-plugin.dll zdl_pendant-uninstall.exe zdl_pendant.dll)" \
  "$(ls "$plugins")"
check "nothing else of the host's folder changed" equal "$host_before" "$(snapshot_without_plugin)"

size_kib=$((($(stat -c %s "$plugins/zdl_pendant.dll") + 1023) / 1024))
check "the uninstall entry: name, version, publisher, size, folder, uninstaller" equal \
  "$(printf '%s\n' "zdl_pendant - Zandrel VRK-420 pendant" "$current_version" \
    "the zdl_pendant developers" "$(printf '0x%x' "$size_kib")" "$host_windows" \
    "\"$host_windows\\PlugIns\\zdl_pendant-uninstall.exe\"" \
    "\"$host_windows\\PlugIns\\zdl_pendant-uninstall.exe\" /S")" \
  "$(for name in DisplayName DisplayVersion Publisher EstimatedSize InstallLocation \
    UninstallString QuietUninstallString; do value "$name"; done)"
if [ "$WINEARCH" = win64 ]; then
  in_32_bit_view_only() {
    ! wine reg query "$entry" /reg:64 >/dev/null 2>&1 &&
      wine reg query "${entry/\\Software\\/\\Software\\Wow6432Node\\}" /reg:64 >/dev/null 2>&1
  }
  check "the entry is in the 32-bit registry view only (Wow6432Node)" in_32_bit_view_only
  check "the 64-bit view's uninstall entries are as they were" \
    equal "$registry64_before" "$(registry 64)"
fi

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
require "the uninstaller starts silently" \
  equal 0 "$(run "$plugins/zdl_pendant-uninstall.exe" /S)"
check "the uninstaller finishes: its entry is gone" wait_for no_entry
check "... and the DLL and the uninstaller" wait_for gone "$plugins/zdl_pendant-uninstall.exe"
check "the host's folder is as it was before the installation" unchanged "$host_before" "$host"
check "the uninstall entries are as they were" equal "$registry_before" "$(registry 32)"
[ "$WINEARCH" = win32 ] ||
  check "... in the 64-bit view too" equal "$registry64_before" "$(registry 64)"
smoke_fails() { ! smoke '^PluginDllTest\.EveryExportIsFoundByItsPlainName$' >/dev/null 2>&1; }
check "the test host finds no DLL there now (the smoke set ran the installed one)" smoke_fails
checks_done
