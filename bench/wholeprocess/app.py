#!/usr/bin/env python3
"""The application itself on a document: process start to the first screen of the file's
window, and a save in place, beside the same file read and written natively, in one run.

Runs build/bin/quillet --quit-after-launch --save-after-launch FILE (offscreen, in a scratch
home) in fresh processes, and the native floor of quillet-bench-open (the file read, split into
lines, joined and written back) in the same run. Prints the medians in milliseconds.

  bench/wholeprocess/app.py [--runs 5] [SIZE_OR_FILE ...]   (default 10k 100k 1M)
"""
import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import run as wholeprocess  # noqa: E402  (outline_file, run_once, between: shared with run.py)

TOP = wholeprocess.TOP


def run_app(app, path, home):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=f"{home}/config",
               XDG_DATA_HOME=f"{home}/data", XDG_RUNTIME_DIR=home)
    done = subprocess.run([str(app), "--quit-after-launch", "--save-after-launch", str(path)],
                          env=env, capture_output=True, text=True, timeout=600)
    shown = re.search(r"first window shown after (\d+) ms", done.stdout)
    saved = re.search(r"saved in (\d+) ms", done.stdout)
    if done.returncode != 0 or not shown or not saved:
        sys.exit(f"quillet on {path} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return float(shown.group(1)), float(saved.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outlines", nargs="*", default=["10k", "100k", "1M"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--app", default=str(TOP / "build/bin/quillet"))
    parser.add_argument("--bench", default=str(TOP / "build/bin/quillet-bench-open"))
    parser.add_argument("--generator", default=str(TOP / "bench/outline/generate.mjs"))
    args = parser.parse_args()
    print(f"{'outline':>10} {'open to first screen':>22} {'native read':>12} {'save':>8} {'native write':>13}   (ms, median of {args.runs})")
    with tempfile.TemporaryDirectory(prefix="quillet-app-bench-") as folder:
        for spec in args.outlines:
            path = wholeprocess.outline_file(spec, folder, pathlib.Path(args.generator))
            opened, saved, read, written = [], [], [], []
            for _ in range(args.runs):
                shown, save = run_app(args.app, path, folder)
                opened.append(shown)
                saved.append(save)
                phases, _ = wholeprocess.run_once(args.bench, ["floor", str(path), "--out", f"{folder}/floor.txt"])
                read.append(wholeprocess.between(phases, "split", None)[0])
                written.append(wholeprocess.between(phases, "written", "joined")[0])
            m = statistics.median
            print(f"{spec:>10} {m(opened):22.0f} {m(read):12.1f} {m(saved):8.0f} {m(written):13.1f}")


if __name__ == "__main__":
    main()
