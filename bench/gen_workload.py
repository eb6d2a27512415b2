#!/usr/bin/env python3
"""Writes the benchmark workload: a large, compiler-like assembler source.

    gen_workload.py [N] [-o FILE] [--data-tail]

N instructions (default 29000), lines ended by CR LF. Before every 8th
instruction stands a label on a line of its own; every 6th instruction is a
branch (BR or a conditional branch) to a nearby label, backward or forward;
the other instructions cycle through

    addd  small immediate,Rn      (mostly the quick form, some full immediates)
    movd  d(fp),Rn
    cmpd  Rn,d(sb)
    movb  d(sb)[Rn:b],tos
    lshd  3,Rn

Labels and branches never fall on the same instruction, so no branch is
folded and the cost stays linear in N. The output is fully deterministic.

--data-tail appends a data section: strings, integer and floating-point
directives, label arithmetic and a few .ALIGN directives.
"""

import argparse
import sys

CRLF = "\r\n"
INDENT = " " * 8

BRANCHES = ["br", "beq", "bne", "br", "bgt", "ble", "br", "blt",
            "bge", "bhi", "br", "bls", "bcs", "bcc", "br", "bfs"]
# Label distance of the branch target, counted in labels from the label that
# stands before the branch (0 = that label, a short backward branch).
TARGET_STEPS = [1, -1, 2, 0, -2, 3, 1, -3, 2, -1, 0, 1]
IMMEDIATES = [1, 4, -2, 7, 12, -8, 3, 100, 5, -1, 2, 6, -5, 50]


def label_name(k):
    return "LB%d" % k


def plain_instruction(c):
    """The c-th non-branch instruction of the cycle."""
    kind = c % 5
    r = (c // 5) % 8
    if kind == 0:
        return "addd %d,r%d" % (IMMEDIATES[(c // 5) % len(IMMEDIATES)], r)
    if kind == 1:
        return "movd %d(fp),r%d" % (-4 * (1 + (c // 5) % 15), r)
    if kind == 2:
        return "cmpd r%d,%d(sb)" % (r, 4 * ((c // 5) % 16))
    if kind == 3:
        return "movb %d(sb)[r%d:b],tos" % (8 + (c // 5) % 48, r)
    return "lshd 3,r%d" % r


def workload_lines(n, label_every=8, branch_every=6, branch_phase=3):
    """The code part of the workload, one string per line (no line end)."""
    labels = (n + label_every - 1) // label_every
    lines = []
    c = 0  # non-branch instructions so far
    b = 0  # branches so far
    for i in range(n):
        if i % label_every == 0:
            lines.append("%s:" % label_name(i // label_every + 1))
        if i % branch_every == branch_phase:
            here = i // label_every + 1
            target = here + TARGET_STEPS[b % len(TARGET_STEPS)]
            target = max(1, min(labels, target))
            op = BRANCHES[b % len(BRANCHES)]
            lines.append(INDENT + "%s %s" % (op, label_name(target)))
            b += 1
        else:
            lines.append(INDENT + plain_instruction(c))
            c += 1
    return lines


def data_tail_lines(labels):
    """A data section behind the code: every data directive, label
    arithmetic evaluated in the closing phase, and a few alignments."""
    last = label_name(labels)
    mid = label_name(max(1, labels // 2))
    return [
        "; ---- data",
        INDENT + ".align 4",
        "table:",
        INDENT + ".word 1, 2, 3, -4, X'100, 65535",
        INDENT + ".double %s-%s, %s+16, 7" % (last, label_name(1), mid),
        INDENT + ".byte 'ok', 13, 10, 0, 255, -1",
        INDENT + ".align 8",
        "quads:",
        INDENT + ".quad 1, -1, %s-%s" % (mid, label_name(1)),
        INDENT + ".float 1.5, -0.25",
        INDENT + ".long 3.0, 1.0E10",
        "message:",
        INDENT + '.ascii "workload done\\13 \\10"',
        INDENT + ".align 16",
        "tail:",
        INDENT + ".byte 1",
        INDENT + ".word tail-message, message-tail",
        INDENT + ".align 4",
    ]


def build(n, data_tail=False):
    lines = ["; velmot benchmark workload: %d instructions" % n]
    lines += workload_lines(n)
    if data_tail:
        lines += data_tail_lines((n + 7) // 8)
    return CRLF.join(lines) + CRLF


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("n", nargs="?", type=int, default=29000, help="number of instructions")
    ap.add_argument("-o", "--output", help="output file (default: standard output)")
    ap.add_argument("--data-tail", action="store_true", help="append a data section")
    args = ap.parse_args(argv)
    if args.n < 1:
        ap.error("N must be at least 1")
    text = build(args.n, args.data_tail).encode("ascii")
    if args.output:
        with open(args.output, "wb") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
