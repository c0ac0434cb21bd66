#!/usr/bin/env bash
# import_hover.sh BUILD_DIR [STARTS]: the window's answer to a hover while
# 200 recordings from the command line are imported, over STARTS fresh
# starts (default 20) under Xvfb with OpenGL (Mesa's llvmpipe), where the
# window froze. Each start is the window test tests/batchimport; this prints
# its figures and the worst hover of all starts against the 100 ms target.
set -u
build=$(cd "$1" && pwd)
starts=${2:-20}
here=$(cd "$(dirname "$0")/../.." && pwd)
home=$(mktemp -d)
mkdir -p "$home/tmp"
report=$(HOME=$home TMPDIR=$home/tmp TZ=UTC QML_DISABLE_DISK_CACHE=true \
    COUNTPROOF_SAMPLEGEN=$build/bin/countproof-samplegen COUNTPROOF_SHOT_DIR=$home \
    "$here/scripts/xvfb-test.sh" "$here/tests/batchimport/starts.sh" "$build/bin/countproof-qmltest" \
    "$here/tests/batchimport/tst_commandlinebatch.qml" "$starts")
rm -rf "$home"
echo "$report" | grep -o "hover repaint during the import:.*"
echo "$report" | grep -o "worst [0-9]* ms" | awk -v starts="$starts" '
    { v = $2 + 0; if (v > worst) worst = v; n++ }
    END { printf "worst hover of %d starts: %d ms (target 100 ms or less)\n", n, worst }'
echo "$report" | tail -1
