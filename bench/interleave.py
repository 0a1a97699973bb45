#!/usr/bin/env python3
"""Times whole commands interleaved: one run of each in turn, RUNS rounds
after a warm-up round, so that a drift of a shared machine's speed touches
every command alike. Prints each command's median and its ratio to the
first command's median.

  bench/interleave.py RUNS 'COMMAND' 'COMMAND' ...
"""
import shlex
import statistics
import subprocess
import sys
import time


def main() -> None:
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    commands = [shlex.split(c) for c in sys.argv[2:]]
    times = [[] for _ in commands]
    for c in commands:
        subprocess.run(c, stdout=subprocess.DEVNULL, check=True)
    for _ in range(runs):
        for c, t in zip(commands, times):
            start = time.perf_counter()
            subprocess.run(c, stdout=subprocess.DEVNULL, check=True)
            t.append(time.perf_counter() - start)
    first = statistics.median(times[0])
    for c, t in zip(sys.argv[2:], times):
        median = statistics.median(t)
        print(f"  {median:8.4f} s  ratio {median / first:5.3f}  {c}")


if __name__ == "__main__":
    main()
