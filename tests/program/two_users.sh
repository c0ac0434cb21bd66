#!/usr/bin/env bash
# Two users of one machine (two uids through setpriv) share one sticky
# temporary folder, as /tmp is. The other user has planted links where a
# shared recording store and its staging folder used to be, and a link sits
# in place of the first user's session file; all three point at the first
# user's own files. Both users import a recording at the same time, the
# first one counts by hand (so that the session file is written): each has
# a store of its own (mode 0700) and the files behind the links are the
# same, byte for byte, as before.
#
#   two_users.sh <countproof> <countproof-samplegen>   (under xvfb-test.sh)
#
# Needs root (setpriv, chown); elsewhere it is skipped (exit code 77).
set -u
program=$1
samplegen=$2
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    echo "SKIP: two users need root and setpriv"
    exit 77
fi
work=$(mktemp -d)
chmod 755 "$work"
shots=${COUNTPROOF_SHOT_DIR:-$work}
failure_shot=program-two-users-failure
. "$(dirname "$0")/xdriver.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

ann=4101
bob=4102
temp="$work/tmp"
mkdir -m 1777 "$temp"

for uid in $ann $bob; do
    mkdir -p "$work/home-$uid/runtime" "$work/home-$uid/.local/share/Arvelo/Countproof"
    chown -R "$uid:$uid" "$work/home-$uid"
    chmod 700 "$work/home-$uid" "$work/home-$uid/runtime"
done

# as UID COMMAND...: runs the command as that user, with a home of its own
# and the shared temporary folder.
as() {
    local uid=$1; shift
    local home="$work/home-$uid"
    setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$temp" "$@"
}

mkdir "$work/videos"
"$samplegen" --out "$work/videos/door.mp4" --duration 10 --fps 5 --size 320x240 --people 3 \
    --start 2017-07-18T10:00:00Z >/dev/null 2>&1 || fail "samplegen"
chmod -R a+rX "$work/videos"

# Ann's own files, which the links point at.
victim="$work/home-$ann/results"
mkdir "$victim"
echo "last week's counts" >"$victim/door.csv"
echo "notes" >"$victim/notes.txt"
chown -R "$ann:$ann" "$victim"
chmod 755 "$work/home-$ann"   # so that Bob can point at them
listing() { (cd "$victim" && find . -printf '%p %s %m %u\n' | sort && cat ./*); }
before=$(listing)

# Bob's links in the shared folder, where one shared store used to be.
as $bob ln -s "$victim" "$temp/recording"
as $bob ln -s "$victim" "$temp/recording.incoming"
# A link in place of Ann's session file of this recording (the session's
# name is the SHA-256 of "<length>\t<path>\t<size>\t<modified ms>\n").
video="$work/videos/door.mp4"
key=$(printf '%d\t%s\t%d\t%s\n' "${#video}" "$video" "$(stat -c %s "$video")" "$(date -r "$video" +%s%3N)" \
    | sha256sum | cut -c1-64)
session="$work/home-$ann/.local/share/Arvelo/Countproof/validation-$key.json"
as $ann ln -s "$victim/door.csv" "$session"

# store_of UID: the recording store that user's program wrote.
store_of() {
    find "$temp" -mindepth 1 -maxdepth 1 -type d -user "$1" -name 'countproof-*' | head -1
}
has_store() { local s; s=$(store_of "$1"); [ -n "$s" ] && [ -f "$s/recording/2017-07-18/1/2017-07-18.db" ]; }

# Both import at once.
as $ann "$program" "$video" >"$work/ann.log" 2>&1 &
pids+=($!); pid=$!
as $bob env QT_QPA_PLATFORM=offscreen "$program" "$video" >"$work/bob.log" 2>&1 &
pids+=($!)
until_true 30 has_window Countproof || fail "Ann's window did not open"
until_true 30 has_store $ann || { cat "$work/ann.log"; fail "Ann's import wrote no store"; }
until_true 30 has_store $bob || { cat "$work/bob.log"; fail "Bob's import wrote no store"; }
for uid in $ann $bob; do
    store=$(store_of $uid)
    [ "$(stat -c %a "$store")" = 700 ] || fail "the store folder of $uid has mode $(stat -c %a "$store")"
done
[ "$(store_of $ann)" != "$(store_of $bob)" ] || fail "one store for both"
! grep -q "Cannot move the recording index\|Cannot create the recording store" "$work/ann.log" "$work/bob.log" \
    || fail "a store could not be written"

# Ann counts one person in: the session file is written within a second.
sleep 1
start_validation
key Up
sleep 2
[ -f "$session" ] && [ ! -L "$session" ] || fail "the session file is not a file of its own"
grep -q '"totalIn":1' "$session" || fail "the session does not hold the count"
[ "$(listing)" = "$before" ] || { echo "$before"; echo "--- now"; listing; fail "files behind the links changed"; }
[ "$(readlink "$temp/recording")" = "$victim" ] && [ "$(readlink "$temp/recording.incoming")" = "$victim" ] \
    || fail "Bob's links were touched"
echo PASS
