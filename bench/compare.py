#!/usr/bin/env python3
"""Whole-program comparison with the floor converter on the generated corpora.

For each corpus, runs in interleaved rounds (one run of each program per
round, so a drift of the machine's speed touches all of them alike):

  floor IN out.rtf                        the floor converter (bench/floor.cpp)
  yardstick IN out.rtf                    the older one-pass converter (bench/yardstick.cpp)
  tintweave -q -o out.rtf IN              quiet
  tintweave -o out.rtf IN > /dev/null     with the parse report and the trace
  pandoc -f html -t rtf -s IN             optional (--pandoc), in the same rounds

and prints the median CPU time (user + system) of each, its time divided
by the floor's, the largest peak resident memory divided by the input's
size, and, over the sizes given, the time per megabyte at the largest size
over that at the smallest. Then, where valgrind is installed (unless
--no-instructions), each program once more under callgrind: the
instructions of the whole process per megabyte of input and over the
floor's. Those do not move with the machine's load, as CPU times do.

usage: bench/compare.py [--rounds N] [--sizes 10] [--kinds mixed,flat,deep]
                        [--pandoc] [--no-instructions] BUILD_DIR
BUILD_DIR holds cli/tintweave, bench/floor, bench/yardstick and
bench/make_corpus (the bench preset: a Release build).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def run_once(command, stdout, report):
    """CPU seconds and peak resident KiB of one run of `command`.

    The peak is what /usr/bin/time reads for the command, which it forks
    from its own small process: Python's rusage would count, for any child
    it forks, Python's own resident pages too."""
    proc = subprocess.Popen(["/usr/bin/time", "-o", report, "-f", "%M"] + command, stdout=stdout,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    error = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(command)}\n{error}")
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, peak


def instructions(command, stdout, work):
    """Instructions of one run of `command`, the whole process, by callgrind."""
    out = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command, stdout=stdout,
                   stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit(f"no instruction count from callgrind: {' '.join(command)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="10")
    parser.add_argument("--kinds", default="mixed,flat,deep")
    parser.add_argument("--pandoc", action="store_true")
    parser.add_argument("--no-instructions", action="store_true")
    args = parser.parse_args()

    tintweave = os.path.join(args.build_dir, "cli", "tintweave")
    floor = os.path.join(args.build_dir, "bench", "floor")
    yardstick = os.path.join(args.build_dir, "bench", "yardstick")
    make_corpus = os.path.join(args.build_dir, "bench", "make_corpus")
    pandoc = shutil.which("pandoc") if args.pandoc else None
    count = not args.no_instructions and shutil.which("valgrind")
    counts = []
    work = tempfile.mkdtemp(prefix="tintweave-bench-")
    out_rtf = os.path.join(work, "out.rtf")
    time_report = os.path.join(work, "time.txt")
    per_mb = {}
    print(f"{'corpus':<10} {'program':<20} {'cpu s':>8} {'s/MB':>8} {'÷ floor':>12} {'peak MiB':>9} "
          f"{'peak ÷ input':>12}")
    try:
        with open(os.devnull, "wb") as null:
            for kind in args.kinds.split(","):
                for size in args.sizes.split(","):
                    corpus = os.path.join(work, f"{kind}{size}.txt")
                    with open(corpus, "wb") as f:
                        subprocess.run([make_corpus, kind, size], stdout=f, check=True)
                    megabytes = os.path.getsize(corpus) / 2**20
                    programs = {
                        "floor": [floor, corpus, out_rtf],
                        "yardstick": [yardstick, corpus, out_rtf],
                        "tintweave -q": [tintweave, "-q", "-o", out_rtf, corpus],
                        "tintweave (report)": [tintweave, "-o", out_rtf, corpus],
                    }
                    if pandoc:
                        programs["pandoc"] = [pandoc, "-f", "html", "-t", "rtf", "-s", "-o", out_rtf, corpus]
                    times = {name: [] for name in programs}
                    peaks = {name: 0 for name in programs}
                    for name, command in programs.items():  # warm-up: the file in the page cache
                        run_once(command, null, time_report)
                    for _ in range(args.rounds):
                        for name, command in programs.items():
                            seconds, peak = run_once(command, null, time_report)
                            times[name].append(seconds)
                            peaks[name] = max(peaks[name], peak)
                    base = statistics.median(times["floor"])
                    quiet = statistics.median(times["tintweave -q"])
                    for name in times:
                        seconds = statistics.median(times[name])
                        per_mb.setdefault((kind, name), []).append(seconds / megabytes)
                        print(f"{kind + ' ' + size + 'MB':<10} {name:<20} {seconds:8.3f} {seconds / megabytes:8.4f} "
                              f"{seconds / base:11.2f}x {peaks[name] / 1024:9.1f} "
                              f"{peaks[name] / 1024 / megabytes:11.1f}x")
                    if pandoc:
                        print(f"{'':<10} pandoc ÷ tintweave -q: {statistics.median(times['pandoc']) / quiet:.0f}x")
                    if count:
                        floor_count = None
                        for name, command in programs.items():
                            if name == "pandoc":
                                continue
                            n = instructions(command, null, work)
                            floor_count = floor_count or n
                            counts.append((f"{kind} {size}MB", name, n / megabytes / 1e6, n / floor_count))
        if counts:
            print(f"\n{'corpus':<10} {'program':<20} {'M instructions/MB':>18} {'÷ floor':>8}")
            for corpus_name, name, per_megabyte, ratio in counts:
                print(f"{corpus_name:<10} {name:<20} {per_megabyte:18.1f} {ratio:7.2f}x")
        if len(args.sizes.split(",")) > 1:
            print("\ntime per MB at the largest size over the smallest:")
            for (kind, name), values in per_mb.items():
                print(f"  {kind:<8} {name:<20} {values[-1] / values[0]:.2f}x")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
