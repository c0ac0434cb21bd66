#!/bin/sh
# Creates the demo recordings in a folder unless they are already there:
# two recordings of one morning with a gap between them, and a third on the
# next day. Each comes with its ground truth (Second,In,Out) beside it.
# "short" makes the same set a fifth as long, for tests that play it through.
# With --list instead of a generator it makes nothing and prints the
# recordings' paths, one a line, in the order they were recorded.
#   usage: scripts/make-samples.sh <countproof-samplegen>|--list <folder> [short]
set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != short ]; }; then
    echo "usage: $0 <countproof-samplegen>|--list <folder> [short]" >&2
    exit 2
fi
generator=$1
folder=$2
# Seconds and people are divided by these.
seconds_scale=1
people_scale=1
if [ $# -eq 3 ]; then
    seconds_scale=5
    people_scale=4
fi

[ "$generator" = --list ] || mkdir -p "$folder"

# Listed in the order they were recorded.
make_sample() {
    name=$1
    shift
    if [ "$generator" = --list ]; then
        printf '%s\n' "$folder/$name"
        return 0
    fi
    if [ -f "$folder/$name" ]; then
        return 0
    fi
    # Write beside the final name first, so that an interrupted run leaves
    # no half-written recording behind.
    partial="$folder/partial-$name"
    "$generator" --out "$partial" --truth "$folder/${name%.*}-truth.csv" \
        --flow-path --exclusive-area "$@"
    mv "$partial" "$folder/$name"
}

make_sample "door-2017-07-18-1000.mp4" --start 2017-07-18T10:00:00.400+08:00 \
    --duration $((120 / seconds_scale)) --seed 1 --people $(((30 + people_scale / 2) / people_scale))
make_sample "door-2017-07-18-1003.3gp" --start 2017-07-18T10:03:30.000+08:00 \
    --duration $((90 / seconds_scale)) --seed 2 --people $(((20 + people_scale / 2) / people_scale))
make_sample "door-2017-07-19-1415.mp4" --start 2017-07-19T14:15:00.000+08:00 \
    --duration $((60 / seconds_scale)) --seed 3 --people $(((14 + people_scale / 2) / people_scale)) --miss-rate 0.1 --double-rate 0.05
