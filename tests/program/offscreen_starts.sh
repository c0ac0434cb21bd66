#!/usr/bin/env bash
# Without any OpenGL (the offscreen platform has none) the program must start
# with Qt Quick's software renderer, say so, and keep running.
set -u
program=$1
unset QT_QUICK_BACKEND QMLSCENE_DEVICE
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    grep -q "Open Main Window" "$log" && break
    sleep 0.2
done
# Give a failing scene graph the time to abort the process.
sleep 2
alive=yes
kill -0 "$pid" 2>/dev/null || alive=no
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
cat "$log"
[ "$alive" = yes ] || { echo "FAIL: the program ended by itself"; exit 1; }
grep -q "Qt Quick renders in software" "$log" || { echo "FAIL: no software renderer line"; exit 1; }
grep -q "Open Main Window" "$log" || { echo "FAIL: the window did not open"; exit 1; }
if grep -q "Failed to create OpenGL context" "$log"; then echo "FAIL: OpenGL failure"; exit 1; fi
rm -f "$log"
echo "PASS"
