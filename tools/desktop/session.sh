# Drives the real program on an X display the way a user does: a throw-away home, the agreement
# accepted, keyboard section steps, and the process's own processor time. Sourced by the release smoke
# test and the watching-cost benchmark; needs xdotool and a running X server ($DISPLAY).

# ks_home DIR [reduce]: a fresh home in DIR with the agreement accepted and the welcome done, as a
# returning user's (and motion reduced).
ks_home() {
  local dir=$1 extra=""
  [ "${2:-}" = reduce ] && extra=', "reduceAppMotion": true'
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

# ks_cpu PID: processor seconds (user + system) the process and its waited-for children have used.
ks_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15 + $16 + $17) / hz }' "/proc/$1/stat"; }

# ks_rss PID: resident memory in MiB.
ks_rss() { awk '/^VmRSS:/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"; }
