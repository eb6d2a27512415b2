#!/usr/bin/env bash
# Benchmark of velmot: builds the Release binary into bench/build, generates
# the sources into a temporary folder and times velmot against cat on them,
# and beside it bench/tokenize_only, which reads the workload's tokens and
# nothing else: a floor under velmot's ratio to cat.
#
#   bench/run.sh [RUNS]        RUNS paired runs per case, default 10
#
# VELMOT=/path/to/velmot bench/run.sh  times that binary instead of building.
# BASELINE=/path/to/velmot bench/run.sh  also times that binary, paired with
#                                        the first round by round, and compares.
# INSTRUCTIONS=1 bench/run.sh  also counts the instructions of one run of each
#                              case with valgrind (exact on a loaded machine).
# Needs cmake, a C++20 compiler and python3; perf is used when it works.
set -euo pipefail

runs=${1:-10}
case $runs in '' | *[!0-9]*) echo "usage: $0 [RUNS]" >&2; exit 2 ;; esac
[ "$runs" -ge 1 ] || { echo "RUNS must be at least 1" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")

if [ -z "${VELMOT:-}" ]; then
  build=$here/build
  echo "building Release into $build ..."
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target velmot -j 6 >/dev/null
  VELMOT=$build/velmot
fi
VELMOT=$(cd "$(dirname "$VELMOT")" && pwd)/$(basename "$VELMOT")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The reference that only splits the source into tokens (a floor under
# velmot's ratio), built as the Release velmot is: -O3, static.
TOKENIZER=$tmp/tokenize_only
cxx=${CXX:-c++}
if ! "$cxx" -std=c++20 -O3 -static -o "$TOKENIZER" "$here/tokenize_only.cpp" 2>/dev/null &&
   ! "$cxx" -std=c++20 -O3 -o "$TOKENIZER" "$here/tokenize_only.cpp"; then
  echo "tokenize_only: not built with $cxx; its row is left out" >&2
  TOKENIZER=
fi
export TOKENIZER

python3 "$here/gen_workload.py" 29000 -o "$tmp/workload.s"
python3 "$here/gen_workload.py" 14500 -o "$tmp/half.s"
python3 "$here/gen_full.py" -o "$tmp/full.s"
printf '        nop\r\n' >"$tmp/nop.s"

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || true)
echo "machine: $(nproc) cpus, ${cpu:-unknown cpu}; $(uname -sr)"
echo "velmot: $VELMOT"
echo "sources: workload.s $(wc -c <"$tmp/workload.s") bytes, full.s $(wc -c <"$tmp/full.s") bytes"
if [ -n "${BASELINE:-}" ]; then
  BASELINE=$(cd "$(dirname "$BASELINE")" && pwd)/$(basename "$BASELINE")
  echo "baseline: $BASELINE"
fi
python3 "$here/measure.py" "$VELMOT" "$tmp" "$runs" "${BASELINE:-}"
