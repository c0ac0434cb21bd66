#!/usr/bin/env python3
"""What a user can know about camera recordings without Countproof: the
camera's counts read from the metadata track by FFmpeg, the ground truth
beside each recording, and the CSV that an export must then hold.

  recordings.py plan RULE FILE...
      One line per second in play order with camera or true counts:
      "SEQ SECOND CAMERA_IN CAMERA_OUT TRUE_IN TRUE_OUT", after a first line
      "seconds N" (the length of the play sequence) and one line
      "range FIRST_SEQ LAST_SEQ" per recording. SECOND is Unix seconds.
  recordings.py check-csv CSV PRESSES RULE FILE...
      Compares the exported CSV line by line with the one expected from the
      camera's metadata and the manual counts in PRESSES ("SECOND IN OUT"
      lines); prints every line that differs and exits 1 if any does.
"""
import decimal
import json
import os
import re
import subprocess
import sys
import time
from datetime import datetime


def samples(path):
    """(camera time in ms, sample JSON) of every metadata sample, through
    FFmpeg's own reading of the timed-text track."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:s:0", "-f", "srt", "-"],
                         check=True, capture_output=True, text=True).stdout
    result = []
    for line in out.splitlines():
        text = re.sub(r"<[^>]*>", "", line).strip()
        if text.startswith("{"):
            sample = json.loads(text)
            stamp = datetime.fromisoformat(sample["Time"]).timestamp()
            result.append((round(stamp * 1000), sample))
    return result


def recording(path, rule):
    """First and last second of the recording and the camera's counts of the
    rule per second."""
    found = samples(path)
    counts = {}
    for stamp, sample in found:
        for data in sample.get("Data", []):
            for info in data.get("CountingInfo", []):
                if info["RuleName"] == rule:
                    second = stamp // 1000
                    previous = counts.get(second, (0, 0))
                    counts[second] = (previous[0] + info["In"], previous[1] + info["Out"])
    return found[0][0] // 1000, found[-1][0] // 1000, counts


def truth(path):
    result = {}
    truth_file = os.path.splitext(path)[0] + "-truth.csv"
    with open(truth_file) as lines:
        next(lines)
        for line in lines:
            second, count_in, count_out = map(int, line.split(","))
            result[second] = (count_in, count_out)
    return result


def plan(rule, paths):
    """The play sequence: the recordings back to back in the order of their
    start, each second numbered."""
    loaded = sorted((recording(p, rule) + (truth(p),) for p in paths), key=lambda r: r[0])
    rows, ranges, seq = [], [], 0
    for first, last, counts, true in loaded:
        ranges.append((seq, seq + last - first))
        for second in range(first, last + 1):
            camera = counts.get(second, (0, 0))
            real = true.get(second, (0, 0))
            if sum(camera) + sum(real):
                rows.append((seq, second) + camera + real)
            seq += 1
    return seq, ranges, rows


def fixed2(value):
    """A number with two decimals, halves away from zero like JavaScript's
    toFixed."""
    return str(decimal.Decimal(value).quantize(decimal.Decimal("0.01"), decimal.ROUND_HALF_UP))


def expected_csv(rule, paths, presses):
    camera = {}
    for path in paths:
        camera.update(recording(path, rule)[2])
    lines = ["Current Time,Camera In,Camera Out,Manual In,Manual Out"]
    totals = [0, 0, 0, 0]
    for second in sorted(set(camera) | set(presses)):
        row = camera.get(second, (0, 0)) + presses.get(second, (0, 0))
        totals = [t + v for t, v in zip(totals, row)]
        if sum(row):
            stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(second))
            lines.append('"%s",%d,%d,%d,%d' % ((stamp,) + row))
    lines.append("Total,%d,%d,%d,%d" % tuple(totals))
    camera_in, camera_out, manual_in, manual_out = totals
    manual = manual_in + manual_out
    rate = 0.0 if manual == 0 else \
        1 - (abs(camera_in - manual_in) + abs(camera_out - manual_out)) / manual
    lines.append(" ")
    lines.append("Camera Accuracy Rate,,,,%s%%" % fixed2(rate * 100))
    return lines


def check_csv(csv_path, presses_path, rule, paths):
    presses = {}
    with open(presses_path) as lines:
        for line in lines:
            if line.strip():
                second, count_in, count_out = map(int, line.split())
                previous = presses.get(second, (0, 0))
                presses[second] = (previous[0] + count_in, previous[1] + count_out)
    expected = expected_csv(rule, paths, presses)
    with open(csv_path, newline="") as f:
        text = f.read()
    got = text.split("\n")
    bad = 0
    for i in range(max(len(got), len(expected))):
        want = expected[i] if i < len(expected) else "(no line)"
        have = got[i] if i < len(got) else "(no line)"
        mark = "ok " if want == have else "BAD"
        if want != have:
            bad += 1
            print("%s line %d: %r, expected %r" % (mark, i + 1, have, want))
        else:
            print("%s line %d: %s" % (mark, i + 1, have))
    if text.endswith("\n"):
        print("BAD: a line feed after the last line")
        bad += 1
    return 1 if bad else 0


def main(argv):
    if argv[1] == "plan":
        count, ranges, rows = plan(argv[2], argv[3:])
        print("seconds", count)
        for first, last in ranges:
            print("range", first, last)
        for row in rows:
            print(" ".join(map(str, row)))
    elif argv[1] == "check-csv":
        sys.exit(check_csv(argv[2], argv[3], argv[4], argv[5:]))
    else:
        sys.exit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
