#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine: what the package
# holds and declares, an install with its dependencies, the installed tool
# and program (demo devices, on a private X server), then the removal, after
# which nothing of the package may be left. It installs into /usr, so it is
# not part of the test suite; run it as root (or a user with sudo).
#
# SCREENSHOT=FILE keeps a picture of the installed program's window.
#
# The whole run holds the build lock (/tmp/brom-build.lock), as every build
# on this machine does.
set -euo pipefail
cd "$(dirname "$0")/.."
LOCK=/tmp/brom-build.lock
if [ -z "${BROM_PACKAGE_CHECK_LOCKED:-}" ]; then
  BROM_PACKAGE_CHECK_LOCKED=1 exec flock "$LOCK" "$0" "$@"
fi
BUILD=${BUILD:-build/release}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s ==\n' "$*"; }
fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scripts/deps.sh

step "Build and cpack -G DEB"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev >/dev/null
cmake --build "$BUILD" -j2
rm -f "$BUILD"/brommelivantos_*.deb
(cd "$BUILD" && cpack -G DEB)
deb=$(ls "$BUILD"/brommelivantos_*.deb)
echo "package: $deb ($(du -h "$deb" | cut -f1))"

step "What the package declares (dpkg-deb -I)"
dpkg-deb -I "$deb" | tee "$work/info"
for field in "Package: brommelivantos" "Architecture: amd64" "Depends: .*xdg-utils" \
  "Depends: .*libqt6widgets6" "Depends: .*libpulse0" "Depends: .*libudev1" \
  "Recommends: .*pipewire-bin" " postinst" " postrm"; do
  grep -q -- "$field" "$work/info" || fail "dpkg-deb -I shows no '$field'"
done

step "What the package holds (dpkg-deb -c)"
dpkg-deb -c "$deb" >"$work/contents"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/paths"
wc -l <"$work/paths" | xargs echo "entries:"
for path in /usr/bin/brommelivantos /usr/bin/brommelivantos-ctl /usr/bin/brommelivantos-audio-capture \
  /usr/lib/brommelivantos/SDK/libosConfLib.so /usr/share/brommelivantos/skin/res.xml \
  /usr/share/brommelivantos/skin/setwnd.xml /usr/share/brommelivantos/skin/lan_en.xml \
  /usr/share/brommelivantos/DefaultData/mouse.Json /usr/share/brommelivantos/Font/NotoSansThai-Regular.ttf \
  /usr/lib/udev/rules.d/70-brommelivantos.rules /usr/share/applications/brommelivantos.desktop \
  /usr/share/metainfo/io.brommelivantos.brommelivantos.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/brommelivantos.png \
  /usr/share/icons/hicolor/128x128/apps/brommelivantos.png \
  /usr/share/icons/hicolor/256x256/apps/brommelivantos.png; do
  grep -qx -- "$path" "$work/paths" || fail "the package has no $path"
  echo "has $path"
done
if grep -E 'skinshot|appshot|appmeasure|skinart|/test_|bench_|brom-metainfo|/demo' "$work/paths"; then
  fail "the package holds developers' programs or demo data (above)"
fi
grep -E '/usr/share/brommelivantos/Font/' "$work/contents" || true

step "Install (dpkg -i, apt-get -f install)"
if [ -e /usr/bin/brommelivantos ] && ! dpkg -S /usr/bin/brommelivantos 2>/dev/null | grep -q '^brommelivantos:'; then
  fail "/usr/bin/brommelivantos exists and belongs to no brommelivantos package; not overwriting it"
fi
$SUDO dpkg -i "$deb" || true
$SUDO apt-get -f install -y -qq
dpkg-query -W -f='${Status} ${Version}\n' brommelivantos | tee "$work/status"
grep -q "install ok installed" "$work/status" || fail "the package did not install"

step "The installed tool"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
/usr/bin/brommelivantos-ctl --simulate=all list | tee "$work/list"
[ "$(wc -l <"$work/list")" -eq 11 ] || fail "brommelivantos-ctl list shows $(wc -l <"$work/list") interfaces, not 11"
# The audio-chip library from /usr/lib/brommelivantos/SDK.
/usr/bin/brommelivantos-ctl --simulate=headset headset sound | tee "$work/sound"
grep -qx "available: 1" "$work/sound" || fail "the installed tool did not load the audio-chip library"
/usr/bin/brommelivantos-ctl autostart on
grep -qx "Exec=/usr/bin/brommelivantos --minimized" "$XDG_CONFIG_HOME/autostart/brommelivantos.desktop" ||
  fail "the autostart entry does not start /usr/bin/brommelivantos --minimized"
/usr/bin/brommelivantos-ctl autostart off

step "The installed program under Xvfb with the demo devices"
# The inner script expands its own variables.
# shellcheck disable=SC2016
BROMMELIVANTOS_SIMULATE=all tests/app/run_xvfb.sh bash -c '
  /usr/bin/brommelivantos & pid=$!
  sleep 6
  if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended early"; exit 1; fi
  xdotool search --name "^BROMMELIVANTOS$" >/dev/null || { echo "no main window"; kill "$pid"; exit 1; }
  echo "the program runs (pid $pid) with its main window"
  if [ -n "$1" ]; then import -window root "$1"; fi
  kill "$pid"
  wait "$pid" || true
' run-installed "${SCREENSHOT:-}" || fail "the installed program did not stay up"

step "Remove (dpkg -r)"
$SUDO dpkg -r brommelivantos
left=0
while read -r path; do
  case "$path" in */) continue ;; esac
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path"
    left=1
  fi
done <"$work/paths"
for dir in /usr/share/brommelivantos /usr/lib/brommelivantos; do
  if [ -e "$dir" ]; then
    echo "left behind: $dir"
    left=1
  fi
done
[ "$left" -eq 0 ] || fail "files of the package are left after dpkg -r"
if dpkg-query -W -f='${Status}\n' brommelivantos 2>/dev/null | grep -q "installed"; then
  fail "dpkg still lists the package as installed"
fi
echo "nothing of the package is left"
# dpkg keeps a removed package with maintainer scripts as "config-files";
# purging forgets it.
$SUDO dpkg --purge brommelivantos >/dev/null

echo
echo "package-check: all steps passed"
