#!/usr/bin/env bash
# `countproof FILE...` on a real display (run under Xvfb): two demo
# recordings show their title and first frame without any dialog, with the
# renderer the program picks (Qt Quick's software renderer where OpenGL
# itself draws in software, as under Xvfb here; the test runner's window
# tests cover the OpenGL picture) and with the software renderer asked for
# through the environment; a damaged file shows the
# "Damaged video" dialog. Judged from screenshots of the
# display, which are kept in COUNTPROOF_SHOT_DIR.
set -u
program=$1
samplegen=$2
work=$(mktemp -d)
shots=${COUNTPROOF_SHOT_DIR:-$work}
mkdir -p "$shots"
fail=0

"$samplegen" --out "$work/first.mp4" --duration 2 --fps 5 --size 320x240 \
    --start 2017-07-18T10:00:00Z --people 2 >/dev/null || exit 1
"$samplegen" --out "$work/second.mp4" --duration 2 --fps 5 --size 320x240 \
    --start 2017-07-18T11:00:00Z >/dev/null || exit 1
printf 'not a recording' >"$work/damaged.mp4"

# The colour of one pixel of a picture as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Counts the near-white pixels of the title bar's middle, where the title goes.
title_pixels() {
    convert "$1" -crop 300x20+362+10 +repage -colorspace gray -threshold 85% -format "%[fx:int(mean*w*h)]" info:
}

# Distinct colours in the video area: the dark background alone is one.
video_colours() {
    convert "$1" -crop 600x250+212+110 +repage -format "%k" info:
}

run() {  # name, files... (the environment in RUN_ENV)
    local name=$1; shift
    local log="$work/$name.log"
    env ${RUN_ENV:-} "$program" "$@" >"$log" 2>&1 &
    local pid=$!
    local shot="$shots/program-$name.png"
    for _ in $(seq 1 60); do
        sleep 0.5
        grep -q "Open Main Window" "$log" || continue
        import -window root -crop 1024x768+0+0 +repage "$shot" 2>/dev/null || continue
        if [ "$name" != damaged ]; then
            [ "$(title_pixels "$shot")" -gt 20 ] && [ "$(video_colours "$shot")" -gt 20 ] && break
        else
            [ "$(pixel "$shot" 320 400)" = "249,250,252" ] && break
        fi
    done
    sleep 1
    import -window root -crop 1024x768+0+0 +repage "$shot"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "--- $name"; cat "$log"
    LAST_SHOT=$shot
}

run two-recordings "$work/first.mp4" "$work/second.mp4"
titles=$(title_pixels "$LAST_SHOT"); colours=$(video_colours "$LAST_SHOT")
echo "title pixels $titles, video colours $colours"
[ "$titles" -gt 20 ] || { echo "FAIL: no title in the title bar"; fail=1; }
[ "$colours" -gt 20 ] || { echo "FAIL: no frame in the video area"; fail=1; }
# Xvfb's OpenGL is Mesa's CPU rasteriser: the program says it picks Qt
# Quick's own software renderer.
grep -q "OpenGL draws in software (.*): Qt Quick renders in software" "$work/two-recordings.log" \
    || { echo "FAIL: no renderer choice in the log"; fail=1; }
# No dialog card over the video.
[ "$(pixel "$LAST_SHOT" 320 400)" != "249,250,252" ] || { echo "FAIL: a dialog is open"; fail=1; }

# VideoOutput draws with OpenGL only: the software renderer's picture comes
# from the program's own output.
RUN_ENV=QT_QUICK_BACKEND=software run software-renderer "$work/first.mp4"
colours=$(video_colours "$LAST_SHOT")
echo "software renderer: video colours $colours"
# The overlay's rule line alone brings a few dozen colours; the picture,
# scaled, brings well over a thousand.
[ "$colours" -gt 200 ] || { echo "FAIL: no frame in the video area with the software renderer"; fail=1; }

run damaged "$work/damaged.mp4"
# The small dialog's grey header band and its pale body, centred on the window.
header=$(pixel "$LAST_SHOT" 320 284); body=$(pixel "$LAST_SHOT" 320 400)
echo "dialog header $header, body $body"
[ "$header" = "237,239,242" ] && [ "$body" = "249,250,252" ] || { echo "FAIL: no \"Damaged video\" dialog"; fail=1; }
[ "$(title_pixels "$LAST_SHOT")" -eq 0 ] || { echo "FAIL: a title without a video"; fail=1; }

rm -rf "$work"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
