#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the program, its libraries and
# plug-ins, the desktop entry for MP4 and 3GP videos and the icon; the
# installed program finds its libraries and starts.
set -u
build=$1
prefix=$(mktemp -d)
fail=0
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }

for f in bin/countproof share/applications/countproof.desktop \
         share/icons/hicolor/scalable/apps/countproof.svg \
         lib/countproof/libcountproof-system.so lib/countproof/libcountproof-resources.so \
         lib/countproof/libclipscan.so lib/countproof/plugins/Optrix/ViewCell/qmldir; do
    [ -e "$prefix/$f" ] || { echo "FAIL: $f not installed"; fail=1; }
done

desktop=$prefix/share/applications/countproof.desktop
grep -qx 'MimeType=video/mp4;video/3gpp;' "$desktop" || { echo "FAIL: MIME types"; fail=1; }
grep -q '^Exec=countproof %F$' "$desktop" || { echo "FAIL: Exec line"; fail=1; }
# The set-up installs desktop-file-utils: without the validator the entry is
# unchecked, and that is a failure, not a pass.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || { echo "FAIL: desktop entry does not validate"; fail=1; }
else
    echo "FAIL: desktop-file-validate is missing (scripts/setup.sh installs desktop-file-utils)"
    fail=1
fi

missing=$(ldd "$prefix/bin/countproof" | grep "not found")
[ -z "$missing" ] || { echo "FAIL: $missing"; fail=1; }
ldd "$prefix/bin/countproof" | grep -q "$prefix/bin/../lib/countproof/libcountproof-system.so" \
    || { echo "FAIL: the installed program does not use its installed libraries"; fail=1; }

# The installed program starts (offscreen, software renderer).
log=$prefix/run.log
QT_QPA_PLATFORM=offscreen "$prefix/bin/countproof" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 50); do
    grep -q "Open Main Window" "$log" && break
    sleep 0.2
done
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
grep -q "Open Main Window" "$log" || { cat "$log"; echo "FAIL: the installed program did not start"; fail=1; }

rm -rf "$prefix"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
