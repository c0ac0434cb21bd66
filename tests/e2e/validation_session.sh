#!/usr/bin/env bash
# One whole validation session in the real program, driven like a user with
# xdotool on the private X display of xvfb-test.sh and judged only by what
# the user sees (screenshots of the window) or gets (the exported CSV files,
# the log). The camera's counts are read from the recordings' metadata by
# FFmpeg, not by Countproof.
#
#   validation_session.sh <countproof> <countproof-samplegen>
#
# 1. The short demo set on the command line: play at 8x; every camera count
#    visited with Ctrl+Right shows the metadata's counts.
# 2. "Manual validate", the display switches all on, counting with Up and
#    Down as the ground truth says, one second miscounted on purpose; the
#    CSV exported through the save dialog is checked line by line. A held Up
#    counts once and Ctrl+Z takes it back; the export part-way asks first
#    (Cancel, then Export) and then tells where the file went. Another rule
#    is chosen and counted during the validation, then the first rule again
#    with its counts; the verification report agrees with the CSV.
# 3. An export to a place that cannot be written: "Export CSV Error", the
#    counts stay. An import and a quit during the validation: "Cancel" keeps
#    the counts. An import with "Abort": the counts are gone and the new
#    recording is shown. A damaged recording: "Damaged video", the previous
#    video still plays. A quit with "Abort" ends the program.
# Pictures of the main states go into COUNTPROOF_SHOT_DIR as e2e-*.png.
set -u
program=$1
samplegen=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=e2e-failure
mkdir -p "$shots"
. "$root/tests/program/xdriver.sh"
trap 'stop_program; rm -rf "$work"' EXIT

screen() { python3 "$here/screen.py" "$@"; }
recordings() { python3 "$here/recordings.py" "$@"; }
shoot() { import -window root -crop 1024x768+0+0 +repage "$shots/$1.png"; }

close_button=(1004 20)
# The small dialogs' buttons: the right one ("OK", "Cancel") and the one
# left of it ("Abort").
dialog_right_button=(654 469)
dialog_left_button=(544 469)
dialog_titles=(Abort "Damaged video" "Export CSV Error" Export Reset)

# ---- The recordings and what is known about them beforehand ----------------
sh "$root/scripts/make-samples.sh" "$samplegen" "$work/demo" short >/dev/null || fail "make-samples"
demo=("$work/demo/door-2017-07-18-1000.mp4" "$work/demo/door-2017-07-18-1003.3gp"
      "$work/demo/door-2017-07-19-1415.mp4")
rule=Door
recordings plan "$rule" "${demo[@]}" >"$work/plan" || fail "cannot read the recordings' metadata"
seq_count=$(awk '$1 == "seconds" { print $2 }' "$work/plan")
# Play-order ranges of each recording: "range FIRST LAST".
grep '^range ' "$work/plan" >"$work/ranges"
grep -v '^[a-z]' "$work/plan" >"$work/seconds"
echo "play sequence of $seq_count seconds; counted seconds (seq second camera truth):"
cat "$work/seconds"

# ---- Readings ----------------------------------------------------------------
position() { screen needle "$seq_count" "$origin"; }
at_position() { [ "$(position)" = "$1" ]; }
counters() { screen counters; }
counters_are() { [ "$(counters)" = "$*" ]; }
dialog_is() { [ "$(screen dialog "${dialog_titles[@]}")" = "$1" ]; }
title_is() { [ "$(screen title "${@:2}")" = "$1" ]; }
alive() { kill -0 "$pid" 2>/dev/null; }
needle_at_least() { local p; p=$(position); [[ "$p" =~ ^[0-9]+$ ]] && [ "$p" -ge "$1" ]; }
camera_counts_are() { [ "$(counters | cut -d' ' -f1,2)" = "$1 $2" ]; }
manual_counts_are() { [ "$(counters | cut -d' ' -f3,4)" = "$1 $2" ]; }
# The hotkey help's pale card, over the video's top left corner.
hotkey_help_shown() { [ "$(pixel 100 180)" = F9FAFC ]; }

# The recording (0-based, in play order) that holds a sequence number.
range_of() { awk -v s="$1" '$2 <= s && s <= $3 { print NR; exit }' "$work/ranges"; }

# go_to SEQ: the arrow keys within one recording, a click on the timeline
# between recordings; each move is seen on the needle before the next.
go_to() {
    local target=$1 now steps keyname moved
    for _ in $(seq 1 40); do
        now=$(position)
        [ "$now" = "$target" ] && return 0
        [[ "$now" =~ ^[0-9]+$ ]] || fail "no needle on the timeline"
        if [ "$(range_of "$now")" = "$(range_of "$target")" ]; then
            steps=$((target - now)); moved=0
            focus_main
            # At most three steps at a time: the program queues only a few.
            for _ in 1 2 3; do
                if [ $steps -ge 3 ]; then keyname=shift+Right; steps=$((steps - 3)); moved=$((moved + 3))
                elif [ $steps -gt 0 ]; then keyname=Right; steps=$((steps - 1)); moved=$((moved + 1))
                elif [ $steps -le -3 ]; then keyname=shift+Left; steps=$((steps + 3)); moved=$((moved - 3))
                elif [ $steps -lt 0 ]; then keyname=Left; steps=$((steps + 1)); moved=$((moved - 1))
                else break
                fi
                xdotool key "$keyname"
                sleep 0.1
            done
            until_true 10 at_position $((now + moved)) || fail "the arrow keys moved from $now to $(position), not $((now + moved))"
        else
            click "$(screen seek-x "$target" "$seq_count" "$origin")" 705
            until_true 10 at_position "$target" || fail "a click on the timeline went to $(position), not $target"
        fi
    done
    fail "could not reach second $target"
}

# ---- 1. Import from the command line, play, visit the camera's counts --------
echo "1. the demo set on the command line"
export XDG_DATA_HOME="$work/data"
# Fresh settings: the report asks for the operator's name the first time.
export XDG_CONFIG_HOME="$work/config"
start "${demo[@]}"
until_true 60 is_blue "${validate_seen[@]}" || fail "the import did not finish"
until_true 10 title_is door-2017-07-18-1000.mp4 door-2017-07-18-1000.mp4 other-entrance.mp4 \
    || fail "the title bar does not name the first recording"
sleep 1
origin=$(screen needle "$seq_count")
[[ "$origin" =~ ^[0-9]+$ ]] || fail "no needle on the timeline"
shoot e2e-imported
[ "$(counters | cut -d' ' -f1,2)" = "0 0" ] || fail "the camera counts at the start are $(counters)"

# Play at 8x: the picture moves (people walk in it; at the start and the end
# of a recording the doorway may be empty), and the needle goes well into
# the first recording; then pause.
focus_main
xdotool key plus; sleep 0.2; xdotool key plus; sleep 0.2; xdotool key plus; sleep 0.3
convert "$shots/e2e-imported.png" -crop 382x285+321+96 +repage "$work/frame-start.png"
changed=0
picture_moved() {
    import -window root -crop 382x285+321+96 +repage "$work/frame-now.png"
    changed=$(compare -metric AE -fuzz 10% "$work/frame-start.png" "$work/frame-now.png" null: 2>&1)
    [ "${changed%%.*}" -gt 500 ]
}
xdotool key space
until_true 20 picture_moved || fail "the picture did not change while playing"
until_true 20 needle_at_least 12 || fail "the needle did not move while playing"
focus_main
xdotool key space
sleep 1
paused_at=$(position)
sleep 1
[ "$(position)" = "$paused_at" ] || fail "the video did not pause"
echo "  played to second $paused_at; $changed pixels of the picture had changed"

# Back to the start, then Ctrl+Right from one camera count to the next.
go_to 0
visited=0
while read -r seq _ cam_in cam_out _ _; do
    [ $((cam_in + cam_out)) -gt 0 ] || continue
    focus_main
    xdotool key ctrl+Right
    until_true 10 at_position "$seq" || fail "Ctrl+Right went to $(position), not to the camera's count at $seq"
    until_true 5 camera_counts_are "$cam_in" "$cam_out" \
        || fail "at $seq the camera's counts show $(counters | cut -d' ' -f1,2), not $cam_in $cam_out"
    visited=$((visited + 1))
done <"$work/seconds"
last=$(position)
focus_main
xdotool key ctrl+Right
sleep 1
[ "$(position)" = "$last" ] || fail "Ctrl+Right moved past the last camera count"
echo "  visited the camera's $visited counted seconds"

# ---- 2. A manual validation -----------------------------------------------
echo "2. manual validation"
click "${validate_button[@]}"
until_true 10 is_blue "${export_seen[@]}" || fail "the validation did not start"
# The hotkey help opens with it.
until_true 10 hotkey_help_shown \
    || fail "no hotkey help when the validation started"
sleep 0.5
shoot e2e-hotkeys
focus_main
xdotool key Escape
until_true 5 eval '! hotkey_help_shown' \
    || fail "Escape did not close the hotkey help"

all_display_switches_on

# Count as the truth says; the third counted second gets one "out" too many.
: >"$work/presses"
row=0
while read -r seq second _ _ true_in true_out; do
    [ $((true_in + true_out)) -gt 0 ] || continue
    row=$((row + 1))
    go_to "$seq"
    pressed_out=$true_out
    [ $row -eq 3 ] && pressed_out=$((true_out + 1))
    focus_main
    for _ in $(seq 1 "$true_in"); do xdotool key Up; sleep 0.1; done
    for _ in $(seq 1 "$pressed_out"); do xdotool key Down; sleep 0.1; done
    echo "$second $true_in $pressed_out" >>"$work/presses"
    until_true 5 manual_counts_are "$true_in" "$pressed_out" \
        || fail "at $seq the manual counts show $(counters | cut -d' ' -f3,4), not $true_in $pressed_out"
    [ $row -eq 2 ] && shoot e2e-counting
done <"$work/seconds"
echo "  counted $row seconds; pressed (second in out):"
cat "$work/presses"

# Up held with the X server's own auto-repeat counts one person; Ctrl+Z
# takes that count back.
read -r _ held_in held_out <<<"$(tail -1 "$work/presses")"

focus_main
xdotool keydown Up; sleep 1.5; xdotool keyup Up
sleep 0.5
manual_counts_are $((held_in + 1)) "$held_out" \
    || fail "Up held for 1.5 s shows $(counters | cut -d' ' -f3,4), not one count more than $held_in $held_out"
focus_main
xdotool key ctrl+z
until_true 5 manual_counts_are "$held_in" "$held_out" || fail "Ctrl+Z did not take the held count back"

# The validation has not reached the video's end: the export says so first.
# Cancel writes nothing; Export goes on to the save dialog and then tells
# where the file went.
mkdir -p "$work/out"
click "${export_button[@]}"
until_true 10 dialog_is Export || fail "no question before an export part-way"
shoot e2e-export-part-way
click "${dialog_right_button[@]}"
sleep 1
! has_window "Export File Name" || fail "Cancel on the question went on to the save dialog"
click "${export_button[@]}"
until_true 10 dialog_is Export || fail "no question before the second export part-way"
click "${dialog_left_button[@]}"
file_dialog "Export File Name" "$work/out/validation.csv"
until_true 20 test -s "$work/out/validation.csv" || fail "no CSV written"
until_true 10 dialog_is Export || fail "no notice of where the CSV went"
sleep 0.3
shoot e2e-export-notice
focus_main
xdotool key Return
until_true 10 eval '! small_dialog_shown' || fail "Return did not close the export notice"
echo "  the exported CSV:"
recordings check-csv "$work/out/validation.csv" "$work/presses" "$rule" "${demo[@]}" \
    || fail "the exported CSV is not what was counted"
grep -qF "$work/out/validation.csv saved" "$work/log" || fail "the log does not tell where the CSV went"
# The CSV as a text view shows it (ImageMagick's label text takes "\n" for a
# line break and "%%" for a percent sign).
convert -background white -fill '#202020' -font DejaVu-Sans-Mono -pointsize 13 \
    -bordercolor white -border 16 \
    label:"$(sed 's/\\/\\\\/g; s/%/%%/g' "$work/out/validation.csv" | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }')" \
    "$shots/e2e-csv.png"

# ---- 2b. Another rule and back, then the verification report -----------------
echo "   another rule during the validation, and back"
read -r last_second last_in last_out < <(tail -1 "$work/presses")
other_rule=Passage@FlowPathCounting
# The selector's list covers it from its top: the rules one under the other.
rule_item() { echo 591 $((73 + 30 * $1)); }
click "${rules_selector[@]}"
sleep 0.5
click $(rule_item 1)
until_true 10 manual_counts_are 0 0 || fail "the other rule shows manual counts $(counters | cut -d' ' -f3,4)"
is_blue "${export_seen[@]}" || fail "choosing another rule ended the validation"
focus_main
xdotool key Up
until_true 5 manual_counts_are 1 0 || fail "counting on the other rule shows $(counters | cut -d' ' -f3,4)"
shoot e2e-other-rule
click "${rules_selector[@]}"
sleep 0.5
click $(rule_item 0)
until_true 10 manual_counts_are "$last_in" "$last_out" \
    || fail "back on $rule the manual counts show $(counters | cut -d' ' -f3,4), not $last_in $last_out"

echo "   the verification report"
click "${report_button[@]}"
file_dialog Operator "E2E Tester"
file_dialog "Report File Name" "$work/out/report.pdf"
until_true 60 grep -qF "$work/out/report.pdf saved" "$work/log" || fail "no report written"
pdftotext -layout "$work/out/report.pdf" "$work/out/report.txt" || fail "the report is no readable PDF"
cp "$work/out/report.txt" "$shots/e2e-report.txt"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$work/out/report.pdf" "$shots/e2e-report-page" || fail "the report's first page does not render"
totals=$(grep '^Total,' "$work/out/validation.csv")
rate=$(tail -1 "$work/out/validation.csv" | cut -d, -f5)
IFS=, read -r _ c_in c_out m_in m_out <<<"$totals"
door_part=$(sed -n "/Rule ${rule}@Counting/,/Rule ${other_rule}/p" "$work/out/report.txt")
grep -qF "Camera totals: in $c_in, out $c_out" <<<"$door_part" || fail "the report's camera totals are not the CSV's ($totals)"
grep -qF "Manual totals: in $m_in, out $m_out" <<<"$door_part" || fail "the report's manual totals are not the CSV's ($totals)"
grep -qF "Camera accuracy rate: $rate" <<<"$door_part" || fail "the report's accuracy is not the CSV's $rate"
sed -n "/Rule ${other_rule}/,\$p" "$work/out/report.txt" | grep -qF "Manual totals: in 1, out 0" \
    || fail "the report lacks the other rule's counts"
grep -qF "Operator: E2E Tester" "$work/out/report.txt" || fail "the report does not name the operator"
for f in "${demo[@]}"; do
    grep -qF "SHA-256: $(sha256sum "$f" | cut -d' ' -f1)" "$work/out/report.txt" || fail "the report's digest of $f is wrong"
done
echo "  the report agrees with the CSV"

# ---- 3. Failures and guarded requests -----------------------------------------
echo "3. an export that cannot be written"
export_to /proc/countproof-validation.csv
until_true 10 dialog_is "Export CSV Error" || fail "no \"Export CSV Error\" dialog"
shoot e2e-export-error
click "${dialog_right_button[@]}"
sleep 0.5
export_csv "$work/out/after-error.csv"
cmp -s "$work/out/validation.csv" "$work/out/after-error.csv" || fail "the counts changed after the failed export"
! grep -qF "countproof-validation.csv saved" "$work/log" || fail "the failed export is logged as saved"

echo "   an import and a quit, cancelled"
click "${import_button[@]}"
until_true 10 dialog_is Abort || fail "no abort dialog for an import during the validation"
click "${dialog_right_button[@]}"
sleep 1
! has_window Video || fail "Cancel went on to the import"
click "${close_button[@]}"
until_true 10 dialog_is Abort || fail "no abort dialog for a quit during the validation"
click "${dialog_right_button[@]}"
sleep 1
alive || fail "Cancel quit the program"
export_csv "$work/out/after-cancel.csv"
cmp -s "$work/out/validation.csv" "$work/out/after-cancel.csv" || fail "the counts changed after Cancel"

echo "   an import with Abort"
other="$work/other-entrance.mp4"
"$samplegen" --out "$other" --truth "$work/other-entrance-truth.csv" --start 2018-03-02T09:30:00.000+08:00 \
    --duration 8 --seed 7 --people 3 >/dev/null 2>&1 || fail "samplegen"
click "${import_button[@]}"
until_true 10 dialog_is Abort || fail "no abort dialog for the import"
click "${dialog_left_button[@]}"
file_dialog Video "$other"
until_true 30 title_is other-entrance.mp4 other-entrance.mp4 door-2017-07-18-1000.mp4 \
    || fail "the new recording is not shown"
until_true 10 is_blue "${validate_seen[@]}" || fail "\"Manual validate\" is not back"
sleep 1
shoot e2e-after-abort

echo "   a damaged recording"
printf 'not a recording at all' >"$work/damaged.mp4"
click "${import_button[@]}"
file_dialog Video "$work/damaged.mp4"
until_true 30 dialog_is "Damaged video" || fail "no \"Damaged video\" dialog"
grep -qF "$work/damaged.mp4" "$work/log" || fail "the log does not name the damaged file"
shoot e2e-damaged
click "${dialog_right_button[@]}"
sleep 0.5
title_is other-entrance.mp4 other-entrance.mp4 damaged.mp4 || fail "the previous recording is gone"
seq_count=$(recordings plan "$rule" "$other" | awk '$1 == "seconds" { print $2 }')
origin=$(screen needle "$seq_count")
go_to 0
focus_main
xdotool key space
until_true 10 needle_at_least 2 \
    || fail "the previous video does not play"
focus_main
xdotool key space
sleep 0.5

echo "   the counts of the aborted validation are gone"
start_validation
: >"$work/presses-other"
export_csv "$work/out/other.csv"
recordings check-csv "$work/out/other.csv" "$work/presses-other" "$rule" "$other" \
    || fail "manual counts left over from the aborted validation"

echo "   quit with Abort"
key Up
click "${close_button[@]}"
until_true 10 dialog_is Abort || fail "no abort dialog for the quit"
click "${dialog_left_button[@]}"
until_true 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "Abort did not quit"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
