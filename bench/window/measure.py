#!/usr/bin/env python3
"""Measures the playing window for a fixed wall time: camera seconds per
wall second from the timeline's needle (between two of its steps, so that
whole camera seconds are counted), the frames the window swapped in that
time from the program's frame log, and the process's CPU time.

  measure.py PID FRAME_LOG SEQCOUNT NEEDLE_ORIGIN SECONDS LABEL
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import screen  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / TICKS


def needle_step(seq_count, origin, timeout=10):
    """Waits for the needle to move; returns the wall time and its new place."""
    start = screen.read_needle(seq_count, origin)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = screen.read_needle(seq_count, origin)
        if now != start and now != "-":
            return time.monotonic(), int(now)
    sys.exit("the needle did not move for %d s" % timeout)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def main(argv):
    pid, log_path, seq_count, origin, seconds, label = \
        int(argv[1]), argv[2], int(argv[3]), int(argv[4]), float(argv[5]), argv[6]
    t0, s0 = needle_step(seq_count, origin)
    cpu0, log0 = cpu_seconds(pid), os.path.getsize(log_path)
    time.sleep(seconds)
    t1, s1 = needle_step(seq_count, origin)
    cpu1, log1 = cpu_seconds(pid), os.path.getsize(log_path)
    with open(log_path) as f:
        f.seek(log0)
        lines = f.read(log1 - log0).splitlines()
    intervals, work = [], []
    for line in lines:
        parts = line.split()
        if len(parts) == 3 and parts[1] != "-":
            intervals.append(float(parts[1]))
        if len(parts) == 3 and parts[2] != "-":
            work.append(float(parts[2]))
    wall = t1 - t0
    print("%s: %.2f wall s, needle %d -> %d" % (label, wall, s0, s1))
    print("  camera s per wall s   %.2f" % ((s1 - s0) / wall))
    print("  frames swapped        %d (%.1f a second)" % (len(intervals), len(intervals) / wall))
    if intervals:
        print("  frame interval ms     median %.1f, 95th percentile %.1f, largest %.1f"
              % (statistics.median(intervals), percentile(intervals, 0.95), max(intervals)))
    if work:
        print("  sync-to-swap ms       median %.1f, 95th percentile %.1f"
              % (statistics.median(work), percentile(work, 0.95)))
    print("  CPU                   %.0f %% of one core" % (100 * (cpu1 - cpu0) / wall))


if __name__ == "__main__":
    main(sys.argv)
