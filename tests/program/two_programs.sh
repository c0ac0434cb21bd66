#!/usr/bin/env bash
# Two copies of the program at once, each on its own X display, each with a
# recording of another camera of the same hour: whichever imported last,
# each one keeps playing its own recording. A copy re-reads its recording
# store at every seek, so a store shared between them would show the other
# camera's picture. Judged from screenshots against each recording's first
# frame, decoded with FFmpeg.
#
#   two_programs.sh <countproof> <countproof-samplegen>   (under xvfb-test.sh)
set -u
program=$1 samplegen=$2
pids=() xvfb2=
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
mkdir -p "$shots"
cleanup() {
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
    [ -n "$xvfb2" ] && kill "$xvfb2" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }

# The second display.
fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb2=$!
read -r -t 30 second <"$fifo" || fail "no second Xvfb"
display_a=$DISPLAY
display_b=":$second"

# Same hour, two cameras: a 4:3 and a 4:1 picture.
"$samplegen" --out "$work/door.mp4" --duration 6 --fps 5 --size 320x240 --people 2 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"
"$samplegen" --out "$work/wide.mp4" --duration 6 --fps 5 --size 640x160 --people 2 --seed 9 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"
for name in door wide; do
    ffmpeg -v error -i "$work/$name.mp4" -frames:v 1 "$work/$name-first.png" || fail "ffmpeg"
done

# The video area of the window (at 0, 0) and the picture's box in it: the
# picture is scaled to fit, centred.
area_x=31; area_y=95; area_w=962; area_h=286
picture_box() {  # name -> "w h x y"
    local size w h sw sh
    size=$(identify -format "%w %h" "$work/$1-first.png")
    w=${size% *}; h=${size#* }
    if [ $((w * area_h)) -gt $((h * area_w)) ]; then
        sw=$area_w; sh=$((h * area_w / w))
    else
        sh=$area_h; sw=$((w * area_h / h))
    fi
    echo "$sw $sh $((area_x + (area_w - sw) / 2)) $((area_y + (area_h - sh) / 2))"
}

# shot DISPLAY FILE
shot() { DISPLAY=$1 import -window root -crop 1024x768+0+0 +repage "$2" 2>/dev/null; }

# The screen's picture against a recording's first frame, both scaled down
# to 64 x 16 and grey: the mean difference in percent. The rule overlay
# adds a little; another picture or another shape a lot.
difference() {  # screenshot name -> percent
    local w h x y
    read -r w h x y <<<"$(picture_box "$2")"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -resize '64x16!' -colorspace gray "$work/seen.png"
    convert "$work/$2-first.png" -resize '64x16!' -colorspace gray "$work/frame.png"
    compare -metric MAE "$work/seen.png" "$work/frame.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' \
        | awk '{ printf "%d", $1 * 100 }'
}

# A recording's picture on a display: close to its own first frame and not
# to the other's.
shows() {  # display name other label
    local d o
    shot "$1" "$shots/two-programs-$4.png"
    d=$(difference "$shots/two-programs-$4.png" "$2")
    o=$(difference "$shots/two-programs-$4.png" "$3")
    echo "$4: differs ${d}% from $2's first frame, ${o}% from $3's"
    [ "$d" -le 6 ] && [ "$d" -lt "$o" ]
}

# start DISPLAY NAME: the program with the recording on its command line,
# showing the recording's first frame.
start() {
    DISPLAY=$1 "$program" "$work/$2.mp4" >"$work/$2-$(date +%s%N).log" 2>&1 &
    pids+=($!)
    local ok=
    for _ in $(seq 1 60); do
        sleep 0.5
        shot "$1" "$work/start.png" || continue
        [ "$(difference "$work/start.png" "$2")" -le 6 ] && { ok=1; break; }
    done
    [ -n "$ok" ] || fail "$2 does not show on $1"
    sleep 1
}

# seek_to_start DISPLAY: a click into the chart's middle, then the jump to
# the start; each makes the playback cell read its store again.
seek_to_start() {
    DISPLAY=$1 xdotool mousemove 500 710 sleep 0.05 click 1
    sleep 1.5
    DISPLAY=$1 xdotool mousemove 893 406 sleep 0.05 click 1
    sleep 2
}

start "$display_a" door
start "$display_b" wide
seek_to_start "$display_a"
shows "$display_a" door wide "door-after-wide" || fail "the first program does not show its own recording"

# And the other way round: the first program imports again.
kill -TERM "${pids[0]}"; wait "${pids[0]}" 2>/dev/null
start "$display_a" door
seek_to_start "$display_b"
shows "$display_b" wide door "wide-after-door" || fail "the second program does not show its own recording"
echo PASS
