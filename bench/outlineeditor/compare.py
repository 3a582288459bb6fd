#!/usr/bin/env python3
"""The editor benchmarks of two builds of the editor script, in alternating processes.

Runs build/bin/bench_outlineeditor over the current editor script and over an older
vetcheditor.js, one process after the other, `--pairs` times (the order swapped every other
pair), so that both sides share the machine's load of the moment: on a busy machine one
benchmark's median can move by half between two spells, more than most changes move it.
Prints, for each benchmark, the median over the processes of its figure ("rest_median_ms",
"per_round_trip" in microseconds or "per_fault_us" where it has one, else its time), with the
lowest and highest, and the same of "first_ms".

  bench/outlineeditor/compare.py OLD_BUNDLE [--filter REGEX] [--pairs 3]

OLD_BUNDLE: an older build/share/quillet/vetcheditor.js (kept aside before a change, or built
from an older commit). The rest of the resources (style sheets) are the current ones.
"""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import tempfile

TOP = pathlib.Path(__file__).resolve().parents[2]
RESOURCES = TOP / "build/share/quillet"
BUNDLE = "vetcheditor.js"
# A benchmark's figure: the first of these counters it gives (times the factor: a round trip in
# microseconds), else its time.
FIGURES = {"rest_median_ms": 1, "per_round_trip": 1e6, "per_fault_us": 1}
# The prefixes the benchmark library writes large and small counters with.
PREFIXES = {"k": 1e3, "M": 1e6, "G": 1e9, "m": 1e-3, "u": 1e-6, "n": 1e-9}


def run_once(bench, benchmark_filter, resources):
    """{benchmark name: (figure, first_ms or None)} of one process."""
    env = dict(os.environ, QUILLET_RESOURCE_DIR=str(resources), QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([bench, f"--benchmark_filter={benchmark_filter}"], env=env, check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    figures = {}
    for line in out.splitlines():
        if not line.startswith("BM_"):
            continue
        fields = line.split()
        counters = {name: float(number) * PREFIXES.get(prefix, 1)
                    for name, number, prefix in re.findall(r"(\w+)=([0-9.]+(?:e[+-]?[0-9]+)?)([kMGmun]?)", line)}
        figure = next((counters[c] * FIGURES[c] for c in FIGURES if c in counters), float(fields[1]))
        figures[fields[0]] = (figure, counters.get("first_ms"))
    return figures


def spread(values):
    if not values:
        return ""
    return f"{statistics.median(values):8.2f} ({min(values):.2f}-{max(values):.2f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old_bundle")
    parser.add_argument("--filter", default="BM_", help="the --benchmark_filter of every process")
    parser.add_argument("--pairs", type=int, default=3)
    parser.add_argument("--bench", default=str(TOP / "build/bin/bench_outlineeditor"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quillet-compare-") as folder:
        sides = {}
        for side in ("before", "after"):
            resources = pathlib.Path(folder) / side
            shutil.copytree(RESOURCES, resources)
            sides[side] = resources
        shutil.copyfile(args.old_bundle, sides["before"] / BUNDLE)
        results = {"before": {}, "after": {}}
        names = []
        for pair in range(args.pairs):
            order = ("before", "after") if pair % 2 == 0 else ("after", "before")
            for side in order:
                for name, figures in run_once(args.bench, args.filter, sides[side]).items():
                    if name not in names:
                        names.append(name)
                    results[side].setdefault(name, []).append(figures)
    print(f"medians of {args.pairs} processes a side (lowest-highest): each benchmark's figure, in its unit; "
          "and its first step in ms")
    print(f"{'':56}{'before':>26}{'after':>26}{'first, before':>26}{'first, after':>26}")
    for name in names:
        cells = [spread([f[0] for f in results[side].get(name, [])]) for side in ("before", "after")]
        cells += [spread([f[1] for f in results[side].get(name, []) if f[1] is not None]) for side in ("before", "after")]
        print(f"{name[:56]:56}" + "".join(f"{cell:>26}" for cell in cells))


if __name__ == "__main__":
    main()
