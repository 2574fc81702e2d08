#!/usr/bin/env python3
# Builds the Debian package and the tarball of the committed code for each architecture it is
# given, twice, and checks them with the tests of .ci/package_test.py, each reported by name:
#   bash .ci/package [TARGET...]
# Each target is a Debian architecture name: this machine's, amd64, when none is given; those
# of cmake/cross-targets.txt are cross-built; all for every one of these. The two builds of a
# target are made from two clones of HEAD, in folders of other names, one after the other and
# the second with flags of a user's in its environment. The packages are left in
# build-packages/.
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import package_test

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# At most 8 jobs: the machine is shared.
jobs = min(len(os.sched_getaffinity(0)), 8)
# A user's own flags and dpkg-buildflags settings, which the package build must ignore.
user_flags = {"CXXFLAGS": "-O0 -fno-stack-protector", "CPPFLAGS": "-U_FORTIFY_SOURCE",
              "LDFLAGS": "-Wl,-z,lazy", "DEB_CXXFLAGS_APPEND": "-O1",
              "DEB_BUILD_OPTIONS": "noopt", "DEB_BUILD_MAINT_OPTIONS": "hardening=-all"}


# Returns the rows of cmake/cross-targets.txt by Debian name: (triple, processor, qemu).
def cross_targets():
    rows = {}
    with open(f"{top}/cmake/cross-targets.txt") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, *fields = line.split()
                rows[name] = tuple(fields)
    return rows


# Runs a command with its output, standard error too, to the log file; returns its status.
def logged(command, log, **options):
    with open(log, "a") as f:
        return subprocess.run(command, stdout=f, stderr=subprocess.STDOUT, **options).returncode


# Prints a line of this script's.
def say(text):
    print(f"package: {text}", flush=True)


# Installs the C and C++ run-time libraries of foreign target arch (Debian's multiarch
# packages libc6:ARCH and so on) unless they are there, adding the architecture to dpkg's
# first: dpkg-shlibdeps reads the target's libraries, and the files that say which package
# and version each comes from, to write the package's Depends. Where the archive has no
# packages for the target, or none that go with this machine's (libc6:ARCH must have the
# version of libc6), the architecture is taken out again and cpack reads the cross
# compiler's copies of the libraries instead (cmake/cpack-env.cmake). Returns False when
# apt-get cannot read the archive.
def target_libraries(arch, host, work):
    libraries = [f"libc6:{arch}", f"libstdc++6:{arch}", f"libgcc-s1:{arch}"]
    if package_test.installed(*libraries):
        return True
    foreign = subprocess.run(["dpkg", "--print-foreign-architectures"], capture_output=True,
                             text=True, check=True).stdout.split()
    added = arch not in foreign
    if added:
        package_test.as_root(["dpkg", "--add-architecture", arch], check=True)
    log = f"{work}/apt.log"
    if package_test.apt(["update"], log):
        with open(log) as f:
            print(f.read())
        return False
    why = ""
    if subprocess.run(["apt-cache", "show", f"libc6:{arch}"], capture_output=True).returncode:
        why = f"the archive has no libc6:{arch}"
    else:
        say(f"installing {' '.join(libraries)} for dpkg-shlibdeps")
        if package_test.apt(["install", "-y"] + libraries, log):
            mine = subprocess.run(["dpkg-query", "-W", "-f=${Version}", f"libc6:{host}"],
                                  capture_output=True, text=True).stdout
            policy = subprocess.run(["apt-cache", "policy", f"libc6:{arch}"],
                                    capture_output=True, text=True).stdout
            candidate = [line.split(":", 1)[1].strip() for line in policy.splitlines()
                         if line.strip().startswith("Candidate:")]
            why = (f"apt-get cannot install them beside this machine's libc6 {mine} "
                   f"(libc6:{arch}: {candidate[0] if candidate else 'none'})")
    if why:
        # Nothing of the architecture was installed, so dpkg lets it go.
        if added:
            package_test.as_root(["dpkg", "--remove-architecture", arch], check=True)
        say(f"{arch}: {why}; Depends comes from the cross compiler's copies of the libraries")
    return True


# Clones commit into folder src and builds the package and tarball of target arch there with
# the package preset, as on a machine without GoogleTest; env is added to the environment of
# the build. Logs to src.log; on failure shows its end and returns False.
def build(arch, host, commit, src, env=None):
    cross = [] if arch == host else ["--toolchain", f"{src}/cmake/cross.cmake",
                                     f"-DCROSS_ARCH={arch}"]
    log = f"{src}.log"
    environment = dict(os.environ, **(env or {}))
    steps = [(["git", "clone", "-q", "--no-checkout", top, src], None),
             (["git", "-C", src, "checkout", "-q", "--detach", commit], None),
             (["cmake", "--preset", "package"] + cross + package_test.hide, src),
             (["cmake", "--build", "--preset", "package", f"-j{jobs}"], src),
             (["cpack", "-G", "DEB"], f"{src}/build-package"),
             (["cpack", "-G", "TGZ"], f"{src}/build-package")]
    for command, cwd in steps:
        if logged(command, log, cwd=cwd, env=environment):
            subprocess.run(["tail", "-n", "40", log])
            say(f"{arch}: the build in {src} failed ({' '.join(command)}); its log is above")
            return False
    return True


# Builds target arch twice, copies its package and tarball to out and runs the tests on them;
# returns whether all passed.
def target(arch, host, rows, commit, epoch, work, out):
    start = time.monotonic()
    if arch != host and not target_libraries(arch, host, work):
        say(f"{arch}: the target's libraries for dpkg-shlibdeps could not be installed")
        return False
    first, second = f"{work}/{arch}-first", f"{work}/{arch}-second-clone"
    if not build(arch, host, commit, first) or not build(arch, host, commit, second, user_flags):
        return False
    deb, tgz = f"batch_0.1.0_{arch}.deb", f"batch-0.1.0-Linux-{arch}.tar.gz"
    for name in (deb, tgz):
        if os.path.isfile(f"{first}/build-package/{name}"):
            shutil.copy(f"{first}/build-package/{name}", out)
    emulator = []
    if arch != host:
        # The target's loader and libraries from the cross packages, as cmake/cross.cmake has it.
        triple, _, qemu = rows[arch]
        emulator = [f"qemu-{qemu}", "-L", f"/usr/{triple}", "-E",
                    f"LD_LIBRARY_PATH=/usr/{triple}/lib"]
    built = package_test.Built(arch=arch, host=arch == host, deb=f"{out}/{deb}",
                               tgz=f"{out}/{tgz}", first=f"{first}/build-package",
                               second=f"{second}/build-package", source=first,
                               emulator=emulator, epoch=epoch, work=f"{work}/{arch}-tests")
    os.makedirs(built.work)
    say(f"{arch}: the checks of {deb} and {tgz}")
    try:
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(
            package_test.suite(built))
    finally:
        # The package, if the tests installed it and stopped before they purged it.
        if built.installed:
            package_test.apt(["purge", "-y", "batch"], f"{built.work}/purge.log")
    say(f"{arch}: done in {time.monotonic() - start:.0f} s")
    return result.wasSuccessful()


def main():
    host = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    rows = cross_targets()
    foreign = [name for name in rows if name != host]
    parser = argparse.ArgumentParser(
        prog=".ci/package", description="Builds the Debian packages and tarballs twice and "
        "checks them.")
    parser.add_argument("targets", nargs="*", metavar="TARGET", default=[host],
                        help=f"{host} (the default), {' '.join(foreign)}, or all for these")
    args = parser.parse_args()
    targets = []
    for name in args.targets:
        if name == "all":
            targets += foreign
        elif name in rows:
            targets.append(name)
        else:
            parser.error(f"unknown target '{name}'; choose from {host} {' '.join(foreign)} or all")

    os.chdir(top)
    # The packages' folders and the members of the .deb take their modes from the umask;
    # Debian builds under this one.
    os.umask(0o022)
    commit = subprocess.run(["git", "rev-parse", "HEAD"], capture_output=True, text=True,
                            check=True).stdout.strip()
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "log", "-1", "--format=%ct"], capture_output=True, text=True,
        check=True).stdout)
    if subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"],
                      capture_output=True, text=True, check=True).stdout:
        say(f"packaging commit {commit}; the changes not committed are left out")
    out = f"{top}/build-packages"
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    good = True
    with tempfile.TemporaryDirectory() as work:
        for arch in targets:
            good = target(arch, host, rows, commit, epoch, work, out) and good
    if good:
        say(f"the packages for {' '.join(targets)} in build-packages/ are good")
    else:
        say(f"FAILED for {' '.join(targets)}; see above")
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
