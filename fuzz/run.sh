#!/usr/bin/env bash
# Builds the fuzz targets and runs them, starting from the committed corpus. Fails when any
# target finds a crash, a sanitizer report or an input slower than the per-input timeout.
#   fuzz/run [SECONDS]        all targets at once for SECONDS (45 by default), as CI does;
#   fuzz/run --long [JOBS]    each target in turn until it has run 10^7 inputs, in JOBS
#                             processes at once (libFuzzer's -fork; 4 by default), then adds
#                             to fuzz/corpus/ the inputs that reach coverage it lacked
#                             (-merge=1). Pin it with taskset to the cores it may use.
set -euo pipefail
cd "$(dirname "$0")/.."
long=0
if [ "${1:-}" = --long ]; then
  long=1
  jobs=${2:-4}
else
  secs=${1:-45}
fi
runs=10000000

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=(termcount bigfact wordclass primepairs spmul)

# Prints the libFuzzer options of target $1 beyond those every run takes.
options() {
  # A long pair of operands costs a thousand short ones; weighing each input by its time
  # keeps the multiplier's target on the short ones most of the time.
  [ "$1" = spmul ] && echo -max_len=300 -entropic_scale_per_exec_time=1
  return 0
}

# Shows what target $1 found, from its log and its inputs saved in $work.
report() {
  echo "$1: the fuzzer found a failure"
  tail -n 40 "$work/$1.log"
  for f in "$work/$1"-*; do [ -e "$f" ] && { echo "input $f:"; xxd "$f" | head -n 20; }; done
  return 0
}

status=0
if [ "$long" = 1 ]; then
  for name in "${names[@]}"; do
    mkdir -p "$work/$name"
    fuzzer=build-fuzz/fuzz/"$name"_fuzz
    # shellcheck disable=SC2046 # the options are words
    if "$fuzzer" -fork="$jobs" -runs="$runs" -timeout=60 -artifact_prefix="$work/$name-" \
      $(options "$name") "$work/$name" fuzz/corpus/"$name" >"$work/$name.log" 2>&1; then
      # The parent's last line of figures: runs, coverage, seconds.
      echo "$name: $(grep -E '^#[0-9]+: cov' "$work/$name.log" | tail -n 1), nothing found"
      "$fuzzer" -merge=1 fuzz/corpus/"$name" "$work/$name" >"$work/$name-merge.log" 2>&1
      echo "$name: $(grep -o 'MERGE-OUTER: [0-9]* new files.*' "$work/$name-merge.log")"
    else
      status=1
      report "$name"
    fi
  done
  exit "$status"
fi

pids=()
for name in "${names[@]}"; do
  mkdir -p "$work/$name"
  # shellcheck disable=SC2046 # the options are words
  build-fuzz/fuzz/"$name"_fuzz -max_total_time="$secs" -timeout=60 \
    -artifact_prefix="$work/$name-" $(options "$name") "$work/$name" fuzz/corpus/"$name" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
done
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$name.log"), nothing found"
  else
    status=1
    report "$name"
  fi
done
exit "$status"
