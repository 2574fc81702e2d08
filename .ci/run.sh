#!/usr/bin/env bash
# Everything CI checks, in order. On a machine that lacks some of the Debian packages the
# steps use, installs them first.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Debian packages that the steps below use, those missing.
bash .ci/install.sh all

# Steps that mostly wait run beside one that keeps the cores busy: start NAME COMMAND... runs
# the command in the background, in a process group of its own so that a failed step stops it
# whole, with its output in build-steps/NAME.log; finish NAME waits for it, prints that
# output, and fails when it failed.
declare -A started=()
start() {
  local name=$1
  shift
  mkdir -p build-steps
  setsid "$@" >"build-steps/$name.log" 2>&1 &
  started[$name]=$!
}
finish() {
  local code=0
  wait "${started[$1]}" || code=$?
  unset "started[$1]"
  cat "build-steps/$1.log"
  return "$code"
}
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill -- -"$pid" 2>/dev/null || true; done
}
trap stop_started EXIT

# The tests, as the README runs them.
cmake -S . -B build && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same tests, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize && cmake --build --preset sanitize -j && ctest --preset sanitize

# The unit tests of the kernels and readers, built without optimisation, under valgrind.
bash .ci/memcheck

# The same tests, built for coverage; prints the figures of the programs' own code.
bash .ci/coverage

# The Debian packages and tarballs for amd64 and arm64, each built twice and compared, checked
# by lintian and run from the package (arm64's under qemu); as root, amd64's is installed too.
# Beside the lint step: it waits on apt and lintian for nearly half its time.
start package bash .ci/package amd64 arm64

# Formatting, clang-tidy, cppcheck, shellcheck, pyflakes and the manual pages.
bash .ci/lint
finish package

# The fuzz targets, built beside the Debian and cross steps: Clang takes about four minutes of
# one core for bigfact's kernels under the sanitizers, and the Debian step builds one job at a
# time.
cmake --preset fuzz >/dev/null
start fuzz-build cmake --build --preset fuzz -j

# The Debian source package, built by sbuild in a clean chroot and checked by lintian, blhc,
# autopkgtest, piuparts and reprotest; it installs these tools itself when missing.
bash .ci/debian

# The tests built for arm64, i386 and s390x (64-bit, 32-bit, big-endian), run under qemu-user;
# this machine's build run on an x86 processor without AVX2 and on one without AVX-512; and
# the arm64 build with UndefinedBehaviorSanitizer, then with AddressSanitizer too, and the arm64
# build by Clang; the Windows builds with GCC and Clang, their tests run under wine, and the
# zip package.
bash .ci/cross arm64 i386 s390x amd64-westmere amd64-haswell arm64-ubsan arm64-asan arm64-clang \
  windows windows-clang

# The rest of the fuzz build, if any: the hosts step and the timed runs of --mca below need
# the cores to themselves.
finish fuzz-build >/dev/null || { cat build-steps/fuzz-build.log; exit 1; }

# bigfact's large-batch recipe with GNU parallel against a plain run.
bash .ci/batch

# The batch recipes over ssh on 3 hosts in network namespaces, each failing in turn (root).
# Alone: its faults are timed to strike while a part runs, which a busy core can let pass.
bash .ci/hosts

# Every build that users and distributions make, tested, with the instructions of each
# program within 10% of the plain Release build's, which is the README's build above.
bash bench/run --builds --reference build

# The hot loops' cycles on arm64 cores, estimated by llvm-mca, for GCC's build and Clang's;
# fails when Clang's bigfact kernel takes more than 1.10 times GCC's cycles on N1 or V1.
bash bench/run --mca

# Each fuzz target for a bounded time.
bash fuzz/run 45
