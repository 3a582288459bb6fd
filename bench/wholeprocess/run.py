#!/usr/bin/env python3
"""Whole-process figures of opening, querying and saving one document, beside the native floor.

Runs build/bin/quillet-bench-open in fresh processes (every figure is cold: the first call of a
process) on generated outlines, and, in the same run, its "floor" mode: the same file read,
split into lines and written back natively, and the engine's own floor (an empty context, an
empty script, the bundle's text parsed without running it; the indented rows). Prints the medians of the wall-clock times (CPU
times in brackets, steadier on a busy machine) and the peak resident memory. "first query on a
second outline" is the same query in the same kind of process, on the file read again into a
second outline after the first was queried: its data are cold, the engine's code is not, so the
difference from the first query is what that owes the engine's warm-up. "first query after the
idle warm-up" is the first query once the application's idle warm-up (a few queries over a
made-up outline, run half a second after its first screen) and its reading ahead of the
document's most common tags have run, and 300 ms more idle.

  bench/wholeprocess/run.py [--runs 5] [--compare OLD_BUNDLE] [SIZE_OR_FILE ...]   (default 100k 1M)

A size (100k, 1M, ...) is generated with --generator (default: the shared generator of the
performance anchors, else bench/outline/generate.mjs). --compare runs an older build of the
editor script beside the current one, interleaved, so both columns share the machine's load.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

TOP = pathlib.Path(__file__).resolve().parents[2]
SHARED_GENERATOR = TOP.parent / "shared/bench/gen_outline.py"
QUERY = "//@due <[d] 2026-12-20 and not @done"

# (label, mode, extra arguments, phase ending it, phase it starts from); None: process start.
ROWS = [
    ("  exec to main", "engine", [], "main", None),
    ("  engine: empty context", "engine", [], "context", "main"),
    ("  engine: an empty script", "engine", [], "empty", "context"),
    ("  bundle parsed, not run", "engine", [], "parsed", "empty"),
    ("engine and bundle ready", "open", [], "engine", None),
    ("file read into a script string", "open", [], "read", "engine"),
    ("parsed into the outline", "open", [], "parsed", "read"),
    ("OPEN: exec to a queryable outline", "open", [], "parsed", None),
    ("first query", "query", [], "query", "parsed"),
    ("the same query again", "query", [], "query again", "query"),
    ("  first query on a second outline", "query", ["--copy"], "query copy", "parsed copy"),
    ("  first query after the idle warm-up", "query", ["--warm"], "query", "idle"),
    ("  the idle warm-up itself", "query", ["--warm"], "warmed", "parsed"),
    ("  reading ahead the likely tags (idle turns)", "query", ["--warm"], "read ahead", "warmed"),
    ("serialized", "save", [], "serialized", "parsed"),
    ("written (atomic)", "save", [], "written", "serialized"),
    ("SAVE: serialize + write", "save", [], "written", "parsed"),
    ("SAVE after a one-line edit", "save", ["--edit"], "written", "edited"),
    ("  the same, written in pieces", "save", ["--edit", "--pieces"], "written", "edited"),
]
FLOOR_ROWS = {
    "file read into a script string": ("read", None),
    "OPEN: exec to a queryable outline": ("split", None),
    "SAVE: serialize + write": ("written", "split"),
    "SAVE after a one-line edit": ("written", "split"),
    "  the same, written in pieces": ("written", "split"),
    "written (atomic)": ("written", "joined"),
}


def run_once(bench, args):
    """({phase: (wall, cpu)}, {name: value}), or None when the script lacks what the mode uses."""
    env = dict(os.environ, QUILLET_BENCH_START_NS=str(time.time_ns()))
    done = subprocess.run([str(bench)] + args, env=env, capture_output=True, text=True)
    if done.returncode == 3:
        return None
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    phases, values = {}, {}
    for line in done.stdout.splitlines():
        name, _, rest = line.partition("  ")
        fields = rest.split()
        if "cpu" in fields:
            phases[name.strip()] = (float(fields[0]), float(fields[fields.index("cpu") + 1]))
        elif fields:
            values[name.strip()] = fields[0]
    return phases, values


def between(phases, end, start):
    wall, cpu = phases[end]
    if start is None:
        return wall, cpu
    return wall - phases[start][0], cpu - phases[start][1]


def median_text(pairs):
    if not pairs:
        return ""
    wall = statistics.median(p[0] for p in pairs)
    cpu = statistics.median(p[1] for p in pairs)
    return f"{wall:8.0f} ({cpu:6.0f})"


def measure(bench, path, runs, bundles):
    """{column: {row label: [(wall, cpu)]}, "rss": {column: {mode: [MB]}}}."""
    results = {name: {} for name in ["floor"] + list(bundles)}
    rss = {name: {} for name in results}
    modes = [("engine", []), ("open", []), ("query", [QUERY]), ("query", [QUERY, "--copy"]), ("query", [QUERY, "--warm"]),
             ("save", []), ("save", ["--edit"]), ("save", ["--edit", "--pieces"])]
    out = str(path) + ".saved"
    for _ in range(runs):
        phases, values = run_once(bench, ["floor", str(path), "--out", out])
        for label, (end, start) in FLOOR_ROWS.items():
            results["floor"].setdefault(label, []).append(between(phases, end, start))
        rss["floor"].setdefault("open/save", []).append(float(values["peak RSS"]))
        for name, bundle in bundles.items():
            extra = ["--bundle", bundle] if bundle else []
            for mode, options in modes:
                answer = run_once(bench, [mode, str(path)] + options + ["--out", out] + extra)
                if answer is None:
                    continue
                phases, values = answer
                for label, row_mode, row_options, end, start in ROWS:
                    # An older bundle may lack a phase (its script has no such step).
                    if end not in phases or (start is not None and start not in phases):
                        continue
                    if row_mode == mode and row_options == [o for o in options if o.startswith("--")]:
                        results[name].setdefault(label, []).append(between(phases, end, start))
                key = mode + "".join(f" {o[2:]}" for o in options if o.startswith("--"))
                rss[name].setdefault(key, []).append(float(values["peak RSS"]))
                if "empty RSS" in values:
                    rss[name].setdefault("empty process", []).append(float(values["empty RSS"]))
    os.remove(out)
    return results, rss


def report(path, runs, results, rss):
    columns = list(results)
    size = path.stat().st_size / 1e6
    lines = sum(1 for _ in path.open("rb"))
    print(f"\n{path.name}: {lines} items, {size:.1f} MB; medians of {runs} runs, ms wall (cpu)")
    print(f"{'':38}" + "".join(f"{c:>20}" for c in columns))
    for label, *_ in ROWS:
        print(f"{label:38}" + "".join(f"{median_text(results[c].get(label, [])):>20}" for c in columns))
    print("peak resident memory, MB")
    keys = []
    for c in columns:
        keys += [k for k in rss[c] if k not in keys]
    for key in keys:
        cells = [f"{statistics.median(rss[c][key]):20.0f}" if key in rss[c] else f"{'':20}" for c in columns]
        print(f"  {key:36}" + "".join(cells))
    for c in columns[1:]:
        empty = statistics.median(rss[c]["empty process"])
        # The second outline of "query copy" is no part of a document's life.
        peak = max(statistics.median(v) for k, v in rss[c].items() if k not in ("empty process", "query copy"))
        print(f"  {c}: {(peak - empty) * 1e6 / lines:.0f} B per item above the empty process (highest peak)")
        # The application saves through serializePieces; serialize() makes the whole text one
        # more string, which only a script asking for it pays.
        app = max(statistics.median(v) for k, v in rss[c].items() if k not in ("empty process", "query copy", "save edit"))
        print(f"  {c}: {(app - empty) * 1e6 / lines:.0f} B per item on the application's paths (its save in pieces)")


def outline_file(spec, folder, generator):
    path = pathlib.Path(spec)
    if path.exists():
        return path
    path = pathlib.Path(folder) / f"outline-{spec}.txt"
    if generator.suffix == ".py":
        subprocess.run([sys.executable, str(generator), spec, "--txt", str(path)], check=True)
    else:
        count = int(float(spec.lower().rstrip("km")) * {"k": 1e3, "m": 1e6}.get(spec.lower()[-1], 1))
        with path.open("w") as out:
            subprocess.run(["node", str(generator), str(count)], stdout=out, check=True)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outlines", nargs="*", default=["100k", "1M"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bench", default=str(TOP / "build/bin/quillet-bench-open"))
    parser.add_argument("--compare", metavar="OLD_BUNDLE", help="an older vetcheditor.js to run beside the current one")
    parser.add_argument("--generator", default=str(SHARED_GENERATOR if SHARED_GENERATOR.exists()
                                                   else TOP / "bench/outline/generate.mjs"))
    args = parser.parse_args()
    bundles = {"before": args.compare, "after": ""} if args.compare else {"quillet": ""}
    with tempfile.TemporaryDirectory(prefix="quillet-wholeprocess-") as folder:
        for spec in args.outlines:
            path = outline_file(spec, folder, pathlib.Path(args.generator))
            results, rss = measure(args.bench, path, args.runs, bundles)
            report(path, args.runs, results, rss)


if __name__ == "__main__":
    main()
