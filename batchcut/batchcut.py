#!/usr/bin/python3
# batchcut: cuts the input of termcount, bigfact or primepairs into lines that GNU parallel
# may cut anywhere, and joins the answers of the parts back into the bytes and the status of
# one plain run.
import re
import sys

usage = ("usage: batchcut cut PROGRAM < input\n"
         "       batchcut join PROGRAM [JOBLOG RESULTS] < answers\n"
         "PROGRAM is termcount, bigfact or primepairs")
mark = b"\x1e"  # begins the status line each part's command writes after its answers
space = b" \t\n\v\f\r"  # white space, as the programs read it
token = re.compile(rb"[+-]?[0-9]+|[^ \t\n\v\f\r]+")  # a number, or what stands for one
number = re.compile(rb"[+-]?[0-9]+")
longest = 20  # digits beyond which a number is outside every range below
int64 = (-2**63, 2**63 - 1)
int32 = (-2**31, 2**31 - 1)
pairmax = 32770  # the largest number primepairs answers
case = re.compile(rb"Case [0-9]+: ")  # begins the first line of a termcount report


def value(text):
    """Returns the number text stands for, or None when it is none or has too many digits."""
    if not number.fullmatch(text) or len(text.lstrip(b"+-")) > longest:
        return None
    return int(text)


def tokens(lines):
    """Yields each token of lines with its line and where it starts there."""
    for line in lines:
        for m in token.finditer(line):
            yield m.group(), line, m.start()


def cut_bigfact(lines, out):
    """Writes each word on a line of its own: bigfact reads them as it reads the input."""
    for line in lines:
        for word in line.split():
            out.write(word + b"\n")


def cut_termcount(lines, out):
    """Writes each pair termcount would answer on a line of its own, up to its ending: the
    end of the input, a token that is no 64-bit number, or a pair of two negatives."""
    first = None
    for text, _, _ in tokens(lines):
        n = value(text)
        if n is None or not int64[0] <= n <= int64[1]:
            return
        if first is None:
            first = n
            continue
        if first < 0 and n < 0:
            return
        out.write(b"%d %d\n" % (first, n))
        first = None


def cut_primepairs(lines, out):
    """Writes each number primepairs would answer on a line of its own, up to its 0. A token
    it refuses is written, as typed up to the next white space, on the last line: the part
    that reads it names it and stops, as a plain run does."""
    for text, line, start in tokens(lines):
        n = value(text)
        if n is not None and int32[0] <= n <= pairmax:
            if n == 0:
                return
            out.write(b"%d\n" % n)
            continue
        end = start
        while end < len(line) and line[end] not in space:
            end += 1
        out.write(line[start:end] + b"\n")
        return


class joiner:
    """Joins the parts' answers: drops their status lines, renumbers termcount's reports,
    and keeps the first status that is not 0."""

    def __init__(self, program, out):
        self.renumber = program == "termcount"
        self.out = out
        self.cases = 0
        self.status = 0
        self.open = False  # answers have come since the last status line
        self.parts = 0  # status lines so far

    def line(self, line):
        """Takes one line of a part's standard output."""
        answers, found, rest = line.partition(mark)
        if answers:
            self.open = True
            if self.renumber and case.match(answers):
                self.cases += 1
                answers = case.sub(b"Case %d: " % self.cases, answers, count=1)
            self.out.write(answers)
        if found:
            self.open = False
            self.parts += 1
            code = rest.strip()
            if not code.isdigit():
                fail("a part's status line is %r" % (mark + rest))
            if self.status == 0:
                self.status = int(code)

    def close(self):
        """Returns the status of the joined run."""
        if self.open:
            fail("the last part's answers came without its status line")
        return self.status


def fail(message):
    """Writes message as batchcut's diagnostic and exits with status 1."""
    sys.stdout.flush()
    sys.stderr.write("batchcut: %s\n" % message)
    sys.exit(1)


def parts(joblog):
    """Returns the numbers of the parts a run of parallel made, in order, from its job log,
    which holds a line per attempt; fails unless the last attempt of each succeeded."""
    last = {}
    with open(joblog, encoding="utf-8", errors="replace") as log:
        for row in log.read().splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) >= 7 and fields[0].isdigit():
                last[int(fields[0])] = fields[6]
    failed = [seq for seq, status in sorted(last.items()) if status != "0"]
    missing = [seq for seq in range(1, max(last, default=0) + 1) if seq not in last]
    if failed or missing:
        fail("%s: parts %s did not finish; run the same command again with --resume-failed"
             % (joblog, " ".join(str(seq) for seq in failed + missing)))
    return sorted(last)


def main(args):
    """Runs batchcut with args; returns its status."""
    cuts = {"termcount": cut_termcount, "bigfact": cut_bigfact, "primepairs": cut_primepairs}
    if len(args) < 2 or args[1] not in cuts or not (
            (args[0] == "cut" and len(args) == 2) or (args[0] == "join" and len(args) in (2, 4))):
        sys.stderr.write(usage + "\n")
        return 2
    out = sys.stdout.buffer
    if args[0] == "cut":
        cuts[args[1]](sys.stdin.buffer, out)
        return 0
    join = joiner(args[1], out)
    if len(args) == 2:
        for line in sys.stdin.buffer:
            join.line(line)
    else:
        for seq in parts(args[2]):
            out.flush()
            with open("%s/%d/stderr" % (args[3], seq), "rb") as err:
                diagnostics = err.read()
            before = join.parts
            with open("%s/%d/stdout" % (args[3], seq), "rb") as answers:
                for line in answers:
                    join.line(line)
            if join.open or join.parts != before + 1:
                fail("%s/%d/stdout: the answers of part %d do not end with its one status line"
                     % (args[3], seq, seq))
            out.flush()
            sys.stderr.buffer.write(diagnostics)
            sys.stderr.flush()
    return join.close()


if __name__ == "__main__":
    try:
        status = main(sys.argv[1:])
        sys.stdout.flush()
    except BrokenPipeError:
        sys.exit(141)
    except OSError as error:
        fail(str(error))
    sys.exit(status)
