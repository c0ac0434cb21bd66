# Whether the video panel of Countproof's 1024 x 768 window at (0, 0) shows
# the first frame of a recording, judged against that frame as FFmpeg
# decodes it. Sourced by the tests that run the program; they set `work` (a
# scratch folder) first.
#
#   expect_first_frame FILE   the frame to look for
#   frame_difference PNG      how far the screen's video area is from PNG, as
#                             the mean absolute difference per channel, 0 to 1
#   shows_first_frame         the area shows the frame: near it, and at least
#                             twice as near as to the frame mirrored (so the
#                             check sees the picture, not just that something
#                             is drawn there)

# The video panel is 962 x 285 at (31, 95); the video fills its height, keeps
# its shape and is centred.
video_panel=(962 285 31 95)
frame_geometry=

expect_first_frame() {
    ffmpeg -v error -y -i "$1" -frames:v 1 "$work/frame.png" || return 1
    local fw fh vw vh vx
    read -r fw fh < <(identify -format '%w %h' "$work/frame.png")
    vh=${video_panel[1]}
    vw=$(((vh * fw + fh / 2) / fh))
    vx=$((video_panel[2] + (video_panel[0] - vw) / 2))
    frame_geometry=${vw}x${vh}+$vx+${video_panel[3]}
    convert "$work/frame.png" -resize "${vw}x${vh}!" "$work/expected.png"
    convert "$work/expected.png" -flop "$work/mirrored.png"
}

frame_difference() {
    import -window root -crop "$frame_geometry" +repage "$work/seen.png" 2>/dev/null || { echo 1; return; }
    compare -metric MAE "$work/seen.png" "$1" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/'
}

shows_first_frame() {
    local seen mirrored
    seen=$(frame_difference "$work/expected.png")
    mirrored=$(frame_difference "$work/mirrored.png")
    echo "video area: difference $seen from the first frame, $mirrored from it mirrored"
    awk -v a="$seen" -v b="$mirrored" 'BEGIN { exit !(a < 0.035 && b > 2 * a) }'
}
