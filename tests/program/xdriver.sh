# Drives the real program like a user, with xdotool on the X display of
# xvfb-test.sh, and reads what the user sees from screenshots. Sourced by
# the tests that run the program; they set `program` (its path), `work` (a
# scratch folder, where the log goes) and `shots` (where pictures go) first.
# The window is frameless at (0, 0), so its controls sit at fixed spots of
# the screen.

pid=

fail() {
    echo "FAIL: $*"
    import -window root -crop 1024x768+0+0 "$shots/${failure_shot:-program-failure}.png" 2>/dev/null
    [ -n "$pid" ] && cat "$work/log" 2>/dev/null
    exit 1
}

# Spots of the 1024 x 768 window (the main panel's fixed layout): where to
# click the buttons, and a spot of each away from its text to see it.
import_button=(357 64)
validate_button=(512 605)
validate_seen=(443 596)
export_button=(799 621)
export_seen=(809 612)
report_button=(907 621)
rules_selector=(591 64)
dialog_header=(330 283)
# The resume dialog's "Resume" button, and a spot of it away from its text.
resume_button=(544 468)
resume_seen=(500 460)
properties_button=(967 406)
# The seven display switches as "x y" of a spot of each one's track that is
# blue while it is on. At this size the panel holds its lists in two
# columns: Rule and Information on the left, Scene on the right.
switch_spots=("691 165" "691 195" "691 255" "691 285" "691 315" "691 345" "926 165")
# A spot of the panel's header over the picture's light floor: dark only
# while the panel is shown.
switches_seen=(600 100)

click() { xdotool mousemove "$1" "$2" sleep 0.05 click 1; }

# The colour of one pixel of the screen, as RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#'
}

# A blue button (the brand blue, also when hovered or pressed).
is_blue() {
    local c r b
    c=$(pixel "$1" "$2")
    [ -n "$c" ] || return 1
    r=$((16#${c:0:2})); b=$((16#${c:4:2}))
    [ "$b" -gt 120 ] && [ "$r" -lt 80 ]
}

# until SECONDS COMMAND...: retries the command every 0.2 s.
until_true() {
    local tries=$(($1 * 5)); shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }

focus_main() { xdotool windowfocus --sync "$(window_named Countproof)" 2>/dev/null; }

# start [FILE...]: the files are imported from the command line.
start() {
    "$program" "$@" >"$work/log" 2>&1 &
    pid=$!
    until_true 30 has_window Countproof || fail "the window did not open"
    until_true 10 grep -q "Open Main Window" "$work/log" || fail "the store was not built"
    sleep 0.5
}

# file_dialog TITLE PATH: types the path into the open file dialog.
file_dialog() {
    until_true 20 has_window "$1" || fail "no \"$1\" dialog"
    xdotool windowfocus --sync "$(window_named "$1")"
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    xdotool key Return
}

# The import button and the file dialog, as a user does it.
import_files() {
    click "${import_button[@]}"
    file_dialog Video "$1"
    until_true 30 is_blue "${validate_seen[@]}" || fail "the import did not finish"
    sleep 0.5
}

# A small dialog (its header band over the video) is open.
small_dialog_shown() { [ "$(pixel "${dialog_header[@]}" | tr a-f A-F)" = EDEFF2 ]; }
file_dialog_or_question() { has_window "Export File Name" || small_dialog_shown; }

# export_to PATH: the export button and the save dialog. Before the
# validation has reached the end of the video the export asks first; its
# default answer, Return, goes on.
export_to() {
    click "${export_button[@]}"
    until_true 10 file_dialog_or_question || fail "the export shows neither a question nor the save dialog"
    if ! has_window "Export File Name"; then
        focus_main
        xdotool key Return
    fi
    file_dialog "Export File Name" "$1"
}

# export_csv PATH: export_to, then the notice of where the file went,
# closed with Return.
export_csv() {
    export_to "$1"
    until_true 20 test -s "$1" || fail "no CSV written to $1"
    until_true 10 small_dialog_shown || fail "no notice after the export"
    focus_main
    xdotool key Return
    until_true 10 eval '! small_dialog_shown' || fail "Return did not close the export notice"
    sleep 0.3
}

start_validation() {
    click "${validate_button[@]}"
    until_true 10 is_blue "${export_seen[@]}" || fail "the validation did not start"
    sleep 0.5
    focus_main
    xdotool key Escape   # the hotkey help that starting opens
    sleep 0.5
}

# The switch panel's dark header, above the video's top right corner.
switches_shown() {
    local c
    c=$(pixel "${switches_seen[@]}")
    [ -n "$c" ] && [ $((16#${c:0:2})) -lt 100 ]
}

# set_switches_shown yes|no: the properties button, until the panel is so.
set_switches_shown() {
    local want=$1
    for _ in 1 2 3; do
        click "${properties_button[@]}"
        if [ "$want" = yes ]; then
            until_true 3 switches_shown && return 0
        else
            until_true 3 eval '! switches_shown' && return 0
        fi
    done
    fail "the display switches are not shown=$want"
}

# Opens the display switches, turns every one on and closes them again.
all_display_switches_on() {
    local spot x y
    set_switches_shown yes
    sleep 0.3
    for spot in "${switch_spots[@]}"; do
        read -r x y <<<"$spot"
        is_blue "$x" "$y" || click "$((x + 20))" "$y"
        until_true 5 is_blue "$x" "$y" || fail "the display switch at $x, $y does not turn on"
    done
    set_switches_shown no
}

key() {
    focus_main
    xdotool key "$1"
    sleep 0.5
}

# Ends the program started last, if it still runs.
stop_program() {
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
