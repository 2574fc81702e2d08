#!/usr/bin/env bash
# Builds the tests with gcc's --coverage, runs them, and prints the line and branch coverage
# of the four programs' own code (their folders, without the tests), file by file and then
# per program. No floor is checked: the figures are there to be read.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j >/dev/null
# The counters add up across runs; start from none so the figures are this run's alone.
find build-coverage -name '*.gcda' -delete
ctest --preset coverage >/dev/null

names=(termcount bigfact wordclass primepairs)
filters=()
for name in "${names[@]}"; do filters+=(--filter "$name/"); done
# A branch that only an exception or the compiler's own bookkeeping could take is no branch
# of the program's logic.
gcovr --root . --object-directory build-coverage -j "$(nproc)" "${filters[@]}" \
  --exclude '.*_test\.cpp$' --exclude-unreachable-branches --exclude-throw-branches \
  --json build-coverage/coverage.json

gcovr --add-tracefile build-coverage/coverage.json --root . --txt
gcovr --add-tracefile build-coverage/coverage.json --root . --txt --branches

# Prints the figure of metric $1 (lines or branches) in a gcovr summary on stdin.
figure() {
  sed -n "s/^$1: \([0-9.]*%\) (\([0-9]*\) out of \([0-9]*\)).*/\1 (\2 of \3)/p"
}

printf '%-11s %-22s %s\n' program lines branches
for name in "${names[@]}"; do
  # The report goes to a file of the build: gcovr replaces the file it writes, and as root it
  # would replace /dev/null itself with a plain file.
  summary=$(gcovr --add-tracefile build-coverage/coverage.json --root . --filter "$name/" \
    --print-summary --txt "build-coverage/$name.txt")
  printf '%-11s %-22s %s\n' "$name" "$(figure lines <<<"$summary")" \
    "$(figure branches <<<"$summary")"
done
