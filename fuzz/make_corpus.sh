#!/usr/bin/env bash
# Writes the seed corpus fuzz/corpus/*.seed: the option byte (see
# fuzz_assemble.cpp) followed by a source, and for a source that includes a
# file of fuzz/sources the separator "\0INC\0" and that file (which the seed
# names inc.s). Seeds come from fuzz/sources (each of which assembles
# without error), the examples, the small end-to-end fixtures, and a few
# faulty sources written here.
# Run it again after a source changes:  fuzz/make_corpus.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
# Only the seeds named here are written; other seeds in the folder (written
# by hand) stay as they are.
mkdir -p "$out"

# Option bytes, used in turn: hex text; -list -code; -mif -2; -list -bin -0;
# -ihex -0; -list -ihex -1; out.img -list -code; -bin -32.
options=(70 73 24 09 0c 1d f3 68)
n=0
seed() {  # $1 seed name, $2 source, $3 the file it includes (optional)
  local byte=${options[$((n % ${#options[@]}))]}
  n=$((n + 1))
  {
    printf "\\x$byte"
    if [ $# -gt 2 ]; then
      # In the fuzz input the include file is always inc.s.
      sed "s/'$(basename "$3")'/'inc.s'/g" "$2"
      printf '\0INC\0'
      cat "$3"
    else
      cat "$2"
    fi
  } > "$out/$1.seed"
}

# The file a source includes: the name in its first .INCLUDE, if any.
included() { sed -n "s/^[[:space:]]*\.INCLUDE[[:space:]]*'\([^']*\)'.*/\1/p" "$1" | head -1; }
includes=$(for s in fuzz/sources/*.s; do included "$s"; done | sort -u)
for s in fuzz/sources/*.s; do
  name=$(basename "$s" .s)
  grep -qx "$name.s" <<<"$includes" && continue  # an include file: part of its includer's seed
  inc=$(included "$s")
  if [ -n "$inc" ]; then seed "$name" "$s" "fuzz/sources/$inc"; else seed "$name" "$s"; fi
done
for s in examples/*.s; do seed "example_$(basename "$s" .s)" "$s"; done
for s in tests/e2e/fixtures/*.s; do
  [ "$(wc -c < "$s")" -le 4000 ] && seed "fixture_$(basename "$s" .s)" "$s"
done

# Faulty sources: every failure path starts from a seed too.
fault() {  # $1 name, $2 option byte, $3 text (printf format)
  { printf "\\x$2"; printf "$3"; } > "$out/fault_$1.seed"
}
fault syntax 70 '        MOVD    R0,R1\r\n        FOO     R0\r\n'
fault undefined_label 73 '        BR      nowhere\r\n        BSR     missing\r\n'
fault calculation 70 '        .DOUBLE here-gone\r\n'
fault include_missing 70 "        .INCLUDE 'none.s'\\r\\n        NOP\\r\\n"
fault include_nested 71 "        .INCLUDE 'inc.s'\\r\\n\\0INC\\0        NOP\\r\\n        .INCLUDE 'inc.s'\\r\\n"
fault register 70 '        MOVD    4(8(R0)),R1\r\n'
fault scaled_index 70 '        MOVD    R0[R8:B],R1\r\n'
fault immediate 70 '        MOVD    R0,5[R1:B]\r\n        MOVD    5[R1:B],R0\r\n'
fault range 70 '        ADDQD   8,R0\r\n'
fault ext_routine 70 '        .EXTERNAL A, A\r\n        CXP B\r\n'
fault option 70 '        MOVSB   [X]\r\n'
fault equ 70 'A .EQU 1\r\nA .EQU 2\r\n9X .EQU 3\r\n'
fault label 70 'same:   NOP\r\nsame:   NOP\r\nlabelthatistoolong: NOP\r\n'
fault include_unclosed 70 ".INCLUDE 'x"
fault include_device 70 "        .INCLUDE '/dev/zero'\\r\\n"
fault align_huge 70 '        NOP\r\n        .ALIGN  2147483647\r\n        NOP\r\n'
fault align_large 70 '        NOP\r\n        .ALIGN  100000000\r\n        NOP\r\n'
fault displacement_reserved 70 '        MOVD    -536870912(R1),R0\r\n        MOVD    -520093697(R1),R0\r\n'
fault immediate_index_dest 70 '        CMPD    R0,5[R1:B]\r\n'
fault parenthesis 70 '        MOVD    (R0,R1\r\n        MOVD    4(R0,R1\r\n'
fault local_labels 70 '        BR 3F\r\n        BR 3B\r\n1:      NOP\r\n1:      NOP\r\n        BR 1\r\n'
# Numeric local labels: a number defined again and again, referred to back
# and forth, folded into a BR, in a general operand and a data item.
{ printf '\x73'; printf '1:      NOP\r\n        BR 1B\r\n        BEQ 1F\r\n1:      BR 2F\r\n        MOVD 1B(PC),R0\r\n        .DOUBLE 1F-1B,1B+4\r\n2:\r\n1:      NOP\r\n'; } > "$out/local_labels.seed"
# Source forms: a byte-order mark, lone carriage returns.
{ printf '\x70\xef\xbb\xbfSTART: NOP\r\n        BR START\r\n'; } > "$out/form_bom.seed"
{ printf '\x73START: NOP\r        .ASCII "a\\nb"\r        BR START\r'; } > "$out/form_lone_cr.seed"
# Capacity stops: one constant, one external routine more than the table holds.
{ printf '\x70'; for i in $(seq 1 41); do printf 'C%d .EQU %d\r\n' "$i" "$i"; done; } > "$out/fault_capacity_constants.seed"
{ printf '\x70'; for i in $(seq 1 102); do printf '        .EXTERNAL X%d\r\n' "$i"; done; } > "$out/fault_capacity_externals.seed"
