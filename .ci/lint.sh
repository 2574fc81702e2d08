#!/usr/bin/env bash
# Checks the formatting of every source file, then runs clang-tidy and cppcheck on them,
# pyflakes on the Python scripts, and mandoc on the manual pages.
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

# The Python scripts, and batchcut, a Python script without the extension.
git ls-files -z '*.py' | xargs -0 pyflakes3 batchcut/batchcut

# mandoc -Tlint must have nothing at all to say, a style remark included.
report=$(git ls-files -z '*.1' | xargs -0 -r mandoc -Tlint 2>&1) || true
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "lint: clean"
