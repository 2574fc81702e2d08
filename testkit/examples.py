#!/usr/bin/env python3
"""Runs the examples of the README and of the manual pages and checks what they show.

usage: examples.py BINDIR|--path FILE...

An example is a command line `$ printf 'TEXT' | NAME`, `$ echo 'TEXT' | NAME` or `$ NAME ARGS`
in a code block (indented in Markdown, between .Bd -literal and .Ed in mdoc), followed by the
lines it shows: standard output, then standard error. The program is BINDIR/NAME, or NAME on the
PATH with --path. The lines shown are compared with trailing blanks dropped, since a page cannot
show them, and a final line feed is not asked for, except that a last line that ends in the
prompt `$` says that the output has none.
Each file must hold at least one example; a command of another form is listed and left alone.
"""

import re
import subprocess
import sys

PROGRAMS = ("termcount", "bigfact", "wordclass", "primepairs")
COMMAND = re.compile(r"(?:(printf|echo) '([^'%]*)' \| )?(\w+)((?: [^ |<>]+)*)$")
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", "r": "\r", "v": "\v", "f": "\f"}


def blocks(path, text):
    """Yields the lines of each code block of a Markdown file or a manual page."""
    lines = text.split("\n")
    if path.endswith(".md"):
        block = []
        for line in lines + [""]:
            if line.startswith("    ") or (line == "" and block):
                block.append(line[4:])
            elif block:
                while block and block[-1] == "":
                    block.pop()
                yield block
                block = []
    else:
        block = None
        for line in lines:
            if line.startswith(".Bd -literal"):
                block = []
            elif line == ".Ed" and block is not None:
                yield block
                block = None
            elif block is not None:
                # mdoc's escapes for a backslash and for nothing.
                block.append(line.replace("\\e", "\\").replace("\\&", ""))


def examples(path, text):
    """Yields (command, lines shown) for each example of a file."""
    for block in blocks(path, text):
        starts = [i for i, line in enumerate(block) if line.startswith("$ ")]
        for n, i in enumerate(starts):
            end = starts[n + 1] if n + 1 < len(starts) else len(block)
            yield block[i][2:], block[i + 1:end]


def printf(text):
    """Returns what printf(1) writes for a format with backslash escapes alone."""
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], text)


def check(bindir, command, shown):
    """Runs one example; returns a list of what differs from what it shows."""
    match = COMMAND.match(command)
    if not match or match.group(3) not in PROGRAMS:
        return None
    tool, text, name, args = match.groups()
    data = b""
    if tool == "printf":
        data = printf(text).encode()
    elif tool == "echo":
        data = (text + "\n").encode()
    program = name if bindir is None else bindir + "/" + name
    run = subprocess.run([program] + args.split(), input=data, capture_output=True,
                         timeout=60)
    got = (run.stdout + run.stderr).decode("utf-8", "replace")
    want = list(shown)
    faults = []
    if want and want[-1].endswith("$"):
        want[-1] = want[-1][:-1]
        if got.endswith("\n"):
            faults.append("the output ends with a line feed, where the prompt follows it")
    got_lines = got[:-1].split("\n") if got.endswith("\n") else got.split("\n")
    if [g.rstrip(" ") for g in got_lines] != [w.rstrip(" ") for w in want]:
        faults.append("it writes:\n" + got)
    return faults


def main(argv):
    """Runs the examples of each file named; returns 0 when each shows what its program does."""
    if len(argv) < 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    bindir = None if argv[1] == "--path" else argv[1]
    failed = False
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        ran = 0
        for command, shown in examples(path, text):
            faults = check(bindir, command, shown)
            if faults is None:
                print("%s: not run: $ %s" % (path, command))
                continue
            ran += 1
            if faults:
                failed = True
                print("%s: $ %s: %s" % (path, command, "; ".join(faults)))
            else:
                print("%s: $ %s: as shown" % (path, command))
        if ran == 0:
            failed = True
            print("%s: no example found" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
