#!/usr/bin/env bash
# Installs with apt-get the Debian packages of the steps named that are missing, as root or
# through sudo, waiting for a lock that another apt-get holds:
#   bash .ci/install.sh STEP...   a step of the list below, or all for every one
# Every script that installs what it needs takes its packages from here.
set -euo pipefail

# Prints the Debian packages of step $1.
packages() {
  case $1 in
    # The build and the tests.
    build) echo g++ make cmake libgtest-dev ;;
    # .ci/coverage: gcovr, which reads gcc's gcov.
    coverage) echo gcovr ;;
    memcheck) echo valgrind ;;
    lint) echo clang-format clang-tidy cppcheck libbenchmark-dev mandoc git pyflakes3 shellcheck ;;
    # .ci/package: dpkg-shlibdeps, which reads file's verdicts, and man.
    package) echo dpkg-dev file man-db lintian ;;
    batch) echo parallel ;;
    # .ci/hosts: hosts over ssh, and the Python that runs it and batchcut.
    hosts) echo openssh-server openssh-client rsync python3 ;;
    # fuzz/run, which shows a failing input with xxd.
    fuzz) echo clang libclang-rt-14-dev xxd ;;
    # .ci/cross: Debian's cross compilers for its six targets, GoogleTest's source, which it
    # builds for each, and the sanitizers' run-time libraries for arm64-ubsan and arm64-asan.
    cross)
      echo g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu \
        g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu googletest \
        libubsan1-arm64-cross libasan8-arm64-cross
      ;;
    # .ci/cross windows: mingw-w64's GCC, and wine, which runs the tests.
    windows) echo g++-mingw-w64-x86-64-posix wine wine64 ;;
    # qemu-user for .ci/cross and bench/run --mca.
    qemu) echo qemu-user ;;
    # bench/run --builds: the compilers that users and distributions build with, valgrind, and
    # dpkg-buildflags for Debian's flags.
    builds) echo g++-12 g++-11 clang-14 clang-16 valgrind dpkg-dev ;;
    # bench/run --mca: llvm-mca's models of LLVM 14 and 19 and the disassembler, and the
    # compilers of the arm64 builds.
    mca) echo llvm-14 llvm-19 g++-aarch64-linux-gnu clang-16 ;;
    # .ci/debian: sbuild, its chroots and the tools that check the source package.
    debian)
      echo sbuild mmdebstrap uidmap autopkgtest piuparts reprotest faketime disorderfs blhc \
        lintian devscripts debhelper dpkg-dev cmake g++ libgtest-dev python3
      ;;
    *)
      echo "install: unknown step '$1'" >&2
      return 2
      ;;
  esac
}
steps=(build coverage memcheck lint package batch hosts fuzz cross windows qemu builds mca debian)
# The steps whose packages come without the ones they recommend: qemu-user recommends
# qemu-user-binfmt, which would register qemu with the kernel for foreign programs (the
# tests name the emulator themselves), and the Debian tools bring much that .ci/debian does
# not use.
plain=(qemu debian)

[ "$#" -gt 0 ] || {
  echo "usage: bash .ci/install.sh STEP... (${steps[*]}, or all)" >&2
  exit 2
}
[ "$1" = all ] && set -- "${steps[@]}"
# The missing packages, those that come with what they recommend and those that come without.
with=() without=()
for step in "$@"; do
  list=$(packages "$step")
  for package in $list; do
    # dpkg knows a removed package too; only this status means it is there.
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] &&
      continue
    if [[ " ${plain[*]} " == *" $step "* ]]; then without+=("$package"); else with+=("$package"); fi
  done
done
[ "${#with[@]}" -gt 0 ] || [ "${#without[@]}" -gt 0 ] || exit 0

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=900)
echo "install: ${with[*]} ${without[*]}"
"${apt[@]}" update
[ "${#with[@]}" -eq 0 ] || "${apt[@]}" install -y "${with[@]}"
[ "${#without[@]}" -eq 0 ] || "${apt[@]}" install -y --no-install-recommends "${without[@]}"
