#!/usr/bin/env bash
# A save of the native build, live while the Windows build under wine opens the same profile: the
# Windows program cannot see the native process, only the lock its save holds on the new file, and
# must leave that file alone; once the lock is gone the file is a leftover, and the next open
# removes it. The native side is a process that holds the new file's lock as the native build's
# save does (an open file description lock on the byte platform/file_system.h names, kHeldByte).
#   check_live_save_across_builds.sh WINE-RUN ZDL-SETTINGS-EXE
set -euo pipefail
[ $# = 2 ] || { echo "usage: $0 WINE-RUN ZDL-SETTINGS-EXE" >&2; exit 2; }
wine_run="$1"
exe="$2"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir
holder=""
at_exit() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
}
# Relative names only: under wine the folder is the current drive's.
cd "$dir"

held=".p.xml.zdl-0.tmp"
printf '<profile><Host/></profile>\n' >p.xml
printf '<profile><Host/><ZdlVrk420>' >"$held"
mkfifo ready
# F_OFD_SETLK is 37 on Linux; struct flock: type, whence, start, length, pid.
perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or die; my $lock = pack("s s x4 q q l x4", F_WRLCK, SEEK_SET, 0x7FFFFFF0, 1, 0); fcntl($f, 37, $lock) or die "lock: $!"; open(my $r, ">", "ready") or die; print $r "held\n"; close $r; sleep 120;' "$held" &
holder=$!
read -r -t 30 word <ready || fail "the native holder did not take its lock"
[ "$word" = held ] || fail "the native holder said '$word'"

"$wine_run" "$exe" check p.xml >out 2>err || fail "check failed: $(cat out err)"
[ -f "$held" ] || fail "the Windows build removed a live native save's new file"

kill "$holder"
wait "$holder" 2>/dev/null || true
holder=""
"$wine_run" "$exe" check p.xml >out 2>err || fail "check failed: $(cat out err)"
[ ! -e "$held" ] || fail "the new file of a save that ended was not removed"
echo "live save across builds: the native save's new file kept while held, removed after"
