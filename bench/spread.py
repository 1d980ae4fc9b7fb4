#!/usr/bin/env python3
"""How much each figure of marl_bench moves between runs.

  bench/spread.py [-n RUNS] [--bench PATH] [-- MARL_BENCH_ARGS...]

Runs marl_bench RUNS times (default 5) one after another, each with the bench's own number of
repetitions unless MARL_BENCH_ARGS say otherwise, and prints for each figure its value in
every run, their mean and the spread, (max - min) / mean / 2, so "±4%" means every run fell
within 4% of the middle of the range. The figures are the ones the bench reports: each case in
page copies and in equal page copies as it prints them at the end, and the least over the
repetitions of each time it reports, in ns of processor time (the units on their own: copy_ns
of the page copy, equal_copy_ns of the earlier equal-page copy; for each case, step_ns and
copy_ns, the page copy between its rounds). Spreads of 5% or more are marked. The load average
before and after each run is printed beside it. The goals are marl_bench's own; a run that
misses one is noted, not repeated.
"""
import argparse
import json
import os
import re
import subprocess
import sys

COUNTERS = ("copy_ns", "equal_copy_ns", "step_ns")
# A figure as marl_bench prints it at the end: "NAME: X page copies, Y equal page copies ...".
FIGURE = re.compile(r"^(\S+): (\S+) page copies(?:, (\S+) equal page copies)?", re.M)
MARK = 5.0


def figures(report, printed):
    """The run's figures by name: those printed at the end, and the least of each time."""
    found = {}
    for name, page_copies, equal_page_copies in FIGURE.findall(printed):
        found[f"{name} page_copies"] = float(page_copies)
        if equal_page_copies:
            found[f"{name} equal_page_copies"] = float(equal_page_copies)
    runs = {}
    for entry in report["benchmarks"]:
        if entry.get("error_occurred"):
            continue
        name = entry["run_name"]
        kept = runs.setdefault(name, {"least": None, "iterations": []})
        if entry["run_type"] == "iteration":
            kept["iterations"].append(entry)
        elif entry.get("aggregate_name") == "least":
            kept["least"] = entry
    for name, kept in runs.items():
        entries = [kept["least"]] if kept["least"] else kept["iterations"]
        for counter in COUNTERS:
            values = [e[counter] for e in entries if counter in e]
            if values:
                found[f"{name} {counter}"] = min(values)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--runs", type=int, default=5)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--bench", default=os.path.join(root, "build/release/bench/marl_bench"))
    parser.add_argument("args", nargs="*", help="more arguments for marl_bench")
    options = parser.parse_args()
    if options.runs < 2:
        parser.error("a spread needs at least two runs")

    table = {}
    order = []
    for run in range(options.runs):
        before = os.getloadavg()[0]
        done = subprocess.run(
            [options.bench, "--benchmark_format=json"] + options.args,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        after = os.getloadavg()[0]
        if done.returncode not in (0, 1) or not done.stdout:
            sys.stderr.write(done.stderr)
            sys.exit(f"marl_bench ended with status {done.returncode}")
        note = "" if done.returncode == 0 else ", a goal missed"
        print(f"run {run + 1}: load average {before:.1f} -> {after:.1f}{note}", flush=True)
        for name, value in figures(json.loads(done.stdout), done.stderr).items():
            if name not in table:
                order.append(name)
            table.setdefault(name, []).append(value)

    if not order:
        sys.exit("marl_bench gave no figure")
    width = max(len(name) for name in order)
    print(f"{'figure':<{width}}  " + "  ".join(f"{'run ' + str(i + 1):>9}"
                                               for i in range(options.runs))
          + f"  {'mean':>9}  spread")
    for name in order:
        values = table[name]
        mean = sum(values) / len(values)
        spread = 100 * (max(values) - min(values)) / mean / 2
        cells = "  ".join(f"{v:9.4g}" for v in values)
        if len(values) < options.runs:
            cells += "  (not in every run)"
        mark = "   <-- 5% or more" if spread >= MARK else ""
        print(f"{name:<{width}}  {cells}  {mean:9.4g}  ±{spread:.1f}%{mark}")


if __name__ == "__main__":
    main()
