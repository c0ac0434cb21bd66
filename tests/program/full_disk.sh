#!/usr/bin/env bash
# The real program on a full disk: the data folder and the export folder on
# a 64 KiB tmpfs, filled to the last byte. A manual count cannot be saved
# and the export cannot be written: both say so on screen, naming the file
# and "No space left on device", and the earlier session file and the
# earlier CSV are the same, byte for byte, as before.
#
#   full_disk.sh <countproof> <countproof-samplegen>   (under xvfb-test.sh)
#
# Mounting needs root; elsewhere the test is skipped (exit code 77).
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-full-disk-failure
. "$(dirname "$0")/xdriver.sh"
disk="$work/disk"
mkdir "$disk"
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
    echo "SKIP: cannot mount a tmpfs here; run as root to test a full disk"
    rm -rf "$work"
    exit 77
fi
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; umount -l "$disk"; rm -rf "$work"' EXIT

"$samplegen" --out "$work/door.mp4" --duration 10 --fps 5 --size 320x240 --people 3 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"

# The earlier session of this recording (named by the SHA-256 of
# "<length>\t<path>\t<size>\t<modified ms>\n") and an earlier CSV.
export XDG_DATA_HOME="$disk/data"
data="$XDG_DATA_HOME/Arvelo/Countproof"
mkdir -p "$data"
video="$work/door.mp4"
key=$(printf '%d\t%s\t%d\t%s\n' "${#video}" "$video" "$(stat -c %s "$video")" "$(date -r "$video" +%s%3N)" \
    | sha256sum | cut -c1-64)
session="$data/validation-$key.json"
printf '{"format": "an earlier session, kept"}' >"$session"
printf 'Time,Camera In,Manual In\n10:00:01,1,1\n' >"$disk/earlier.csv"
cp "$session" "$work/session.before"
cp "$disk/earlier.csv" "$work/csv.before"
# Every free byte taken.
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
dd if=/dev/zero of="$disk/filler2" bs=1 2>/dev/null

# The dialog's grey header band and pale body, centred on the window.
error_dialog_shown() { [ "$(pixel 320 284 | tr a-f A-F)" = EDEFF2 ] && [ "$(pixel 320 400 | tr a-f A-F)" = F9FAFC ]; }
close_dialog() { focus_main; xdotool key Escape; sleep 0.5; error_dialog_shown && click 512 470; sleep 0.5; }

start "$video"
until_true 30 is_blue "${validate_seen[@]}" || fail "the import did not finish"
start_validation
until_true 10 error_dialog_shown || fail "no dialog when the validation's first save failed"
import -window root -crop 1024x768+0+0 "$shots/program-full-disk-autosave.png"
grep -q "Validation session not saved: Cannot save $session: No space left on device" "$work/log" \
    || fail "the log does not say which file could not be saved and why"
close_dialog
key Up
sleep 1.5
cmp "$session" "$work/session.before" || fail "the earlier session file changed"

export_to "$disk/earlier.csv"
# "earlier.csv already exists. Do you want to replace it?"
sleep 1
xdotool key alt+y
until_true 10 error_dialog_shown || fail "no \"Export CSV Error\" dialog"
sleep 0.5
import -window root -crop 1024x768+0+0 "$shots/program-full-disk-export.png"
cmp "$disk/earlier.csv" "$work/csv.before" || fail "the earlier CSV changed"
! grep -q "saved$" "$work/log" || fail "the log says the export was saved"
[ "$(ls "$disk" | sort | tr '\n' ' ')" = "data earlier.csv filler filler2 " ] || fail "left behind: $(ls "$disk")"
stop_program
echo PASS
