#!/usr/bin/env bash
# Checks the formatting of every source file, then runs clang-tidy and cppcheck on them,
# then the shell scripts through shellcheck, the Python ones through pyflakes, and the
# manual pages through mandoc.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake --preset lint >/dev/null
# The Windows test kit builds for Windows alone, which this build is not.
git ls-files -z '*.cpp' ':!testkit/process_windows.cpp' |
  xargs -0 -n1 -P"$(nproc)" clang-tidy -p build-lint --quiet 2>/dev/null
# Test cases are read through GoogleTest's macros, and benchmarks receive a state they must
# be able to change, both out of cppcheck's sight.
cppcheck --project=build-lint/compile_commands.json --library=googletest --library=posix \
  --enable=warning,style,performance,portability --suppress='unusedStructMember:*_test.cpp' \
  --suppress='constParameterCallback:bench/*' --inline-suppr --error-exitcode=1 --quiet \
  -j"$(nproc)"

# Prints the tracked files, links left out, whose first line matches pattern $1 or whose name
# ends in $2.
scripts() {
  # shellcheck disable=SC2016 # the $ are awk's
  git ls-files -s | awk '$1 != 120000 { print $4 }' |
    xargs awk -v line="$1" -v name="${2:-^$}" \
      'FNR == 1 { if ($0 ~ line || FILENAME ~ name) print FILENAME; nextfile }'
}
scripts '^#!.*[/ ](ba)?sh$' | xargs shellcheck
scripts '^#!.*python' '\\.py$' | xargs pyflakes3

# mandoc -Tlint must have nothing at all to say, a style remark included.
report=$(git ls-files -z '*.1' | xargs -0 -r mandoc -Tlint 2>&1) || true
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "lint: clean"
