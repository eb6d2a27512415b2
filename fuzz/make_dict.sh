#!/usr/bin/env bash
# Writes fuzz/velmot.dict, the libFuzzer dictionary: every mnemonic and
# directive of the opcode table, the further directives of the directive
# table, the register names, and the tokens of the operand syntax. Run it
# again after either table changes:
#   fuzz/make_dict.sh > fuzz/velmot.dict
set -euo pipefail
cd "$(dirname "$0")/.."
table=src/encoding/opcode_table.cpp

echo '# libFuzzer dictionary for fuzz_assemble; written by fuzz/make_dict.sh.'
echo '# Mnemonics and directives of the opcode table.'
# The rows look like:    {"MOVZBW  ",  0x14CE,  3, 21, 1},  // 1
sed -n 's/^ *{"\([^" ]*\) *", *0x.*/\1/p' "$table" | while read -r m; do
  printf '"%s"\n' "$m"
done

echo '# Further directives, found by name (src/statements/directive_table.cpp).'
# The rows look like:    {".SPACE  ", DIR_DATA, [](int) { DO_SPACE(); }},
sed -n '/FURTHER_DIRECTIVES\[\] = {/,/^};/ s/^ *{"\([^" ]*\) *", *[A-Z_]*,.*/\1/p' src/statements/directive_table.cpp |
  while read -r m; do
    printf '"%s"\n' "$m"
  done

echo '# Registers: general, floating, dedicated and memory-management.'
for i in 0 1 2 3 4 5 6 7; do printf '"R%s"\n"F%s"\n' "$i" "$i"; done
# The names in the register tables, e.g. PROC_REG[16] = {"UPSR", "DCR", ...};
sed -n '/^const char\* const \(PROC\|MMU\)_REG/,/};/p' "$table" | grep -o '"[A-Z0-9]\+"' | sort -u

echo '# Operand syntax.'
for t in "(PC)" "(FP)" "(SP)" "(SB)" "(R0)" "((FP))" "0(0(FP))" "EXT(" "EXT(1)+4" ")+" ")-" "TOS" "@" \
         "[R1:B]" "[R2:W]" "[R3:D]" "[R4:Q]" "[R7:B]" ":B" ":W" ":D" ":Q" \
         "X'" "B'" "X'FFFFFFFF" "X'80000000" "2147483647" "-2147483648" "536870911" "536870912" "-520093696" "-520093697" "-536870912" \
         "'AB'" "1.5" "1E3" ".5" "-2.5" "X'3F800000" "$" "\$+" "\$-" \
         "[B]" "[W]" "[U]" "[B,W]" "[I,F,M,C]" "[R0,R7]" "[]" ",A" ",D" ",I" \
         ".EQU" ".EXTERNAL" "'inc.s'" ".INCLUDE 'inc.s'" "\\\\" "\\\\13" \
         ";" ":" "," "'" "\\\"" "\\x0d\\x0a" "\\x0a" "\\x09" "\\x1a" "\\x0d" "\\xef\\xbb\\xbf" \
         "(A+3)*4" "-(" ")*" "*(" "((" "))" "'a'" "'A'+1" "'a'-'A'" ".EQU (" "\\\\n" "\\\\r" "\\\\t" "\\\\'" \
         "A_ROUTINE_WITH_A_LONG_NAME" "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234" "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" \
         "4294967296" "18446744073709551616" "[ ]" "4,X'A2" ",-1" ",255" ",-128" ",256" \
         ".IF " ".IFDEF " ".IFNDEF " ".ELSE" ".ENDIF" "==" "!=" "<=" ">=" "&&" "||" "!" \
         ".MACRO M A,B" ".ENDM" ".EXITM" ".REPT 2" ".ENDR" "\\\\A" "\\\\@" "L\\\\@:" "1:" "1B" "1F"; do
  printf '"%s"\n' "$t"
done
echo '# The include separator of the fuzz input.'
printf '"\\x00INC\\x00"\n'
echo '# The first line that gives further options, and the operators of expressions.'
for t in "\\x3bOPT k" "\\x3bOPT s" "\\x3bOPT c" "\\x3bOPT y" "\\x3bOPT ksy" "\\x3bOPT i" "\\x3bOPT ki" "*" "/" "%" "<<" ">>" "&" "^" "|" "~" "+4*" "-2*"; do
  printf '"%s"\n' "$t"
done
