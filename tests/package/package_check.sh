#!/usr/bin/env bash
# The Debian package as a user installs it: built by `make package` from the release build, it passes
# lintian without errors, its desktop entry and AppStream data validate, it holds the program, its entry,
# its metadata and its icons (and no developer tool), and the program unpacked from it starts on Xvfb with
# its icon on its window, as the application its entry names, and quits cleanly on SIGTERM.
#
#   package_check.sh RELEASE_BUILD_DIR VERSION
set -u
release=$(cd "${1:?release build folder}" && pwd)
version=${2:?version}
here=$(cd "$(dirname "$0")" && pwd)
deb=$release/kestrova_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: $deb is missing: run make package (make test does)"; exit 1; }

if [ -z "${KESTROVA_PACKAGE_INSIDE:-}" ]; then
  exec env KESTROVA_PACKAGE_INSIDE=1 xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- bash "$0" "$@"
fi

source "$here/../../tools/desktop/session.sh"
work=$(mktemp -d)
trap 'kill "$KS_PID" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "Depends: $(dpkg-deb -f "$deb" Depends)"
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries come from the binary itself; the QML modules and the platform plugins from our list.
for p in libqt6gui6 libqt6quick6 libc6 qml6-module-qtquick-controls qml6-module-qtquick-shapes qt6-qpa-plugins \
         fonts-roboto-unhinted; do
  grep -q -E "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
done

# lintian: warnings are allowed, errors are not.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
cat "$work/lintian.txt"
grep -q '^E: ' "$work/lintian.txt" && fail "lintian reports errors"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
share=$root/usr/share
entry=$share/applications/com.vond.Kestrova.desktop
metainfo=$share/metainfo/com.vond.Kestrova.metainfo.xml
for f in "$root/usr/bin/kestrova" "$entry" "$metainfo" "$share/icons/hicolor/scalable/apps/com.vond.Kestrova.svg" \
         "$share/doc/kestrova/copyright" "$share/doc/kestrova/changelog.gz"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$root"}"
done
# Each PNG is the size its folder names (the width and height of its IHDR header).
for size in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x${size}/apps/com.vond.Kestrova.png
  if [ -f "$png" ]; then
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$w x $h" = "$size x $size" ] || fail "${png#"$root"} is $w x $h"
  else
    fail "the package lacks ${png#"$root"}"
  fi
done
# The program is the only executable: the developer tools stay out.
extra=$(cd "$root/usr/bin" && ls | grep -v -x kestrova)
[ -z "$extra" ] || fail "the package installs developer tools: $extra"

desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
grep -q -x "Exec=kestrova" "$entry" || fail "the entry does not start kestrova"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")

# The unpacked program, as a user starts it from the menu.
ks_home "$work/home"
ks_launch "$work/home" "$root/usr/bin/kestrova" "$work/kestrova.log"
if ks_window; then
  xprop -id "$KS_WINDOW" WM_CLASS | grep -q "\"$wm_class\"" || fail "the window's WM_CLASS is not $wm_class"
  # _NET_WM_ICON holds each size as its width and height, then its pixels; the smallest comes first.
  icon=$(xprop -id "$KS_WINDOW" -notype 32c _NET_WM_ICON)
  grep -q -E '^_NET_WM_ICON = 16, 16, ' <<<"$icon" || fail "the window has no icon: ${icon:0:120}"
else
  fail "no window showed"
fi
kill -TERM "$KS_PID"
for _ in $(seq 1 40); do ks_alive || break; sleep 0.25; done
if ks_alive; then
  fail "the program ignored SIGTERM"
else
  wait "$KS_PID"
  status=$?
  [ "$status" -eq 0 ] || fail "the program exited with $status on SIGTERM"
fi
[ "$failures" -eq 0 ] || { echo "--- program log"; cat "$work/kestrova.log"; exit 1; }
echo "The package checks passed."
