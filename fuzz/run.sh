#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes for a given time.
#
#   fuzz/run.sh [SECONDS] [-- LIBFUZZER_FLAGS...]     (default 120 seconds)
#
# Environment:
#   FUZZ_WORKERS     parallel fuzzing processes (default 4)
#   FUZZ_KEEP_GOING  1: go on after a crash, timeout or out-of-memory input
#                    (each is still saved and still fails the run at the end)
#   FUZZ_BUILD       build folder (default build-fuzz in the project)
#
# The committed corpus fuzz/corpus is copied into a scratch folder, which
# the fuzzer grows; the committed files are never changed. Every input of
# fuzz/regressions is run once before the fuzzing. The exit status is
# non-zero after any crash, sanitizer report, timeout, out-of-memory input or
# property violation of the target; the inputs that caused them are left in
# the folder printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=120
if [ $# -gt 0 ] && [ "$1" != "--" ]; then seconds=$1; shift; fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
workers=${FUZZ_WORKERS:-4}
keep_going=${FUZZ_KEEP_GOING:-0}
build=${FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is missing (Debian: apt-get install clang)" >&2
  exit 2
fi
probe=$(mktemp -d)
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
  > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  cat "$probe/log" >&2
  echo "fuzz/run.sh: clang++ cannot link libFuzzer (Debian: apt-get install libclang-rt-14-dev)" >&2
  rm -rf "$probe"
  exit 2
fi
rm -rf "$probe"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMOT_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$workers" --target fuzz_assemble
fuzzer=$build/fuzz/fuzz_assemble

work=$(mktemp -d "$build/run-XXXXXX")
mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
cp "$root"/fuzz/corpus/* "$work/corpus/"
export TMPDIR=$work/tmp  # the target's scratch folders and libFuzzer's own
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
# The saved reproducers first: each must now pass.
shopt -s nullglob
regressions=("$root"/fuzz/regressions/*)
if [ ${#regressions[@]} -gt 0 ]; then
  if ! "$fuzzer" -timeout=10 -artifact_prefix="$work/regression-" "${regressions[@]}" >"$work/regressions.log" 2>&1; then
    echo "fuzz/run.sh: a saved reproducer of fuzz/regressions fails:" >&2
    grep -a -E 'Running: |property violated|ERROR: |runtime error|SUMMARY' "$work/regressions.log" | head -20 >&2
    status=1
  fi
fi

ignore=0
[ "$keep_going" = 1 ] && ignore=1
set +e
"$fuzzer" "$work/corpus" \
  -fork="$workers" -ignore_crashes=$ignore -ignore_timeouts=$ignore -ignore_ooms=$ignore \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/velmot.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$@" 2>&1 | tee "$work/fuzz.log" | grep -a -v -E '^#[0-9]+.*(NEW|REDUCE|pulse) |^  NEW_FUNC'
fuzz_status=${PIPESTATUS[0]}
set -e

# The last status line of the fork-mode parent holds the totals:
#   #EXECS: cov: N ft: N corp: N exec/s N oom/timeout/crash: N/N/N time: Ns job: N dft_time: N
last=$(grep -a -E '^#[0-9]+: cov: ' "$work/fuzz.log" | tail -1 || true)
echo
echo "fuzz/run.sh: ${seconds} s on $workers workers: $last"
if [ -n "$last" ]; then
  echo "fuzz/run.sh: executions $(echo "$last" | sed -E 's/^#([0-9]+):.*/\1/'),"\
       "libFuzzer's fork-mode totals $(echo "$last" | sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+) .*/cov \1, ft \2/')"
fi

# The coverage of the whole corpus as it stands now, in one process.
"$fuzzer" -runs=0 -timeout=10 -artifact_prefix="$work/coverage-" "$work/corpus" >"$work/coverage.log" 2>&1 || true
counters=$(grep -a -o -E 'Loaded 1 modules +\([0-9]+ inline 8-bit counters' "$work/coverage.log" | grep -o -E '[0-9]+ inline' | cut -d' ' -f1 || true)
inited=$(grep -a -E '#[0-9]+[[:space:]]+INITED' "$work/coverage.log" | tail -1 || true)
if [ -n "$inited" ]; then
  echo "fuzz/run.sh: corpus of $(echo "$inited" | sed -E 's/.* corp: ([0-9]+).*/\1/') inputs covers"\
       "$(echo "$inited" | sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+) .*/\1 of '"${counters:-?}"' edges, \2 features/')"
else
  echo "fuzz/run.sh: the coverage of the corpus was not measured: an input of it fails (see $work/coverage.log)"
fi

artifacts=("$work"/artifacts/crash-* "$work"/artifacts/timeout-* "$work"/artifacts/oom-* "$work"/artifacts/leak-*)
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzz/run.sh: libFuzzer ended with status $fuzz_status" >&2
  status=1
fi
if [ ${#artifacts[@]} -gt 0 ]; then
  echo "fuzz/run.sh: ${#artifacts[@]} failing inputs in $work/artifacts:" >&2
  ls "$work/artifacts" >&2
  status=1
fi
if grep -a -q -E 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|property violated' \
     "$work/fuzz.log"; then
  echo "fuzz/run.sh: the fuzzer's log reports a fault (see $work/fuzz.log)" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
  echo "fuzz/run.sh: no fault found"
else
  echo "fuzz/run.sh: FAILED; the log and the inputs are in $work" >&2
fi
exit "$status"
