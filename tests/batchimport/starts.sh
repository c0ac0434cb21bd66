#!/usr/bin/env bash
# starts.sh RUNNER TEST_FILE COUNT: runs one QML test file COUNT times in a
# row, each in a fresh process, and fails on the first run that fails. The
# import's own log is left out; the test's results and its lines stay.
set -u
runner=$1
file=$2
count=$3
for i in $(seq 1 "$count"); do
    echo "--- start $i of $count"
    "$runner" -maxwarnings 0 -input "$file" 2>&1 \
        | awk '/^(PASS|FAIL|XFAIL|SKIP|Totals)/ || /^   (Loc|Actual|Expected)/ || /qml:/'
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "FAIL: start $i"; exit 1; }
done
echo "PASS: $count starts"
