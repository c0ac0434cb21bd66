#!/usr/bin/env bash
# TMPDIR names a file, so no recording store can be made: importing an
# intact recording says what failed ("Import Error", "Cannot create the
# recording store in ..."), not that the recording is damaged.
#
#   unusable_temp.sh <countproof> <countproof-samplegen>   (under xvfb-test.sh)
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-unusable-temp-failure
. "$(dirname "$0")/xdriver.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

"$samplegen" --out "$work/door.mp4" --duration 3 --fps 5 --size 320x240 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"
: >"$work/not-a-folder"

# The dialog's grey header band and pale body, centred on the window.
dialog_shown() { [ "$(pixel 320 284 | tr a-f A-F)" = EDEFF2 ] && [ "$(pixel 320 400 | tr a-f A-F)" = F9FAFC ]; }

TMPDIR="$work/not-a-folder" start "$work/door.mp4"
until_true 20 dialog_shown || fail "no dialog"
sleep 0.5
import -window root -crop 1024x768+0+0 "$shots/program-unusable-temp.png"
grep -q "Import failed: Cannot create the recording store in $work/not-a-folder: " "$work/log" \
    || fail "the log does not say that the store could not be made"
stop_program
echo PASS
