#!/usr/bin/env bash
# Checks the large-batch recipe for bigfact: the input cut into parts of 100 lines, which GNU
# parallel runs side by side and writes back in input order, gives byte for byte what one
# plain run gives. With --time, hyperfine then times both ways and prints the speed-up.
#   .ci/batch [--time [RUNS]]   RUNS timed runs of each way, 5 by default
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build >/dev/null
cmake --build build -j --target bigfact >/dev/null
export PATH="$PWD/build/bin:$PATH"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 3000 numbers from 0 to 1776, one to a line, drawn by the Park-Miller generator from a
# fixed seed: the same input on every machine (each product stays below 2^53, where awk's
# doubles are exact).
awk 'BEGIN {
  x = 20261223
  for (i = 1; i <= 3000; i++) {
    x = (x * 16807) % 2147483647
    print x % 1777
  }
}' >"$work/numbers"

bigfact <"$work/numbers" >"$work/plain" 2>"$work/plain.err"
parallel --pipe -k -N 100 bigfact <"$work/numbers" >"$work/batched" 2>"$work/batched.err"

labels=$(grep -c '!$' "$work/plain")
if [ "$labels" = 3000 ] && [ ! -s "$work/plain.err" ] && [ ! -s "$work/batched.err" ] &&
  cmp "$work/plain" "$work/batched"; then
  echo "batch: 3000 numbers cut into parts of 100: $(wc -c <"$work/plain") bytes," \
    "the same as the plain run's"
else
  echo "batch: the recipe's output differs from the plain run's ($labels labels)"
  cat "$work/plain.err" "$work/batched.err"
  exit 1
fi

[ "${1:-}" = --time ] || exit 0
runs=${2:-5}
echo "batch: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
hyperfine --warmup 1 --runs "$runs" --style basic --export-csv "$work/times.csv" \
  --command-name plain "bigfact < $work/numbers" \
  --command-name parallel "parallel --pipe -k -N 100 bigfact < $work/numbers"
awk -F, '$1 == "plain" { plain = $4 } $1 == "parallel" { batched = $4 }
  END { printf "batch: median %.2f s plain, %.2f s with parallel: %.1f times as fast\n",
        plain, batched, plain / batched }' "$work/times.csv"
