#!/usr/bin/env python3
"""Whole-program comparison on the same generated corpora.

Runs `tintweave -q -o out.rtf`, `tintweave -o out.rtf` with its report and
trace (to /dev/null), pandoc's HTML-to-RTF conversion and `cat` (the floor:
reading the input) on each corpus, and prints the median wall time,
throughput and peak memory of each, the time per megabyte, and the ratios.

usage: bench/compare.py [--runs N] [--sizes 1,10] [--kinds mixed,flat,deep]
                        [--no-pandoc] BUILD_DIR
BUILD_DIR holds cli/tintweave and bench/make_corpus (a Release build).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def measure(command, runs):
    """Median wall seconds and the largest peak RSS (KiB) over `runs` runs."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        times.append(time.perf_counter() - start)
        if proc.returncode != 0:
            sys.exit(f"failed ({proc.returncode}): {' '.join(command)}\n{proc.stderr}")
        peaks.append(int(proc.stderr.strip().splitlines()[-1]))
    return statistics.median(times), max(peaks)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1,10")
    parser.add_argument("--kinds", default="mixed")
    parser.add_argument("--no-pandoc", action="store_true")
    args = parser.parse_args()

    tintweave = os.path.join(args.build_dir, "cli", "tintweave")
    make_corpus = os.path.join(args.build_dir, "bench", "make_corpus")
    pandoc = None if args.no_pandoc else shutil.which("pandoc")
    work = tempfile.mkdtemp(prefix="tintweave-bench-")
    out_rtf = os.path.join(work, "out.rtf")
    print(f"{'corpus':<12} {'program':<22} {'seconds':>9} {'MB/s':>8} {'s/MB':>8} {'peak MiB':>9} {'peak/input':>10}")
    per_mb = {}
    try:
        for kind in args.kinds.split(","):
            for size in args.sizes.split(","):
                corpus = os.path.join(work, f"{kind}{size}.txt")
                with open(corpus, "wb") as f:
                    subprocess.run([make_corpus, kind, size], stdout=f, check=True)
                megabytes = os.path.getsize(corpus) / 2**20
                programs = {
                    "cat (input floor)": ["cat", corpus],
                    "tintweave -q": [tintweave, "-q", "-o", out_rtf, corpus],
                    "tintweave (report)": [tintweave, "-o", out_rtf, corpus],
                }
                if pandoc:
                    programs["pandoc html->rtf"] = [pandoc, "-f", "html", "-t", "rtf", "-s", "-o", out_rtf, corpus]
                results = {}
                for name, command in programs.items():
                    seconds, peak = measure(command, args.runs if "pandoc" not in name else 1)
                    results[name] = seconds
                    per_mb.setdefault((kind, name), []).append(seconds / megabytes)
                    print(f"{kind + ' ' + size + 'MB':<12} {name:<22} {seconds:9.3f} {megabytes / seconds:8.1f} "
                          f"{seconds / megabytes:8.4f} {peak / 1024:9.1f} {peak / 1024 / megabytes:10.1f}")
                base = results["tintweave -q"]
                ratios = ", ".join(f"{name} {seconds / base:.2f}x" for name, seconds in results.items())
                print(f"{'':<12} time relative to tintweave -q: {ratios}")
        print("\nscaling (s/MB at the largest size over s/MB at the smallest):")
        for (kind, name), values in per_mb.items():
            if len(values) > 1:
                print(f"  {kind:<8} {name:<22} {values[-1] / values[0]:.2f}x")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
