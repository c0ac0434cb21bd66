#!/usr/bin/env bash
# `make run` as a new user meets it (run under Xvfb): the program started
# with the very command the Makefile's `run` target runs, printed by its
# `run-command` target, on the demo recordings made by the script `make run`
# uses. The window shows the first recording's first frame in the video
# panel, no empty-window hint, and the demo's counting rule in the selector.
# The picture is kept in COUNTPROOF_SHOT_DIR as first-run.png.
#
#   first_run.sh <build folder> <countproof-samplegen>
set -u
build=$1
samplegen=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=first-run-failure
mkdir -p "$shots"
. "$root/tests/program/xdriver.sh"
. "$root/tests/program/videoframe.sh"
trap 'stop_program; rm -rf "$work"' EXIT

demo=$work/demo
bash "$root/scripts/make-samples.sh" "$samplegen" "$demo" >/dev/null || fail "make-samples"

# The command of `make run`, for this build and this demo folder, split into
# words by the shell in the clone's folder, as `make run` runs it.
command=$(make -s --no-print-directory -C "$root" run-command BUILD="$build" SAMPLES="$demo") \
    || fail "make run-command"
echo "make run runs: $command"
cd "$root"
eval "set -- $command"
program=$1
shift
[ "$program" = "$build/bin/countproof" ] || fail "make run starts $program"

# Every demo recording, each once, in the order they were recorded (the
# first camera time of each, read by FFmpeg).
export PYTHONPATH=$here
[ $# -eq "$(ls "$demo"/*.mp4 "$demo"/*.3gp | wc -l)" ] || fail "make run opens $# of the demo recordings: $*"
starts=$(for f in "$@"; do
    python3 -c 'import sys, recordings; print(recordings.samples(sys.argv[1])[0][0])' "$f" 2>/dev/null
done)
[ "$(printf '%s\n' "$starts" | wc -l)" -eq $# ] || fail "cannot read the recordings' start times"
[ "$starts" = "$(printf '%s\n' "$starts" | sort -n -u)" ] || fail "not in recording order: $*"
first=$1

expect_first_frame "$first" || fail "FFmpeg cannot read $first"
rule() { python3 "$here/screen.py" selector "Door@Counting" "Passage@FlowPathCounting" \
             "Select counting rule" "No counting rules"; }

"$program" "$@" >"$work/log" 2>&1 &
pid=$!
until_true 30 has_window Countproof || fail "the window did not open"
until_true 60 shows_first_frame >/dev/null || { shows_first_frame; fail "no first frame in the video panel"; }
sleep 0.5
import -window root -crop 1024x768+0+0 +repage "$shots/first-run.png"
shows_first_frame || fail "the video area does not show the first frame"

shown=$(rule)
echo "rule selector: $shown"
[ "$shown" = "Door@Counting" ] || fail "the rule selector shows \"$shown\""

stop_program
echo PASS
