#!/usr/bin/env bash
# Runs one command on a private Xvfb display. -displayfd lets the server pick
# a free display itself, so tests can run in parallel without racing for one.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
# XVFB_SCREEN: the screen's WxHxD, for pictures at other sizes.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "xvfb-test: Xvfb did not start" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
fi
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
