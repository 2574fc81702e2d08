#!/usr/bin/env bash
# Everything CI checks, in order. On a machine that lacks some of the Debian packages the
# steps use, installs them first.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Debian packages that the steps below use, those missing.
bash .ci/install.sh all

# The tests, as the README runs them.
cmake -S . -B build && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same tests, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize && cmake --build --preset sanitize -j && ctest --preset sanitize

# The unit tests of the kernels and readers, built without optimisation, under valgrind.
bash .ci/memcheck

# The same tests, built for coverage; prints the figures of the programs' own code.
bash .ci/coverage

# Formatting, clang-tidy, cppcheck, shellcheck, pyflakes and the manual pages.
bash .ci/lint

# The Debian packages and tarballs for amd64 and arm64, each built twice and compared, checked
# by lintian and run from the package (arm64's under qemu); as root, amd64's is installed too.
bash .ci/package amd64 arm64

# The fuzz targets, built beside the steps up to the fuzz step, which waits for them: Clang
# takes about ten minutes of one core for bigfact's kernels under UndefinedBehaviorSanitizer,
# and the Debian step runs one job at a time. Its own process group, so that a failed step
# stops it whole.
cmake --preset fuzz >/dev/null
setsid cmake --build --preset fuzz -j >build-fuzz/build.log 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT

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

# bigfact's large-batch recipe with GNU parallel against a plain run.
bash .ci/batch

# The batch recipes over ssh on 3 hosts in network namespaces, each failing in turn (root).
bash .ci/hosts

# Every build that users and distributions make, tested, with the instructions of each
# program within 10% of the plain Release build's.
bash bench/run --builds

# The hot loops' cycles on arm64 cores, estimated by llvm-mca, for GCC's build and Clang's;
# fails when Clang's bigfact kernel takes more than 1.10 times GCC's cycles on N1 or V1.
bash bench/run --mca

# Each fuzz target for a bounded time.
if ! wait "$fuzz_build"; then
  cat build-fuzz/build.log
  exit 1
fi
trap - EXIT
bash fuzz/run 45
