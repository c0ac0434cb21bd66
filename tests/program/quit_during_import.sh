#!/usr/bin/env bash
# `countproof` with 200 long recordings on its command line (hard links of
# one), closed with the title bar's close button while it imports: the
# process ends within a second, without reading the files still queued, and
# writes nothing below the temporary-files folder (where the recording
# store lives) after the click. Runs under Xvfb.
set -u
program=$1
samplegen=$2
work=$(mktemp -d -p "$HOME")
shots=${COUNTPROOF_SHOT_DIR:-$work}
tmp=${TMPDIR:-/tmp}
source "$(dirname "$0")/xdriver.sh"

"$samplegen" --out "$work/hour.mp4" --duration 600 --fps 10 --size 64x48 --preset ultrafast \
    --start 2017-07-18T10:00:00Z >/dev/null || fail "no recording"
files=("$work/hour.mp4")
for i in $(seq 1 199); do
    ln "$work/hour.mp4" "$work/hour-$i.mp4" || fail "no hard link"
    files+=("$work/hour-$i.mp4")
done

for round in 1 2 3; do
    "$program" "${files[@]}" >"$work/log" 2>&1 &
    pid=$!
    until_true 30 grep -q "Processing video file" "$work/log" || fail "the import did not start"
    until_true 10 has_window Countproof || fail "no window"
    failure_shot=program-quit-during-import
    touch "$work/clicked"
    start=$(date +%s%N)
    click 1004 20
    ended=0
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || { ended=1; break; }
        sleep 0.01
    done
    elapsed=$((($(date +%s%N) - start) / 1000000))
    if [ $ended -eq 0 ]; then
        kill -KILL "$pid"
        fail "round $round: still running 3 s after the close"
    fi
    wait "$pid"
    pid=
    read_files=$(grep -c "Processing video file" "$work/log")
    written=$(find "$tmp" -newer "$work/clicked" -not -type d 2>/dev/null)
    echo "round $round: ended ${elapsed} ms after the click; $read_files of 200 files read"
    [ "$elapsed" -le 1000 ] || fail "round $round: the process took ${elapsed} ms to end"
    [ "$read_files" -lt 200 ] || fail "round $round: every queued file was read"
    [ -z "$written" ] || fail "round $round: written after the close: $written"
    grep -q "Finished" "$work/log" || true
done
rm -rf "$work"
echo "PASS"
