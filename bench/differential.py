#!/usr/bin/env python3
"""Differential tester: runs two velmot binaries on many random sources.

    differential.py BASE_BINARY NEW_BINARY [--count N] [--seed S] [--keep DIR]
                    [--jobs J] [--timeout T] [--case I ...]

Case I of seed S is generated from the pair (S, I) alone, so a case can be
rerun by itself (--case I) and gives the same source and options each time.
Every case is a source file (sometimes with include files, in the folder of
the source, in a folder given with -I, or missing) and a command line drawn
from the options velmot accepts. Each binary assembles the case in a fresh
temporary folder of its own, with the same file names and arguments; then
the exit status, standard output, standard error, the set of files left in
the folder and every file's bytes and permission bits are compared.

One line is printed per differing case: the seed and index, what differs and
the first differing line. With --keep DIR the differing cases are written to
DIR/seed-S-case-I/: input/ (the files as given to velmot), command (the
command line, run from input/), differences (every difference found) and
base/ and new/ (status, stdout, stderr and the folder each binary left);
--keep-all keeps every case so, to look at what the generator writes.

Exit status 1 when a case differs, 0 when none does, 2 for a usage error.
Standard library only.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

# --------------------------------------------------------------------------
# The instruction set: every mnemonic of the opcode table, by the operand
# pattern its class reads.

MNEMONICS = {
    "three_byte": "MOVZBW MOVZWD MOVZBD MOVXBW MOVXWD MOVXBD ROTW NOTW FFSW ABSW QUOW COMW REMW LSHW "
                  "ASHW NEGW MODW MOVUSW MOVUSD MOVUSB SBITIW SBITID SBITIB SBITW SBITD SBITB IBITW "
                  "IBITD IBITB CBITIW CBITID CBITIB CBITW CBITD CBITB MOVSUW MOVSUD MOVSUB ADDPW ADDPD "
                  "ADDPB SUBPW SUBPD SUBPB ROTD NOTD FFSD ABSD QUOD COMD REMD LSHD ASHD NEGD MODD ROTB "
                  "NOTB FFSB ABSB QUOB COMB REMB LSHB ASHB NEGB MODB",
    "int_float": "MOVWL MOVWF MOVDL MOVDF MOVBL MOVBF",
    "mov": "MOVW MOVD MOVB",
    "mul_div": "DIVW MULW DIVD MULD DIVB MULB",
    "ext_ins": "EXTW INSW EXTD INSD EXTB INSB",
    "gen_11": "SLTW SGTW SLSW SHSW SFSW SCSW SEQW SLOW SHIW SNEW SLEW SGEW SFCW SCCW ADJSPW ADJSPD "
              "ADJSPB BISPSRW BISPSRB JUMP BICPSRW BICPSRB CASEW CASED CASEB SLTD SGTD SLSD SHSD SFSD "
              "SCSD SEQD CXPD SLOD SHID SNED SLED SGED SFCD SCCD SLTB SGTB SLSB SHSB SFSB SCSB SEQB "
              "SLOB SHIB SNEB SLEB SGEB SFCB SCCB JSR",
    "proc_reg": "SPRW LPRW SPRD LPRD SPRB LPRB",
    "two_byte": "XORW ANDW BICW TBITW TBITD TBITB ADDR XORD ANDD BICD ADDCW ADDCD ADDCB SUBCW SUBCD "
                "SUBCB XORB ANDB BICB ORW ORD ORB",
    "add_cmp": "CMPW ADDW CMPD ADDD CMPB ADDB",
    "mei_dei": "MEIW DEIW MEID DEID MEIB DEIB",
    "sub": "SUBW SUBD SUBB",
    "quick": "ACBW MOVQW MOVQD MOVQB CMPQW CMPQD CMPQB ADDQW ADDQD ADDQB ACBD ACBB",
    "return": "RETT RET RXP",
    "reg_list": "RESTORE EXIT SAVE ENTER",
    "single_byte": "WAIT RETI FLAG BPT NOP SVC DIA",
    "string": "MOVSW MOVST MOVSD MOVSB CMPSW CMPST CMPSD CMPSB SKPSW SKPST SKPSD SKPSB",
    "exts_inss": "EXTSW EXTSD EXTSB INSSW INSSD INSSB",
    "sfsr": "SFSR",
    "gen_19": "LFSR WRVAL RDVAL",
    "cvtp": "CVTP",
    "float_int": "FLOORLW FLOORFW FLOORLD FLOORFD FLOORLB FLOORFB TRUNCLW TRUNCFW TRUNCLD TRUNCFD "
                 "TRUNCLB TRUNCFB ROUNDLW ROUNDFW ROUNDLD ROUNDFD ROUNDLB ROUNDFB CCV0DB CCV0DW CCV0DD "
                 "CCV0QB CCV0QW CCV0QD",
    "movm_cmpm": "MOVMW MOVMD MOVMB CMPMW CMPMD CMPMB",
    "float_two": "MOVLF MOVFL MOVL MOVF DIVL ABSL MULL NEGL ADDL SUBL DIVF ABSF MULF NEGF ADDF SUBF "
                 "SCALBF SCALBL LOGBF LOGBL CCAL0D CCAL1D CCAL2D CCAL3D CMOV0D CMOV2D CMOV1D CCAL0Q "
                 "CCAL1Q CCAL2Q CCAL3Q CMOV0Q CMOV2Q CMOV1Q",
    "two_read": "CMPL CMPF INDEXW INDEXD INDEXB DOTF DOTL POLYF POLYL",
    "setcfg": "SETCFG",
    "check": "CHECKW CHECKD CHECKB",
    "branch": "BLT BGT BLS BHS BFS BCS BSR BEQ BLO BHI BNE BLE BGE BFC BCC BR",
    "mmu_reg": "SMR LMR",
    "cxp": "CXP",
    "cinv": "CINV",
}
MNEMONICS = {k: v.split() for k, v in MNEMONICS.items()}

# How often a class is drawn for an instruction: the common ones most.
CLASS_WEIGHTS = {
    "three_byte": 6, "int_float": 1, "mov": 14, "mul_div": 2, "ext_ins": 1, "gen_11": 3,
    "proc_reg": 1, "two_byte": 4, "add_cmp": 10, "mei_dei": 1, "sub": 3, "quick": 6, "return": 2,
    "reg_list": 1, "single_byte": 2, "string": 1, "exts_inss": 1, "sfsr": 0.3, "gen_19": 0.5,
    "cvtp": 0.3, "float_int": 1, "movm_cmpm": 1, "float_two": 3, "two_read": 1, "setcfg": 0.3,
    "check": 0.5, "branch": 10, "mmu_reg": 0.5, "cxp": 0.5, "cinv": 0.3,
}
CLASS_NAMES = list(CLASS_WEIGHTS)
CLASS_CUM = list(CLASS_WEIGHTS.values())

PROC_REGS = ["UPSR", "DCR", "BPC", "DSR", "CAR", "FP", "SP", "SB", "USP", "CFG", "PSR", "INTBASE", "MOD"]
MMU_REGS = ["MCR", "MSR", "TEAR", "PTB0", "PTB1", "IVAR0", "IVAR1"]
IGNORED = [".TITLE", ".MODULE", ".PROGRAM", ".DEBUG", ".GLOBL", ".LCOMM", "#NO_APP", ".TEXT", ".TYPE",
           ".SIZE"]
NAME_HEADS = ["L", "LAB", "LOOP", "TAB", "DATA", "FUNC_", "Q", "ZZ", "NEXT", "END", "S", "TOP", "MSG",
              "V", "K", "BUF", "_", "LBL.", "A$"]
CONST_HEADS = ["COUNT", "SIZE", "BASE", "N", "MASK", "OFS", "K_", "C", "LEN", "BIT", "MAXV", "NEG"]
STRAY = list(")(\'[]:+-$@#")
NAME_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"
LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
TEXT_CHARS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "
              "!#$%&()*+,-./:;<=>?@[]^_`{|}~")


# --------------------------------------------------------------------------
# Values of constant expressions, in 32-bit two's complement as velmot
# computes them; the generator uses them to keep operands of clean cases in
# range.

# The displacements velmot encodes.
MIN_DISP = -(1 << 29) + (1 << 24)
MAX_DISP = (1 << 29) - 1

LEVELS = [["|"], ["^"], ["&"], ["<<", ">>"], ["+", "-"], ["*", "/", "%"]]


SIGNED_NAME = re.compile(r"^[-+]+[A-Za-z_.$][A-Za-z0-9_.$]*$")
BARE_NAME = re.compile(r"^[A-Za-z_.$][A-Za-z0-9_.$]*$")
# Names in an expression (not the X and B of X'1F and B'101).
NAME = re.compile(r"(?<![A-Za-z0-9_.$'])(?![XxBb]')[A-Za-z_.$][A-Za-z0-9_.$]*")


def norm32(v):
    return ((v + (1 << 31)) & 0xFFFFFFFF) - (1 << 31)


def norm64(v):
    return ((v + (1 << 63)) & 0xFFFFFFFFFFFFFFFF) - (1 << 63)


def combine(op, a, b, bits=32):
    """a op b as velmot computes it in 32 bits (64 for .QUAD); None when
    either is unknown or for a division by zero."""
    if a is None or b is None:
        return None
    norm = norm32 if bits == 32 else norm64
    if op == "|":
        return norm(a | b)
    if op == "^":
        return norm(a ^ b)
    if op == "&":
        return norm(a & b)
    if op in ("<<", ">>"):
        if b < 0 or b >= bits:
            return 0 if op == "<<" or a >= 0 else -1
        return norm(a << b) if op == "<<" else a >> b
    if op == "+":
        return norm(a + b)
    if op == "-":
        return norm(a - b)
    if op == "*":
        return norm(a * b)
    if b == 0:
        return None
    if b == -1:
        return norm(-a) if op == "/" else 0
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return norm(q) if op == "/" else norm(a - q * b)


def combine_unary(op, v, bits=32):
    if v is None:
        return None
    norm = norm32 if bits == 32 else norm64
    return norm(-v) if op == "-" else norm(~v) if op == "~" else v


def int_value(text):
    """The value of a plain number form (no expression), or None."""
    t = text.upper()
    sign = 1
    if t[:1] in ("+", "-"):
        sign = -1 if t[0] == "-" else 1
        t = t[1:]
    try:
        if t.startswith("X'"):
            v = int(t[2:], 16)
        elif t.startswith("B'"):
            v = int(t[2:], 2)
        elif t.startswith("'") and t.endswith("'") and 2 < len(t) <= 6:
            v = int.from_bytes(text.lstrip("+-")[1:-1].encode("latin-1"), "big")
        elif t.isdigit():
            v = int(t)
        else:
            return None
    except ValueError:
        return None
    return norm32(sign * v)


def size_of(mnemonic):
    """The operand size a mnemonic's last letter names (1 when unclear)."""
    return {"B": 1, "W": 2, "D": 4, "F": 4, "L": 8, "Q": 8}.get(mnemonic[-1], 4)


# --------------------------------------------------------------------------
# The generator of one source file.

class Context:
    """What the files of one case share: names, constants, externals."""

    def __init__(self, rng, clean):
        self.rng = rng
        self.clean = clean
        self.labels = []          # every label name the case defines (in capitals)
        self.defined = []         # the labels defined so far, in order
        self.defined_set = set()
        self.constants = {}       # constants defined so far: name -> (value or None, plain number)
        self.valued_names = []    # the constants with an integer value
        self.simple_names = []    # those whose value is a plain number
        self.externals = []       # names declared with .EXTERNAL
        self.used_prefixes = {}   # first 12 characters of every name, to keep them distinct
        self.case_mode = rng.choices(["upper", "lower", "mixed", "random"], [35, 30, 20, 15])[0]
        self.noise = rng.choice([0.0, 0.05, 0.15, 0.3, 0.5])

    def fresh_name(self, heads, long_chance=0.05):
        rng = self.rng
        for _ in range(50):
            r = rng.random()
            if r < long_chance:
                # Over 12 characters, sometimes over 80 (not in a clean case:
                # a token is cut after 80 characters).
                n = rng.randint(13, 40) if self.clean or rng.random() < 0.8 else rng.randint(81, 130)
                base = rng.choice(heads)
                name = base + "".join(rng.choice(NAME_CHARS) for _ in range(n - len(base)))
            else:
                name = rng.choice(heads) + str(rng.randint(0, 9999))
                if rng.random() < 0.2:
                    name += "".join(rng.choice(NAME_CHARS) for _ in range(rng.randint(1, 5)))
                name = name[:12]
            key = name[:12]
            if key in self.used_prefixes and (self.clean or rng.random() < 0.7):
                continue
            self.used_prefixes[key] = name
            return name
        return "U%d" % rng.randint(100000, 999999)

    def add_constant(self, name, value, simple):
        if name in self.constants:
            return        # defined again: the first definition stays in force
        self.constants[name] = (value, simple)
        if value is not None:
            self.valued_names.append(name)
            if simple:
                self.simple_names.append(name)

    def odd_label(self):
        """A label of characters that are no name characters elsewhere, or
        above 127 (the label table keeps seven bits of each), never referred
        to: only its definition, its count and its line in the symbol file."""
        rng = self.rng
        for _ in range(20):
            # (A character from 128 to 159 keeps less than a blank: an error.)
            chars = "ABZ19_.$!?&%#@~`{}|<>=\"\xc1\xe4\xff" + ("" if self.clean else "\x80\x9f")
            name = "".join(rng.choice(chars) for _ in range(rng.randint(1, 12)))
            key = "".join(chr(ord(c) & 127) for c in name).upper()
            if key not in self.used_prefixes and not key.startswith(("'", '"')):
                self.used_prefixes[key] = name
                return name
        return self.fresh_name(["ODD"], 0)

    def define(self, label):
        self.defined.append(label)
        self.defined_set.add(label)

    def case(self, s):
        """The letters of a word (in capitals) as the case writes them; only
        A to Z, the letters velmot folds."""
        m = self.case_mode
        if m == "upper":
            return s
        if m == "lower":
            return s.translate(LOWER)
        rng = self.rng
        if m == "mixed":
            r = rng.random()
            return s if r < 0.34 else s.translate(LOWER) if r < 0.67 else s[:1] + s[1:].translate(LOWER)
        return "".join(c.translate(LOWER) if rng.random() < 0.5 else c for c in s)


class SourceGen:
    """Writes the lines of one source file."""

    def __init__(self, ctx, nstat, errors, is_include=False):
        self.ctx = ctx
        self.rng = ctx.rng
        self.nstat = nstat
        self.errors = errors          # deliberate faults wanted in this file
        self.is_include = is_include
        self.lines = []
        self.hooks = {}               # statement index -> function giving lines to put there
        self.bits = 32                # width of the expression being written

    # ---- small pieces ----------------------------------------------------

    def k(self, s):
        return self.ctx.case(s)

    def blank(self):
        """The space between two fields of a statement."""
        rng = self.rng
        r = rng.random()
        if r < 0.5:
            return " " * rng.randint(1, 8)
        if r < 0.8:
            return "\t" * rng.randint(1, 2)
        return "".join(rng.choice(" \t") for _ in range(rng.randint(1, 12)))

    def maybe_blank(self):
        """Blanks where none are needed, when the case is noisy."""
        if self.rng.random() < self.ctx.noise:
            return self.rng.choice([" ", "  ", "\t", " \t"])
        return ""

    def comma(self):
        return self.maybe_blank() + "," + self.maybe_blank()

    def text(self, n, quote=None):
        """n characters of free text: printable ones, a few of them above 127
        or control characters."""
        rng = self.rng
        chars = rng.choices(TEXT_CHARS, k=n)
        for _ in range(int(n * 0.015 + rng.random())):
            chars[rng.randrange(n)] = (chr(rng.randint(0x80, 0xFF)) if rng.random() < 0.7
                                       else rng.choice("\x00\x07\x0c\x1b\t"))
        s = "".join(chars)
        if quote:
            s = s.replace(quote, "")
        return s

    def comment(self):
        rng = self.rng
        r = rng.random()
        if r < 0.05:
            n = rng.randint(200, 3000)    # a very long line
        else:
            n = rng.randint(0, 40)
        return ";" + self.text(n).replace("\r", "").replace("\n", "")

    # ---- numbers and expressions -----------------------------------------

    def int_in(self, lo, hi):
        rng = self.rng
        r = rng.random()
        if r < 0.4 and lo <= 10 and hi >= -10:
            return rng.randint(max(lo, -10), min(hi, 10))
        if r < 0.6:
            edges = [lo, hi, 0, 1, 7, 8, -8, 63, 64, -64, -65, 127, 128, -128, -129, 255, 256, 8191,
                     8192, -8192, -8193, 32767, 32768, 65535, 65536]
            return rng.choice([e for e in edges if lo <= e <= hi] or [lo])
        return rng.randint(lo, hi)

    def literal(self, v, chars=False):
        """The text of the number v in one of the forms the reader reads."""
        rng = self.rng
        r = rng.random()
        neg = v < 0
        a = -v if neg else v
        sign = "-" if neg else ""
        if chars and not neg and 0 < a < 2 ** 32 and r < 0.15:
            # Characters: the value as up to four printable characters.
            bs = a.to_bytes(4, "big").lstrip(b"\0")
            if all(0x20 <= b < 0x7F and b != 0x27 for b in bs):
                return "'" + bs.decode("ascii") + "'"
        if r < 0.55:
            return sign + str(a)
        if r < 0.85:
            digits = "%X" % a
            if rng.random() < 0.2:
                digits = digits.lower()
            if rng.random() < 0.1:
                digits = "0" * rng.randint(1, 4) + digits
            return sign + self.k("X") + "'" + digits
        if a < 70000:
            return sign + self.k("B") + "'" + bin(a)[2:]
        return sign + str(a)

    def bad_number(self):
        return self.rng.choice(["X'", "X'G1", "B'102", "12AB", "'ABCDE'", "''", "X'1FFFFFFFF",
                                "99999999999", "4294967296", "-2147483649", "1/0", "7%0", "B'",
                                "X'-1", "--5", "0X1F", "1E", "1..2", "'A", "$$", "@@1", "5**2", "1<<",
                                "~", "3%-0", "X'1F+"])

    def constants_where(self, need_simple):
        return self.ctx.simple_names if need_simple else self.ctx.valued_names

    def expression(self, budget=None, bits=32):
        """A constant expression and its value: number forms, constants and
        the C operators, without blanks; the value as the program computes it."""
        self.bits = bits
        for _ in range(10):
            b = [budget if budget else self.rng.randint(2, 5)]
            text, v = self._level(0, b)
            if v is not None or not self.ctx.clean:
                break
        return text, v

    def _level(self, level, budget):
        rng = self.rng
        if level == len(LEVELS):
            return self._unary(budget)
        text, v = self._level(level + 1, budget)
        while budget[0] > 0 and rng.random() < 0.45:
            budget[0] -= 1
            op = rng.choice(LEVELS[level])
            if op in ("<<", ">>"):
                rv = rng.randint(0, 34) if rng.random() < 0.95 else rng.randint(35, 70)
                rt = self.literal(rv)
            elif op in ("/", "%") and rng.random() < 0.8:
                rv = rng.choice([1, 2, 3, 4, 7, 8, 16, -3, 10])
                rt = self.literal(rv)
                if not self.ctx.clean and rng.random() < 0.05:
                    rt, rv = "0", 0
            else:
                rt, rv = self._level(level + 1, budget)
            text += op + rt
            v = combine(op, v, rv, self.bits)
        return text, v

    def _unary(self, budget):
        rng = self.rng
        r = rng.random()
        if r < 0.12:
            op = rng.choice(["-", "~", "+"])
            t, v = self._unary(budget)
            return op + t, combine_unary(op, v, self.bits)
        # In 64 bits a constant's expression may have another value: plain numbers only.
        names = self.constants_where(self.bits == 64)
        if names and r < 0.35:
            n = rng.choice(names)
            return self.k(n), self.ctx.constants[n][0]
        v = self.int_in(0, 5000) if rng.random() < 0.8 else rng.randint(0, 0xFFFFFFFF)
        return self.literal(v), (norm32(v) if self.bits == 32 else v)

    def reads_whole(self, text, data=False):
        """Whether velmot reads the expression text as one: a name alone is a
        constant only when its value is a plain number (else a label), a
        signed name alone is a label; a data item without operators beyond +
        and - is a sum of terms, each a label, a plain number or a constant
        whose value is one, with one sign at most."""
        if data and text.startswith(("+", "--", "-+")):
            return False    # + and - separate data items: one minus sign at most in front
        if int_value(text) is not None:
            return True
        if SIGNED_NAME.match(text):
            return False
        names = NAME.findall(text)
        if BARE_NAME.match(text):
            return self.ctx.constants.get(names[0].upper(), (None, False))[1]
        if data and not any(c in text for c in "*/%<>&^|~"):
            if any(p in text for p in ("++", "+-", "-+", "--")):
                return False
            return all(self.ctx.constants.get(n.upper(), (None, True))[1] for n in names)
        return True

    def value(self, lo, hi, chars=False):
        """An integer operand in [lo, hi] (in a clean case): mostly a plain
        number, else a constant or an expression."""
        rng = self.rng
        ctx = self.ctx
        r = rng.random()
        if r < 0.15:
            names = [n for n in self.constants_where(True) if lo <= ctx.constants[n][0] <= hi]
            if names:
                return self.k(rng.choice(names))
        elif r < 0.33:
            for _ in range(6):
                text, v = self.expression()
                if v is not None and lo <= v <= hi and self.reads_whole(text):
                    return text
            if not ctx.clean:
                return text
        elif r < 0.35 and not ctx.clean:
            return self.bad_number()
        elif r < 0.37 and not ctx.clean:
            return self.literal(rng.choice([lo - 1, hi + 1, hi * 4 + 3]))
        return self.literal(self.int_in(lo, hi), chars)

    def float_value(self, size):
        rng = self.rng
        r = rng.random()
        if r < 0.15:
            digits = 8 if size == 4 else 16
            return self.k("X") + "'" + "".join(rng.choice("0123456789ABCDEF") for _ in range(digits))
        forms = ["1.5", "-2.5", "1E3", ".5", "5.", "1.5E-2", "0.0", "3.14159", "-1E-10", "2.5E+2",
                 "100", "-7", "1E38", "3.4E38"] + (["1E300", "-2.2E-308"] if size == 8 else [])
        if not self.ctx.clean:
            forms += ["1E39", "1E400", "1.2.3", "E5", "1E"]
        f = rng.choice(forms)
        return f.lower() if rng.random() < 0.2 else f

    # ---- labels ------------------------------------------------------------

    def label_name(self):
        ctx = self.ctx
        rng = self.rng
        if not ctx.clean and rng.random() < 0.03:
            return self.k(ctx.fresh_name(NAME_HEADS))  # never defined: an error later
        if not ctx.labels:
            return None
        return self.k(rng.choice(ctx.labels))

    def label_ref(self, branch=False):
        rng = self.rng
        name = self.label_name()
        if name is None or rng.random() < 0.05:
            if rng.random() < 0.5:
                return "$"
            return "$" + rng.choice(["+", "-"]) + str(rng.randint(0, 40))
        r = rng.random()
        if r < 0.6:
            return name
        if r < 0.7 and (len(name) <= 10 or not self.ctx.clean):
            # NAME:D counts up to 12 characters with the suffix.
            return name + self.k(":D")
        if r < 0.85:
            return name + rng.choice(["+", "-"]) + self.literal(rng.randint(0, 64))
        if r < 0.92:
            # Small constants only: the displacement must stay in range.
            names = [n for n in self.constants_where(True) if abs(self.ctx.constants[n][0]) <= 4096]
            if names:
                return name + rng.choice(["+", "-"]) + rng.choice(["2*", "4*", ""]) + self.k(rng.choice(names))
            return name + "-" + str(rng.randint(1, 9))
        if branch:
            return name
        return name + self.paren(self.k("PC"))

    # ---- operands ------------------------------------------------------------

    def reg(self):
        return self.k("R%d" % self.rng.randint(0, 7))

    def freg(self):
        return self.k("F%d" % self.rng.randint(0, 7))

    def disp(self):
        r = self.rng.random()
        if r < 0.6:
            return self.value(-64, 63)
        if r < 0.85:
            return self.value(-8192, 8191)
        return self.value(MIN_DISP, MAX_DISP)

    def paren(self, inner):
        """An operand part in parentheses; blanks inside them in a noisy case."""
        if self.ctx.clean or self.rng.random() >= self.ctx.noise:
            return "(" + inner + ")"
        return self.maybe_blank() + "(" + self.maybe_blank() + inner + self.maybe_blank() + ")"

    def memory(self, allow_label=True):
        """A memory operand without index."""
        rng = self.rng
        kinds = ["rel", "space", "memrel", "abs", "ext", "tos", "label"]
        weights = [25, 25, 8, 8, 6, 6, 22 if allow_label else 0]
        kind = rng.choices(kinds, weights)[0]
        if kind == "rel":
            return self.disp() + self.paren(self.reg())
        if kind == "space":
            return self.disp() + self.paren(self.k(rng.choice(["FP", "SP", "SB"])))
        if kind == "memrel":
            inner = self.disp() + self.paren(self.k(rng.choice(["FP", "SP", "SB"])))
            return self.disp() + self.paren(inner)
        if kind == "abs":
            return "@" + self.value(0, 0xFFFFFF)
        if kind == "ext":
            s = self.k("EXT") + self.paren(self.literal(rng.randint(0, 20)))
            if rng.random() < 0.6:
                s += rng.choice(["+", "-"]) + self.literal(self.int_in(0, 4000))
            return s
        if kind == "tos":
            return self.k("TOS")
        return self.label_ref()

    def scaled(self, base):
        blank = " " if not self.ctx.clean and self.rng.random() < self.ctx.noise else ""
        return base + blank + "[" + self.reg() + ":" + self.k(self.rng.choice("BWDQ")) + "]"

    def operand(self, role, size=4):
        """One general operand; role is read, write, addr, fread or fwrite."""
        rng = self.rng
        # A wrong kind now and then, when the case may hold errors.
        if not self.ctx.clean and rng.random() < 0.02:
            role = rng.choice(["read", "write", "addr", "fread", "fwrite", "junk"])
        if role == "junk":
            return rng.choice([self.bad_number(), "R8", "F9", "[R1:D]", "(R0)", "TOS[R0:X]", "@",
                               "EXT(", "4(R0", "4(8(R0))", self.k("PC"), "R0:B", "'x", "F0"])
        r = rng.random()
        if role in ("read", "fread") and r < 0.35:
            if role == "fread":
                return self.float_value(size)
            lo, hi = {1: (-128, 255), 2: (-32768, 65535)}.get(size, (-(1 << 31), (1 << 31) - 1))
            return self.value(lo, hi, chars=True)
        if role != "addr" and r < 0.65:
            return self.freg() if role in ("fread", "fwrite") else self.reg()
        base = self.memory()
        if rng.random() < 0.12 and base != self.k("TOS"):
            return self.scaled(base)
        return base

    def options(self, letters, lo, hi):
        """[A,B]: options of a string instruction or SETCFG."""
        opts = self.rng.sample(letters, self.rng.randint(lo, hi))
        sep = self.comma() if not self.ctx.clean else ","
        return "[" + sep.join(self.k(o) for o in opts) + "]"

    def reg_list(self):
        rng = self.rng
        regs = rng.sample(range(8), rng.randint(0, 8))
        if rng.random() < 0.7:
            regs.sort()
        sep = self.comma() if not self.ctx.clean else ","
        return "[" + sep.join(self.k("R%d" % r) for r in regs) + "]"

    # ---- statements --------------------------------------------------------------

    def instruction(self):
        """One instruction: (mnemonic, operand text)."""
        rng = self.rng
        cls = rng.choices(CLASS_NAMES, CLASS_CUM)[0]
        mn = rng.choice(MNEMONICS[cls])
        size = size_of(mn)
        op = self.operand
        ops = []
        if cls == "mei_dei":
            # The destination is a register pair: an even register.
            dest = op("write", size)
            if dest[:1] in "Rr" and len(dest) == 2 and int(dest[1]) % 2:
                dest = dest[0] + str(int(dest[1]) - 1)
            ops = [op("read", size), dest]
        elif cls in ("three_byte", "mov", "mul_div", "add_cmp", "sub", "two_byte"):
            if mn == "ADDR":
                ops = [op("addr"), op("write")]
            elif mn.startswith(("SBIT", "CBIT", "IBIT", "TBIT")):
                ops = [op("read", size), op("addr")]
            elif mn.startswith(("ROT", "LSH", "ASH")):
                ops = [self.value(-32, 31) if rng.random() < 0.8 else op("read", 1), op("write")]
            elif mn.startswith(("FFS", "MOVUS", "MOVSU")):
                ops = [op("write", size), op("write")]   # the first one no immediate either
            elif mn.startswith(("MOVZ", "MOVX")):
                ops = [op("read", {"B": 1, "W": 2}[mn[4]]), op("write", size)]
            elif mn.startswith("CMP"):
                ops = [op("read", size), op("read", size)]
            else:
                ops = [op("read", size), op("write", size)]
        elif cls == "int_float":
            ops = [op("read", {"B": 1, "W": 2, "D": 4}[mn[3]]), op("fwrite")]
        elif cls == "ext_ins":
            if mn.startswith("EXT"):
                ops = [self.reg(), op("write"), op("write", size), self.value(1, 32)]
            else:
                ops = [self.reg(), op("read", size), op("write"), self.value(1, 32)]
        elif cls == "gen_11":
            if mn in ("JUMP", "JSR", "CXPD"):
                ops = [op("addr")]
            elif mn.startswith(("ADJSP", "BISPSR", "BICPSR", "CASE")):
                ops = [op("read", size)]
            else:
                ops = [op("write", size)]
        elif cls == "proc_reg":
            pr = self.k(rng.choice(PROC_REGS))
            ops = [pr, op("read", size) if mn.startswith("LPR") else op("write", size)]
        elif cls == "quick":
            q = self.value(-8, 7)
            if mn.startswith("ACB"):
                ops = [q, op("write", size), self.label_ref(branch=True)]
            elif mn.startswith("CMPQ"):
                ops = [q, op("write", size)]   # no immediate: velmot does not take one there
            else:
                ops = [q, op("write", size)]
        elif cls == "return":
            ops = [self.value(0, 255)] if self.ctx.clean or rng.random() < 0.9 else []
        elif cls == "reg_list":
            ops = [self.reg_list()]
            if mn == "ENTER":
                ops.append(self.value(0, 1000))
        elif cls == "single_byte":
            ops = []
        elif cls == "string":
            if rng.random() < 0.5:
                ops = [self.options(["B", "W", "U"], 1, 2)]
        elif cls == "exts_inss":
            if mn.startswith("EXTS"):
                ops = [op("write"), op("write", size), self.value(0, 7), self.value(1, 32)]
            else:
                ops = [op("read", size), op("write"), self.value(0, 7), self.value(1, 32)]
        elif cls == "sfsr":
            ops = [op("write")]
        elif cls == "gen_19":
            ops = [op("read")] if mn == "LFSR" else [op("addr")]
        elif cls == "cvtp":
            ops = [self.reg(), op("addr"), op("write")]
        elif cls == "float_int":
            ops = [op("fread", 8 if mn[-2] in "LQ" else 4), op("write", size)]
        elif cls == "movm_cmpm":
            n = {"B": 16, "W": 8, "D": 4}[mn[-1]]
            ops = [op("addr"), op("addr"), self.value(1, n)]
        elif cls == "float_two":
            if mn in ("MOVLF", "MOVFL"):
                ops = [op("fread", 8 if mn == "MOVLF" else 4), op("fwrite")]
            else:
                ops = [op("fread", size), op("fwrite", size)]
        elif cls == "two_read":
            if mn.startswith("INDEX"):
                ops = [self.reg(), op("read", size), op("read", size)]
            else:
                ops = [op("fread", size), op("fread", size)]
        elif cls == "setcfg":
            if rng.random() < 0.8:
                ops = [self.options(["I", "F", "M", "C"], 0, 4)]
        elif cls == "check":
            ops = [self.reg(), op("addr"), op("read", size)]
        elif cls == "branch":
            ops = [self.label_ref(branch=True)]
        elif cls == "mmu_reg":
            mr = self.k(rng.choice(MMU_REGS))
            ops = [mr, op("read") if mn == "LMR" else op("write")]
        elif cls == "cxp":
            if self.ctx.externals and (self.ctx.clean or rng.random() < 0.9):
                ops = [self.k(rng.choice(self.ctx.externals))]
            elif self.ctx.clean:
                mn, ops = "NOP", []
            else:
                ops = [self.k("NOEXT%d" % rng.randint(0, 9))]
        elif cls == "cinv":
            opts = rng.sample(["A", "I", "D"], rng.randint(1, 3))
            ops = [self.k(o) for o in opts] + [op("read")]
        return self.k(mn), self.comma().join(ops)

    def data_item(self, size):
        rng = self.rng
        ctx = self.ctx
        r = rng.random()
        if r < 0.5:
            lo, hi = {1: (-128, 255), 2: (-32768, 65535), 4: (-(1 << 31), (1 << 32) - 1),
                      8: (-(1 << 63), (1 << 64) - 1)}[size]
            if rng.random() < 0.05:
                lo, hi = lo * 4, hi * 4   # out of range: a warning
            return self.literal(self.int_in(lo, hi))
        if r < 0.6 and size == 1:
            return "'" + self.text(rng.randint(1, 6), "'").replace(";", "") + "'"
        if r < 0.75 and ctx.labels:
            a = self.k(rng.choice(ctx.labels))
            b = self.k(rng.choice(ctx.labels))
            return rng.choice([a, a + "-" + b, a + "+" + self.literal(rng.randint(0, 99)),
                               "0-" + a, a + "-" + b + "-" + str(rng.randint(0, 9))])
        if r < 0.95:
            if size == 8 and rng.random() < 0.3:
                return rng.choice(["1<<40", "-1", "X'FFFFFFFFFFFFFFFF", "1<<63", "~0", "X'123456789AB*16"])
            for _ in range(10):
                text, v = self.expression(bits=64 if size == 8 else 32)
                if not ctx.clean or (v is not None and self.reads_whole(text, data=True)):
                    break
            else:
                text = "0"
            return text
        names = self.constants_where(True)
        return self.k(rng.choice(names)) if names else "0"

    def data(self):
        rng = self.rng
        directive = rng.choice([".BYTE", ".WORD", ".DOUBLE", ".QUAD", ".BYTE", ".DOUBLE"])
        size = {".BYTE": 1, ".WORD": 2, ".DOUBLE": 4, ".QUAD": 8}[directive]
        n = rng.randint(1, 8) if rng.random() < 0.99 else rng.randint(50, 300)
        return self.k(directive), self.comma().join(self.data_item(size) for _ in range(n))

    def float_data(self):
        rng = self.rng
        directive = rng.choice([".FLOAT", ".LONG"])
        size = 4 if directive == ".FLOAT" else 8
        items = [self.float_value(size) for _ in range(rng.randint(1, 5))]
        return self.k(directive), self.comma().join(items)

    def ascii(self):
        rng = self.rng
        n = rng.randint(0, 30) if rng.random() < 0.97 else rng.randint(100, 2500)
        body = self.text(n, '"').replace("\\", "")
        # Decimal escapes, ended by a blank or a character that is no digit.
        pieces = []
        for ch in body:
            if pieces and pieces[-1].startswith("\\") and ch.isdigit():
                ch = " "
            pieces.append(ch)
            if rng.random() < 0.03:
                pieces.append("\\" + str(rng.randint(0, 255)))
        s = '"' + "".join(pieces) + '"'
        if not self.ctx.clean and rng.random() < 0.1:
            s = rng.choice(['"a""b"', '"unclosed', "'single'", '"x\\300"', s + '"', '"\\12'])
        return self.k(".ASCII"), s

    def align(self):
        rng = self.rng
        v = rng.choice([1, 2, 4, 4, 8, 16, 32, 64, 128, 256, 512, 1024])
        if rng.random() < 0.01:
            v = rng.choice([32768, 65536, 131072])   # an image beyond 64 kbytes
        if not self.ctx.clean and rng.random() < 0.1:
            v = rng.choice([0, 3, 6, 100, -4, 65536, 1 << 20])
        return self.k(".ALIGN"), self.literal(v)

    def ignored(self):
        rng = self.rng
        d = rng.choice(IGNORED)
        arg = {".TITLE": "demo", ".MODULE": "m1", ".GLOBL": "main", ".LCOMM": "buf,16",
               ".TYPE": "main,@function", ".SIZE": "main,.-main"}.get(d, "")
        if d == "#NO_APP":
            return d, ""
        return self.k(d), self.k(arg)

    def opt_block(self):
        """A move into a register and an instruction that uses it, under .OPT_ON."""
        rng = self.rng
        reg = self.reg()
        s = rng.choice(["D", "W", "B"])
        size = size_of(s)
        if rng.random() < 0.4:
            mov, src = "MOVQ" + s, self.value(-8, 7)
        else:
            mov = "MOV" + s
            src = rng.choice([self.value(-8, 7), self.value(0, 100), self.memory(),
                              self.literal(rng.choice([2, 4, 8, 16, 64, 3, 6, 0x4000]))])
        use = rng.choice(["ADD", "SUB", "CMP", "MUL", "DIV", "AND", "NEG", "ABS", "CHECK"]) + s
        if use.startswith("CHECK"):
            user = self.reg() + self.comma() + self.memory() + self.comma() + reg
        else:
            user = reg + self.comma() + self.operand("write", size)
        return [(self.k(mov), src + self.comma() + reg), (self.k(use), user)]

    def statement(self):
        """One statement as (field1, field2) pairs; a list of them."""
        rng = self.rng
        r = rng.random()
        if r < 0.70:
            return [self.instruction()]
        if r < 0.78:
            return [self.data()]
        if r < 0.81:
            return [self.ascii()]
        if r < 0.83:
            return [self.float_data()]
        if r < 0.85:
            return [self.align()]
        if r < 0.87:
            return [self.ignored()]
        if r < 0.92:
            return self.opt_block()
        if r < 0.94:
            return [(self.k(rng.choice([".OPT_ON", ".OPT_OFF"])), "")]
        if r < 0.97:
            return [self.constant()]
        if r < 0.98:
            names = [self.ctx.fresh_name(["X_", "EXTR", "PUTC", "GETC", "IO"], 0) for _ in range(rng.randint(1, 3))]
            self.ctx.externals.extend(names)
            return [(self.k(rng.choice([".EXTERNAL", ".EXTERNA"])), self.comma().join(self.k(n) for n in names))]
        return [self.instruction()]

    def constant(self):
        """NAME .EQU value; the name and value are recorded for later use."""
        rng = self.rng
        ctx = self.ctx
        # A constant's name counts up to 12 characters: a longer one is not
        # found again as written (not in a clean case).
        name = ctx.fresh_name(CONST_HEADS, 0 if ctx.clean else 0.05)
        r = rng.random()
        v, simple = None, False
        if r < 0.6:
            v = self.int_in(-1000, 70000)
            value, simple = self.literal(v, chars=True), True
        elif r < 0.85:
            value, v = self.expression()
            if len(value) > 40:      # longer than a constant holds: an error
                if ctx.clean:
                    value, v, simple = "7", 7, True
                else:
                    v = None
        elif r < 0.92:
            value = self.k(rng.choice(["R0", "R3", "F2", "TOS"]))
        elif r < 0.96:
            value = rng.choice(["1.5", "-2.5E3"])
        else:
            value, v = self.expression(8)
            if len(value) > 40:
                if ctx.clean:
                    value, v, simple = "-7", -7, True
                else:
                    v = None
        if ctx.clean and rng.random() < 0.04:
            # A long name, over 12 characters and sometimes over 80, only
            # defined: as written it would not be found again.
            n = rng.randint(13, 40) if rng.random() < 0.7 else rng.randint(81, 120)
            long_name = name + "".join(rng.choice(NAME_CHARS) for _ in range(n - len(name)))
            if long_name[:12] not in ctx.used_prefixes:
                ctx.used_prefixes[long_name[:12]] = long_name
                name, v = long_name, None
        if v is not None and not simple:
            if int_value(value) is not None:
                simple = True
            elif BARE_NAME.match(value) or SIGNED_NAME.match(value):
                v = None      # the text of another name: no number when used
        if not ctx.clean and rng.random() < 0.05 and ctx.constants:
            name = next(iter(ctx.constants))    # defined twice: an error
        else:
            ctx.add_constant(name, v, simple)
        return (self.k(name), self.k(".EQU") + self.blank() + value)

    # ---- lines ---------------------------------------------------------------------

    def faulty_line(self):
        """A line with a deliberate error or lexical oddity."""
        rng = self.rng
        choices = [
            lambda: self.k(rng.choice(MNEMONICS["mov"])) + self.blank() + self.bad_number() + ",R0",
            lambda: self.k("MOVD") + self.blank() + "R0",
            lambda: self.k("FOO") + str(rng.randint(0, 99)) + self.blank() + "R0,R1",
            lambda: self.k("L") + str(rng.randint(0, 99)) + self.blank() + self.k("NOP"),  # label without colon
            lambda: ":" + self.blank() + self.k("NOP"),
            lambda: self.k(".ASCII") + self.blank() + '"open string',
            lambda: self.k(".BYTE") + self.blank() + "'open",
            lambda: self.k("MOVD") + self.blank() + "TAB[R1:D,R0",
            lambda: self.k("SAVE") + self.blank() + "[R0,R1",
            lambda: self.k("MOVD") + self.blank() + "4(R0,R1",
            lambda: self.k("MOVD") + self.blank() + "R0" + rng.choice(STRAY) + ",R1",
            lambda: rng.choice(STRAY) * rng.randint(1, 3),
            lambda: self.k(".INCLUDE") + self.blank() + "'nowhere%d.s'" % rng.randint(0, 9),
            lambda: self.k(".BYTE") + self.blank() + "1,,2",
            lambda: self.k(".EQU") + self.blank() + "5",
            lambda: "X" * rng.randint(81, 200) + ":",
            lambda: self.k("BR") + self.blank() + "L" * rng.randint(81, 200),
            lambda: self.k("MOVD") + self.blank() + "1" * rng.randint(81, 120) + ",R0",
            lambda: self.k("ADDD") + self.blank() + "R0" + self.blank() + "R1",
            # Doubled quotes: no escape, two items.
            lambda: self.k(".BYTE") + self.blank() + rng.choice(["'It''s'", "''''", "'a''", "''"]),
            lambda: self.k(".ASCII") + self.blank() + rng.choice(['"say ""hi, "', '"a""']),
            lambda: self.k("MOVB") + self.blank() + rng.choice(["''''", "'''", "'x''y'"]) + ",R0",
        ]
        line = rng.choice(choices)()
        if rng.random() < 0.3:
            pos = rng.randint(0, len(line))
            line = line[:pos] + rng.choice(STRAY) + line[pos:]
        return line

    def render(self, pairs, label=None):
        """The lines of one statement, with its label and a comment."""
        rng = self.rng
        out = []
        for i, (f1, f2) in enumerate(pairs):
            line = ""
            if i == 0 and label is not None:
                lab = self.k(label) + ":"
                own_line = f2.startswith(self.k(".EQU")) and self.ctx.clean  # a label before .EQU is an error
                if own_line or rng.random() < 0.25:
                    out.append(self.maybe_blank() + lab + (self.blank() + self.comment() if rng.random() < 0.2 else ""))
                    line = self.blank()
                else:
                    line = self.maybe_blank() + lab + self.blank()
            else:
                if f2.startswith(self.k(".EQU")):
                    line = self.maybe_blank()
                else:
                    line = self.blank() if rng.random() < 0.93 else ""
            line += f1
            if f2:
                line += self.blank() + f2
            if rng.random() < 0.25:
                line += (self.blank() if rng.random() < 0.8 else "") + self.comment()
            elif rng.random() < self.ctx.noise / 3:
                line += self.blank()   # trailing blanks
            out.append(line)
        return out

    def generate(self):
        rng = self.rng
        ctx = self.ctx
        lines = self.lines
        if not self.is_include and rng.random() < 0.7:
            lines.append(self.comment() if rng.random() < 0.7 else "")
        # Some constants first, so that statements can use them.
        for _ in range(rng.randint(0, 4)):
            lines.extend(self.render([self.constant()]))
        pending = [n for n in ctx.labels if n not in ctx.defined_set and rng.random() < (0.3 if self.is_include else 1.0)]
        label_rate = len(pending) / max(1, self.nstat)
        error_at = sorted(rng.randint(0, self.nstat) for _ in range(self.errors))
        for i in range(self.nstat + 1):
            if i in self.hooks:
                lines.extend(self.hooks[i]())
            if i == self.nstat:
                break
            while error_at and error_at[0] <= i:
                error_at.pop(0)
                lines.append(self.faulty_line())
            r = rng.random()
            if r < 0.03:
                lines.append("")
            elif r < 0.05:
                lines.append(self.maybe_blank() + self.comment())
            elif r < 0.055:
                lines.append(self.blank())
            label = None
            while pending and pending[0] in ctx.defined_set:
                pending.pop(0)        # defined by an include file meanwhile
            if pending and rng.random() < label_rate * 1.2:
                label = pending.pop(0)
                ctx.define(label)
                if not ctx.clean and rng.random() < 0.02 and ctx.defined:
                    label = rng.choice(ctx.defined)    # defined twice
            elif rng.random() < 0.01:
                label = ctx.odd_label()
            lines.extend(self.render(self.statement(), label))
        while error_at:
            error_at.pop(0)
            lines.append(self.faulty_line())
        for label in pending:
            if label in ctx.defined_set:
                continue
            ctx.define(label)
            lines.extend(self.render([self.instruction()], label))
        return lines


def join_lines(rng, lines, clean):
    """The file's bytes: the line ends of the case, and the end of the file."""
    # A lone carriage return is no line end: what follows up to the next line
    # feed belongs to the line (only in a case with faults).
    style = rng.choices(["crlf", "lf", "mixed", "cr"], [45, 35, 17, 0 if clean else 3])[0]
    parts = []
    for line in lines:
        parts.append(line)
        if style == "crlf":
            parts.append("\r\n")
        elif style == "lf":
            parts.append("\n")
        elif style == "mixed":
            parts.append(rng.choice(["\r\n", "\n", "\r\n", "\n", "\r"] if not clean else ["\r\n", "\n"]))
        else:
            parts.append(rng.choice(["\r", "\r\n"]))
    text = "".join(parts)
    r = rng.random()
    if r < 0.15 and text:
        text = text.rstrip("\r\n")          # no line end after the last line
    elif r < 0.2:
        text += "\r\n" * rng.randint(1, 3)  # empty lines at the end
    r = rng.random()
    if r < 0.04:
        text += "\x1a"                      # Ctrl-Z at the end
    elif r < 0.08:
        # Ctrl-Z in the middle: what follows is junk that is never read.
        text += "\x1a" + "".join(rng.choice(TEXT_CHARS + "\r\n\x1a") for _ in range(rng.randint(1, 200)))
    elif r < 0.1 and not clean:
        cut = rng.randint(0, len(text))
        text = text[:cut] + "\x1a" + text[cut:]
    elif r < 0.14 and not clean:
        # The file ends inside an item.
        text += rng.choice(["\t.ASCII \"open", " MOVD TAB[R1:D", " .BYTE 'AB", "'", "[", "\tSAVE [R0,",
                            "\tMOVD 4(R0", "LAB:", "\tBR", " movd r0,"])
    return text.encode("latin-1")


# --------------------------------------------------------------------------
# A whole case: files, folders and the command line.

SIZE_KINDS = [("tiny", 8), ("small", 52), ("medium", 28), ("large", 10), ("full", 2)]


def huge_case(rng, ctx, kind):
    """Lines that fill one table of the assembler to or beyond its capacity,
    and the options that the table needs."""
    k = ctx.case
    over = rng.random() < 0.6
    lines = []
    options = []
    if kind == "labels":
        for i in range(4095 + (rng.randint(1, 5) if over else -rng.randint(0, 3))):
            lines.append("%s%d:\t%s" % (k("L"), i, k("NOP")))
    elif kind == "refs":
        lines.append(k("TOP") + ":")
        for i in range(10000 + (rng.randint(0, 5) if over else -rng.randint(1, 5))):
            lines.append("\t%s\t%s" % (k("BR"), k("TOP")))
    elif kind == "statements":
        for i in range(30000 + (rng.randint(0, 5) if over else -rng.randint(1, 5))):
            lines.append("\t" + k(rng.choice(["NOP", "WAIT", "MOVD R0,R1", "ADDQD 1,R2"])))
    elif kind == "image":
        n = 199990 // 64 + (3 if over else -3)
        s = '"' + "x" * 63 + '"'
        for i in range(n):
            lines.append("\t%s\t%s" % (k(".ASCII"), s))
        if over and rng.random() < 0.5:
            lines.append("\t%s\t%s" % (k(".ALIGN"), "262144"))
    elif kind == "constants":
        for i in range(4095 + (rng.randint(1, 3) if over else -rng.randint(0, 3))):
            lines.append("%s%d\t%s\t%d" % (k("C"), i, k(".EQU"), i))
        lines.append("\t%s\t%s0,R0" % (k("MOVD"), k("C")))
    elif kind == "calculations":
        lines.append(k("A") + ":\t" + k("NOP"))
        for i in range(2000 + (rng.randint(1, 5) if over else -rng.randint(1, 5))):
            lines.append("\t%s\t%s-%s" % (k(".DOUBLE"), k("B"), k("A")))
        lines.append(k("B") + ":\t" + k("NOP"))
    elif kind == "externals":
        names = ["E%d" % i for i in range(102 if over else 99)]
        for i in range(0, len(names), 7):
            lines.append("\t%s\t%s" % (k(".EXTERNAL"), ",".join(names[i:i + 7])))
        lines.append("\t%s\t%s" % (k("CXP"), names[-1]))
    elif kind == "alignments":
        for i in range(101 if over else 99):
            lines.append("\t" + k("NOP"))
            lines.append("\t%s\t4" % k(".ALIGN"))
    elif kind == "listing":
        # The listing text holds a million characters.
        for i in range(6000 if over else 2000):
            lines.append("\t%s\t;%s" % (k("NOP"), "c" * 180))
        options = ["-list", "-code"]
    elif kind == "errors":
        # -k reports a hundred errors at most.
        for i in range(rng.randint(90, 140)):
            lines.append("\t%s\tR9,R0" % k("MOVD"))
            lines.append("\t%s\t%s" % (k("BR"), k("NOWHERE%d" % i)))
        options = ["-k"]
    return lines, options


def make_case(seed, index):
    """The files, folders and arguments of case (seed, index)."""
    rng = random.Random("%d:%d" % (seed, index))
    clean = rng.random() < 0.6
    ctx = Context(rng, clean)
    kind = rng.choices([s for s, _ in SIZE_KINDS], [w for _, w in SIZE_KINDS])[0]
    nstat = {"tiny": (0, 4), "small": (5, 80), "medium": (100, 600), "large": (1500, 5000)}.get(kind, (0, 0))
    nstat = rng.randint(*nstat)
    errors = 0 if clean else rng.choice([1, 1, 1, 2, 3, 5, 20])

    boundary = None
    files = {}
    dirs = []
    modes = {}
    links = {}
    # The source: mostly in the folder velmot runs in, sometimes in a folder below.
    src_dir = "" if rng.random() < 0.85 else "src/"
    if src_dir:
        dirs.append("src")
    src_name = src_dir + rng.choice(["prog.s", "prog.s", "boot.asm", "T.S", "a-b.s", "x"])
    args = [src_name]

    if kind == "full":
        table = rng.choice(["labels", "refs", "statements", "image", "constants", "calculations",
                            "externals", "alignments", "listing", "errors"])
        kind = "full:" + table
        lines, forced = huge_case(rng, ctx, table)
        args.extend(forced)
        main = join_lines(rng, lines, True)
    else:
        nlabels = max(0, int(nstat * rng.choice([0.05, 0.12, 0.25])) + rng.randint(0, 3))
        # A label longer than 12 characters is an error.
        ctx.labels = [ctx.fresh_name(NAME_HEADS, 0 if clean else 0.05) for _ in range(nlabels)]
        gen = SourceGen(ctx, nstat, errors)

        def include_file(n):
            """Writes include file n and gives the line that includes it."""
            inc_name = rng.choice(["inc.s", "lib.s", "macros.inc", "Sub.S"]) + ("" if n == 0 else str(n))
            weights = [35, 15, 25, 0 if clean else 10, 15]
            where = rng.choices(["here", "src", "idir", "missing", "written"], weights)[0]
            if where == "src" and not src_dir:
                where = "here"
            written = inc_name
            path = None
            if where == "here":
                path = inc_name
            elif where == "src":
                path = "src/" + inc_name
            elif where in ("idir", "written"):
                path = "incdir/" + inc_name
                if "incdir" not in dirs:
                    dirs.append("incdir")
                if where == "written":
                    written = path
                else:
                    if rng.random() < 0.15:
                        args.append("-Inothere")
                    args.append("-Iincdir" + ("/" if rng.random() < 0.3 else ""))
            elif rng.random() < 0.5:
                args.append("-Inothere")
            size = rng.randint(0, 60) if rng.random() < 0.9 else rng.randint(500, 2000)
            inc_gen = SourceGen(ctx, size, 0 if clean else rng.choice([0, 1, 2]), is_include=True)
            inc_lines = inc_gen.generate()
            if not clean and rng.random() < 0.05:
                inc_lines.insert(rng.randint(0, len(inc_lines)), "\t.INCLUDE 'inc.s'")  # one level too deep
            if path is not None:
                files[path] = join_lines(rng, inc_lines, clean)
            quote = rng.choice(["'", '"'])
            directive = "\t" + ctx.case(".INCLUDE") + gen.blank() + quote + written + quote
            if rng.random() < 0.1:
                directive += gen.blank() + ctx.case("NOP")
            if rng.random() < 0.15:
                directive += gen.blank() + gen.comment()
            return [directive]

        # Include files stand between statements; each is written when the
        # main file reaches it, so that it uses only constants defined before.
        for n in range(rng.choices([0, 1, 2], [70, 25, 5])[0]):
            at = rng.randint(0, nstat)
            while at in gen.hooks:
                at += 1
            gen.hooks[at] = (lambda n=n: include_file(n))
        lines = gen.generate()
        if rng.random() < 0.05:
            # The image ends at a power of two, or one byte beyond: the ROM
            # sizes exactly, 64 kbytes for the S-record and Intel HEX forms.
            boundary = rng.choice([1024, 2048, 4096, 8192, 16384, 32768, 65536])
            lines.append("\t" + ctx.case(".ALIGN") + "\t" + str(boundary))
            r = rng.random()
            if r < 0.4:
                lines.append("\t" + ctx.case(".BYTE") + "\t1")
            elif r < 0.6:
                lines[-1:-1] = ["\t" + ctx.case(".BYTE") + "\t1"]
        main = join_lines(rng, lines, clean)

    files[src_name] = main

    # The options, in random order after the source name.
    opts = []
    fmt = rng.choices(["", "-mif", "-bin", "-ihex", "-srec", "-coe"], [25, 15, 20, 15, 13, 12])[0]
    if fmt:
        opts.append(fmt)
    if rng.random() < 0.08:
        opts.append(rng.choice(["-mif", "-bin", "-ihex", "-srec", "-coe"]))  # the last counts
    if boundary == 65536 and rng.random() < 0.7:
        opts.append(rng.choice(["-srec", "-ihex"]))
    if boundary and boundary <= 32768 and rng.random() < 0.7:
        opts.append("-%d" % (boundary // 1024))   # a ROM of the image's size
    elif rng.random() < 0.6:
        opts.append(rng.choice(["-0", "-1", "-2", "-4", "-8", "-16", "-32", "-0", "-32"]))
    if rng.random() < 0.4:
        opts.append("-list")
        if rng.random() < 0.7:
            opts.append("-code")
    elif rng.random() < 0.05:
        opts.append("-code")
    if rng.random() < 0.3:
        opts.append("-sym")
    if rng.random() < (0.5 if not clean else 0.1):
        opts.append("-k")
    if rng.random() < 0.05:
        opts.append(rng.choice(["-hex", "-64", "-3", "-BIN", "-x", "-", "-LIST", "-I"]))  # not recognised
    out_name = None
    if rng.random() < 0.3:
        out_name = rng.choice(["out.img", "rom.txt", "image", "build.out", "o.mif"])
        if rng.random() < 0.04:
            out_name = rng.choice([src_name, src_name + ".LST"])   # refused
        opts.append(out_name)
    rng.shuffle(opts)
    if rng.random() < 0.02:
        opts.insert(rng.randint(0, len(opts)), "")   # an empty argument ends the scan
    args.extend(opts)

    # An existing output file: replaced, its permission bits kept; or a link.
    if rng.random() < 0.08:
        target = out_name or {"-mif": "bootcode.mif", "-bin": "code.bin", "-ihex": "image.hex",
                              "-srec": "image.srec", "-coe": "bootcode.coe"}.get(fmt, "boot_rom.txt")
        if target not in files:
            if rng.random() < 0.3:
                files["real-target"] = b"old contents\r\n"
                links[target] = "real-target"
            else:
                files[target] = b"old contents\r\n"
                modes[target] = rng.choice([0o600, 0o640, 0o664, 0o444])
    if rng.random() < 0.005:
        args[0] = "missing.s"   # no such source
    return {"kind": kind, "clean": clean, "files": files, "dirs": dirs, "modes": modes, "links": links,
            "args": args}


# --------------------------------------------------------------------------
# Running and comparing.

def write_inputs(case, folder):
    for d in case["dirs"]:
        os.makedirs(os.path.join(folder, d), exist_ok=True)
    for rel, data in case["files"].items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for rel, mode in case["modes"].items():
        os.chmod(os.path.join(folder, rel), mode)
    for rel, target in case["links"].items():
        os.symlink(target, os.path.join(folder, rel))


def snapshot(folder):
    """Every entry below the folder: path -> (kind, permission bits, contents)."""
    entries = {}
    for root, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        for name in sorted(dirnames) + sorted(filenames):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                entries[rel] = ("link", 0, os.readlink(path).encode())
            elif stat.S_ISDIR(st.st_mode):
                entries[rel] = ("dir", stat.S_IMODE(st.st_mode), b"")
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    entries[rel] = ("file", stat.S_IMODE(st.st_mode), f.read())
            else:
                entries[rel] = ("other", stat.S_IMODE(st.st_mode), b"")
    return entries


def run_side(binary, case, folder, timeout):
    write_inputs(case, folder)
    # In a session of its own, so that a run that takes too long is ended
    # with everything it may have started.
    p = subprocess.Popen([binary] + case["args"], cwd=folder, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
        result = {"status": p.returncode, "stdout": out, "stderr": err, "timeout": False}
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, err = p.communicate()
        result = {"status": None, "stdout": out, "stderr": err, "timeout": True}
    # The folder's own name stands in for nothing: both sides see relative names only,
    # but a path printed in full would differ by the folder alone.
    for key in ("stdout", "stderr"):
        result[key] = result[key].replace(folder.encode(), b"<FOLDER>")
    result["files"] = snapshot(folder)
    return result


def show(data):
    return repr(data)[2:-1]


def first_difference(a, b, raw=False):
    """Where two byte strings first differ, as a short text: the line and
    the text from a little before the difference, or for a raw binary file
    the byte offset and the bytes from there."""
    n = min(len(a), len(b))
    i = next((k for k in range(n) if a[k] != b[k]), n)
    if i == n and len(a) == len(b):
        return "identical"
    if raw:
        return "byte %d: base %s, new %s (sizes %d, %d)" % (i, a[i:i + 8].hex() or "(end)",
                                                           b[i:i + 8].hex() or "(end)", len(a), len(b))
    line = a.count(b"\n", 0, i) + 1
    start = a.rfind(b"\n", 0, i) + 1
    if i - start > 40:
        start = i - 20

    def excerpt(x):
        if start >= len(x):
            return "(end)"
        end = x.find(b"\n", i)
        end = len(x) if end < 0 else end + 1
        text = "'" + show(x[start:min(end, i + 60)]) + "'"
        return ("..." if start > 0 and x[start - 1:start] != b"\n" else "") + text

    return "line %d (byte %d): base %s, new %s" % (line, i, excerpt(a), excerpt(b))


def compare(base, new):
    """Every difference between two runs, as (what, detail) pairs."""
    diffs = []
    if base["timeout"] and new["timeout"]:
        return diffs      # what each wrote by then depends on the timing alone
    if base["timeout"] != new["timeout"]:
        side = "base" if base["timeout"] else "new"
        diffs.append(("timeout", "only %s timed out" % side))
    elif base["status"] != new["status"]:
        diffs.append(("status", "base %s, new %s" % (base["status"], new["status"])))
    for key in ("stdout", "stderr"):
        if base[key] != new[key]:
            diffs.append((key, first_difference(base[key], new[key])))
    fa, fb = base["files"], new["files"]
    for rel in sorted(set(fa) | set(fb)):
        if rel not in fb:
            diffs.append(("file " + rel, "only in base"))
        elif rel not in fa:
            diffs.append(("file " + rel, "only in new"))
        else:
            ka, ma, da = fa[rel]
            kb, mb, db = fb[rel]
            if ka != kb:
                diffs.append(("file " + rel, "a %s in base, a %s in new" % (ka, kb)))
            elif da != db:
                # Every text file velmot writes has CR LF line ends.
                raw = b"\r\n" not in da[:65536] and b"\r\n" not in db[:65536]
                diffs.append(("file " + rel, first_difference(da, db, raw)))
            elif ma != mb:
                diffs.append(("file " + rel, "mode base %o, new %o" % (ma, mb)))
    return diffs


def keep_case(keep, seed, index, case, base, new, diffs):
    d = os.path.join(keep, "seed-%d-case-%d" % (seed, index))
    if os.path.exists(d):
        shutil.rmtree(d)
    write_inputs(case, os.path.join(d, "input"))
    with open(os.path.join(d, "command"), "w") as f:
        f.write("# run from input/ (a fresh copy of it: velmot writes its outputs there)\n")
        f.write("velmot " + " ".join(shlex.quote(a) for a in case["args"]) + "\n")
    with open(os.path.join(d, "differences"), "w") as f:
        f.write("kind %s, %s\n" % (case["kind"], "clean" if case["clean"] else "with faults"))
        for what, detail in diffs:
            f.write("%s: %s\n" % (what, detail))
    for side, result in (("base", base), ("new", new)):
        sd = os.path.join(d, side)
        os.makedirs(os.path.join(sd, "folder"))
        with open(os.path.join(sd, "status"), "w") as f:
            f.write("timeout\n" if result["timeout"] else "%d\n" % result["status"])
        for key in ("stdout", "stderr"):
            with open(os.path.join(sd, key), "wb") as f:
                f.write(result[key])
        for rel, (kind, mode, data) in result["files"].items():
            path = os.path.join(sd, "folder", rel)
            if kind == "dir":
                os.makedirs(path, exist_ok=True)
            elif kind == "link":
                os.makedirs(os.path.dirname(path), exist_ok=True)
                os.symlink(data.decode(), path)
            elif kind == "file":
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)


def run_case(job):
    base_bin, new_bin, seed, index, timeout, keep, keep_all = job
    case = make_case(seed, index)
    top = tempfile.mkdtemp(prefix="velmot-diff-")
    try:
        a = os.path.join(top, "a")
        b = os.path.join(top, "b")
        os.mkdir(a)
        os.mkdir(b)
        base = run_side(base_bin, case, a, timeout)
        new = run_side(new_bin, case, b, timeout)
        # The same text for the folder in both; b was named like a on purpose.
        diffs = compare(base, new)
        if keep and (diffs or keep_all):
            keep_case(keep, seed, index, case, base, new, diffs)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    both_timeout = base["timeout"] and new["timeout"]
    return index, case["kind"], base["status"], both_timeout, diffs


def main():
    ap = argparse.ArgumentParser(description="Runs two velmot binaries on random sources and reports "
                                             "every difference in what they write.")
    ap.add_argument("base", help="the reference binary")
    ap.add_argument("new", help="the binary under test")
    ap.add_argument("--count", type=int, default=2000, help="number of cases (default 2000)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the cases (default 1)")
    ap.add_argument("--keep", metavar="DIR", help="write the differing cases into DIR")
    ap.add_argument("--keep-all", action="store_true", help="with --keep: every case, not only the differing ones")
    ap.add_argument("--jobs", type=int, default=4, help="cases run in parallel (default 4)")
    ap.add_argument("--timeout", type=float, default=10.0, help="seconds a run may take (default 10)")
    ap.add_argument("--case", type=int, action="append", metavar="I",
                    help="run case I of the seed only (repeatable)")
    args = ap.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)   # quietly ended when the reader goes (| head)

    binaries = []
    for b in (args.base, args.new):
        path = os.path.abspath(b)
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            ap.error("not an executable file: %s" % b)
        binaries.append(path)
    if args.count < 0 or args.jobs < 1:
        ap.error("--count must be 0 or more and --jobs at least 1")
    if args.keep_all and not args.keep:
        ap.error("--keep-all needs --keep DIR")
    keep = os.path.abspath(args.keep) if args.keep else None
    if keep:
        os.makedirs(keep, exist_ok=True)

    indexes = args.case if args.case else range(args.count)
    jobs = [(binaries[0], binaries[1], args.seed, i, args.timeout, keep, args.keep_all) for i in indexes]
    start = time.monotonic()
    differing = 0
    both_timeouts = 0
    statuses = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for index, kind, status, both_timeout, diffs in pool.map(run_case, jobs):
            statuses[status] = statuses.get(status, 0) + 1
            both_timeouts += both_timeout
            if diffs:
                differing += 1
                what = ", ".join(w for w, _ in diffs)
                print("DIFF seed %d case %d (%s): %s differ; %s: %s" % (args.seed, index, kind, what,
                                                                       diffs[0][0], diffs[0][1]), flush=True)
    elapsed = time.monotonic() - start
    spread = ", ".join("%s: %d" % ("timeout" if s is None else s, n)
                       for s, n in sorted(statuses.items(), key=lambda x: (x[0] is None, x[0] or 0)))
    print("cases %d, differing %d, elapsed %.1f s (exit status of base: %s%s)"
          % (len(jobs), differing, elapsed, spread,
             "; %d timed out on both sides" % both_timeouts if both_timeouts else ""))
    if keep and (differing or args.keep_all):
        print("%s cases kept in %s" % ("all" if args.keep_all else "differing", keep))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
