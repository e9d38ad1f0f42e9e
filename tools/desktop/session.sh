# Drives the real program on an X display the way a user does: a throw-away home, the agreement
# accepted, keyboard section steps, and the process's own processor time. Sourced by the release smoke
# test and the watching-cost benchmark; needs xdotool and a running X server ($DISPLAY).

# ks_home DIR [reduce] [SETTINGS]: a fresh home in DIR with the agreement accepted and the welcome done,
# as a returning user's (and motion reduced); SETTINGS are further JSON members, each led by a comma.
ks_home() {
  local dir=$1 extra=${3:-}
  [ "${2:-}" = reduce ] && extra="$extra"', "reduceAppMotion": true'
  mkdir -p "$dir/config/vond" "$dir/data" "$dir/cache" "$dir/runtime"
  chmod 700 "$dir/runtime"
  # The brief is stored as JSON bytes: {"uses":[],"worries":[],"isComplete":true,"didGuidedPass":true}.
  printf '{"legalAcceptedVersion": "2026-11-13", "userBrief": {"$data": "%s"}%s}\n' \
    "eyJ1c2VzIjpbXSwid29ycmllcyI6W10sImlzQ29tcGxldGUiOnRydWUsImRpZEd1aWRlZFBhc3MiOnRydWV9" "$extra" > "$dir/config/vond/Kestrova.json"
}

# ks_launch DIR BINARY LOG: starts the program in the home DIR; sets KS_PID.
ks_launch() {
  local dir=$1 binary=$2 log=$3
  HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" \
    XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb "$binary" >"$log" 2>&1 &
  KS_PID=$!
}

ks_alive() { kill -0 "$KS_PID" 2>/dev/null; }

# ks_window: waits (up to 20 s) for the dashboard window and gives it the keyboard; sets KS_WINDOW.
ks_window() {
  local i
  for i in $(seq 1 40); do
    KS_WINDOW=$(xdotool search --pid "$KS_PID" --onlyvisible --class kestrova 2>/dev/null | head -n 1)
    [ -n "$KS_WINDOW" ] && break
    sleep 0.5
  done
  [ -n "$KS_WINDOW" ] || return 1
  xdotool windowfocus --sync "$KS_WINDOW" 2>/dev/null || true
  # Without a window manager the first key after focusing is lost; spend it on a lone Shift.
  sleep 1
  xdotool key shift
  sleep 0.5
}

# The dashboard's title is the section on show.
ks_title() { xdotool getwindowname "$KS_WINDOW" 2>/dev/null; }

# ks_next: the menu's Next Section (Ctrl+}); prints the new section (asks twice where a key was lost).
ks_next() {
  local before attempt
  before=$(ks_title)
  for attempt in 1 2; do
    xdotool windowfocus "$KS_WINDOW" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+braceright
    sleep 0.5
    [ "$(ks_title)" != "$before" ] && break
  done
  ks_title
}

# ks_goto NAME: steps through the sections until NAME shows (at most one round).
ks_goto() {
  local i
  for i in $(seq 1 30); do
    [ "$(ks_title)" = "$1" ] && return 0
    ks_next >/dev/null
  done
  return 1
}

# ks_panel: opens the floating panel (the menu's Ctrl+Alt+F) and waits for its window; sets KS_PANEL.
ks_panel() {
  local i
  xdotool windowfocus "$KS_WINDOW" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+alt+f
  for i in $(seq 1 20); do
    KS_PANEL=$(xdotool search --pid "$KS_PID" --onlyvisible --name '.' 2>/dev/null | grep -v -x "$KS_WINDOW" | head -n 1)
    [ -n "$KS_PANEL" ] && return 0
    sleep 0.5
  done
  return 1
}

# ks_benchmark_panel: with the panel's benchmark page stored as its page, arms the fuse and cancels it
# at several panel widths, across the compact and the full layout (the main button is the rail's first
# control, just under the scope picker, at the same place on every width). On failure KS_WHY says why.
KS_PANEL_WIDTHS="330 360 390 420 480"
KS_ARM_X=50
KS_ARM_Y=103
ks_benchmark_panel() {
  local width cycle
  ks_panel || { KS_WHY="the floating panel did not open"; return 1; }
  for width in $KS_PANEL_WIDTHS; do
    xdotool windowsize "$KS_PANEL" "$width" 560 2>/dev/null
    sleep 1
    for cycle in 1 2; do
      xdotool mousemove --window "$KS_PANEL" "$KS_ARM_X" "$KS_ARM_Y" click 1
      sleep 1.5
      xdotool mousemove --window "$KS_PANEL" "$KS_ARM_X" "$KS_ARM_Y" click 1
      sleep 1
      ks_alive || { KS_WHY="the program died arming the floating benchmark page at $width px"; return 1; }
    done
  done
  xdotool mousemove 0 0
  xdotool key --clearmodifiers ctrl+alt+f
}

# ks_click_shows X Y WHAT: clicks the floating panel at X,Y and fails (KS_WHY says why) unless the pixels
# around the click change, so a choice the model takes but the panel does not draw is caught.
ks_click_shows() {
  local before after status
  before=$(mktemp) after=$(mktemp)
  xdotool mousemove --window "$KS_PANEL" "$1" "$2"
  sleep 0.8
  xwd -silent -id "$KS_PANEL" >"$before" 2>/dev/null
  xdotool click 1
  sleep 1.2
  xwd -silent -id "$KS_PANEL" >"$after" 2>/dev/null
  python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_region_differs.py" "$before" "$after" "$1" "$2" 12
  status=$?
  rm -f "$before" "$after"
  [ $status -eq 0 ] || KS_WHY="clicking $3 on the floating panel left its pixels as they were"
  return $status
}

# ks_panel_clicks: on the panel at its default 320 x 400, one chip and one segment of each page: the CPU scope
# chip and the Monitor page segment on the benchmark page, the Processes chip and the Benchmark segment on the
# monitor page. Each choice is put back after it is checked. On failure KS_WHY says why.
ks_panel_clicks() {
  sleep 1
  KS_PANEL=$(xdotool search --pid "$KS_PID" --onlyvisible --name '.' 2>/dev/null | grep -v -x "$KS_WINDOW" | head -n 1)
  if [ -z "$KS_PANEL" ]; then
    # Without a window manager the first key after the dashboard takes the focus back is lost.
    xdotool windowfocus --sync "$KS_WINDOW" 2>/dev/null || true
    sleep 1
    xdotool key shift
    sleep 0.5
    ks_panel || { KS_WHY="the floating panel did not open"; return 1; }
  fi
  xdotool windowsize "$KS_PANEL" 320 400 2>/dev/null
  sleep 1
  ks_click_shows 67 70 "the CPU scope chip" || return 1
  ks_click_shows 27 70 "the All scope chip" || return 1
  ks_click_shows 241 368 "the Monitor page segment" || return 1
  ks_click_shows 77 368 "the Processes chip" || return 1
  ks_click_shows 77 368 "the Processes chip again" || return 1
  ks_click_shows 287 368 "the Benchmark page segment" || return 1
  xdotool mousemove 0 0
  xdotool key --clearmodifiers ctrl+alt+f
}

# ks_cpu PID: processor seconds (user + system) the process and its waited-for children have used.
ks_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15 + $16 + $17) / hz }' "/proc/$1/stat"; }

# ks_rss PID: resident memory in MiB.
ks_rss() { awk '/^VmRSS:/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"; }
