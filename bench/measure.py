#!/usr/bin/env python3
"""Times velmot against cat on the benchmark sources; called by run.sh.

    measure.py VELMOT DIR RUNS [BASELINE]

With BASELINE (another velmot binary) every round runs that binary too, right
after VELMOT on the same case, and a second table compares the two: on a
machine whose load changes, paired runs compare two builds more fairly than
two benchmark runs one after the other.

With TOKENIZER set in the environment (the path of bench/tokenize_only,
which run.sh builds), every round also runs it on the workload, paired with
its own cat: the least a token-by-token reader costs, a floor under
velmot's ratio.

DIR holds workload.s (29,000 instructions), half.s (14,500), full.s (every
table full) and nop.s (one NOP). Each case runs RUNS times, velmot and cat
in turn (paired runs), round by round, after one warm-up round.

The cpu time of a run is the user + system time of the child process as
wait4 reports it (microseconds; the kernel's total is exact, only its split
into user and system is estimated). /usr/bin/time is not used because it
prints times in hundredths of a second, too coarse for a run of a few
milliseconds. Page faults (minor + major) come from the same rusage, and
`perf stat -e page-faults` is used as a cross-check where it works. The peak
RSS of a child spawned from Python includes the Python process's own pages
(the high-water mark survives exec), so it is taken from three runs under
`/usr/bin/time -f %M`, whose own process is small; without /usr/bin/time the
rusage figure is printed, marked as an upper bound.
"""

import os
import statistics
import subprocess
import sys

DEVNULL = os.devnull


def spawn_rusage(argv):
    """Runs argv with standard output and standard error to /dev/null (the
    large sources draw a warning there); returns (status, rusage)."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, DEVNULL, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, DEVNULL, os.O_WRONLY, 0)]
    try:
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    except (AttributeError, NotImplementedError):  # very old Python
        pid = os.fork()
        if pid == 0:
            fd = os.open(DEVNULL, os.O_WRONLY)
            os.dup2(fd, 1)
            os.dup2(fd, 2)
            os.execv(argv[0], argv)
    _, status, ru = os.wait4(pid, 0)
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1
    return code, ru


def which(name):
    for d in os.environ.get("PATH", "/usr/bin:/bin").split(os.pathsep):
        p = os.path.join(d, name)
        if os.access(p, os.X_OK):
            return p
    return None


def time_rss(argv, runs=3):
    """Largest peak RSS in kilobytes over a few runs under /usr/bin/time, or None."""
    tool = "/usr/bin/time"
    if not os.access(tool, os.X_OK):
        return None
    out = []
    for _ in range(runs):
        try:
            res = subprocess.run([tool, "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, timeout=60)
            out.append(int(res.stderr.strip().splitlines()[-1]))
        except (OSError, subprocess.SubprocessError, ValueError, IndexError):
            return None
    return max(out)


def perf_faults(argv):
    """Page faults of one run as perf counts them, or None."""
    perf = which("perf")
    if not perf:
        return None
    try:
        res = subprocess.run([perf, "stat", "-x", ",", "-e", "page-faults", "--"] + argv,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, timeout=60)
    except (OSError, subprocess.SubprocessError):
        return None
    for line in res.stderr.splitlines():
        parts = line.split(",")
        if len(parts) > 2 and parts[2].startswith("page-faults") and parts[0].isdigit():
            return int(parts[0])
    return None


def instructions(argv):
    """Instructions that one run executes, counted by valgrind's callgrind
    (exact and independent of the machine's load), or None."""
    tool = which("valgrind")
    if not tool:
        return None
    try:
        res = subprocess.run([tool, "--tool=callgrind", "--callgrind-out-file=" + DEVNULL] + argv,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=600)
    except (OSError, subprocess.SubprocessError):
        return None
    for line in res.stderr.splitlines():
        if "Collected :" in line:
            try:
                return int(line.split("Collected :")[1].strip())
            except ValueError:
                return None
    return None


class Case:
    def __init__(self, name, argv, cat_file):
        self.name = name
        self.argv = argv
        self.cat = [which("cat") or "/bin/cat", cat_file]
        self.t, self.faults, self.rss, self.tcat = [], [], [], []

    def run_pair(self, keep):
        status, ru = spawn_rusage(self.argv)
        if status != 0:
            sys.exit("%s %s: exit status %d" % (os.path.basename(self.argv[0]), " ".join(self.argv[1:]), status))
        _, rc = spawn_rusage(self.cat)
        if keep:
            self.t.append(ru.ru_utime + ru.ru_stime)
            self.faults.append(ru.ru_minflt + ru.ru_majflt)
            self.rss.append(ru.ru_maxrss)  # kilobytes on Linux
            self.tcat.append(rc.ru_utime + rc.ru_stime)

    def measure_rss(self):
        rss = time_rss(self.argv)
        self.rss_exact = rss is not None
        self.peak = rss if rss is not None else max(self.rss)

    def med(self):
        return statistics.median(self.t)


def ms(s):
    return "%8.2f" % (s * 1000)


class Baseline:
    """The same case run by the baseline binary (no cat of its own)."""

    def __init__(self, case, binary):
        self.argv = [binary] + case.argv[1:]
        self.t, self.faults = [], []

    def run(self, keep):
        status, ru = spawn_rusage(self.argv)
        if status != 0:
            sys.exit("baseline %s: exit status %d" % (" ".join(self.argv[1:]), status))
        if keep:
            self.t.append(ru.ru_utime + ru.ru_stime)
            self.faults.append(ru.ru_minflt + ru.ru_majflt)


def main():
    velmot, d, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    baseline = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
    os.chdir(d)  # velmot writes its image and listing here
    w = os.path.join(d, "workload.s")
    h = os.path.join(d, "half.s")
    f = os.path.join(d, "full.s")
    n = os.path.join(d, "nop.s")
    cases = [
        Case("workload 29000 -32", [velmot, w, "-32"], w),
        Case("full capacity -list -code", [velmot, f, "-list", "-code"], f),
        Case("one NOP", [velmot, n], n),
        Case("workload 14500 -32", [velmot, h, "-32"], h),
    ]
    # Round by round, every case once per round, so that a change in the
    # machine's load falls on all cases alike; the first round warms up.
    bases = [Baseline(c, baseline) for c in cases] if baseline else []
    tokenizer = os.environ.get("TOKENIZER")
    reading = Case("tokens only, workload", [tokenizer, w], w) if tokenizer else None
    for r in range(runs + 1):
        for i, c in enumerate(cases):
            c.run_pair(keep=r > 0)
            if bases:
                bases[i].run(keep=r > 0)
        if reading:
            reading.run_pair(keep=r > 0)
    for c in cases:
        c.measure_rss()
    work, full, nop, half = cases

    print("median of %d paired runs, user+sys cpu time (wait4 rusage)" % runs)
    print("%-26s %10s %9s %7s %8s %9s" % ("case", "velmot ms", "cat ms", "ratio", "faults", "peak RSS"))
    for c in cases:
        cat = statistics.median(c.tcat)
        ratio = c.med() / cat if cat > 0 else float("inf")
        print("%-26s %10s %9s %7.1f %8d %6.1f MB%s" % (
            c.name, ms(c.med()), ms(cat), ratio, statistics.median(c.faults),
            c.peak / 1024, "" if c.rss_exact else " (upper bound)"))
    if reading:
        cat = statistics.median(reading.tcat)
        print("%-26s %10s %9s %7.1f   (bench/tokenize_only: reads the tokens, assembles nothing)" % (
            reading.name, ms(reading.med()), ms(cat), reading.med() / cat if cat > 0 else float("inf")))
    base = nop.med()
    lin = (work.med() - base) / (half.med() - base) if half.med() > base else float("nan")
    print("linearity: (t(29000) - t(NOP)) / (t(14500) - t(NOP)) = %.2f" % lin)
    pf = perf_faults([velmot, n])
    if pf is not None:
        print("perf stat -e page-faults, one NOP: %d" % pf)
        pw = perf_faults([velmot, w, "-32"])
        if pw is not None:
            print("perf stat -e page-faults, workload 29000: %d" % pw)
    else:
        print("perf stat: not available here (page faults above are from rusage)")
    if bases:
        print()
        print("baseline: %s (paired with the runs above)" % baseline)
        print("%-26s %10s %10s %8s %8s %8s" % ("case", "base ms", "velmot ms", "speed-up", "faults", "faults"))
        for c, b in zip(cases, bases):
            tb = statistics.median(b.t)
            print("%-26s %10s %10s %7.2fx %8d %8d" % (
                c.name, ms(tb), ms(c.med()), tb / c.med() if c.med() > 0 else float("inf"),
                statistics.median(b.faults), statistics.median(c.faults)))
    if os.environ.get("INSTRUCTIONS"):
        print()
        print("instructions per run (valgrind --tool=callgrind)")
        for c, b in zip(cases, bases or [None] * len(cases)):
            mine = instructions(c.argv)
            if mine is None:
                print("valgrind: not available here")
                break
            line = "%-26s %14s" % (c.name, "{:,}".format(mine))
            if b is not None:
                theirs = instructions(b.argv)
                if theirs:
                    line += "   baseline %14s  %.2fx" % ("{:,}".format(theirs), theirs / mine)
            print(line)
        counted = instructions(reading.argv) if reading else None
        if counted is not None:
            print("%-26s %14s" % (reading.name, "{:,}".format(counted)))
    print()
    print("goals: workload <= 3x cat: %s; NOP <= 2 ms and <= 200 faults: %s; "
          "full < 15 ms: %s; linearity <= 2.1: %s; peak RSS (workload) <= 6.5 MB: %s" % (
              yes(work.med() <= 3 * statistics.median(work.tcat)),
              yes(base <= 0.002 and statistics.median(nop.faults) <= 200),
              yes(full.med() < 0.015), yes(lin <= 2.1),
              yes(work.peak <= 6.5 * 1024)))


def yes(ok):
    return "met" if ok else "not met"


if __name__ == "__main__":
    main()
