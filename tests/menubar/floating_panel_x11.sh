#!/usr/bin/env bash
# The floating panel's window-manager hints on a real X server: Xvfb with openbox, the real program
# in a throw-away home. The panel opens with the dashboard's Ctrl+Alt+F.
#
#   floating_panel_x11.sh KESTROVA_BINARY
set -u
binary=$(realpath "${1:?kestrova binary}")
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/deps.d/menubar.txt)"; exit 77; }
done

if [ -z "${KESTROVA_PANEL_INSIDE:-}" ]; then
  exec env KESTROVA_PANEL_INSIDE=1 xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$0" "$@"
fi

source "$here/../../tools/desktop/session.sh"
# The GL driver on xcb leaves one allocation in a library unloaded before the leak check can name it,
# with or without the panel; this test is about the window, so leaks are not its business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
openbox >"$work/openbox.log" 2>&1 &
wm=$!
KS_PID=
trap 'kill "$KS_PID" "$wm" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# open_panel N: starts the program, opens the panel, sets PANEL. A loaded machine (the sanitized build
# beside a whole test run) can take many seconds to show it, and a second toggle would close a panel
# that was only slow, so the key goes again only after a long wait; on failure the program is ended.
open_panel() {
  ks_launch "$work/home" "$binary" "$work/run$1.log"
  ks_window || { fail "run $1: no dashboard window"; quit_program; return 1; }
  PANEL=
  local attempt i w
  for attempt in 1 2; do
    xdotool windowfocus "$KS_WINDOW" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+alt+f
    for i in $(seq 1 40); do
      sleep 0.5
      for w in $(xdotool search --pid "$KS_PID" --onlyvisible --name 'Kestrova Monitor' 2>/dev/null); do
        xprop -id "$w" WM_NAME | grep -q '"Kestrova Monitor"' && PANEL=$w
      done
      [ -n "$PANEL" ] && return 0
    done
  done
  fail "run $1: the panel did not open"
  quit_program
  return 1
}

quit_program() {
  kill "$KS_PID" 2>/dev/null
  wait "$KS_PID" 2>/dev/null
}

ks_home "$work/home"
moved=

# Run 1: always on top by default, on every workspace, out of the taskbar; a close request hides it.
if open_panel 1; then
  state=$(xprop -id "$PANEL" _NET_WM_STATE)
  echo "$state" | grep -q _NET_WM_STATE_ABOVE || fail "not above others: $state"
  echo "$state" | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "in the taskbar: $state"
  echo "$state" | grep -q _NET_WM_STATE_SKIP_PAGER || fail "in the pager: $state"
  xprop -id "$PANEL" _NET_WM_DESKTOP | grep -q '= 4294967295' || fail "not on every workspace"
  xwininfo -id "$PANEL" | grep -q 'Width: 320' || fail "not 320 wide"
  xdotool windowmove "$PANEL" 100 120
  sleep 1.5
  moved=$(xwininfo -id "$PANEL" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}')
  # The window manager's close (WM_DELETE_WINDOW), as Alt+F4 on the panel asks for it.
  xdotool windowactivate --sync "$PANEL" 2>/dev/null; sleep 0.3
  xdotool key --clearmodifiers alt+F4
  sleep 1
  ks_alive || fail "a close request ended the program"
  xwininfo -id "$PANEL" >/dev/null 2>&1 || fail "a close request destroyed the panel"
  xwininfo -id "$PANEL" 2>/dev/null | grep -q IsUnMapped || fail "a close request left the panel shown"
  # The same panel comes back on the next toggle.
  xdotool windowfocus "$KS_WINDOW" 2>/dev/null; sleep 0.3
  xdotool key --clearmodifiers ctrl+alt+f; sleep 1.5
  xwininfo -id "$PANEL" 2>/dev/null | grep -q IsViewable || fail "the next toggle did not show the same panel"
  quit_program
fi

# Run 2: the frame comes back where it was left, and with the setting off the panel is not above others.
config=$work/home/config/vond/Kestrova.json
python3 - "$config" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path))
data["floatingAlwaysOnTop"] = False
json.dump(data, open(path, "w"))
PY
if open_panel 2; then
  xprop -id "$PANEL" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && fail "above others with the setting off"
  again=$(xwininfo -id "$PANEL" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}')
  [ -z "$moved" ] || [ "$again" = "$moved" ] || fail "the frame did not survive the run: $moved then $again"
  quit_program
fi

if grep -E -i 'AddressSanitizer|runtime error|qrc:/|\.qml:' "$work"/run*.log; then
  fail "errors in the log"
  cat "$work"/run*.log
fi
[ "$failures" -eq 0 ] && echo "PASS: floating panel hints" 
exit $((failures > 0))
