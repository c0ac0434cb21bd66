#!/usr/bin/env bash
# The whole window's pace: the real program plays a 720p30 recording with
# all seven display switches on, at 8x and then at 1x, each for a fixed wall
# time, driven with xdotool like the end-to-end test. Needs a display:
#
#   scripts/xvfb-test.sh bench/window/window_pace.sh <build folder> [seconds] [work folder]
#
# The recording (1280 x 720, 30 fps, 150 s, sensor grain at 4 Mbit/s, so
# that it costs what a camera's costs to decode) is made once in the work
# folder (default $TMPDIR/countproof-bench-window) and reused. With
# WINDOW_BENCH_SWITCHES=off every display switch is turned off instead, for
# comparison.
set -u
build=$(cd "$1" && pwd)
seconds=${2:-12}
cache=${3:-${TMPDIR:-/tmp}/countproof-bench-window}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$build/bin/countproof
work=$(mktemp -d)
shots=$work
. "$root/tests/program/xdriver.sh"
trap 'stop_program; rm -rf "$work"' EXIT

recording=$cache/window-720p30.mp4
mkdir -p "$cache"
if [ ! -f "$recording" ]; then
    echo "making $recording (a few minutes)"
    "$build/bin/countproof-samplegen" --out "$cache/partial.mp4" --truth "$cache/window-720p30-truth.csv" \
        --duration 150 --fps 30 --size 1280x720 --people 60 --flow-path --exclusive-area \
        --preset veryfast --grain 8 --bitrate 4000 >/dev/null || fail "samplegen"
    mv "$cache/partial.mp4" "$recording"
fi
seq_count=$(python3 "$root/tests/e2e/recordings.py" plan Door "$recording" | awk '$1 == "seconds" { print $2 }')

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
export XDG_DATA_HOME=$work/data
COUNTPROOF_FRAME_LOG=$work/frames.log start "$recording"
until_true 120 is_blue "${validate_seen[@]}" || fail "the import did not finish"
sleep 1
origin=$(python3 "$root/tests/e2e/screen.py" needle "$seq_count")
if [ "${WINDOW_BENCH_SWITCHES:-all}" = off ]; then
    set_switches_shown yes
    for y in "${switch_rows[@]}"; do
        if is_blue "$switch_track_x" "$y"; then
            click "$((switch_track_x + 20))" "$y"
            until_true 5 eval '! is_blue "$switch_track_x" "$y"' || fail "a display switch does not turn off"
        fi
    done
    set_switches_shown no
    echo "every display switch off"
else
    all_display_switches_on
    echo "all seven display switches on"
fi

measure() {  # label
    python3 "$here/measure.py" "$pid" "$work/frames.log" "$seq_count" "$origin" "$seconds" "$1" \
        || fail "no measurement"
}

focus_main
for _ in 1 2 3; do xdotool key plus; sleep 0.2; done
xdotool key space
sleep 2
measure "8x"
focus_main
xdotool key space
sleep 0.5
click "$((origin + 3))" 705   # back to the start
sleep 1
focus_main
for _ in 1 2 3; do xdotool key minus; sleep 0.2; done
xdotool key space
sleep 2
measure "1x"
focus_main
xdotool key space
import -window root -crop 1024x768+0+0 +repage "${COUNTPROOF_SHOT_DIR:-$work}/bench-window.png" 2>/dev/null
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
