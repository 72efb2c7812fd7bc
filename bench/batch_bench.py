#!/usr/bin/env python3
"""Many tiny files: one batch run against a shell loop of single runs, and
Python's in-process rate beside them, each with the per-file sync and
without it.

    bench/batch_bench.py build/linux [--files 2000] [--loop-files N] [--dir DIR] [--callgrind]

The files are written under DIR (by default a new folder in the current
one, so on the disk the outputs will live on, not on a tmpfs). Every output
is RTF, written as the command line writes it: through a temporary that is
synced and renamed over the target, the folder synced after. "no sync" runs
the same with fsync made a no-op (a small LD_PRELOAD library built here
with cc), which shows what the sync costs. Python converts through the
package in bindings/python over the build's libtintweave.so.1; its
"durable" column writes each document as the command line does (temporary,
fsync, rename, folder fsync), its other column only writes the file.
--loop-files runs the shell loop over the first N files only (a loaded
machine takes a second a run), its rate compared file for file. With
--callgrind, the instructions of the batch and of one single run
(valgrind) back the ratio, which wall times on a shared machine do not.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SHAPES = [
    "plain words and <b>bold</b> and <font color=red>red <i>italic</i></font>\n",
    "<u>under</u> <s>struck</s> <font color=#00ff00>green</font> done\n",
    "\u65e5\u672c\u8a9e <b>\u592a\u5b57</b> and text\n",
    "x<b>never closed <i>at all\n",
]

NO_SYNC_C = "int fsync(int fd) { (void)fd; return 0; }\nint fdatasync(int fd) { (void)fd; return 0; }\n"


def make_files(folder, count):
    names = []
    for i in range(count):
        name = "doc%05d.txt" % i
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(SHAPES[i % len(SHAPES)] * (1 + i % 3))
        names.append(name)
    return names


def timed(command, cwd, env=None):
    """Wall seconds and the children's CPU seconds of one command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, env=env, shell=isinstance(command, str),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode not in (0, 1):
        sys.exit("failed: %s\n%s" % (command, result.stderr.decode(errors="replace")))
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)


def no_sync_library(work):
    cc = shutil.which("cc") or shutil.which("gcc")
    if cc is None:
        return None
    source = os.path.join(work, "no_sync.c")
    with open(source, "w") as f:
        f.write(NO_SYNC_C)
    library = os.path.join(work, "no_sync.so")
    subprocess.run([cc, "-shared", "-fPIC", "-O2", "-o", library, source], check=True)
    return library


def python_rate(names, folder, out, library, durable):
    env = dict(os.environ, TINTWEAVE_LIBRARY=library, PYTHONPATH=os.path.join(ROOT, "bindings", "python"))
    script = r"""
import os, sys, time, tintweave
folder, out, durable = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
names = sys.stdin.read().split("\n")
start = time.perf_counter()
dir_fd = os.open(out, os.O_RDONLY)
for name in names:
    with open(os.path.join(folder, name), "rb") as f:
        markup = f.read()
    title = os.path.splitext(name)[0]
    rtf = tintweave.convert(markup, "rtf", title=title).encode()
    target = os.path.join(out, title + ".rtf")
    if durable:
        temporary = os.path.join(out, ".tmp-" + title)
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
        os.write(fd, rtf)
        os.fsync(fd)
        os.close(fd)
        os.rename(temporary, target)
        os.fsync(dir_fd)
    else:
        with open(target, "wb") as f:
            f.write(rtf)
os.close(dir_fd)
print(time.perf_counter() - start)
"""
    result = subprocess.run([sys.executable, "-c", script, folder, out, "1" if durable else "0"],
                            input="\n".join(names).encode(), env=env, capture_output=True, check=True)
    return float(result.stdout)


def instructions(command, cwd, work):
    out = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command, cwd=cwd,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder, e.g. build/linux")
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--loop-files", type=int, default=None, help="the shell loop over this many (default: all)")
    parser.add_argument("--dir", default=None, help="where to make the files (default: here)")
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "cli", "tintweave"))
    library = os.path.abspath(os.path.join(args.build, "api", "libtintweave.so.1"))
    work = tempfile.mkdtemp(prefix="batch-bench-", dir=args.dir or os.getcwd())
    try:
        names = make_files(work, args.files)
        with open(os.path.join(work, "list"), "w") as f:
            f.write("\n".join(names) + "\n")
        out = os.path.join(work, "out")
        no_sync = no_sync_library(work)
        jobs = os.cpu_count() or 1
        looped = min(args.loop_files or args.files, args.files)
        loop = ('for f in $(head -n %d list); do "%s" -q -o "out/${f%%.txt}.rtf" "$f" || exit 2; done' %
                (looped, program))
        rows = []
        for label, env in [("synced", None)] + ([("no sync", dict(os.environ, LD_PRELOAD=no_sync))] if no_sync else []):
            fresh(out)
            batch_j1 = timed([program, "-q", "-j", "1", "-O", "out", "--files-from", "list"], work, env)
            fresh(out)
            batch = timed([program, "-q", "-j", str(jobs), "-O", "out", "--files-from", "list"], work, env)
            fresh(out)
            shell = timed(["bash", "-c", loop], work, env)
            rows.append((label, batch_j1, batch, shell))
        fresh(out)
        python_plain = python_rate(names, work, out, library, durable=False)
        fresh(out)
        python_durable = python_rate(names, work, out, library, durable=True)

        count = args.files
        print("%d files of %d to %d bytes, RTF out, on %s; %d processors" %
              (count, len(SHAPES[3].encode()), 3 * len(SHAPES[2].encode()), work, jobs))
        print("%-8s %-22s %12s %10s %10s" % ("", "run", "wall s", "CPU s", "files/s"))
        for label, batch_j1, batch, shell in rows:
            for name, (wall, cpu), files in [("batch -j 1", batch_j1, count), ("batch -j %d" % jobs, batch, count),
                                             ("shell loop of %d" % looped, shell, looped)]:
                print("%-8s %-22s %12.3f %10.3f %10.0f" % (label, name, wall, cpu, files / wall))
            print("%-8s %-22s %12.1fx %9.1fx" % (label, "loop / batch -j %d" % jobs, shell[0] / looped / (batch[0] / count),
                                               shell[1] / looped / (batch[1] / count)))
        print("%-8s %-22s %12.3f %10s %10.0f" % ("synced", "python convert", python_durable, "", count / python_durable))
        print("%-8s %-22s %12.3f %10s %10.0f" % ("no sync", "python convert", python_plain, "", count / python_plain))
        if args.callgrind and shutil.which("valgrind"):
            fresh(out)
            whole = instructions([program, "-q", "-j", "1", "-O", "out", "--files-from", "list"], work, work)
            fresh(out)
            one = instructions([program, "-q", "-o", "out/doc00000.rtf", "doc00000.txt"], work, work)
            if whole and one:
                print("instructions: batch %d (%d a file), one single run %d: loop / batch %.1fx" %
                      (whole, whole // count, one, one * count / whole))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
