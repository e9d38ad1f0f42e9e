#!/usr/bin/env bash
# Every file the program keeps, damaged in every way that once hung, crashed or reset it, under the release
# program as users run it. The list of files comes from the program's own table (kestrova-probe
# --state-files), so a store added there is tried here too. For each file and each kind of damage, a copy of
# a home that a first launch filled is damaged at that one file, and the real `kestrova` starts in it on a
# display and a session bus of its own: its window must show, SIGTERM must end it with status 0, the
# damaged file must be kept beside it (NAME.corrupt), the journal must name the file and the reason, and
# every other file must still read as it did. The launches run side by side.
#
#   hostile_state_smoke.sh RELEASE_BUILD_DIR      (KESTROVA_HOSTILE_JOBS=n launches at once, default 6)
set -u
release=$(cd "${1:?release build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
binary=$release/src/app/kestrova
probe=$release/tools/kestrova-probe/kestrova-probe
for f in "$binary" "$probe"; do
  [ -x "$f" ] || { echo "FAIL: $f is missing: build the release preset first (make test does)"; exit 1; }
done
for tool in Xvfb xdotool dbus-run-session python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
jobs=${KESTROVA_HOSTILE_JOBS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export binary probe here work

# home_env DIR: the throw-away home's XDG folders, as ks_launch sets them.
home_env() {
  echo HOME="$1" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache" XDG_RUNTIME_DIR="$1/runtime"
}
export -f home_env

# One launch on a display of its own: `launch DIR LOG` waits for the window, then ends the program with
# SIGTERM; prints "window SECONDS", "quit SECONDS STATUS" or what went wrong.
launch() {
  local dir=$1 log=$2 fdfile display xvfb started status
  fdfile=$(mktemp "$dir/.display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
  display=:$(tr -d '\n' <"$fdfile")
  if [ "$display" = ":" ]; then echo "no display"; kill "$xvfb" 2>/dev/null; return 1; fi
  DISPLAY=$display dbus-run-session -- bash -c '
    source "$here/../../tools/desktop/session.sh"
    started=$(date +%s.%N)
    ks_launch "$1" "$binary" "$2"
    if ks_window; then
      echo "window $(awk -v a="$started" -v b="$(date +%s.%N)" "BEGIN { printf \"%.1f\", b - a }")"
    else
      echo "no window"
    fi
    if ks_alive; then
      t=$(date +%s.%N)
      kill -TERM "$KS_PID"
      for i in $(seq 1 20); do ks_alive || break; sleep 0.25; done
      if ks_alive; then echo "no quit"; kill -KILL "$KS_PID"; fi
      wait "$KS_PID"; status=$?
      echo "quit $(awk -v a="$t" -v b="$(date +%s.%N)" "BEGIN { printf \"%.1f\", b - a }") $status"
    else
      wait "$KS_PID"; echo "died $?"
    fi' _ "$dir" "$log" 2>>"$dir/.session.log"
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
export -f launch

# The template: a returning user's home (agreement accepted, welcome done) and whatever a first launch
# writes into it, plus empty histories where a launch writes none.
template=$work/template
source "$here/../../tools/desktop/session.sh"
ks_home "$template" "" ', "uiDensity": "compact"'
env $(home_env "$template") "$probe" --state-files >"$work/files.tsv" || { echo "FAIL: kestrova-probe --state-files"; exit 1; }
[ -s "$work/files.tsv" ] || { echo "FAIL: the program names no state files"; exit 1; }
first=$(launch "$template" "$work/template.log")
echo "first launch: $first"
case "$first" in *"window"*"quit"*" 0") ;; *) echo "FAIL: the first launch did not run cleanly"; exit 1 ;; esac
# The histories hold lists; a launch without measurements or runs writes none.
for name in storage-history.json benchmark-history.json; do
  path=$(grep -m 1 "/$name"$'\t' "$work/files.tsv" | cut -f1)
  [ -n "$path" ] && [ ! -e "$path" ] && echo '[]' >"$path"
done

# damage KIND PATH FORM: turns the file at PATH into the damaged case.
damage() {
  local kind=$1 path=$2
  mkdir -p "$(dirname "$path")"
  case $kind in
    fifo) rm -rf "$path"; mkfifo "$path" ;;
    devzero) rm -rf "$path"; ln -s /dev/zero "$path" ;;
    sparse) rm -rf "$path"; truncate -s 2G "$path" ;;
    folder) rm -rf "$path"; mkdir -p "$path/inside" ;;
    deep) python3 -c 'import sys; n=300000; sys.stdout.write("{\"a\": " + "["*n + "]"*n + "}")' >"$path" ;;
    overflow) python3 - "$path" <<'PY' ;;
import json, os, sys
p = sys.argv[1]
doc = json.load(open(p)) if os.path.isfile(p) else {}
if isinstance(doc, dict): doc["zz"] = "@N@"
elif doc and isinstance(doc[0], dict): doc[0]["zz"] = "@N@"
else: doc.append("@N@")
open(p, "w").write(json.dumps(doc).replace('"@N@"', "1e999"))
PY
    truncated) [ -s "$path" ] || echo '[{"a": 1}]' >"$path"; head -c $(( $(stat -c %s "$path") / 2 )) "$path" >"$path.cut"; mv "$path.cut" "$path" ;;
    wrongroot) echo '"not a record"' >"$path" ;;
    brief) python3 - "$path" <<'PY' ;;
import base64, json, sys
p = sys.argv[1]
doc = json.load(open(p))
n = 200000
doc["userBrief"] = {"$data": base64.b64encode(('{"uses":' + "[" * n + "]" * n + "}").encode()).decode()}
open(p, "w").write(json.dumps(doc))
PY
  esac
}
export -f damage

# sound PATH: prints how a sound store reads (its JSON's top-level type and, for the settings, the kept
# keys), or "missing".
sound() {
  python3 - "$1" <<'PY'
import json, os, sys
p = sys.argv[1]
if not os.path.isfile(p) or os.path.islink(p): print("missing"); sys.exit()
try: doc = json.load(open(p))
except Exception as e: print("unreadable"); sys.exit()
if isinstance(doc, dict) and "legalAcceptedVersion" in doc:
    print("settings", doc.get("legalAcceptedVersion"), doc.get("uiDensity"))
else: print(type(doc).__name__)
PY
}
export -f sound

# case KIND PATH FORM: one launch; prints "ok ..." or "FAIL ...".
one() {
  local kind=$1 path=$2 name dir rel target verdict result journal why other before after
  name=$(basename "$path")
  dir=$(mktemp -d "$work/case.XXXXXX")
  cp -a "$template/." "$dir/"
  rm -rf "${dir:?}/runtime/"* "$dir"/.display.*
  rel=${path#"$template"/}
  target=$dir/$rel
  # The other stores as the first launch left them (one it never wrote may appear meanwhile).
  : >"$dir/.before"
  while IFS=$'\t' read -r p f c; do
    [ "$p" != "$path" ] && [ "$f" = json ] || continue
    before=$(sound "$dir/${p#"$template"/}")
    [ "$before" = missing ] || echo "$p $before" >>"$dir/.before"
  done <"$work/files.tsv"
  damage "$kind" "$target"
  result=$(launch "$dir" "$dir/kestrova.log")
  verdict=ok
  case "$result" in *"window "*) ;; *) verdict="FAIL no window:" ;; esac
  case "$result" in *"quit "*" 0") ;; *) verdict="FAIL no clean quit:" ;; esac
  if [ ! -e "$target.corrupt" ] && [ ! -L "$target.corrupt" ]; then verdict="FAIL not kept aside:"; fi
  journal=$(cat "$dir"/data/Kestrova/Diagnostics/errors.log 2>/dev/null)
  why=$(grep -o -E "$name (could not be read|was partly damaged) \([^)]*\)+" <<<"$journal" | head -n 1)
  [ -n "$why" ] || verdict="FAIL the journal does not say why:"
  while read -r p before; do
    after=$(sound "$dir/${p#"$template"/}")
    [ "$after" = "$before" ] || verdict="FAIL $(basename "$p") changed ($before -> $after):"
  done <"$dir/.before"
  grep -q -E 'SIGSEGV|AddressSanitizer|bad_alloc|terminate called' "$dir/kestrova.log" && verdict="FAIL crashed:"
  echo "$verdict $kind $name [$(tr '\n' ' ' <<<"$result")] $why"
  [ "${verdict%% *}" = ok ] && rm -rf "$dir"
}
export -f one
export template

cases=$work/cases
: >"$cases"
while IFS=$'\t' read -r path form cap; do
  kinds="fifo devzero sparse folder"
  [ "$form" = json ] && kinds="$kinds deep overflow truncated wrongroot"
  for kind in $kinds; do echo "$kind $path" >>"$cases"; done
  [ "$(basename "$path")" = Kestrova.json ] && echo "brief $path" >>"$cases"
done <"$work/files.tsv"

xargs -P "$jobs" -L 1 bash -c 'one "$@"' _ <"$cases" >"$work/results" 2>&1
sort "$work/results"
total=$(wc -l <"$cases")
passed=$(grep -c '^ok ' "$work/results")
echo "hostile state files: $passed of $total launches passed"
[ "$passed" -eq "$total" ]
