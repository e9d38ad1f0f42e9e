#!/usr/bin/env bash
# Fails on a seam between subsystems that the compiler and qmllint cannot check: a QObject* or QtObject
# property, a service held in a QML var, or a member reached by a name looked up at run time (property("…"),
# setProperty("…"), invokeMethod by name, SIGNAL("…"), indexOfSignal/indexOfMethod). Each use that stays
# is listed in untyped-allowed.txt with its reason; a listed use that is gone must leave the list too.
#   untyped.sh SOURCE_DIR
set -u
root=$1
allowed="$root/tests/lint/untyped-allowed.txt"
services='onboarding|legal|health|monitor|disk|network|packets|cache|launchItems|sensors|power|diskIO|drives|storage|reclaimer|uninstaller|alerts|advisor|login|processManager|memoryCleaner|appState|tracer|audio|displays|tokens|sources|providerUsage|apiFlow|fleet|broadcaster|updater|benchmarks|rig|metricHistory|ledger|cleaner|watchdog|history|defaults'
pattern='Q_PROPERTY\(QObject ?\*|property QtObject|property var ('"$services"')\b|[^A-Za-z_]property\("|setProperty\("|invokeMethod\([^,]+, *"|SIGNAL\(|SLOT\(|indexOfSignal\(|indexOfMethod\('

cd "$root" || exit 2
found=$(grep -rnE "$pattern" src --include='*.h' --include='*.cpp' --include='*.qml' |
  sed -E 's/^([^:]+):[0-9]+:[[:space:]]*/\1: /; s/[[:space:]]+$//' | sort -u)
listed=$(sed -E -e '/^#/d' -e 's/[[:space:]]+#.*$//' -e '/^[[:space:]]*$/d' "$allowed" | sort -u)

new=$(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$listed") | sed '/^$/d')
gone=$(comm -13 <(printf '%s\n' "$found") <(printf '%s\n' "$listed") | sed '/^$/d')
status=0
if [ -n "$new" ]; then
  echo "Untyped seams not in tests/lint/untyped-allowed.txt (type them, or list them with a reason):"
  printf '  %s\n' "$new"
  status=1
fi
if [ -n "$gone" ]; then
  echo "Listed in tests/lint/untyped-allowed.txt but no longer in the code (remove the line):"
  printf '  %s\n' "$gone"
  status=1
fi
[ $status -eq 0 ] && echo "untyped: $(printf '%s\n' "$found" | sed '/^$/d' | wc -l) listed uses, no new one"
exit $status
