#!/usr/bin/env python3
# The checks of a built Debian package and tarball, which .ci/package.py runs on each target:
# the two builds give the same bytes; the package satisfies lintian and carries the expected
# fields, files and dates; its programs, run from it (under qemu-user for another processor),
# give the expected answers, and their pages read cleanly. For this machine's own
# architecture, configuring without GoogleTest stops with one clear message and, run as root,
# apt-get installs the package, the programs run from the PATH, and apt-get purges it again.
import dataclasses
import gzip
import os
import re
import subprocess
import tarfile
import time
import unittest

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
names = ["termcount", "bigfact", "wordclass", "primepairs"]
# The files both packages carry: the programs and batchcut, their pages, the copyright file
# and changelog, below /usr.
want = sorted([f"bin/{n}" for n in names + ["batchcut"]]
              + [f"share/man/man1/{n}.1.gz" for n in names + ["batchcut"]]
              + ["share/doc/batch/copyright", "share/doc/batch/changelog.gz"])
# Every find_package, find_library and find_path misses, as on a machine without GoogleTest.
hide = ["-DCMAKE_FIND_ROOT_PATH=/nonexistent", "-DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY",
        "-DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY", "-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY",
        "--no-warn-unused-cli"]
# Each program's example: its input and the exact bytes it writes.
examples = {
    "termcount": (b"1 10\n3 100\n-1 -1\n5 5\n",
                  b"Case 1: A = 1, limit = 10, number \nof terms = 4\n"
                  b"Case 2: A = 3, limit = 100, number \nof terms = 8\n"),
    "bigfact": (b"5 10\n", b"5!\n120\n10!\n3628800\n"),
    "wordclass": (b"4 78 135 904 100", b"+\n-\n*\n?"),
    "primepairs": (b"4 10 11 0\n", b"1\n2\n0\n"),
}


@dataclasses.dataclass
class Built:
    """A target's package and tarball as .ci/package.py built them."""
    arch: str  # the Debian architecture
    host: bool  # whether it is this machine's
    deb: str  # the package
    tgz: str  # the tarball
    first: str  # the folders of the two builds' packages
    second: str
    source: str  # the first build's clone
    emulator: list  # the command that runs the target's programs here, if any
    epoch: int  # the time every packaged file must carry
    work: str  # a folder for the tests' files
    installed: bool = False  # whether the install test has installed the package


# Returns whether every Debian package named is installed (dpkg knows removed ones too).
def installed(*packages):
    for package in packages:
        status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", package],
                                capture_output=True, text=True).stdout
        if status != "installed":
            return False
    return True


# Runs a command as root: directly when this is root, else through sudo.
def as_root(command, **options):
    return subprocess.run((["sudo"] if os.getuid() else []) + command, **options)


# Runs apt-get as root, non-interactive, waiting for a lock another apt-get holds, with its
# output to the log file; returns its status.
def apt(arguments, log):
    with open(log, "w") as f:
        return as_root(["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-q", "-o",
                        "DPkg::Lock::Timeout=600"] + arguments, stdout=f,
                       stderr=subprocess.STDOUT).returncode


# Returns the output of a command as text, which must succeed.
def output(command, **options):
    return subprocess.run(command, capture_output=True, text=True, check=True,
                          **options).stdout


class Target(unittest.TestCase):
    """A test of the built target in the class attribute built."""
    built = None

    # Checks that the command (its program from the package or the PATH) writes exactly the
    # example's output for its input, nothing to standard error, and exits with status 0.
    def check_example(self, command, name):
        given, expected = examples[name]
        run = subprocess.run(command, input=given, capture_output=True)
        self.assertEqual(run.stdout, expected)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.returncode, 0)

    # Returns field of the package.
    def field(self, name):
        return output(["dpkg-deb", "-f", self.built.deb, name]).strip()


class Reproducible(Target):
    """The second build, at another time, in another folder, and with CXXFLAGS, LDFLAGS and
    DEB_* settings in its environment, gives the first one's bytes."""

    def same(self, name):
        paths = [f"{folder}/{name}" for folder in (self.built.first, self.built.second)]
        for path in paths:
            self.assertTrue(os.path.isfile(path), f"cpack made no {path}")
        with open(paths[0], "rb") as first, open(paths[1], "rb") as second:
            self.assertTrue(first.read() == second.read(), f"the two builds of {name} differ")

    def test_deb(self):
        self.same(os.path.basename(self.built.deb))

    def test_tgz(self):
        self.same(os.path.basename(self.built.tgz))


class Contents(Target):
    """The package's fields, and the files and time stamps of the package and the tarball."""

    def test_fields(self):
        for name in ("Package", "Version", "Maintainer", "Description", "Depends"):
            with self.subTest(field=name):
                self.assertNotEqual(self.field(name), "")

    def test_architecture(self):
        self.assertEqual(self.field("Architecture"), self.built.arch)

    def test_depends(self):
        # dpkg-shlibdeps writes the C library into Depends, with the version the programs
        # need; the names are the target's own packages, not the cross compiler's copies.
        depends = self.field("Depends")
        print(f"package: {self.built.arch}: Depends: {depends}", flush=True)
        self.assertIn("libc6 (>=", depends)
        self.assertNotIn("-cross", depends)
        self.assertNotIn(":", depends)

    def test_deb_files(self):
        listing = output(["dpkg-deb", "-c", self.built.deb]).splitlines()
        files = sorted(re.sub(r"^\./usr/", "", line.split()[5]) for line in listing
                       if not line.startswith("d"))
        self.assertEqual(files, want)

    def test_tgz_files(self):
        with tarfile.open(self.built.tgz) as tgz:
            files = sorted(m.name.split("/", 1)[1] for m in tgz.getmembers() if not m.isdir())
        self.assertEqual(files, want)

    def test_dates(self):
        # Every entry of both carries the time of the commit, or the caller's
        # SOURCE_DATE_EPOCH.
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.built.deb],
                              capture_output=True, check=True).stdout
        stamp = time.strftime("%F %T", time.gmtime(self.built.epoch))
        with open(f"{self.built.work}/data.tar", "wb") as f:
            f.write(data)
        for path in (f"{self.built.work}/data.tar", self.built.tgz):
            with tarfile.open(path) as archive:
                dates = {time.strftime("%F %T", time.gmtime(m.mtime))
                         for m in archive.getmembers()}
            self.assertEqual(dates, {stamp}, f"the files of {path} are not all dated {stamp}")


class Lintian(Target):
    """lintian finds no error and no warning in the package, and among the informational and
    pedantic tags no hardening one."""

    @classmethod
    def setUpClass(cls):
        run = subprocess.run(["lintian", "-I", "--pedantic", "--fail-on", "error,warning",
                              cls.built.deb], capture_output=True, text=True)
        # Run as root, it says on standard error that it would rather not be; that alone is
        # no finding.
        err = [line for line in run.stderr.splitlines()
               if line != "running with root privileges is not recommended!"]
        cls.status, cls.tags = run.returncode, run.stdout.splitlines() + err
        for tag in cls.tags:
            print(f"package: lintian notes: {tag}", flush=True)

    def test_no_error_or_warning(self):
        self.assertEqual(self.status, 0)
        self.assertEqual([t for t in self.tags if not re.match(r"[IP]: ", t)], [])

    def test_no_hardening_tag(self):
        self.assertEqual([t for t in self.tags if " hardening-" in t], [])


class Unpacked(Target):
    """A test of the package's files, unpacked into root."""

    @classmethod
    def setUpClass(cls):
        cls.root = f"{cls.built.work}/root"
        if not os.path.isdir(cls.root):
            subprocess.run(["dpkg-deb", "-x", cls.built.deb, cls.root], check=True)


class Docs(Unpacked):
    """The copyright file and the changelog."""

    def test_copyright(self):
        # The copyright line and the license text of LICENSE, the text indented by one blank
        # with "." for an empty line, as Debian's format has it.
        with open(f"{self.root}/usr/share/doc/batch/copyright") as f:
            carried = f.read().splitlines()
        with open(f"{top}/LICENSE") as f:
            licence = f.read().splitlines()
        self.assertIn(licence[0].replace("Copyright (c) ", "Copyright: ", 1), carried)
        text = carried[carried.index("License: ISC") + 1:]
        text = [line[1:] if line.startswith(" ") else line for line in text]
        self.assertEqual(["" if line == "." else line for line in text], licence[2:])

    def test_changelog_is_of_the_version(self):
        with gzip.open(f"{self.root}/usr/share/doc/batch/changelog.gz") as f:
            version = output(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                             input=f.read().decode())
        self.assertEqual(version.strip(), self.field("Version"))


class Programs(Unpacked):
    """Each program, run from the package (under qemu for another processor), answers its
    example, and man and mandoc read its page cleanly."""


# Adds to Programs a test of each program's example and of its page.
def add_program_tests(name):
    def example(self):
        self.check_example(self.built.emulator + [f"{self.root}/usr/bin/{name}"], name)

    def page(self):
        path = f"{self.root}/usr/share/man/man1/{name}.1.gz"
        run = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                             env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertRegex(run.stdout, r"(?m)^NAME$")
        self.assertRegex(run.stdout, rf"(?m)^ *{name} ")
        lint = subprocess.run(["mandoc", "-Tlint", path], capture_output=True, text=True)
        self.assertEqual(lint.stdout + lint.stderr, "")
    setattr(Programs, f"test_{name}_example", example)
    setattr(Programs, f"test_{name}_page", page)


for program in names:
    add_program_tests(program)


class WithoutGoogleTest(Target):
    """Without GoogleTest, a plain configure stops with one message that names the package and
    the way round it."""

    def test_configure_stops_with_one_message(self):
        run = subprocess.run(["cmake", "-S", self.built.source, "-B",
                              f"{self.built.work}/no-gtest"] + hide, capture_output=True,
                             text=True)
        log = run.stdout + run.stderr
        self.assertNotEqual(run.returncode, 0, "configuring without GoogleTest did not stop")
        self.assertEqual(log.count("CMake Error"), 1, log)
        message = " ".join(log.split())
        self.assertIn("libgtest-dev", message)
        self.assertIn("-DBUILD_TESTING=OFF", message)


class Install(Target):
    """As root, apt-get installs the package; each program on the PATH is the installed one and
    answers its example, and man finds each page."""

    @classmethod
    def setUpClass(cls):
        if os.getuid() != 0:
            raise unittest.SkipTest("not run as root, so apt-get does not install the package")
        if installed("batch"):
            raise unittest.SkipTest("batch is installed on this machine already, and purging "
                                    "it would remove it (apt-get purge batch to have it run)")
        cls.built.installed = True
        log = f"{cls.built.work}/install.log"
        if apt(["install", "-y", cls.built.deb], log):
            with open(log) as f:
                raise AssertionError(f"apt-get could not install {cls.built.deb}:\n{f.read()}")

    def test_on_the_path(self):
        for name in names:
            with self.subTest(program=name):
                self.assertEqual(subprocess.run(["sh", "-c", f"command -v {name}"],
                                                capture_output=True, text=True).stdout.strip(),
                                 f"/usr/bin/{name}")

    def test_man_finds_the_pages(self):
        for name in names:
            with self.subTest(program=name):
                self.assertEqual(output(["man", "-w", name]).strip(),
                                 f"/usr/share/man/man1/{name}.1.gz")

    def test_examples_from_the_path(self):
        for name in names:
            with self.subTest(program=name):
                self.check_example([name], name)


class Purge(Target):
    """apt-get purges the installed package, and leaves nothing it installed but the folders
    that other packages share."""

    @classmethod
    def setUpClass(cls):
        if not cls.built.installed:
            raise unittest.SkipTest("the package was not installed")
        cls.files = [path for path in output(["dpkg", "-L", "batch"]).splitlines()
                     if path != "/."]
        cls.purged = apt(["purge", "-y", "batch"], f"{cls.built.work}/purge.log") == 0
        cls.built.installed = not cls.purged

    def test_purged(self):
        self.assertTrue(self.purged, "apt-get could not purge batch")
        self.assertFalse(installed("batch"))

    def test_nothing_left(self):
        left = []
        for path in self.files:
            if os.path.lexists(path):
                # A folder another package also ships, such as /usr/bin, stays.
                shared = (os.path.isdir(path) and not os.path.islink(path)
                          and subprocess.run(["dpkg", "-S", path],
                                             capture_output=True).returncode == 0)
                if not shared:
                    left.append(path)
        self.assertEqual(left, [])


# Returns the tests of the built target, in order: those of this machine's own architecture
# last, with the install before the purge.
def suite(built):
    classes = [Reproducible, Contents, Lintian, Docs, Programs]
    if built.host:
        classes += [WithoutGoogleTest, Install, Purge]
    tests = unittest.TestSuite()
    for case in classes:
        bound = type(case.__name__, (case,), {"built": built})
        tests.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(bound))
    return tests
