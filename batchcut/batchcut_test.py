#!/usr/bin/env python3
# Runs batchcut as a batch over many hosts would: its cut cut into parts of a few lines, each
# part run by the part command of batchcut(1), the answers joined. For each case and each
# size of part, the joined run must give the plain run's output, diagnostics and status.
#   batchcut_test.py BATCHCUT BINDIR
import os
import subprocess
import sys
import tempfile
import unittest

# The script runs by its own first line, as a user runs it, under the system's Python.
batchcut, bindir = [sys.argv[1]], sys.argv[2]
part = "./%s; s=$?; printf '\\036%%d\\n' $s; [ $s -lt 2 ]"  # as batchcut(1) gives it
sizes = [1, 1000]  # lines to a part: a cut after every line, and none

cases = {
    "termcount": [
        b"", b"1 10\n3 100\n-1 -1\n5 5\n", b"1 10 3\n100 -1 -1 5 5", b"1 10 3",
        b"-1 -1 1 10", b"-1 5\n5 -1\n-5 -7\n1 1", b"007 +10\t\v\f\r\n3 100", b"12abc 5",
        b"5 12abc 7 8", b"1 10 - 5 6 7", b"9223372036854775807 9223372036854775807 1 1",
        b"9223372036854775808 1 2 3", b"-9223372036854775808 -1 2 3",
        b"0 10 -3 100 -5 0 2 3", b"1 2 " * 30 + b"x" + b" 3 4" * 5,
        b"7 100 " * 40 + b"4 " + b"9" * 30,
    ],
    "bigfact": [
        b"", b"5 10\n", b"3 -5 abc 4\n", b"007 +5 -0 0 1 2", b"1777 -1 2147483648 x 3",
        b"12abc 4 0x10 1e5", b"a\x01b\x7f 2 " + b"9" * 60 + b" 3", b"- 5 + 6",
        b"\t\v\f\r\n 4 \n\n 6 \n", b"100 " * 20 + b"abc " + b"200 " * 20,
    ],
    "primepairs": [
        b"", b"4 10 11 0\n", b"4 10 11 0 99", b"4 10 11", b"0", b"0 4 5",
        b"4 -7 -1 1 2 3 32770 32768 30030 0", b"4 32771 10 0", b"4 12abc 5 0",
        b"5 0x10 7", b"4 -0 6", b"4 2147483648 6", b"4 -2147483648 -2147483649 5",
        b"4 - 5", b"4 +6 007 0", b"4 " + b"9" * 50 + b"x 6", b"4 a\x01b 6",
        b"10 " * 30 + b"x 4 0", b"22\n" * 25 + b"0\n11\n",
    ],
}


def run(argv, data, cwd=None):
    """Runs argv on data; returns its output, its diagnostics and its status."""
    done = subprocess.run(argv, input=data, capture_output=True, cwd=cwd)
    return done.stdout, done.stderr, done.returncode


def batch(program, data, size):
    """Returns what the joined run of data's parts of size lines gives."""
    cut, err, status = run(batchcut + ["cut", program], data)
    assert (err, status) == (b"", 0), (err, status)
    lines = cut.splitlines(keepends=True)
    answers, diagnostics = b"", b""
    for start in range(0, len(lines), size):
        out, err, status = run(["sh", "-c", part % program], b"".join(lines[start:start + size]),
                               bindir)
        assert status == 0, status
        answers += out
        diagnostics += err
    out, err, status = run(batchcut + ["join", program], answers)
    return out, diagnostics + err, status


class plain_bytes(unittest.TestCase):
    def test_cut_and_joined_as_plain(self):
        for program, inputs in cases.items():
            for data in inputs:
                want = run([os.path.join(bindir, program)], data)
                for size in sizes:
                    with self.subTest(program=program, input=data[:60], size=size):
                        self.assertEqual(batch(program, data, size), want)


class join_errors(unittest.TestCase):
    def test_usage(self):
        for args in [[], ["cut"], ["cut", "wordclass"], ["split", "bigfact"],
                     ["join", "bigfact", "log"], ["cut", "bigfact", "x"]]:
            with self.subTest(args=args):
                out, err, status = run(batchcut + args, b"")
                self.assertEqual((out, status), (b"", 2))
                self.assertTrue(err.startswith(b"usage: batchcut cut PROGRAM"), err)

    def test_answers_without_status(self):
        out, err, status = run(batchcut + ["join", "bigfact"], b"5!\n120\n\x1e0\n6!\n")
        self.assertEqual((out, status), (b"5!\n120\n6!\n", 1))
        self.assertEqual(err, b"batchcut: the last part's answers came without its status "
                              b"line\n")

    def test_first_failing_status(self):
        data = b"4\n\x1e0\n5\n\x1e1\n\x1e2\n6\n\x1e0\n"
        self.assertEqual(run(batchcut + ["join", "primepairs"], data), (b"4\n5\n6\n", b"", 1))

    def test_termcount_renumbered(self):
        report = b"Case 1: A = 1, limit = 10, number \nof terms = 4\n"
        self.assertEqual(run(batchcut + ["join", "termcount"], (report + b"\x1e0\n") * 2)[0],
                         report + report.replace(b"Case 1", b"Case 2"))


class results(unittest.TestCase):
    """The join of a run of parallel's --joblog and --results."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "joblog")
        for seq, out, err in [(1, b"1\n\x1e0\n", b""), (2, b"2\n\x1e0\n", b""),
                              (3, b"\x1e0\n", b""), (4, b"\x1e1\n", b"primepairs: \"x\" is ...\n")]:
            os.makedirs(os.path.join(self.dir.name, str(seq)))
            for name, text in (("stdout", out), ("stderr", err)):
                with open(os.path.join(self.dir.name, str(seq), name), "wb") as file:
                    file.write(text)

    def tearDown(self):
        self.dir.cleanup()

    def joblog(self, rows):
        """Writes the job log, one row of (seq, status) per attempt."""
        with open(self.log, "w") as file:
            file.write("Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\t"
                       "Command\n")
            for seq, status in rows:
                file.write("%d\th\t0\t0\t0\t0\t%d\t0\tcmd\n" % (seq, status))

    def join(self):
        return run(batchcut + ["join", "primepairs", self.log, self.dir.name], b"")

    def test_every_part_done(self):
        self.joblog([(1, 0), (2, 255), (3, 0), (4, 0), (2, 0)])  # part 2 was run again
        self.assertEqual(self.join(), (b"1\n2\n", b"primepairs: \"x\" is ...\n", 1))

    def test_part_failed(self):
        self.joblog([(1, 0), (2, 255), (3, 0), (4, 0)])
        self.assertEqual(self.join(), (b"", b"batchcut: %s: parts 2 did not finish; run the "
                                       b"same command again with --resume-failed\n"
                                       % self.log.encode(), 1))

    def test_part_missing(self):
        self.joblog([(1, 0), (3, 0)])
        self.assertIn(b"parts 2 did not finish", self.join()[1])

    def test_part_without_status(self):
        with open(os.path.join(self.dir.name, "3", "stdout"), "wb") as file:
            file.write(b"3\n")
        self.joblog([(1, 0), (2, 0), (3, 0), (4, 0)])
        self.assertEqual(self.join(), (b"1\n2\n3\n", b"batchcut: %s/3/stdout: the answers of part "
                                       b"3 do not end with its one status line\n"
                                       % self.dir.name.encode(), 1))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
