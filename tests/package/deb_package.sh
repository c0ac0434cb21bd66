#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build, then,
# with the source and build folders out of sight, checked by lintian,
# installed with apt-get, asked for its version, started on a demo recording
# under Xvfb (the picture must show), its desktop entry and metainfo
# validated; removed again at the end, also when a step fails.
#
# Installing touches the machine: one run at a time (a lock), nothing done
# when a countproof package that this test did not install is there, and
# the tests that run beside it start the build's program by its path, never
# /usr/bin/countproof.
#
#   deb_package.sh <build folder> <countproof-samplegen>
set -u
build=$(cd "$1" && pwd)
samplegen=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
as_root true 2>/dev/null || { echo "SKIP: installing a package needs root or sudo without a password"; exit 77; }

# Outside the source and build folders, which the installed program must
# not need.
work=$(mktemp -d /tmp/countproof-package.XXXXXX)
chmod 755 "$work"
marker=/var/lib/countproof-package-test.installed
installed_here=no

remove_package() {
    if [ "$installed_here" = yes ] || [ -e "$marker" ]; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 \
            countproof >/dev/null 2>&1 || as_root dpkg --purge countproof >/dev/null 2>&1
        as_root rm -f "$marker"
        installed_here=no
    fi
}
trap 'remove_package; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

exec 9>/tmp/countproof-package-test.lock
flock -w 1100 9 || { echo "FAIL: another package test holds the lock"; exit 1; }

status() { dpkg-query -W -f='${Status}' countproof 2>/dev/null; }
# A run that was killed before it could clean up leaves its marker.
remove_package
case "$(status)" in
    *" installed") echo "SKIP: a countproof package is installed here; this test would replace it"; exit 77 ;;
esac

fail=0
bash "$root/scripts/make-samples.sh" "$samplegen" "$work/demo" >/dev/null || { echo "FAIL: make-samples"; exit 1; }
first=$(bash "$root/scripts/make-samples.sh" --list "$work/demo" | head -1)

# ---- Made from the build -------------------------------------------------------
cpack -G DEB -B "$work/pack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/pack/countproof_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no package made"; exit 1; }
mv "${debs[0]}" "$work/"
rm -rf "$work/pack"
deb=$(basename "${debs[0]}")
echo "package: $deb"

# ---- From here on without the source and build folders ------------------------
cp "$here/installed_package.sh" "$root/scripts/xvfb-test.sh" "$root/tests/program/videoframe.sh" "$work/"
as_root touch "$marker"
installed_here=yes
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    # Both folders covered by empty ones for this process and its children.
    unshare --mount --propagation private bash -c '
        mount -t tmpfs none "$1" || exit 1
        if [ -e "$2/CMakeCache.txt" ]; then mount -t tmpfs none "$2" || exit 1; fi
        [ ! -e "$1/CMakeLists.txt" ] && [ ! -e "$2/CMakeCache.txt" ] || exit 1
        echo "source and build folders hidden"
        exec bash "$3/installed_package.sh" "$3" "$4" "$5" "$1" "$2"' \
        _ "$root" "$build" "$work" "$deb" "$first"
else
    bash "$work/installed_package.sh" "$work" "$deb" "$first" "$root" "$build"
fi
[ $? -eq 0 ] || fail=1
# Where the build folder is still there (a developer's machine), the
# installed program keeps to its own files all the same.
if [ $fail -eq 0 ] && [ -e "$work/run-program.sh" ]; then
    echo "again beside the source and build folders"
    HOME=$work/home TMPDIR=$work/tmp bash "$work/xvfb-test.sh" bash "$work/run-program.sh" \
        "$work" /usr/bin/countproof "$first" "$root" "$build" || fail=1
fi
if [ -n "${COUNTPROOF_SHOT_DIR:-}" ] && [ -f "$work/installed-program.png" ]; then
    mkdir -p "$COUNTPROOF_SHOT_DIR" && cp "$work/installed-program.png" "$COUNTPROOF_SHOT_DIR/"
fi

# ---- Removed again ----------------------------------------------------------------
remove_package
case "$(status)" in
    *" installed") echo "FAIL: the package is still installed"; fail=1 ;;
esac
[ ! -e /usr/bin/countproof ] || { echo "FAIL: /usr/bin/countproof is still there"; fail=1; }

[ $fail -eq 0 ] && echo "PASS"
exit $fail
