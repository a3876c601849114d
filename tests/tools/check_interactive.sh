#!/usr/bin/env bash
# The interactive screen in an 80 x 24 terminal under tmux: a push of the stick starts a jog on X,
# centring it stops the jog, and quitting puts the terminal back into line mode.
# Exits 77 (skipped) where tmux is not installed.
set -euo pipefail
sim="$1"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

dir="$(mktemp -d)"
session="pendant-sim-test-$$"
export TMUX_TMPDIR="$dir"   # a tmux server of our own, away from the user's
cleanup() {
  tmux kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 || true
  exit 1
}

# Waits up to ten seconds for a pattern on the screen.
wait_for() {
  for _ in $(seq 100); do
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

start

wait_for '^pendant-sim  zdl_pendant'
wait_for 'Ref XY'

# Stick slot 1 forward: X jogs forward at deflection 16 of the full-scale velocity 1000.
tmux send-keys -t "$session" 5
wait_for '^ X +JOG +\+ +516 '
wait_for 'X jog starts, direction \+'

# Centred: the stop requests go out and the host stops the axis.
tmux send-keys -t "$session" Space
wait_for 'X jog ends'
wait_for '^ X +- '

# A keypad button: Ref X on the lower page is host button 1022.
tmux send-keys -t "$session" w
wait_for 'DoButton\(1022\)  Ref X'

tmux send-keys -t "$session" Escape
wait_for 'exit status 0'
wait_for 'interactive session ended'
modes="$(modes_after_exit)"
grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "the terminal was left without line mode: $modes"
grep -qE '(^| )echo( |$)' <<<"$modes" || fail "the terminal was left without echo: $modes"

# Ctrl-C ends the screen the same way and restores the terminal.
tmux kill-session -t "$session"
start
wait_for '^pendant-sim  zdl_pendant'
tmux send-keys -t "$session" C-c
wait_for 'exit status 0'
modes="$(modes_after_exit)"
grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "Ctrl-C left the terminal without line mode: $modes"
echo "interactive: jog started and stopped, button pressed, terminal restored"
