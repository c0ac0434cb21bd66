#!/usr/bin/env bash
# The package test's steps that need nothing but the package file: lintian,
# apt-get install, the installed program's version, help and manual page,
# its picture under Xvfb, the desktop entry, the icons and the AppStream
# metainfo. Run by deb_package.sh from a copy beside the package, which
# removes the package afterwards.
#
#   installed_package.sh <folder> <package file name> <recording> <source> <build>
set -u
work=$1
deb=$2
recording=$3
source_folder=$4
build_folder=$5
fail=0
failed() { echo "FAIL: $*"; fail=1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

cd "$work" || exit 1
# The test's own home and scratch folders are in the build folder.
mkdir -p "$work/home" "$work/tmp"
chmod 700 "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/tmp
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME COUNTPROOF_SHOT_DIR COUNTPROOF_SAMPLEGEN

# ---- lintian: no errors --------------------------------------------------------
lintian --fail-on error "./$deb" 2>/dev/null
[ $? -eq 0 ] || failed "lintian reports errors"

# ---- apt-get install ./countproof_*.deb ---------------------------------------------
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "./$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; echo "FAIL: apt-get install"; exit 1; }
dpkg-query -W -f='${Status} ${Version}\n' countproof
depends=$(dpkg-query -W -f='${Depends}' countproof)
# Libraries found by dpkg-shlibdeps, QML modules from the import scan.
for p in libqt5core5a libavformat59 qml-module-qtquick-controls2 qml-module-qtcharts \
         qml-module-qt-labs-settings libqt5sql5-sqlite; do
    [[ ", $depends," == *", $p"[\ ,]* ]] || failed "the package does not depend on $p"
done

program=/usr/bin/countproof
cd /

# ---- --version, --help and the manual page ------------------------------------------
version=$("$program" --version 2>&1)
echo "countproof --version: $version"
[ "$version" = "Countproof 1.0.0.23" ] || failed "countproof --version answers \"$version\""
help=$(env -u DISPLAY "$program" --help 2>&1)
[[ "$help" == "Usage: countproof"*"--version"* ]] || failed "countproof --help answers \"$help\""
man=/usr/share/man/man1/countproof.1.gz
[ -f "$man" ] || failed "no manual page"
# Made from the same text as --help: every option's description is in it.
while IFS= read -r line; do
    text=$(sed -n -e 's/^ *-[a-z], --[a-z]* *//p' -e 's/^  recordings *//p' <<<"$line")
    [ -z "$text" ] || zcat "$man" | grep -qF "$text" || failed "the manual page lacks \"$text\""
done <<<"$help"

# ---- Desktop entry, icons, metainfo ---------------------------------------------------
desktop-file-validate /usr/share/applications/countproof.desktop || failed "desktop-file-validate"
metainfo=(/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] && dpkg -S "${metainfo[0]}" 2>/dev/null | grep -q '^countproof:' \
    || failed "no metainfo file in the package"
appstreamcli validate --no-net "${metainfo[0]}" || failed "appstreamcli validate"
for size in 16 22 24 32 48 64 128 256 512; do
    icon=/usr/share/icons/hicolor/${size}x$size/apps/countproof.png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size" ] || failed "no ${size}x$size icon"
done
grep -q '<svg' /usr/share/icons/hicolor/scalable/apps/countproof.svg || failed "no scalable icon"

# ---- The installed program shows a recording -----------------------------------------
cat >"$work/run-program.sh" <<'EOF'
#!/usr/bin/env bash
# On the Xvfb display: the installed program with the recording on its
# command line, until its first frame shows.
set -u
work=$1; program=$2; recording=$3; source_folder=$4; build_folder=$5
. "$work/videoframe.sh"
expect_first_frame "$recording" || { echo "FAIL: FFmpeg cannot read $recording"; exit 1; }
env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" TMPDIR="$work/tmp" TZ=UTC \
    XDG_RUNTIME_DIR="$work/tmp" "$program" "$recording" >"$work/program.log" 2>&1 &
pid=$!
shown=no
for _ in $(seq 1 120); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    if shows_first_frame >/dev/null; then shown=yes; break; fi
done
rc=0
if [ $shown = yes ]; then
    shows_first_frame
    # Nothing it has open comes from the source or build folders.
    if grep -F -e "$source_folder/" -e "$build_folder/" "/proc/$pid/maps"; then
        echo "FAIL: the installed program uses files of the source or build folder"; rc=1
    fi
else
    shows_first_frame
    echo "FAIL: the installed program does not show the recording"; cat "$work/program.log"; rc=1
fi
import -window root -crop 1024x768+0+0 +repage "$work/installed-program.png" 2>/dev/null
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $rc
EOF
bash "$work/xvfb-test.sh" bash "$work/run-program.sh" "$work" "$program" "$recording" \
    "$source_folder" "$build_folder" || fail=1
exit $fail
