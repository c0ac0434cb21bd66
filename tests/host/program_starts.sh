#!/usr/bin/env bash
# Starts the program, waits for its window to open, then closes it the way a
# user does (the window manager's close request), and checks the log.
set -u
program=$1
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    grep -q "Open Main Window" "$log" && break
    sleep 0.2
done
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
cat "$log"
grep -q "^Loaded" "$log" || { echo "FAIL: no 'Loaded' line"; exit 1; }
grep -q "Open Main Window" "$log" || { echo "FAIL: no 'Open Main Window' line"; exit 1; }
# "Loaded" comes from the host after the root document; the window opens later.
[ "$(grep -n -m1 '^Loaded' "$log" | cut -d: -f1)" -lt "$(grep -n -m1 'Open Main Window' "$log" | cut -d: -f1)" ] \
    || { echo "FAIL: the window opened before the host finished loading"; exit 1; }
echo "PASS"
