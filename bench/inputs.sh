#!/usr/bin/env bash
# Writes the inputs of bench/run's measures to folder $1: NAME.large for the timed runs,
# NAME.small for the instruction counts (bench/run.py, bench/mca.py).
#   bash bench/inputs.sh DIR
set -euo pipefail
dir=$1

# Large inputs, for the timed runs, drawn from fixed seeds: 100,000 pairs with A up to 10^6
# and limits from 10^6 to 10^9; ten times 1776; a count of 10^6 and as many words of 1 to 12
# characters, 1% of them 1000 to 1007 long; 100,000 numbers from 4 to 32770, then 0.
awk 'BEGIN { srand(3); for (i = 0; i < 100000; i++)
  printf "%d %d\n", 1 + int(rand() * 1000000), 1000000 + int(rand() * 999000000) }' \
  >"$dir/termcount.large"
for _ in 1 2 3 4 5 6 7 8 9 10; do echo 1776; done >"$dir/bigfact.large"
awk 'BEGIN { srand(2); print 1000000; s = "0123456789abcdefghij3594"
  for (i = 0; i < 1000000; i++) {
    n = rand() < 0.01 ? 1000 + int(rand() * 8) : 1 + int(rand() * 12); w = ""
    for (j = 0; j < n; j++) w = w substr(s, 1 + int(rand() * length(s)), 1)
    print w } }' >"$dir/wordclass.large"
awk 'BEGIN { srand(1); for (i = 0; i < 100000; i++) print 4 + int(rand() * 32767); print 0 }' \
  >"$dir/primepairs.large"

# Small fixed inputs, for the instruction counts.
awk 'BEGIN { for (a = 1; a <= 100000; a++) printf "%d 1000000000000\n", a }' >"$dir/termcount.small"
echo 1776 >"$dir/bigfact.small"
awk 'BEGIN { print 1000000; for (i = 1; i <= 1000000; i++) print i }' >"$dir/wordclass.small"
awk 'BEGIN { for (n = 30000; n <= 30999; n++) print n; print 0 }' >"$dir/primepairs.small"
