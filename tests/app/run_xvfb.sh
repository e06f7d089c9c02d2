#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb at 1920 x 1080, no window
# manager, no compositor, with a private session bus. The server does not
# reset when its last client leaves: tests connect one after another, and a
# reset in between refuses the next connection for a moment. The display
# number is the first free one, so tests can run side by side.
set -u
dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
display=$(head -n1 "$dir/display")
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb dbus-run-session -- "$@"
