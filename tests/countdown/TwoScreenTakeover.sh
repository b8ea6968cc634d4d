#!/usr/bin/env bash
# The countdown takeover on an X server split into two RandR monitors, LEFT and RIGHT, which
# Qt sees as two screens: the takeover covers RIGHT, the main window is moved off it with its
# log line, a click on the takeover reaches the window beneath, the takeover goes and comes
# back with its screen, Esc clears the display choice and the takeover goes. Screenshots of the whole desktop go to the folder given (kept).
# Usage: TwoScreenTakeover.sh <orvelo_two_screen_takeover> <screenshot folder>
set -uo pipefail
program=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
program_pid=
xvfb_pid=
# shellcheck disable=SC2317  # the EXIT trap runs it
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL $*"; status=1; }
ok() { echo "ok   $*"; }

# A free display number; -noreset keeps the monitors when a client (xrandr) disconnects.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 3840x1080x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xrandr -q >/dev/null 2>&1 && break; sleep 0.1; done
xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null || { echo "xrandr failed"; exit 1; }
xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none >/dev/null || { echo "xrandr failed"; exit 1; }
xrandr --listmonitors

"$program" RIGHT "$work/stop" >"$work/out.log" 2>"$work/err.log" &
program_pid=$!
wait_for() {  # wait_for <text>: up to 15 s for the program to say it
  for _ in $(seq 150); do grep -qF "$1" "$work/out.log" "$work/err.log" && return 0; sleep 0.1; done
  return 1
}
wait_for READY || fail "the program never got ready"
import -window root "$shots/takeover-on-right.png"

xdotool mousemove 2200 700 click 1
wait_for "CLICK reached 'Beneath'" && ok "a click on the takeover reaches the window beneath" \
  || fail "the click did not pass through the takeover"
# RIGHT unplugged and plugged in again: the takeover goes and comes back by itself.
xrandr --delmonitor RIGHT
wait_for "TAKEOVER now 1920,0 1920x1080 hidden" && ok "the takeover goes with its screen" \
  || fail "the takeover stayed when its screen went"
xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none
for _ in $(seq 150); do
  [ "$(grep -c "^TAKEOVER now 1920,0 1920x1080 visible" "$work/out.log")" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c "^TAKEOVER now 1920,0 1920x1080 visible" "$work/out.log")" -ge 2 ] \
  && ok "the takeover returns with its screen" || fail "the takeover did not return with its screen"
# Esc with the main window active: the choice is cleared and the takeover hidden.
xdotool key Escape
wait_for "DISPLAY CHOICE 0" && ok "Esc clears the display choice" || fail "Esc did not clear the display choice"
sleep 0.5
import -window root "$shots/after-esc.png"
touch "$work/stop"
wait_for "TAKEOVER at end" || fail "the program did not end"
wait "$program_pid"
program_pid=

cat "$work/out.log"
grep -F "[COUNTDOWN-DISPLAY]" "$work/err.log"
grep -F "[MAIN-WINDOW]" "$work/err.log"
grep -q "^SCREEN LEFT .*frame=0,0 1920x1080" "$work/out.log" && grep -q "^SCREEN RIGHT .*frame=1920,0 1920x1080" \
  "$work/out.log" && ok "Qt sees the two monitors as two screens" || fail "Qt does not see two screens"
grep -q "^TAKEOVER 1920,0 1920x1080 visible" "$work/out.log" && ok "the takeover covers RIGHT" \
  || fail "the takeover is not on RIGHT"
right=$(sed -n 's/^SCREEN RIGHT number=\([0-9]*\) .*/\1/p' "$work/out.log")
expected_lines="[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on RIGHT
[COUNTDOWN-DISPLAY] main window evicted from covered display → LEFT
[COUNTDOWN-DISPLAY] takeover shown on display $right — main window reasserted on LEFT"
[ "$(grep -F "[COUNTDOWN-DISPLAY]" "$work/err.log" | head -3)" = "$expected_lines" ] \
  && ok "the takeover's lines, the eviction's among them" || fail "the takeover's lines differ"
grep -q "^MAIN after [0-9]*,[0-9]* 900x500 visible" "$work/out.log" \
  && [ "$(sed -n 's/^MAIN after \([0-9]*\),.*/\1/p' "$work/out.log")" -lt 1920 ] \
  && ok "the main window moved to LEFT" || fail "the main window did not move to LEFT"
# Moved before the takeover shows: nothing is covered by the countdown yet.
grep -qxF "[MAIN-WINDOW] now on LEFT frame=QRect(510,290 900x500) — program output on none, countdown covers none" \
  "$work/err.log" && ok "the main window's move to LEFT is logged" || fail "no main-window screen line"
grep -q "^TAKEOVER at end .* hidden" "$work/out.log" && ok "the takeover is hidden after Esc" \
  || fail "the takeover is still shown after Esc"
exit $status
