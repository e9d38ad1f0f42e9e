#!/usr/bin/env bash
# The release program as users run it: the real `kestrova` on Xvfb (xcb) with a throw-away home and the
# agreement accepted walks every section, its window resized back and forth between the smallest and a large
# size while the section's monitors publish; arms and cancels the floating panel's benchmark page at several
# panel widths; clicks a chip and a segment on each of the panel's pages and checks that what it draws there
# changes; stays a minute on Overview and a minute on CPU, and must still be running with no heap, QML,
# binding or layout error in its log; then the release `kestrova-shot` renders every page. Debug sanitizer
# runs and single offscreen frames miss what only time and the release allocator show.
#
#   release_smoke.sh RELEASE_BUILD_DIR      (KESTROVA_SMOKE_DWELL=seconds shortens the two long stays,
#                                            KESTROVA_SMOKE_RESIZE=seconds the resizing on each section)
set -u
release=$(cd "${1:?release build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
binary=$release/src/app/kestrova
shot=$release/tools/kestrova-shot/kestrova-shot
for f in "$binary" "$shot"; do
  [ -x "$f" ] || { echo "FAIL: $f is missing: build the release preset first (make test does)"; exit 1; }
done

# A display and a session bus of its own, so nothing of the desktop or of other tests is reached.
if [ -z "${KESTROVA_SMOKE_INSIDE:-}" ]; then
  exec env KESTROVA_SMOKE_INSIDE=1 xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- bash "$0" "$@"
fi

source "$here/../../tools/desktop/session.sh"
dwell=${KESTROVA_SMOKE_DWELL:-60}
resizing=${KESTROVA_SMOKE_RESIZE:-8}
work=$(mktemp -d)
trap 'kill "$KS_PID" 2>/dev/null; rm -rf "$work"' EXIT
log=$work/kestrova.log
# What a passing run says is kept where `make test` shows it after the run (ctest hides passing output).
summary=${KESTROVA_SMOKE_SUMMARY:-/dev/null}
: >"$summary"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What a broken heap or a broken view leaves in the log.
bad_lines() {
  grep -E -i 'double free|malloc\(\)|free\(\)|corrupted|AddressSanitizer|segmentation fault|SIGSEGV|stack smashing|qrc:/|\.qml:|TypeError|ReferenceError|Binding loop|Polish loop|Unable to assign|Cannot assign|is not a type' "$1"
}

# stay SECONDS WHAT: watches the program for that long.
stay() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    ks_alive || { fail "the program died on $2"; return 1; }
    sleep 2
  done
}

# resize SECONDS WINDOW WHAT W1 H1 W2 H2: sizes the window back and forth for that long, a size every
# fifth of a second, as a user dragging its corner does, then leaves it at the first size.
resize() {
  local end=$((SECONDS + $1)) window=$2
  while [ $SECONDS -lt $end ]; do
    ks_alive || { fail "the program died while resizing $3"; return 1; }
    xdotool windowsize "$window" "$4" "$5" 2>/dev/null
    sleep 0.2
    xdotool windowsize "$window" "$6" "$7" 2>/dev/null
    sleep 0.2
  done
  xdotool windowsize "$window" "$4" "$5" 2>/dev/null
  sleep 0.5
  ks_alive || { fail "the program died while resizing $3"; return 1; }
}

ks_home "$work/home" "" ', "floatingPage": "benchmark"'
ks_launch "$work/home" "$binary" "$log"
if ! ks_window; then
  fail "no dashboard window came up"
else
  # Every section once round, by the menu's Next Section, each resized for a while as it publishes.
  first=$(ks_title)
  walked=("$first")
  for i in $(seq 1 30); do
    stay 2 "${walked[-1]}" || break
    resize "$resizing" "$KS_WINDOW" "${walked[-1]}" 1400 900 840 540 || break
    title=$(ks_next)
    [ "$title" = "$first" ] && break
    walked+=("$title")
  done
  echo "walked ${#walked[@]} sections: ${walked[*]}" | tee -a "$summary"
  [ ${#walked[@]} -ge 21 ] || fail "the walk reached only ${#walked[@]} sections"
  if ks_alive; then
    xdotool windowsize "$KS_WINDOW" 1100 700 2>/dev/null
    if ks_benchmark_panel; then
      echo "armed and cancelled the floating benchmark page at $KS_PANEL_WIDTHS px" | tee -a "$summary"
    else
      fail "$KS_WHY"
    fi
    if ks_alive && ks_panel_clicks; then
      echo "a chip and a segment clicked on each floating page changed what the panel shows" | tee -a "$summary"
    else
      fail "$KS_WHY"
    fi
  fi
  for section in Overview CPU; do
    if ks_alive && ks_goto "$section"; then
      stay "$dwell" "$section"
    else
      ks_alive && fail "could not reach $section"
    fi
  done
  ks_alive && echo "resident memory after the walk: $(ks_rss "$KS_PID") MiB" | tee -a "$summary"
fi

if ks_alive; then
  kill -TERM "$KS_PID"
  for i in $(seq 1 20); do ks_alive || break; sleep 0.5; done
  ks_alive && fail "the program did not quit on SIGTERM"
  wait "$KS_PID"; status=$?
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
else
  wait "$KS_PID"; echo "exit status $?"
fi
if bad_lines "$log" >/dev/null; then
  fail "errors in the program's log:"
  bad_lines "$log" | head -n 20
fi

# Every page of the screenshot tool, offscreen, each in a fresh home; any QML warning fails it. The Benchmark
# page runs real memory benchmarks first, which take minutes on a loaded machine.
pages=$(QT_QPA_PLATFORM=offscreen "$shot" --list 2>/dev/null | cut -f1)
[ -n "$pages" ] || fail "kestrova-shot lists no pages"
render() {
  local page=$1 home
  home=$(mktemp -d "$work/shot.XXXXXX")
  local what=(--section "$page")
  [ "$page" = gallery ] && what=(--gallery)
  if ! HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen timeout 300 "$shot" "${what[@]}" \
      --out "$home/$page.png" >"$home/log" 2>&1; then
    echo "FAIL: kestrova-shot --section $page:"; tail -n 5 "$home/log"; return 1
  fi
}
export -f render
export work shot
printf '%s\n' $pages | xargs -P 4 -I{} bash -c 'render "$1" || echo BAD' _ {} >"$work/shots.log" 2>&1
grep -v '^BAD$' "$work/shots.log"
broken=$(grep -c '^BAD$' "$work/shots.log")
[ "$broken" -eq 0 ] || fail "$broken pages did not render"
echo "rendered $(printf '%s\n' $pages | wc -l) pages"

if [ $failures -eq 0 ]; then
  echo "release smoke: passed" | tee -a "$summary"
  exit 0
fi
echo "release smoke: $failures failures"
exit 1
