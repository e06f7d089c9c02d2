#!/usr/bin/env bash
# Measures the audio light end to end against a real audio server: the delay
# from a tone's onset at the sink to the first light-stream frame of the
# simulated keyboard that shows it, and the capture program's CPU while
# music plays and while it is silent. Builds nothing: run after the Release
# build (build/release). Prints the figures; asserts nothing.
#
#   scripts/measure-audio.sh [ROUNDS]        (default 10 tone onsets)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/release/bin
ROUNDS=${1:-10}
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${BROM_MEASURE_INNER:-}" ]; then
  exec env BROM_MEASURE_INNER=1 dbus-run-session -- "$0" "$@"
fi

H=$(mktemp -d); chmod 700 "$H"
trap 'kill $APP $PA 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$H"' EXIT
mkdir -p "$H/data/BROMMELIVANTOS/keyboard" "$H/config"
export HOME=$H XDG_RUNTIME_DIR=$H XDG_DATA_HOME=$H/data XDG_CONFIG_HOME=$H/config
export PULSE_SERVER=unix:$H/pulse/native
# The keyboard's profile in the music mode (28).
python3 - "$H" <<'PY'
import json, sys
d = json.load(open('DefaultData/keyboard.Json'))
d['Device'][0]['LightInfo']['SelectItem'] = 28
json.dump(d, open(sys.argv[1] + '/data/BROMMELIVANTOS/keyboard/Profile1.Json', 'w'))
PY
printf 'load-module module-native-protocol-unix\nload-module module-null-sink sink_name=brom_sink\nset-default-sink brom_sink\n' > "$H/server.pa"
pulseaudio --daemonize=no --exit-idle-time=-1 -n -F "$H/server.pa" --log-target=file:"$H/server.log" &
PA=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done

QT_QPA_PLATFORM=offscreen BROMMELIVANTOS_DEBUG=1 BROMMELIVANTOS_SIMULATE=keyboard-music \
BROMMELIVANTOS_SIM_FRAME_LOG=$H/frames.log BROMMELIVANTOS_AUDIO_CAPTURE=$BIN/brommelivantos-audio-capture \
  "$BIN/brommelivantos" 2>"$H/app.log" &
APP=$!
for _ in $(seq 300); do grep -q 'audio capture: listening' "$H/app.log" 2>/dev/null && break; sleep 0.1; done
CAPTURE=$(sed -n 's/.*audio capture program started (\([0-9]*\)).*/\1/p' "$H/app.log" | tail -1)
[ -n "$CAPTURE" ] || { echo "the capture program did not start"; cat "$H/app.log"; exit 1; }
sleep 1

echo "== tone onset to the first lit stream frame ($ROUNDS tones of 1 kHz, 0.4 s each)"
: > "$H/onsets"
for _ in $(seq "$ROUNDS"); do
  "$BIN/brom_tone_player" --hz 1000 --seconds 0.4 --lead 0.2 --tail 1.2 --buffer-ms 10 | sed -n 's/onset_us //p' >> "$H/onsets"
done
sleep 0.5
python3 - "$H/onsets" "$H/frames.log" <<'PY'
import sys, statistics
onsets = [int(l) for l in open(sys.argv[1]) if l.strip()]
frames = [(int(f[0]), int(f[3])) for f in (l.split() for l in open(sys.argv[2])) if len(f) == 5]
delays = []
for t in onsets:
    lit = [ft for ft, s in frames if ft >= t and s > 0]
    if lit: delays.append((lit[0] - t) / 1000.0)
if delays:
    print("delay ms: median %.1f  min %.1f  max %.1f  (%d of %d onsets)" % (
        statistics.median(delays), min(delays), max(delays), len(delays), len(onsets)))
    print("each:", " ".join("%.1f" % d for d in delays))
else:
    print("no lit frame followed an onset")
PY

cpu() {  # utime + stime of a process in clock ticks
  awk '{print $14 + $15}' "/proc/$1/stat"
}
measure() {  # label, seconds, command...
  local label=$1 seconds=$2; shift 2
  local t0 c0 c1 t1
  "$@" & local player=$!
  sleep 0.5
  c0=$(cpu "$CAPTURE"); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu "$CAPTURE"); t1=$(date +%s.%N)
  kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true
  python3 -c "import os; hz=os.sysconf('SC_CLK_TCK'); print('%s: %.2f %% of one core over %.1f s' % ('$label', 100.0*($c1-$c0)/hz/($t1-$t0), $t1-$t0))"
}
echo "== the capture program's CPU (pid $CAPTURE)"
sox -n -r 48000 -c 2 "$H/music.wav" synth 12 pluck C3 pluck E4 pluck G4 pluck C5 tremolo 4 60 vol 0.6 2>/dev/null
measure "music playing" 10 paplay "$H/music.wav"
measure "silent" 10 sleep 11
