#!/usr/bin/env bash
# The real program, killed in the middle of a manual validation, brings the
# counts back when the same recordings are imported again. Driven like a
# user with xdotool on the private X display of xvfb-test.sh: the window is
# frameless at (0, 0), so its controls sit at fixed spots of the screen.
#
#   program_resumes.sh <countproof> <countproof-samplegen>
#
# 1. Kill (SIGKILL) more than a second after the last count, start it again
#    with the same recordings on its command line: "Resume" gives back every
#    count, and the CSV exported then equals the one exported just before
#    the kill.
# 2. Kill in the middle of a session write (the write-fault hook ends the
#    process after part of the file): the session written before is intact.
# 3. A truncated, empty, binary or oversized session file gives a warning
#    and a normal import; so does none for recordings with another
#    modification time.
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-resumes-failure
. "$(dirname "$0")/../program/xdriver.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# import_from_work NAMES: the import dialog, into the scratch folder first,
# then the names; typed absolute names of several files are not dependable
# while the dialog shows a folder that does not exist.
import_from_work() {
    click "${import_button[@]}"
    file_dialog Video "$work/"
    sleep 0.5
    file_dialog Video "$1"
    until_true 30 is_blue "${validate_seen[@]}" || fail "the import did not finish"
    sleep 0.5
}

# The manual totals of a CSV (its "Total" line's last two fields).
manual_totals() { grep '^Total,' "$1" | cut -d, -f4,5; }

resume_saved_session() {
    until_true 20 is_blue "${resume_seen[@]}" || fail "no resume dialog"
    [ "$(pixel "${dialog_header[@]}" | tr a-f A-F)" = EDEFF2 ] || fail "no dialog header where the resume dialog's is"
    import -window root -crop 1024x768+0+0 "$shots/program-resume-dialog.png"
    click "${resume_button[@]}"
    until_true 10 is_blue "${export_seen[@]}" || fail "Resume did not restart the validation"
    sleep 1
}

args=(--duration 20 --fps 5 --size 320x240 --people 6 --flow-path)
"$samplegen" --out "$work/a.mp4" "${args[@]}" --start 2017-07-18T10:00:00.400Z >/dev/null 2>&1 || fail "samplegen"
"$samplegen" --out "$work/b.mp4" "${args[@]}" --start 2017-07-18T10:00:30.000Z >/dev/null 2>&1 || fail "samplegen"
"$samplegen" --out "$work/c.mp4" "${args[@]}" --start 2017-07-19T08:00:00.000Z >/dev/null 2>&1 || fail "samplegen"

# ---- 1. SIGKILL in the middle of a validation ------------------------------
echo "1. kill during a validation"
export XDG_DATA_HOME="$work/data1"
start
import_from_work '"a.mp4" "b.mp4"'
start_validation
key Right; key Right; key Right
key Up; key Up
key Right; key Right
key Down
key Right; key Up
key shift+Right
key Down; key Up
sleep 1.2   # the last count is more than a second old at the kill
export_csv "$work/before.csv"
[ "$(manual_totals "$work/before.csv")" = "4,2" ] || fail "counted $(manual_totals "$work/before.csv"), not 4,2"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=

# The same recordings on the command line, in the other order.
start "$work/b.mp4" "$work/a.mp4"
resume_saved_session
import -window root -crop 1024x768+0+0 "$shots/program-resumed.png"
export_csv "$work/after.csv"
diff "$work/before.csv" "$work/after.csv" || fail "the CSV after Resume differs"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=
session_file=$(ls "$XDG_DATA_HOME"/Arvelo/Countproof/validation-*.json)
[ -s "$session_file" ] || fail "no session file kept after the export"
cp "$session_file" "$work/session.json"
[ "$(grep -o '"path"' "$work/session.json" | wc -l)" -eq 2 ] || fail "the session is not of both recordings"

# ---- 2. SIGKILL in the middle of a session write ---------------------------
echo "2. kill during a session write"
export XDG_DATA_HOME="$work/data2"
# The third write of the session stops after 40 bytes and kills the process.
COUNTPROOF_SESSION_WRITE_FAULT=3:40 start
import_from_work c.mp4
start_validation            # write 1
sleep 1.2
key Right; key Right; key Up  # write 2
sleep 1.2
export_csv "$work/before2.csv"
[ "$(manual_totals "$work/before2.csv")" = "1,0" ] || fail "counted $(manual_totals "$work/before2.csv"), not 1,0"
key Up                      # write 3: killed half-way
until_true 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the write fault did not end the program"
wait "$pid" 2>/dev/null
status=$?
pid=
[ "$status" -eq 137 ] || fail "the program ended with $status, not by SIGKILL"
grep -q "write fault injected" "$work/log" || fail "the fault hook did not run"

start "$work/c.mp4"
resume_saved_session
export_csv "$work/after2.csv"
diff "$work/before2.csv" "$work/after2.csv" || fail "the session written before the interrupted write was not intact"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=

# ---- 3. Unusable session files and changed recordings ----------------------
echo "3. unusable session files"
export XDG_DATA_HOME="$work/data1"

# A normal import of a.mp4 and b.mp4: no resume dialog.
import_without_resume() {
    start "$work/a.mp4" "$work/b.mp4"
    until_true 30 is_blue "${validate_seen[@]}" || fail "$1: the import did not finish"
    sleep 0.5
    ! is_blue "${resume_seen[@]}" || fail "$1: a session was offered"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    pid=
}

for kind in truncated empty binary oversized; do
    case $kind in
        truncated) head -c 100 "$work/session.json" >"$session_file" ;;
        empty) : >"$session_file" ;;
        binary) cp "$work/a.mp4" "$session_file" ;;
        oversized) head -c 16777217 /dev/zero | tr '\0' ' ' >"$session_file" ;;
    esac
    import_without_resume "$kind"
    grep -q "Validation session ignored" "$work/log" || fail "$kind: no warning in the log"
    echo "  $kind:$(grep "Validation session ignored" "$work/log" | sed 's/.*validation-[0-9a-f]*\.json//')"
done

# The good session again, but b.mp4 has been touched since.
cp "$work/session.json" "$session_file"
touch -d "2020-01-01 12:00" "$work/b.mp4"
import_without_resume "changed modification time"

echo "PASS"
