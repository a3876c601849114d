#!/usr/bin/env bash
# A private, throw-away wine prefix for one run of the Windows tests.
#
# Source it from bash: it exports WINEPREFIX and the wine settings, starts a private virtual
# display when there is none (and Xvfb is installed), creates and boots the prefix with a
# persistent wineserver (each test program then starts in a fraction of a second), and installs an
# EXIT trap that stops that wineserver and that display and deletes the prefix. Sourcing it again
# in a shell whose prefix is already set up does nothing.
#
# ZDL_WINEARCH chooses the Windows of the prefix: win32 (the default) is 32-bit Windows; win64 is
# 64-bit Windows, where the 32-bit host and plug-in run as 32-bit programs do there (WoW64).
#
#   source scripts/wine-env.sh && ctest --preset win32
#   ZDL_WINEARCH=win64 source scripts/wine-env.sh && ctest --preset win32

if [ -n "${ZDL_WINE_READY:-}" ] && [ -d "${WINEPREFIX:-/nonexistent}/drive_c" ]; then
  return 0 2>/dev/null || exit 0
fi

case "${ZDL_WINEARCH:=win32}" in
  win32 | win64) export WINEARCH="$ZDL_WINEARCH" ;;
  *)
    echo "wine-env: ZDL_WINEARCH is win32 or win64, not '$ZDL_WINEARCH'" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
zdl_wine_root=$(mktemp -d "${TMPDIR:-/tmp}/zdl-wine.XXXXXX") || return 1 2>/dev/null || exit 1
export WINEPREFIX="$zdl_wine_root/pfx"
export WINEDEBUG=-all
# No .NET or HTML engine installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Windows' temporary folder lives inside the private root too.
export TMPDIR="$zdl_wine_root"
export ZDL_WINE_ROOT="$zdl_wine_root"

zdl_wine_cleanup() {
  if [ -n "${ZDL_XVFB_PID:-}" ]; then
    kill "$ZDL_XVFB_PID" 2>/dev/null || true
    wait "$ZDL_XVFB_PID" 2>/dev/null || true
    unset ZDL_XVFB_PID
  fi
  if [ -n "${ZDL_WINE_ROOT:-}" ] && [ -d "$ZDL_WINE_ROOT" ]; then
    WINEPREFIX="$ZDL_WINE_ROOT/pfx" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$ZDL_WINE_ROOT/pfx" wineserver -w >/dev/null 2>&1 || true
    rm -rf "$ZDL_WINE_ROOT"
  fi
}
trap zdl_wine_cleanup EXIT

# A display of our own when there is none: message boxes and dialogs need one. Set ZDL_XVFB=0 to
# run without (the tests that need a display then skip).
# Xvfb takes the first free display number itself and writes it to the file it is given, once it
# accepts clients: runs started side by side never share a display.
if [ -z "${DISPLAY:-}" ] && [ "${ZDL_XVFB:-1}" != 0 ] && command -v Xvfb >/dev/null 2>&1; then
  zdl_display_file="$zdl_wine_root/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$zdl_display_file" >/dev/null 2>&1 &
  ZDL_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$zdl_display_file" ] && break
    kill -0 "$ZDL_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$zdl_display_file" ] && kill -0 "$ZDL_XVFB_PID" 2>/dev/null; then
    export DISPLAY=":$(tr -dc 0-9 <"$zdl_display_file")"
  else
    kill "$ZDL_XVFB_PID" 2>/dev/null; wait "$ZDL_XVFB_PID" 2>/dev/null
    unset ZDL_XVFB_PID
  fi
fi

# One wineserver for the whole run, started first so that wineboot and every test program use
# it and no program waits for a server to shut down; it ends with the EXIT trap.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
if ! timeout 120 wineboot -i </dev/null >/dev/null 2>&1; then
  echo "wine-env: wineboot failed for $WINEPREFIX" >&2
  return 1 2>/dev/null || exit 1
fi
# Tahoma and the other wine fonts, so that dialogs measure as they do on Windows.
ln -sf /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
# A crashing program must end, not wait for someone to close wine's crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# All windows inside one wine desktop window: frames and title bars are drawn without a window
# manager, and closing a window does not wait for one.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
if [ -n "${DISPLAY:-}" ]; then
  # The desktop that wineboot started predates the settings above: start afresh, so that the
  # wine desktop window is the one every program runs in.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
fi
# Start wine's own background processes (services, and the desktop when there is a display) now,
# detached from every output: started later by a test program, they would inherit its output
# pipe and hold it open, and ctest would wait for them.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
export ZDL_WINE_READY=1
