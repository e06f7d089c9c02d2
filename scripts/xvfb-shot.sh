#!/usr/bin/env bash
# Starts the program with the demo devices on a private X server (1920 x 1080,
# no window manager), with a private session bus and private configuration
# and data folders, plays the given xdotool commands one after another (a
# second apart) and takes a screenshot of the whole screen.
#
#   scripts/xvfb-shot.sh OUT.png ["xdotool words" ...]
#   scripts/xvfb-shot.sh /tmp/macros.png "mousemove 1362 178 click 1"
#
# Needs xvfb, xdotool and imagemagick; BROM_BIN names the folder of the built
# program (build/release/bin by default).
set -euo pipefail
out=$1
shift
bin=${BROM_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build/release/bin}
dir=$(mktemp -d)
app=
trap '[ -n "$app" ] && kill -- -"$app" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$dir/display")" QT_QPA_PLATFORM=xcb BROMMELIVANTOS_SIMULATE=all
export HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
# A process group of its own: the bus and the program end together.
setsid dbus-run-session -- "$bin/brommelivantos" >"$dir/app.log" 2>&1 </dev/null &
app=$!
sleep 4
for step in "$@"; do
  # shellcheck disable=SC2086 # each step is a list of xdotool words
  xdotool $step
  sleep 1
done
import -window root "$out"
echo "$out"
