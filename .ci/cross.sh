#!/usr/bin/env bash
# Builds the programs and their tests for other processors with Debian's cross compilers and
# runs the tests under qemu-user: bash .ci/cross TARGET..., each a Debian architecture name
# (arm64 armhf i386 ppc64el s390x riscv64), or all for these six. amd64 runs this machine's
# own code through qemu-x86_64, a check of the emulated set-up itself; amd64-westmere and
# amd64-haswell run the same build's tests on an emulated processor without AVX2 and on one
# with AVX2 but without AVX-512, so that the programs' narrower kernels are chosen and tested.
# arm64-ubsan is arm64 built with UndefinedBehaviorSanitizer, arm64-asan with it and
# AddressSanitizer; arm64-clang is arm64 built by Clang ($clang) with the same cross packages'
# headers and libraries. windows builds for x86-64 Windows with mingw-w64's GCC, runs the tests
# under wine and makes the zip package (build-cross/windows/batch-VERSION-win64.zip);
# windows-clang builds and tests it with $clang. Prints one line per target and fails if any
# target fails; the logs are in build-cross/logs.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Debian architectures of cmake/cross-targets.txt but this machine's own.
mapfile -t foreign < <(awk '!/^#/ && NF && $1 != "amd64" { print $1 }' cmake/cross-targets.txt)
# qemu's processor model of each x86 target, without the system features that qemu does not
# emulate for them: it would warn of each on every start, on the programs' standard error.
declare -A models=(
  [amd64-westmere]=Westmere
  [amd64-haswell]="Haswell-noTSX,-pcid,-x2apic,-tsc-deadline,-invpcid"
)
known=(amd64 "${foreign[@]}" "${!models[@]}" arm64-ubsan arm64-asan arm64-clang windows
  windows-clang)
# The Clang of arm64-clang and windows-clang.
clang="clang++-16"
# At most 8 jobs: the machine is shared.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

targets=()
for arg in "$@"; do
  if [ "$arg" = all ]; then
    targets+=("${foreign[@]}")
  elif [[ " ${known[*]} " == *" $arg "* ]]; then
    targets+=("$arg")
  else
    echo "cross: unknown target '$arg'; choose from ${known[*]} or all" >&2
    exit 2
  fi
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "usage: bash .ci/cross TARGET... (${known[*]}, or all)" >&2
  exit 2
fi

top=$PWD
out=$top/build-cross
logs=$out/logs
mkdir -p "$logs"
toolchain=$top/cmake/cross.cmake

# Runs a step's command with its output in the log named by the first argument; on failure
# shows the log's first error lines and its end, and returns 1.
step() {
  local log=$1
  shift
  if "$@" >"$log" 2>&1; then
    return 0
  fi
  echo "cross: failed: $*" >&2
  # Parallel jobs go on after the first error, so it may lie far from the end.
  grep -m 30 -E 'error|Error' "$log" >&2 || true
  echo "cross: ..." >&2
  tail -n 40 "$log" >&2
  echo "cross: the whole log is $log" >&2
  return 1
}

# Builds and installs GoogleTest from Debian's source copy for arch, with the compiler
# settings after it, into the prefix of kit, unless an earlier run has done so.
googletest() {
  local arch=$1 kit=$2 prefix=$out/$2-gtest
  shift 2
  [ -f "$prefix/built" ] && return 0
  rm -rf "$out/$kit-gtest-build" "$prefix"
  step "$logs/$kit-gtest.log" cmake -S /usr/src/googletest -B "$out/$kit-gtest-build" \
    --toolchain "$toolchain" -DCROSS_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" &&
    step "$logs/$kit-gtest-build.log" cmake --build "$out/$kit-gtest-build" -j"$jobs" &&
    step "$logs/$kit-gtest-install.log" cmake --install "$out/$kit-gtest-build" &&
    touch "$prefix/built"
}

# Builds everything for target name, a Debian architecture or one with a variant after a
# dash, and runs the tests; prints its line and returns 1 on failure.
target() {
  local name=$1 arch=${1%%-*} build=$out/$1 start=$SECONDS options=() environment=() only=()
  local tests=()
  # GoogleTest's build, and the compiler it is built with where that is not the target's own.
  local kit=${1%%-*} compiler=()
  if [ -n "${models[$name]:-}" ]; then
    # The build is amd64's; qemu takes the model from its environment, in every emulated
    # program that the build's listing of the tests and the tests start too.
    build=$out/$arch
    environment=(env "QEMU_CPU=${models[$name]}")
  elif [ "$name" = arm64-ubsan ]; then
    options=(-DUBSAN=ON)
  elif [ "$name" = windows-clang ]; then
    kit=$name
    compiler=(-DCROSS_COMPILER="$clang")
    options=("${compiler[@]}")
  elif [ "$name" = arm64-asan ]; then
    # LeakSanitizer stops the program with ptrace at its exit, which qemu-user does not
    # emulate, and so fails every run, the build's listing of the tests too; the rest of
    # AddressSanitizer works under qemu.
    options=(-DSANITIZE=ON)
    environment=(env ASAN_OPTIONS=detect_leaks=0)
    # Each test starts its program anew, which takes seconds with AddressSanitizer under
    # qemu: only the quicker unit tests of bigfact's kernels, whose vector passes read and
    # write arrays by whole vectors, where a read past the last one changes no answer.
    only=(--target bigfact_test)
    local quick='^(Small|Untrimmed)/Spmul\.|^Spmul/Differential\..*/(short_pairs|edges)'
    tests=(-R "$quick|^SpmulOperands/|^SpmulKernels\.")
  elif [ "$name" = arm64-clang ]; then
    options=(-DCROSS_COMPILER="$clang")
  fi
  if ! googletest "$arch" "$kit" "${compiler[@]}"; then
    echo "cross: $name: GoogleTest did not build"
    return 1
  fi
  if ! step "$logs/$name-configure.log" cmake -S . -B "$build" --toolchain "$toolchain" \
    -DCROSS_ARCH="$arch" -DCMAKE_PREFIX_PATH="$out/$kit-gtest" "${options[@]}" ||
    ! step "$logs/$name-build.log" "${environment[@]}" cmake --build "$build" -j"$jobs" \
      "${only[@]}"; then
    echo "cross: $name: build failed"
    return 1
  fi
  local log=$logs/$name-test.log passed=1 summary repeat=()
  # Wine now and then fails to start a test program under load, which then fails with no
  # output at all; such a test is run once more, and the log keeps the first run.
  [[ $name == windows* ]] && repeat=(--repeat until-pass:2)
  "${environment[@]}" ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" \
    "${repeat[@]}" "${tests[@]}" >"$log" 2>&1 || passed=0
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no test summary")
  if [ "$passed" = 0 ]; then
    # The names of the tests that failed, or the end of the log when ctest stopped early.
    if grep -q '^The following tests FAILED' "$log"; then
      sed -n '/^The following tests FAILED/,$p' "$log" >&2
    else
      tail -n 150 "$log" >&2
    fi
    echo "cross: the whole log is $log" >&2
    echo "cross: $name: built; tests FAILED: $summary ($((SECONDS - start)) s)"
    return 1
  fi
  if [ "$name" = windows ] &&
    ! step "$logs/$name-package.log" env -C "$build" cpack -G ZIP; then
    echo "cross: $name: built; $summary; the package FAILED"
    return 1
  fi
  echo "cross: $name: built; $summary ($((SECONDS - start)) s)"
}

# The Windows targets' compiler and wine, when missing.
if [[ " ${targets[*]} " == *" windows"* ]]; then
  bash .ci/install.sh windows
fi

failed=()
for arch in "${targets[@]}"; do
  target "$arch" || failed+=("$arch")
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "cross: FAILED for ${failed[*]}" >&2
  exit 1
fi
