#!/usr/bin/env bash
# The program's own options, asked as a user asks them in a terminal:
# --help and --version answer without a display and end at once; an
# unknown option ends with an error instead of being taken for a recording.
set -u
program=$1
fail=0
failed() { echo "FAIL: $*"; fail=1; }

help=$(env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$program" --help 2>&1)
rc=$?
echo "$help"
[ $rc -eq 0 ] || failed "--help ends with $rc"
[[ "$help" == "Usage: countproof [options] [recordings...]"* ]] || failed "--help has no usage line"
for text in "-h, --help" "-v, --version" "recordings" "*.mp4" "*.3gp"; do
    [[ "$help" == *"$text"* ]] || failed "--help does not mention $text"
done
[ "$(env -u DISPLAY -u QT_QPA_PLATFORM "$program" -h 2>&1)" = "$help" ] || failed "-h differs from --help"

for option in --version -v; do
    version=$(env -u DISPLAY -u QT_QPA_PLATFORM "$program" $option 2>&1)
    rc=$?
    [ $rc -eq 0 ] && [ "$version" = "Countproof 1.0.0.23" ] || failed "$option: \"$version\" ($rc)"
done

# Qt's own options still reach Qt: -platform chooses the platform, and
# the unknown option after it is refused before any window opens.
error=$(timeout 20 "$program" -platform offscreen --fullscreen 2>&1)
rc=$?
echo "$error"
[ $rc -eq 2 ] || failed "an unknown option ends with $rc"
[[ "$error" == *"Unknown option 'fullscreen'"* ]] || failed "no message for the unknown option"
[[ "$error" != *"Open Main Window"* ]] || failed "the window opened"

[ $fail -eq 0 ] && echo "PASS"
exit $fail
