#!/usr/bin/env python3
"""Converts every file of a folder on a Dask cluster (or a process pool):
each document is written under its name with the format's extension, as the
command line would write it alone; a document that fails is named with its
error, and the others are written all the same.

    dask_convert.py IN OUT [--format rtf|html|text|json] [--workers N]
                    [--scheduler ADDRESS | --pool]

Without --scheduler, a LocalCluster of N worker processes (one thread each,
N the number of processors when not given) on 127.0.0.1; --pool uses a
multiprocessing pool of N processes instead. The file names go out in
partitions, one task each; a task reads its files and converts them with
tintweave.convert_many, and sends back only the errors, which pickle whole
(TintweaveError keeps its status, message and place). Workers share no
state: each process loads the library once. On a real cluster, IN and OUT
are a file system every worker sees.

Exit status: 0 all converted, 2 some failed (each named on standard output).
"""

import argparse
import os
import sys

import tintweave

EXTENSIONS = {"rtf": ".rtf", "html": ".html", "text": ".txt", "json": ".json"}
PARTITION = 500  # files a task: large enough that a task's overhead is small beside it


def convert_partition(paths, out, format):
    """Converts one partition's files; returns (name, error) for those that failed."""
    names, markups, failed = [], [], []
    for path in paths:
        try:
            with open(path, "rb") as f:
                markups.append(f.read())
            names.append(os.path.basename(path))
        except OSError as error:
            failed.append((os.path.basename(path), error))
    # One process per core already: one thread in each.
    results = tintweave.convert_many(markups, format, errors="return", threads=1)
    for name, result in zip(names, results):
        if isinstance(result, Exception):
            failed.append((name, result))
            continue
        target = os.path.join(out, os.path.splitext(name)[0] + EXTENSIONS[format])
        with open(target, "w", encoding="utf-8", newline="") as f:
            f.write(result)
    return failed


def _partition_failures(args):
    return convert_partition(*args)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--format", default="rtf", choices=sorted(EXTENSIONS))
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    how = parser.add_mutually_exclusive_group()
    how.add_argument("--scheduler", help="the address of a running Dask scheduler")
    how.add_argument("--pool", action="store_true", help="a multiprocessing pool rather than Dask")
    args = parser.parse_args(argv)

    paths = sorted(os.path.join(args.input, name) for name in os.listdir(args.input))
    os.makedirs(args.output, exist_ok=True)
    if args.pool:
        import multiprocessing

        partitions = [(paths[i : i + PARTITION], args.output, args.format) for i in range(0, len(paths), PARTITION)]
        with multiprocessing.Pool(args.workers) as pool:
            failed = [f for part in pool.imap(_partition_failures, partitions) for f in part]
    else:
        import dask.bag
        from distributed import Client, LocalCluster

        bag = dask.bag.from_sequence(paths, partition_size=PARTITION)
        work = bag.map_partitions(convert_partition, args.output, args.format)
        if args.scheduler:
            with Client(args.scheduler):
                failed = work.compute()
        else:
            with LocalCluster(n_workers=args.workers, threads_per_worker=1, host="127.0.0.1",
                              dashboard_address=None, processes=True) as cluster, Client(cluster):
                failed = work.compute()

    for name, error in sorted(failed, key=lambda f: f[0]):
        print("%s: %s" % (name, error))
    print("%d documents, %d converted, %d failed" % (len(paths), len(paths) - len(failed), len(failed)))
    return 2 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
