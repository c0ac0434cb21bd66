#!/usr/bin/env bash
# The real program, killed with SIGKILL in the middle of a sampled audit,
# brings the audit back with its counts: started again with the same
# recording, "Resume" shows the clip being counted with the same seed and
# clips, and the counting goes on to the end. Killed again once the audit
# is done, before its export, it brings back the result, and the exported
# audit CSV holds every count made before and after the first kill. Driven
# like a user with xdotool on the private X display of xvfb-test.sh (see
# xdriver.sh).
#
#   program_resumes_audit.sh <countproof> <countproof-samplegen>
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-audit-failure
. "$(dirname "$0")/../program/xdriver.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The "Audit" button left of "Manual validate" opens the audit panel, left
# of the counts below the player's controls (1024 x 768 window).
audit_button=(357 604)
# The panel's fields and button while its settings show:
audit_total_field=(168 542)
audit_clip_field=(168 574)
audit_seed_field=(182 606)
audit_start_button=(180 641)
# While a clip is counted, and once the audit is done:
audit_next_button=(180 628)
audit_export_button=(180 673)
# A spot of the panel's white background, grey while it is closed.
audit_panel_seen=(15 470)
# What the panel and the counts beside it show: its seed, rule, clip and
# the clip's counts, the camera's and the manual counts and the accuracy.
counts_area=1024x250+0+450
# Where the mouse rests for a picture: over the video, away from the
# buttons, so that no hover or tooltip differs between two pictures.
mouse_rest=(600 300)

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
session_dir="$XDG_DATA_HOME/Arvelo/Countproof"

panel_shown() { [ "$(pixel "${audit_panel_seen[@]}" | tr a-f A-F)" = FFFFFF ]; }

# type_into X Y TEXT: a click into the field, its text replaced.
type_into() {
    click "$1" "$2"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 5 "$3"
    sleep 0.2
}

# The audit in the session file, in one line: its status, the clip index
# and the number of clips, the seed, the rule, the clips' starts, the counts
# of the clips counted and the rule's manual totals. Nothing while there is
# no single readable file (it may be written at that moment).
session_audit() {
    python3 - "$session_dir" <<'EOF' 2>/dev/null
import glob, json, sys
files = glob.glob(sys.argv[1] + "/validation-*.json")
if len(files) != 1:
    sys.exit(1)
root = json.load(open(files[0]))
audit = root.get("audit")
if audit is None:
    print("no audit")
    sys.exit(0)
timeline = root["timelines"][audit["rule"]]
print(audit["status"], "clip", audit["clipIndex"], "of", len(audit["clipStarts"]), "seed", audit["seed"],
      "rule", audit["rule"], "starts", ",".join(str(s) for s in audit["clipStarts"]),
      "counted", " ".join("%d,%d" % (c["in"], c["out"]) for c in audit["clipCounts"]),
      "total %d,%d" % (timeline["totalIn"], timeline["totalOut"]))
EOF
}

session_says() { [ "$(session_audit)" = "$1" ]; }

# wait_session WANT WHAT: until the session file says WANT.
wait_session() {
    until_true 10 session_says "$1" || fail "$2: the session file says \"$(session_audit)\", not \"$1\""
}

rest_mouse() { xdotool mousemove "${mouse_rest[@]}"; sleep 0.3; }

shot() { import -window root -crop 1024x768+0+0 "$1"; }
counts_area_of() { convert "$1" -crop "$counts_area" +repage "$2"; }

# The panel and the counts show what they showed before the kill: the same
# picture. The edges of the panel's letters may be shaded a few per cent
# otherwise in another run of the program; another letter or digit differs
# by far more.
same_counts_area() {
    shot "$work/resumed.png" && counts_area_of "$work/resumed.png" "$work/after.png" \
        && [ "$(compare -metric AE -fuzz 10% "$work/before.png" "$work/after.png" null: 2>&1)" = 0 ]
}

# kill_and_resume NAME WANT: a picture of the panel and the counts, SIGKILL,
# the program started again with the same recording and "Resume". The
# panel and counts come back as they were, and the session file, written
# again by the program after the resume, says WANT. Pictures NAME-before-
# kill.png and NAME-resumed.png.
kill_and_resume() {
    local name=$1 want=$2 session_file
    rest_mouse
    shot "$shots/$name-before-kill.png"
    counts_area_of "$shots/$name-before-kill.png" "$work/before.png"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    # Indented, the file shows when the program has written it again in
    # its own compact form.
    session_file=$(ls "$session_dir"/validation-*.json)
    python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); json.dump(d, open(sys.argv[1], "w"), indent=1)' \
        "$session_file" || fail "the session file is no JSON"

    start "$work/audit.mp4"
    until_true 30 is_blue "${resume_seen[@]}" || fail "no resume dialog"
    click "${resume_button[@]}"
    until_true 10 is_blue "${export_seen[@]}" || fail "Resume did not restart the counting"
    until_true 10 panel_shown || fail "no audit panel after Resume"
    rest_mouse
    until_true 10 same_counts_area || {
        cp "$work/resumed.png" "$shots/$name-resumed.png"
        compare -fuzz 10% "$work/before.png" "$work/after.png" "$shots/$name-resumed-difference.png" 2>/dev/null
        fail "the audit panel and counts after Resume differ from those before the kill"
    }
    cp "$work/resumed.png" "$shots/$name-resumed.png"
    until_true 10 eval '[ "$(wc -l <"$session_file")" -eq 0 ] && session_says "$want"' \
        || fail "after Resume the session file says \"$(session_audit)\", not \"$want\""
}

"$samplegen" --out "$work/audit.mp4" --duration 120 --fps 2 --size 160x120 --preset ultrafast --people 40 \
    --seed 3 --flow-path --start 2017-07-18T10:00:00.000Z >/dev/null 2>&1 || fail "samplegen"

# ---- Counting into the second clip, SIGKILL and Resume ---------------------
echo "1. kill during an audit"
start "$work/audit.mp4"
until_true 30 is_blue "${validate_seen[@]}" || fail "the import did not finish"
sleep 0.5
click "${audit_button[@]}"
until_true 10 panel_shown || fail "the audit panel did not open"
sleep 0.3
# 45 s in clips of 15 s: three clips.
type_into "${audit_total_field[@]}" 0.75
type_into "${audit_clip_field[@]}" 0.25
type_into "${audit_seed_field[@]}" 4242
click "${audit_start_button[@]}"
until_true 10 is_blue "${export_seen[@]}" || fail "Start audit did not start the counting"
until_true 10 eval 'session_audit | grep -q "^Running clip 0 of 3 seed 4242 rule Door@Counting "' \
    || fail "the audit's start is not in the session file: $(session_audit)"
starts=$(session_audit | sed 's/.* starts \([0-9,]*\) .*/\1/')
audit="seed 4242 rule Door@Counting starts $starts"

key Right; key Up; key Up
key Right; key Down
click "${audit_next_button[@]}"
wait_session "Running clip 1 of 3 $audit counted 2,1 total 2,1" "Next clip"
key Right; key Up
# The count in the second clip is written within a second.
wait_session "Running clip 1 of 3 $audit counted 2,1 total 3,1" "a count in the second clip"
# Back at clip 2 of 3 with its times, the seed and rule, the counts.
kill_and_resume program-audit "Running clip 1 of 3 $audit counted 2,1 total 3,1"

# ---- Counting to the end, SIGKILL before the export and Resume -------------
echo "2. kill when the audit is done"
key Right; key Up
wait_session "Running clip 1 of 3 $audit counted 2,1 total 4,1" "a count in the second clip after Resume"
click "${audit_next_button[@]}"
wait_session "Running clip 2 of 3 $audit counted 2,1 2,0 total 4,1" "Next clip after Resume"
key Right; key Down
wait_session "Running clip 2 of 3 $audit counted 2,1 2,0 total 4,2" "a count in the third clip"
click "${audit_next_button[@]}"
wait_session "Done clip -1 of 3 $audit counted 2,1 2,0 0,1 total 4,2" "the last Next clip"
# Back with the result and "Export audit".
kill_and_resume program-audit-done "Done clip -1 of 3 $audit counted 2,1 2,0 0,1 total 4,2"

# ---- The audit CSV ----------------------------------------------------------
echo "3. export the audit"
csv="$work/audit.csv"
click "${audit_export_button[@]}"
file_dialog "Export File Name" "$csv"
until_true 20 test -s "$csv" || fail "no audit CSV written to $csv"
until_true 10 small_dialog_shown || fail "no notice after the export"
focus_main
xdotool key Return
until_true 10 eval '! small_dialog_shown' || fail "Return did not close the export notice"
cat "$csv"; echo
grep -qx 'Seed,4242' "$csv" || fail "the CSV has not the seed 4242"
grep -qx 'Clips Counted,3 of 3' "$csv" || fail "the CSV has not 3 of 3 clips counted"
grep -qx 'Total Seconds,45' "$csv" && grep -qx 'Clip Seconds,15' "$csv" || fail "the CSV has not the times typed"
# Manual in and out of each clip and in total: every count, from before
# the first kill and after it.
clip_manual=$(grep '^[123],' "$csv" | cut -d, -f6,7 | tr '\n' ' ')
[ "$clip_manual" = "2,1 2,0 0,1 " ] || fail "the clips' manual counts are $clip_manual, not 2,1 2,0 0,1"
[ "$(grep '^Total,' "$csv" | cut -d, -f6,7)" = "4,2" ] || fail "the manual totals are not 4,2"
stop_program

echo "PASS"
