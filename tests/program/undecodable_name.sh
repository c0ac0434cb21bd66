#!/usr/bin/env bash
# A recording whose name is not UTF-8 ("caf\xE9.mp4", Latin-1 as on old USB
# sticks) on the command line of a program in a UTF-8 locale: it imports,
# its title reads "café.mp4", and it plays: its first frame shows, and after
# a play the picture has moved on. A validation of it is saved under the
# file's own name, not the link's of that run: after a crash the next run
# offers to resume it.
#
#   undecodable_name.sh <countproof> <countproof-samplegen>   (under xvfb-test.sh)
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-undecodable-name-failure
. "$(dirname "$0")/xdriver.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

name=$'caf\xe9.mp4'
"$samplegen" --out "$work/door.mp4" --duration 6 --fps 5 --size 320x240 --people 4 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"
mv "$work/door.mp4" "$work/$name"
ffmpeg -v error -i "$work/$name" -frames:v 1 "$work/first.png" || fail "ffmpeg"

# The 4:3 picture in the video area, grey and scaled down, against the
# first frame: the mean difference in percent.
picture() { import -window root -crop 381x286+321+95 +repage -resize '64x48!' -colorspace gray "$1" 2>/dev/null; }
convert "$work/first.png" -resize '64x48!' -colorspace gray "$work/frame.png"
difference() { compare -metric MAE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/' | awk '{ printf "%d", $1 * 1000 }'; }
shows_first_frame() { picture "$work/seen.png" && [ "$(difference "$work/seen.png" "$work/frame.png")" -le 40 ]; }

start "$work/$name"
until_true 30 is_blue "${validate_seen[@]}" || fail "the import did not finish"
until_true 10 shows_first_frame || fail "the first frame does not show"
! grep -q "Open Video Error" "$work/log" || fail "the file did not open"
grep -q "Processing video file.*/caf$(printf '\xc3\xa9')\.mp4$" "$work/log" || fail "the import did not read it by a readable name"
import -window root -crop 1024x768+0+0 "$shots/program-undecodable-name.png"
# Plays: the picture moves on from the first frame.
click 461 406
sleep 3
picture "$work/later.png"
moved=$(difference "$work/later.png" "$work/frame.png")
echo "after playing the picture differs by $moved per mille from the first frame"
[ "$moved" -gt 3 ] || fail "the recording does not play"

# One count, saved within a second; then the program dies.
click 461 406
click "${validate_button[@]}"
focus_main
xdotool key Up
sessions() { grep -l '"raw:' "$XDG_DATA_HOME"/Arvelo/Countproof/validation-*.json 2>/dev/null; }
until_true 10 sessions >/dev/null || fail "the count was not saved under the file's own name"
kill -KILL "$pid"; wait "$pid" 2>/dev/null; pid=
start "$work/$name"
until_true 30 small_dialog_shown || fail "the next run does not offer to resume the validation"
import -window root -crop 1024x768+0+0 "$shots/program-undecodable-name-resume.png"
stop_program
echo PASS
