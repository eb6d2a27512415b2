#!/usr/bin/env bash
# Whether two builds of velmot write and print the same for every source of
# the project (every file ending in .s under examples/, tests/, bench/ and
# fuzz/, with the include files beside it) in every output format: the
# console, standard error, the exit status and every file written, byte for
# byte. Each build is given as the command that starts it, e.g.
#   tests/same_outputs.sh build/velmot build-portable/velmot
#   tests/same_outputs.sh build/velmot "qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/velmot"
# Prints one line per difference and a summary; exit status 0 when all is the same.
set -u
[ $# -eq 2 ] || { echo "usage: $0 COMMAND_A COMMAND_B" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/same_outputs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Each command's words, its program made absolute: the runs start in folders of their own.
absolute() {
  local words=() w
  read -r -a words <<<"$1"
  for w in "${words[@]}"; do
    if [[ $w == */* && -e $w ]]; then realpath "$w"; else echo "$w"; fi
  done
}
mapfile -t cmd_a < <(absolute "$1")
mapfile -t cmd_b < <(absolute "$2")

mapfile -t sources < <(cd "$root" && find examples tests bench fuzz -name '*.s' -type f | sort)
formats=("" "-mif" "-bin -0" "-bin -32" "-ihex" "-ihex -0" "-srec -0" "-coe" "-list -code -sym" "-list" "-k")
diffs=0 runs=0
for s in "${sources[@]}"; do
  dir=$(dirname "$s") name=$(basename "$s")
  for f in "${formats[@]}"; do
    for side in a b; do
      rm -rf "$work/$side" && mkdir "$work/$side" && cp -r "$root/$dir/." "$work/$side/"
      if [ $side = a ]; then cmd=("${cmd_a[@]}"); else cmd=("${cmd_b[@]}"); fi
      # shellcheck disable=SC2086
      (cd "$work/$side" && timeout 60 "${cmd[@]}" "$name" $f >stdout.out 2>stderr.out </dev/null; echo $? >status.out)
    done
    runs=$((runs + 1))
    if ! out=$(diff -rq "$work/a" "$work/b" 2>&1); then
      diffs=$((diffs + 1))
      echo "DIFFERS: $s ${f:-(hex text)}: $(echo "$out" | sed "s|$work/||g" | tr '\n' ';' | cut -c1-200)"
    fi
  done
done
echo "compared $runs runs of ${#sources[@]} sources in ${#formats[@]} formats: $diffs differ"
[ "$diffs" -eq 0 ]
