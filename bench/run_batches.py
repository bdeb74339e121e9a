#!/usr/bin/python3
"""Times whole runs of the tool on a benchmark batch, as separate processes.

    /usr/bin/python3 bench/run_batches.py --tool build/ftsdegrade \
        [--comparison build/bench/ftsdegrade_fftw] [--kind survey|library|both] \
        [--runs 5] [--dir DIR] [--make-batches build/bench/make_batches] \
        [--check] [-- extra tool arguments, e.g. -j 1]

Builds nothing. The batch is written once (by make_batches) into DIR, or
into a temporary folder removed at the end; each binary then runs in the
batch folder, reading varnetto.dat there, with its console output discarded.
A run that exits with a non-zero status stops the script. For every binary,
after an untimed warm-up run (--warmup), the wall time (median, min, max over
the runs), the processor time (user + system) of the process, and its peak
resident set size are printed, and the ratios of the tool's times to the
comparison's (peak RSS through GNU time when installed, see GNU_TIME).
Wall times taken while the machine is busy are noisy; the
processor time less so.

The default run against `-j 1` of the same binary: --comparison set to the
tool and --comparison-args '-j 1'.

--check compares the comparison's output files with the tool's: the
ordinates as integers at the finer of the two files' scales, largest
difference per batch.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def find_make_batches(tool):
    here = os.path.dirname(os.path.abspath(tool))
    for candidate in (os.path.join(here, "bench", "make_batches"),
                      os.path.join(here, "make_batches"),
                      os.path.join(here, "..", "bench", "make_batches")):
        if os.access(candidate, os.X_OK):
            return candidate
    sys.exit("run_batches: make_batches not found next to the tool; give --make-batches")


# The peak RSS that wait4 reports includes the footprint of the process that
# forked the child (this interpreter, about 10 MiB), which would hide a small
# tool's own. GNU time, a small process, is therefore put in between when it
# is installed, and its report of its child is read instead.
GNU_TIME = "/usr/bin/time"


def run_once(argv, cwd):
    """One run: (wall seconds, processor seconds, peak RSS in KiB)."""
    report = None
    command = " ".join(argv)
    if os.access(GNU_TIME, os.X_OK):
        fd, report = tempfile.mkstemp(prefix="ftsd_rss_")
        os.close(fd)
        argv = [GNU_TIME, "-q", "-f", "%M", "-o", report] + argv
    try:
        with open(os.devnull, "wb") as null:
            start = time.perf_counter()
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=null)
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - start
            proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit(f"run_batches: {command} in {cwd} exited with status {proc.returncode}")
        peak = usage.ru_maxrss  # Linux: kilobytes
        if report is not None:
            with open(report) as f:
                peak = int(f.read().split()[-1])
    finally:
        if report is not None:
            os.unlink(report)
    return wall, usage.ru_utime + usage.ru_stime, peak


def time_binaries(binaries, cwd, runs, warmup, check):
    """Runs the binaries in turn (A B A B ...), so that a drift in the
    machine's speed touches each alike. binaries: [(label, argv)]. Returns
    {label: (walls, cpus, peak RSS, outputs after its last run or None)}."""
    for _, argv in binaries:
        for _ in range(warmup):
            run_once(argv, cwd)
    results = {label: ([], [], [], None) for label, _ in binaries}
    for r in range(runs):
        for label, argv in binaries:
            wall, cpu, peak = run_once(argv, cwd)
            walls, cpus, rss, _ = results[label]
            walls.append(wall)
            cpus.append(cpu)
            rss.append(peak)
            if check and r == runs - 1:
                results[label] = (walls, cpus, rss, snapshot_outputs(cwd))
    return {label: (w, c, max(rss), out) for label, (w, c, rss, out) in results.items()}


def read_bpd(path):
    """Ordinates of an old-format output file as (integers, exponent)."""
    with open(path, "rb") as f:
        data = f.read()
    exponent = struct.unpack_from("<h", data, 2)[0]
    count = (len(data) - 256) // 4
    values = []
    for i in range(count):
        hi, lo = struct.unpack_from("<HH", data, 256 + 4 * i)
        u = (hi << 16) | lo
        values.append(u - (1 << 32) if u >= 1 << 31 else u)
    return values, exponent


def snapshot_outputs(batch_dir):
    out = os.path.join(batch_dir, "out")
    return {name: read_bpd(os.path.join(out, name))
            for name in sorted(os.listdir(out)) if name.endswith(".bpd")}


def compare_outputs(reference, other):
    """Largest difference in units of the finer scale, and files compared."""
    if reference.keys() != other.keys():
        sys.exit("run_batches: the two binaries wrote different sets of files")
    worst, worst_name = 0, None
    for name, (a, ea) in reference.items():
        b, eb = other[name]
        if len(a) != len(b):
            sys.exit(f"run_batches: {name}: {len(a)} points against {len(b)}")
        e = min(ea, eb)
        for x, y in zip(a, b):
            d = abs((x << (ea - e)) - (y << (eb - e)))
            if d > worst:
                worst, worst_name = d, name
    return worst, worst_name, len(reference)


def fmt(seconds):
    return f"{seconds * 1000:9.1f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the tool's binary")
    parser.add_argument("--comparison", help="a binary to compare with (ftsdegrade_fftw)")
    parser.add_argument("--kind", choices=("survey", "library", "both"), default="both")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed runs of each binary first (page cache, FFTW wisdom)")
    parser.add_argument("--dir", help="write the batches here and keep them")
    parser.add_argument("--make-batches", help="the batch generator's binary")
    parser.add_argument("--comparison-args", default=None,
                        help="arguments for the comparison binary instead of the extra "
                             "tool arguments, e.g. '-j 1' to compare the tool's default "
                             "with a one-worker comparison")
    parser.add_argument("--check", action="store_true",
                        help="compare the comparison binary's outputs with the tool's")
    parser.add_argument("extra", nargs=argparse.REMAINDER,
                        help="arguments passed to every binary (after --)")
    args = parser.parse_args()
    extra = args.extra[1:] if args.extra[:1] == ["--"] else args.extra
    if args.runs < 1:
        sys.exit("run_batches: --runs must be at least 1")
    maker = args.make_batches or find_make_batches(args.tool)

    root = args.dir or tempfile.mkdtemp(prefix="ftsd_batches_")
    try:
        kinds = ("survey", "library") if args.kind == "both" else (args.kind,)
        for kind in kinds:
            batch_dir = os.path.join(root, kind)
            subprocess.run([maker, kind, batch_dir], check=True)
            comparison_args = (extra if args.comparison_args is None
                               else args.comparison_args.split())
            print(f"{kind} batch ({batch_dir}), {args.runs} runs, "
                  f"tool arguments: {' '.join(extra) or '(none)'}, "
                  f"comparison arguments: {' '.join(comparison_args) or '(none)'}")
            binaries = [("tool", [os.path.abspath(args.tool)] + extra)]
            if args.comparison:
                binaries.append(("comparison", [os.path.abspath(args.comparison)] + comparison_args))
            timed = time_binaries(binaries, batch_dir, args.runs, args.warmup, args.check)
            results = {}
            outputs = {}
            for label, argv in binaries:
                walls, cpus, rss, out = timed[label]
                results[label] = (walls, cpus)
                print(f"  {label:<10} wall median {fmt(statistics.median(walls))}  "
                      f"min {fmt(min(walls))}  max {fmt(max(walls))}  "
                      f"cpu median {fmt(statistics.median(cpus))}  "
                      f"peak RSS {rss / 1024:6.1f} MiB  ({argv[0]})")
                if out is not None:
                    outputs[label] = out
            if "comparison" in results:
                (t, tc), (c, cc) = results["tool"], results["comparison"]
                paired = statistics.median(a / b for a, b in zip(t, c))
                print(f"  tool/comparison: wall median {statistics.median(t) / statistics.median(c):.3f}"
                      f"  wall min {min(t) / min(c):.3f}"
                      f"  paired runs median {paired:.3f}"
                      f"  cpu median {statistics.median(tc) / statistics.median(cc):.3f}")
            if args.check and "comparison" in outputs:
                worst, name, files = compare_outputs(outputs["tool"], outputs["comparison"])
                where = f" ({name})" if name else ""
                print(f"  outputs: {files} files, largest ordinate difference {worst} units{where}")
    finally:
        if not args.dir:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
