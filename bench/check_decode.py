#!/usr/bin/env python3
"""Checks a raw image of a generated benchmark source against the source,
with GNU objdump's NS32K disassembler as the independent decoder.

    check_decode.py SOURCE.s IMAGE.bin [--objdump TOOL]

IMAGE.bin is `velmot SOURCE.s -bin -0 IMAGE.bin`. The check knows only the
statement forms that gen_workload.py and gen_full.py write:

- every instruction of the code part is decoded by objdump, in source order,
  as the instruction written (ADDD of -8..7 as ADDQD, BR as objdump's "but");
- every label stands for the address at which the next statement begins, and
  every branch, ADDR and CXP operand decodes to that address (branch folding
  of BR instructions that stand on a label is modelled: earlier references to
  such a label go to the BR's own target);
- every data directive's bytes, label arithmetic included, are in the image
  at the address that follows from the decoded code, the alignments filled
  with FF, and the image ends with the last record.
"""

import argparse
import re
import struct
import subprocess
import sys

OBJDUMP = "/work/shared/tools/ns32k-objdump"
BRANCH_NAME = {"br": "but"}
INS_RE = re.compile(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$")


def parse_source(path, consts):
    """Statements in source order: ('label', name), ('ins', text),
    ('align', n), ('data', directive, operand text)."""
    out = []
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for raw in text.split("\r\n"):
        line = raw.strip()
        if line.lower().startswith(".ascii"):
            out.append(("data", ".ascii", line[6:].strip()))
            continue
        line = line.split(";")[0].strip()
        if not line:
            continue
        if line.endswith(":"):
            out.append(("label", line[:-1].upper()))
            continue
        m = re.match(r"(\w+)\s+\.equ\s+(\S+)$", line, re.I)
        if m:
            consts[m.group(1).upper()] = m.group(2)
            continue
        word, _, rest = line.partition(" ")
        w = word.lower()
        if w in (".text", ".globl", ".title", "#no_app") or w.startswith(".externa"):
            if w.startswith(".externa"):
                consts.setdefault("#EXT", []).extend(n.strip().upper() for n in rest.split(","))
            continue
        if w == ".align":
            out.append(("align", int(rest)))
        elif w.startswith("."):
            out.append(("data", w, rest.strip()))
        else:
            out.append(("ins", line))
    return out


def number(tok, consts):
    tok = tok.strip()
    if tok.upper() in consts:
        tok = consts[tok.upper()]
    neg = tok.startswith("-")
    if tok[:1] in "+-":
        tok = tok[1:]
    up = tok.upper()
    if up.startswith("X'"):
        v = int(up[2:], 16)
    elif up.startswith("B'"):
        v = int(up[2:], 2)
    else:
        v = int(tok)
    return -v if neg else v


def decode(image, tool):
    res = subprocess.run([tool, image], check=True, capture_output=True, text=True)
    rows = []
    for line in res.stdout.splitlines():
        m = INS_RE.match(line)
        if m:
            rows.append((int(m.group(1), 16), m.group(3).strip()))
    return rows


def expected_text(ins, addr_of, consts, here):
    """objdump's text for the instruction; addr_of(name) gives label addresses."""
    op, _, args = ins.partition(" ")
    op = op.lower()
    args = args.strip()
    m = re.match(r"(\S+),(r\d)$", args)
    if op == "addd" and m:
        v = number(m.group(1), consts)
        if -8 <= v <= 7:
            return "addqd\t%d, %s" % (v, m.group(2))
        return "addd\t$%d, %s" % (v, m.group(2))
    if op in ("movd", "cmpd", "movb"):
        return "%s\t%s" % (op, args.replace(",", ", ").replace(", tos", ", tos"))
    if op == "lshd":
        a, b = args.split(",")
        return "lshd\t$%s, %s" % (a, b)
    if op == "ret":
        return "ret\t%s" % args
    if op == "cxp":
        return "cxp\t0x%x" % (here + consts["#EXT"].index(args.upper()))
    if op == "addr":
        name, reg = args.split(",")
        return "addr\t0x%x, %s" % (addr_of(name.upper()), reg)
    if op.startswith("b"):
        return "%s\t0x%x" % (BRANCH_NAME.get(op, op), addr_of(args.upper()))
    raise ValueError("unknown instruction " + ins)


def split_items(text):
    """Items of a data directive, quoted strings kept whole."""
    items, cur, q = [], "", False
    for ch in text:
        if ch == "'" and (q or not cur.strip()):  # X'1F is no string
            q = not q
        if ch == "," and not q:
            items.append(cur.strip())
            cur = ""
        else:
            cur += ch
    items.append(cur.strip())
    return items


def expr_value(item, labels, consts):
    total = 0
    for sign, term in re.findall(r"([+-]?)([^+-]+)", item):
        t = term.strip()
        v = labels[t.upper()] if t.upper() in labels else number(t, consts)
        total += -v if sign == "-" else v
    return total


def data_bytes(directive, operands, labels, consts):
    if directive == ".ascii":
        body = operands[1:operands.rindex('"')]
        out = bytearray()
        i = 0
        while i < len(body):
            if body[i] == "\\":
                i += 1
                v = 0
                while i < len(body) and body[i].isdigit():
                    v = v * 10 + int(body[i])
                    i += 1
                out.append(v)
                if i < len(body) and body[i] not in "0123456789":
                    i += 1  # the character that ended the escape is dropped
                continue
            out.append(ord(body[i]))
            i += 1
        return bytes(out)
    size = {".byte": 1, ".word": 2, ".double": 4, ".quad": 8, ".float": 4, ".long": 8}[directive]
    out = bytearray()
    for item in split_items(operands):
        if directive in (".float", ".long"):
            out += struct.pack("<f" if size == 4 else "<d", float(item))
        elif item.startswith("'") and directive == ".byte":
            out += item[1:-1].encode("latin-1")
        else:
            v = expr_value(item, labels, consts)
            out += (v & ((1 << (8 * size)) - 1)).to_bytes(size, "little")
    return bytes(out)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("source")
    ap.add_argument("image")
    ap.add_argument("--objdump", default=OBJDUMP)
    args = ap.parse_args(argv)
    consts = {}
    stmts = parse_source(args.source, consts)
    with open(args.image, "rb") as f:
        image = f.read()
    rows = decode(args.image, args.objdump)

    # Pass 1: addresses of the code from the decoding, label addresses, and
    # the target name of every reference after branch folding.
    labels, pending = {}, []
    refs = []          # [target name, index of the instruction]
    br_limit = 0
    code = []          # (address, source text, decoded text)
    row = 0
    addr = 0
    data_start = None
    for st in stmts:
        if st[0] == "label":
            pending.append(st[1])
            continue
        if st[0] != "ins":
            if data_start is None:
                data_start = addr
            break
        a, text = rows[row]
        assert a == addr, "decoding out of step at %x (expected %x)" % (a, addr)
        for name in pending:
            labels[name] = addr
        ins = st[1]
        op, _, operand = ins.partition(" ")
        op = op.lower()
        if op.startswith("b") or op == "addr":
            target = operand.split(",")[0].strip().upper()
            refs.append([target, len(code)])
            if op == "br" and pending:
                for name in reversed(pending):
                    for r in range(len(refs) - 2, br_limit - 1, -1):
                        if refs[r][0] == name:
                            refs[r][0] = target
        if op == "ret":
            br_limit = max(0, len(refs) - 1)  # the last reference stays in reach
        pending = []
        code.append((addr, ins, text))
        row += 1
        addr = rows[row][0] if row < len(rows) else len(image)
    if data_start is None:
        data_start = addr

    # Pass 2: data addresses.
    data = []
    addr = data_start
    started = False
    for st in stmts:
        if not started:
            started = st[0] in ("align", "data")
            if not started:
                continue
        if st[0] == "label":
            pending.append(st[1])
        elif st[0] == "align":
            if addr % st[1]:
                addr += st[1] - addr % st[1]
        elif st[0] == "data":
            for name in pending:
                labels[name] = addr
            pending = []
            data.append([addr, st[1], st[2]])
            addr += len(data_bytes(st[1], st[2], LabelsAny(), consts))
    for name in pending:
        labels[name] = addr
    end = addr

    errors = []
    # Instructions.
    ref_target = {idx: name for name, idx in refs}
    for k, (a, ins, text) in enumerate(code):
        def addr_of(name, k=k):
            return labels[ref_target[k]]
        want = expected_text(ins, addr_of, consts, a)
        if want != text:
            errors.append("%06x: %-28s decoded as %r, expected %r" % (a, ins, text, want))
    # Data and fill.
    filled = bytearray(b"\xff" * end)
    for a, directive, operands in data:
        b = data_bytes(directive, operands, labels, consts)
        filled[a:a + len(b)] = b
        if image[a:a + len(b)] != b:
            errors.append("%06x: %s %s: image %s, expected %s" % (
                a, directive, operands[:40], image[a:a + len(b)].hex(), b.hex()))
    gaps = [i for i in range(data_start, end) if filled[i] == 0xFF and image[i] != 0xFF]
    if gaps:
        errors.append("alignment fill not FF at %x..." % gaps[0])
    if len(image) != end:
        errors.append("image is %d bytes, expected %d" % (len(image), end))

    folded = sum(1 for name, idx in refs
                 if name != code[idx][1].partition(" ")[2].split(",")[0].strip().upper())
    print("%s: %d instructions decoded as written, %d references (%d folded), "
          "%d labels, %d data records, %d bytes" % (
              args.source, len(code), len(refs), folded, len(labels), len(data), end))
    for e in errors[:30]:
        print("  " + e)
    if errors:
        print("%d mismatches" % len(errors))
        return 1
    print("OK")
    return 0


class LabelsAny(dict):
    """Label values while only the sizes of data records matter."""

    def __contains__(self, key):
        return bool(re.match(r"[A-Z][A-Z0-9_]*$", key)) and not key.startswith("K")

    def __getitem__(self, key):
        return 0


if __name__ == "__main__":
    sys.exit(main())
