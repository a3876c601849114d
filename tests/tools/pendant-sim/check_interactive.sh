#!/usr/bin/env bash
# The interactive screen in an 80 x 24 terminal under tmux: the input lines as lamps with their
# port and pin, a push of the stick starts a jog on X, centring it stops the jog, a button acts,
# a host pause is shown, too small a terminal is told and pauses the session, quitting puts the
# terminal back into line mode, the keypad's captions use a wider terminal's width, and the
# session's recording replays to the live timeline.
# Exits 77 (skipped) where tmux is not installed.
set -euo pipefail
sim="$1"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir
session="pendant-sim-test-$$"
export TMUX_TMPDIR="$dir"   # a tmux server of our own, away from the user's
at_exit() {
  tmux kill-server 2>/dev/null || true
}

# fail, with the screen as it stands.
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 || true
  exit 1
}

# Waits up to thirty seconds for a pattern on the screen (a bound for a busy machine, not a pace).
wait_for() {
  for _ in $(seq 300); do
    if tmux capture-pane -p -t "$session" | grep -qE "$1"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# After the program the shell prints the status and the terminal's modes, and then a last line of
# its own: the checks wait for that line, so that they never race the shell.
start() {
  tmux new-session -d -s "$session" -x 80 -y 24 \
    "'$sim' --interactive $*; echo \"exit status \$?\"; echo \"modes: \$(stty -a | tr ' ' '\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\n' ' ')\"; echo 'shell done'; sleep 30"
}

# The modes the shell found once the program had ended.
modes_after_exit() {
  wait_for '^shell done'
  tmux capture-pane -p -t "$session" | grep '^modes: '
}

start --record "'$dir/rec.txt'" --json-file "'$dir/live.jsonl'"

wait_for '^pendant-sim  zdl_pendant'
wait_for 'Ref XY'
# The six input lines as lamps, with the port and pin of the connection in the profile.
wait_for '^lines +\[ \]0 P2\.13 +\[ \]1 P2\.10 +\[ \]2 P2\.9 +\[ \]3 P2\.15 +\[ \]4 P2\.11 +\[ \]5 P2\.12'

# Stick slot 1 forward: X jogs forward at deflection 16 of the full-scale velocity 1000; the lamp
# of bit 4 lights for code 16, which in stick mode is the deflection.
tmux send-keys -t "$session" 5
wait_for '^jog +\+516 '
wait_for 'X jog starts, direction \+'
wait_for '^code 16: deflection 16 of 31 .* STICK  '
wait_for '\[\*\]4 P2\.11'

# Centred: the stop requests go out and the host stops the axis.
tmux send-keys -t "$session" Space
wait_for 'X jog ends'
wait_for '^jog +- '

# A keypad button: Ref X on the lower page is host button 1022; the host sends X home.
tmux send-keys -t "$session" w
wait_for 'DoButton\(1022\)  Ref X'
wait_for '^position +0\.0000 '

# The host pauses its Update calls.
tmux send-keys -t "$session" p
wait_for 'the host calls no Update for 1000 ms'
wait_for 'the host calls Update again'

# Too small a terminal is told and pauses the session and the host: a key is not taken, and the
# virtual clock stands (the time told before and after the key is the same). Back to a larger
# one, the screen is whole again and the session goes on.
tmux resize-window -t "$session" -x 70 -y 20
wait_for '^terminal too small: 70 x 20; pendant-sim needs 80 x 24'
wait_for '^the session and the host are paused at [0-9]+\.[0-9]{3} s'
paused="$(tmux capture-pane -p -t "$session" | grep -oE 'paused at [0-9.]+ s')"
tmux send-keys -t "$session" e
wait_for "^key 'e' not taken while paused"
screen="$(tmux capture-pane -p -t "$session")"
grep -qF "$paused" <<<"$screen" || fail "the clock ran on while paused: $paused before the key"
tmux resize-window -t "$session" -x 100 -y 30
wait_for '^pendant-sim  zdl_pendant'
wait_for 'DoButton\(1022\)  Ref X'
# At 100 columns the keypad's columns share the width: every caption of the factory layout whole.
wait_for '^.{82}time '
top="$(tmux capture-pane -p -t "$session" | sed '/^---/q')"
! grep -qF '~' <<<"$top" || fail "a caption is cut short at 100 columns: $(grep -F '~' <<<"$top")"
tmux send-keys -t "$session" Tab
wait_for 'Anti-dive enabled toggle'
top="$(tmux capture-pane -p -t "$session" | sed '/^---/q')"
! grep -qF '~' <<<"$top" || fail "a caption of the upper page is cut short at 100 columns: $(grep -F '~' <<<"$top")"
tmux send-keys -t "$session" Tab

tmux send-keys -t "$session" Escape
wait_for 'exit status 0'
wait_for 'interactive session ended'
modes="$(modes_after_exit)"
grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "the terminal was left without line mode: $modes"
grep -qE '(^| )echo( |$)' <<<"$modes" || fail "the terminal was left without echo: $modes"

# The recording replays to the live timeline, event for event, the operator's own included: its
# header's check command, run as it stands, passes. The key taken while paused is not in it.
[ -s "$dir/rec.txt" ] || fail "no recording was written"
grep -q '"event":"pendant","action":"stick"' "$dir/live.jsonl" || fail "the live timeline lacks the operator's steps"
! grep -q '"source":"[0-9]*ms press Ref Y' "$dir/live.jsonl" || fail "the key pressed while paused was taken"
replay="$(sed -n 's/^# Replay: //p' "$dir/rec.txt")"
check="$(sed -n '/^# Check it against the live timeline/{n;s/^#   //p}' "$dir/rec.txt")"
[ -n "$replay" ] && [ -n "$check" ] || fail "the recording's header lacks its commands: $(head -5 "$dir/rec.txt")"
(cd "$dir" && PATH="$(dirname "$sim"):$PATH" eval "$check") >"$dir/replay.out" 2>"$dir/replay.err" ||
  fail "the replay does not check against the live timeline: $(cat "$dir/replay.err"); recording: $(cat "$dir/rec.txt")"
grep -q 'events as reviewed' "$dir/replay.err" || fail "the check said nothing: $(cat "$dir/replay.err")"
grep -q '"event":"jog-start"' "$dir/live.jsonl" || fail "the live session has no jog"

# Ctrl-C ends the screen the same way and restores the terminal. The second session starts before
# the first is killed: killing a server's last session ends the server, and a client that reaches
# it while it shuts down is told "server exited unexpectedly".
first="$session"
session="$session-ctrl-c"
start
tmux kill-session -t "$first"
wait_for '^pendant-sim  zdl_pendant'
tmux send-keys -t "$session" C-c
wait_for 'exit status 0'
modes="$(modes_after_exit)"
grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "Ctrl-C left the terminal without line mode: $modes"
echo "interactive: lamps, jog started and stopped, button pressed, pause, resize, terminal restored, recording replayed"
