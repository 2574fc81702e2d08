#!/usr/bin/env bash
# Builds the unit tests of bigfact's kernels and wordclass's readers without optimisation and
# runs the quicker of them under valgrind's memcheck, which fails a test at the first value
# that comes from memory never written: with optimisation the compilers may fold such a read
# away, and then no answer shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset memcheck >/dev/null
cmake --build --preset memcheck -j --target bigfact_test wordclass_test >/dev/null

# Runs a test program under memcheck with the tests that the filter names.
check() {
  local program=$1 filter=$2
  valgrind --quiet --error-exitcode=1 --exit-on-first-error=yes "build-memcheck/$program" \
    --gtest_filter="$filter" --gtest_brief=1
}

# Every kernel that valgrind runs (it reports no AVX-512), on short operands; every word
# path, on random text through reads of many sizes. The two run side by side: valgrind runs
# a program on one core.
check bigfact/bigfact_test '*/Spmul.*:Spmul/Differential.*/short_pairs*:SpmulOperands.*' &
kernels=$!
check wordclass/wordclass_test \
  'WordclassReader.ReadsRandomTextAsAPlainReader:WordclassReader.ReadsTheCountAcrossReads' &
readers=$!
status=0
wait "$kernels" || status=1
wait "$readers" || status=1
[ "$status" = 0 ] || exit 1
echo "memcheck: clean"
