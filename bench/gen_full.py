#!/usr/bin/env python3
"""Writes a source that fills every table of velmot to its capacity exactly.

    gen_full.py [-o FILE] [--over TABLE]

The source has exactly
    29,999 statement records   (the most a successful run can have)
     9,999 label references    (likewise)
     4,095 labels
 1,000,000 characters          (the listing text buffer, full)
   200,000 bytes of code image: the addresses of the first displacement pass,
                               every label field still four bytes and the
                               alignment fill included, end at 200,000
        40 constants, 101 external routines, 99 .ALIGN directives,
     2,000 entries of the calculation list
and assembles without error. Its code is the benchmark workload's mix with
more branches, ADDR of labels, CXP calls, RET 0 every hundred instructions,
constant operands, comments, and a few branches that stand on a label (branch
folding); its data part uses every data directive, label arithmetic and the
alignments. The text is deterministic.

--over TABLE adds exactly one element to one table and keeps every other count
as it is; velmot must then stop with exit status 201. TABLE is one of
records, refs, labels, chars, bytes, consts, externals, aligns, calc.
"""

import argparse
import re
import sys

from gen_workload import BRANCHES, CRLF, INDENT, TARGET_STEPS, plain_instruction

CAPACITY = {
    "records": 29999,
    "refs": 9999,
    "labels": 4095,
    "chars": 1000000,
    "bytes": 200000,
    "consts": 40,
    "externals": 101,
    "aligns": 99,
    "calc": 2000,
}

CODE_SLOTS = 26000     # instruction records; the rest of the records are data
DATA_LABELS = 99       # labels of the data part, one per alignment
RET_EVERY = 100        # a RET 0 about every hundred instructions
CXP_CALLS = 303        # calls of external routines
CONST_EVERY = 40       # every 40th plain instruction uses a constant
COMMENT_EVERY = 16     # every 16th plain instruction has a trailing comment
FOLD_EVERY = 20        # one in 20 references that stand on a label is a BR
CALC_PER_DIRECTIVE = 3 # expressions per .double directive of label arithmetic
PAD_LINE = 72          # length of the padding comment lines, line end included

CONDITIONAL = [b for b in BRANCHES if b != "br"]
CONST_VALUES = ["3", "-5", "100", "X'1F", "7", "1000", "-8", "X'40", "2", "64",
                "0", "-1", "B'101", "12", "6", "X'7FFF", "-7", "255", "1", "20"]
FLOATS = ["1.5", "-0.25", "3.0", "1.0E10", "0.5", "-2.75", "100.0", "6.5E3"]


def const_value(text):
    if text.startswith("X'"):
        return int(text[2:], 16)
    if text.startswith("B'"):
        return int(text[2:], 2)
    return int(text)


def disp_size(v):
    if -64 <= v <= 63:
        return 1
    if -8192 <= v <= 8191:
        return 2
    return 4


def imm_size(v):
    """Bytes of ADDD v,Rn: the quick form for -8..7, else opcode and immediate."""
    return 2 if -8 <= v <= 7 else 6


RE_FORMS = [
    (re.compile(r"addd (\S+),r\d$"), None),
    (re.compile(r"movd -?\d+\(fp\),r\d$"), 3),
    (re.compile(r"cmpd r\d,\d+\(sb\)$"), 3),
    (re.compile(r"movb \d+\(sb\)\[r\d:b\],tos$"), 4),
    (re.compile(r"lshd 3,r\d$"), 4),
    (re.compile(r"b\w+ \S+$"), 5),           # opcode byte and the reserved field
    (re.compile(r"addr \S+,r\d$"), 6),       # two opcode bytes and the field
    (re.compile(r"ret 0$"), 2),
]


def code_size(text, consts):
    """Bytes that an instruction of this generator emits into the code image
    during the reading pass (a label field takes its reserved four bytes)."""
    text = text.split(";")[0].strip()
    m = re.match(r"cxp EXT(\d+)$", text)
    if m:
        return 1 + disp_size(int(m.group(1)))
    for rx, size in RE_FORMS:
        m = rx.match(text)
        if m:
            if size is None:
                arg = m.group(1)
                v = const_value(consts[arg]) if arg in consts else int(arg)
                return imm_size(v)
            return size
    raise ValueError("no size known for " + text)


def spread(count, slots):
    """count distinct positions spread evenly over range(slots)."""
    assert count <= slots
    return [k * slots // count for k in range(count)]


class Source:
    def __init__(self):
        self.lines = []   # the source lines, without line ends
        self.records = 0
        self.bytes = 0
        self.refs = 0
        self.labels = 0
        self.calc = 0
        self.aligns = 0

    def add(self, text):
        self.lines.append(text)

    def label(self, name):
        self.lines.append(name + ":")
        self.labels += 1

    def record(self, text, size, refs=0):
        self.lines.append(INDENT + text)
        self.records += 1
        self.bytes += size
        self.refs += refs


def build(counts):
    consts_n = counts["consts"]
    ext_n = counts["externals"]
    code_labels = counts["labels"] - DATA_LABELS
    data_records = counts["records"] - CODE_SLOTS
    src = Source()

    src.add("; velmot full-capacity source: every table filled to the last element")
    src.add("#NO_APP")
    src.add(INDENT + ".text")
    src.add(INDENT + ".globl LB1")
    src.add(INDENT + ".title FULL")

    # Constants.
    consts = {}
    for k in range(consts_n):
        name = "K%02d" % k
        value = CONST_VALUES[k % len(CONST_VALUES)]
        consts[name] = value
        src.add("%-8s.equ %s" % (name, value))

    # External routines, ten to a directive.
    names = ["EXT%03d" % k for k in range(ext_n)]
    for k in range(0, ext_n, 10):
        src.add(INDENT + ".externa " + ", ".join(names[k:k + 10]))

    # Code: the plan of every slot first.
    kinds = ["plain"] * CODE_SLOTS
    for i in spread(counts["refs"], CODE_SLOTS):
        kinds[i] = "ref"
    label_at = set(spread(code_labels, CODE_SLOTS))

    def first_plain(i):
        while kinds[i] != "plain":
            i += 1
        return i

    for j in range(RET_EVERY // 2, CODE_SLOTS - RET_EVERY, RET_EVERY):
        kinds[first_plain(j)] = "ret"
    for j, i in enumerate(spread(CXP_CALLS, CODE_SLOTS - 50)):
        kinds[first_plain(i + 7)] = "cxp%d" % (j % ext_n)

    here = 0       # number of the last code label defined
    plain = 0      # plain instructions so far
    ref = 0        # references so far
    on_label = 0   # references that stand on a label
    cond = 0       # conditional branches chosen for them
    for i in range(CODE_SLOTS):
        if i in label_at:
            here += 1
            src.label("LB%d" % here)
        kind = kinds[i]
        if kind == "ref":
            target = here + TARGET_STEPS[ref % len(TARGET_STEPS)]
            target = "LB%d" % max(1, min(code_labels, target))
            reg = ref % 8
            if ref % 10 == 9:
                text = "addr %s,r%d" % (target, reg)
            elif i in label_at:
                if on_label % FOLD_EVERY == 0:
                    op = "br"
                else:
                    op = CONDITIONAL[cond % len(CONDITIONAL)]
                    cond += 1
                on_label += 1
                text = "%s %s" % (op, target)
            else:
                text = "%s %s" % (BRANCHES[ref % len(BRANCHES)], target)
            ref += 1
            src.record(text, code_size(text, consts), refs=1)
        elif kind == "ret":
            src.record("ret 0", 2)
        elif kind.startswith("cxp"):
            text = "cxp " + names[int(kind[3:])]
            src.record(text, code_size(text, consts))
        else:
            if plain % CONST_EVERY == 7:
                text = "addd K%02d,r%d" % ((plain // CONST_EVERY) % consts_n, plain % 8)
            else:
                text = plain_instruction(plain)
            size = code_size(text, consts)
            if plain % COMMENT_EVERY == 5:
                text += " ; step %d" % plain
            plain += 1
            src.record(text, size)
    code_bytes = src.bytes

    # Data: records, alignments before some of them, label arithmetic in some.
    align_before = {}
    for j, r in enumerate(spread(counts["aligns"], data_records)):
        align_before[r] = j
    calc_directives = counts["calc"] // (3 * CALC_PER_DIRECTIVE)
    calc_rest = counts["calc"] - 3 * CALC_PER_DIRECTIVE * calc_directives
    calc_at = set(spread(calc_directives, data_records - 1))
    fixed = []  # data records: (text or None for a string to be sized, bytes)
    dlabel = 0
    calc_done = 0
    kind_n = 0
    for r in range(data_records):
        if r in align_before:
            j = align_before[r]
            value = [4, 2, 8, 16, 4, 3][j % 6]
            if dlabel < DATA_LABELS and j % 2 == 1:
                dlabel += 1
                fixed.append(("label", "DT%d" % dlabel))
            fixed.append(("align", ".align %d" % value))
            if dlabel < DATA_LABELS and j % 2 == 0:
                dlabel += 1
                fixed.append(("label", "DT%d" % dlabel))
        if r in calc_at:
            exprs = []
            for e in range(CALC_PER_DIRECTIVE):
                t = calc_done * CALC_PER_DIRECTIVE + e
                a = 1 + (t * 37) % code_labels
                b = 1 + (t * 11) % code_labels
                if e == 0:
                    exprs.append("LB%d-LB%d" % (a, b))
                elif e == 1:
                    exprs.append("DT%d-LB%d" % (1 + t % max(1, dlabel), a))
                else:
                    exprs.append("LB%d+%d" % (a, 4 * (t % 16)))
            calc_done += 1
            if calc_done == calc_directives:
                exprs[-1] += "".join(["+4", "-K02"][k % 2] for k in range(calc_rest))
            fixed.append(("rec", ".double " + ", ".join(exprs), 4 * CALC_PER_DIRECTIVE))
            continue
        k = kind_n % 8
        kind_n += 1
        n = kind_n
        if r == data_records - 1:
            fixed.append(("last", n))  # takes up the bytes still left
        elif k in (0, 3):
            fixed.append(("str", n))
        elif k == 1:
            s = "t%03d" % (n % 1000)
            fixed.append(("rec", ".byte '%s', 13, 10, 0" % s, len(s) + 3))
        elif k == 2:
            fixed.append(("rec", ".word %d, -%d, X'%X, 65535" % (n % 1000, n % 77, n % 4096), 8))
        elif k == 4:
            fixed.append(("rec", ".double %d, K%02d, -%d" % (n * 7, n % consts_n, n), 12))
        elif k == 5:
            fixed.append(("rec", ".quad %d, -%d" % (n, n % 9 + 1), 16))
        elif k == 6:
            fixed.append(("rec", ".float %s, %s" % (FLOATS[n % 8], FLOATS[(n + 3) % 8]), 8))
        else:
            fixed.append(("rec", ".long %s" % FLOATS[n % 8], 8))
    assert dlabel == DATA_LABELS, dlabel

    # The strings take up the bytes left, spread evenly, except a reserve for
    # the last record. The image's extent in the first displacement pass
    # (every label field still four bytes, the alignment fill included) is
    # what must reach the capacity; the last record's length makes it exact.
    strings = sum(1 for f in fixed if f[0] == "str")
    reserve = 4096
    left = counts["bytes"] - code_bytes - sum(f[2] for f in fixed if f[0] == "rec") - reserve
    assert strings > 0 and left >= 0, left
    lengths = [left // strings + (1 if i < left % strings else 0) for i in range(strings)]
    addr = code_bytes
    s_index = 0
    for f in fixed:
        if f[0] == "align":
            a = int(f[1].split()[1])
            addr += -addr % a
        elif f[0] == "rec":
            addr += f[2]
        elif f[0] == "str":
            addr += lengths[s_index]
            s_index += 1
    last = counts["bytes"] - addr
    assert 0 <= last <= reserve, last
    s_index = 0
    src.add("; ---- data")
    for f in fixed:
        if f[0] == "label":
            src.label(f[1])
        elif f[0] == "align":
            src.add(INDENT + f[1])
            src.aligns += 1
        elif f[0] == "rec":
            src.record(f[1], f[2])
        else:
            length = last if f[0] == "last" else lengths[s_index]
            src.record('.ascii "%s"' % string_text(f[1], length), length)
            s_index += f[0] == "str"
    fill = addr - code_bytes - (src.bytes - code_bytes - last)
    src.calc = 3 * CALC_PER_DIRECTIVE * calc_directives + calc_rest

    assert src.records == counts["records"], src.records
    assert src.refs == counts["refs"], src.refs
    assert src.labels == counts["labels"], src.labels
    assert src.bytes + fill == counts["bytes"], (src.bytes, fill)
    assert src.aligns == counts["aligns"]
    assert src.calc == counts["calc"]
    return pad(src.lines, counts["chars"])


def string_text(n, length):
    """A string of exactly `length` characters, no quotes or backslashes."""
    base = "record %d of the data part, padded with text; " % n
    text = (base * (length // len(base) + 1))[:length]
    return text


def pad(lines, chars):
    """Joins the lines and adds comment lines, spread over the source, until
    the text has exactly `chars` characters."""
    size = sum(len(l) + 2 for l in lines)
    room = chars - size
    assert room >= 0, "source too long by %d characters" % -room
    count, rest = divmod(room, PAD_LINE)
    widths = [PAD_LINE] * count
    if rest:
        if rest >= 3:
            widths.append(rest)
        else:
            widths[-1] += rest
    # Points after which a padding line goes: evenly over the lines.
    after = set(spread(len(widths), len(lines)))
    out = []
    w = 0
    for i, line in enumerate(lines):
        out.append(line)
        if i in after:
            body = "; padding %d " % w
            body = (body + "-" * PAD_LINE)[:widths[w] - 2]
            out.append(body)
            w += 1
    assert w == len(widths)
    text = CRLF.join(out) + CRLF
    assert len(text) == chars, (len(text), chars)
    return text


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-o", "--output", help="output file (default: standard output)")
    ap.add_argument("--over", choices=sorted(CAPACITY), help="one element more in this table")
    args = ap.parse_args(argv)
    counts = dict(CAPACITY)
    if args.over:
        counts[args.over] += 1
    text = build(counts).encode("ascii")
    if args.output:
        with open(args.output, "wb") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
