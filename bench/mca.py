#!/usr/bin/env python3
# Estimates the cycles of each program's hot loop on processors that this machine lacks: the
# loops are cross-built for aarch64 with the project's flags, by GCC and by Clang, as probes
# (bench/probe_*.cpp) that run them alone; qemu-user counts how often each of their blocks
# runs, and llvm-mca gives each block's cycles on a model of the core. The same for this
# machine's x86 build on llvm-mca's Zen 4 model, beside the cycles the loops take here, for
# calibration. Run as bash bench/run --mca [--install] [TYPE]; see main's options.
# Figures: bigfact in cycles per digit step of 1776! by the 16-byte kernel (and, on x86, the
# AVX2 one), primepairs in cycles per answer at n = 32770, wordclass in cycles per word of
# bench/run's mix. The builds are in build-mca/TYPE, and the models' input too. Fails when
# Clang's bigfact on Neoverse N1 or V1 takes more than 1.10 times GCC's cycles.
import argparse
import bisect
import collections
import math
import os
import re
import shutil
import subprocess
import sys

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The Clang that builds for aarch64 beside Debian's cross GCC.
clang = "clang++-16"
# Timed runs of each loop here, of which the median counts.
timed_runs = 21
# The tools the estimates run; bench/run --mca --install installs them (.ci/install.sh).
tools = ["llvm-mca-14", "llvm-mca-19", "llvm-objdump-19", "aarch64-linux-gnu-g++", clang,
         "qemu-aarch64", "qemu-x86_64"]
# The cores: name, llvm-mca, its -mcpu, the build whose code it runs.
cores = [
    ("Cortex-A53", "llvm-mca-14", "cortex-a53", "arm64"),
    ("Cortex-A72 (A57 model)", "llvm-mca-14", "cortex-a57", "arm64"),
    ("Neoverse N1", "llvm-mca-19", "neoverse-n1", "arm64"),
    ("Neoverse V1", "llvm-mca-19", "neoverse-v1", "arm64"),
    ("Zen 4", "llvm-mca-19", "znver4", "amd64"),
]
# The loops: name, probe, its arguments (WORDS is the file of bench/run's words), the pattern
# of the functions that hold the loop, and the unit of the figure.
loops = [
    ("bigfact 16-byte", "probe_bigfact", ["0", "1"], r"multiply16\(", "step"),
    ("bigfact AVX2", "probe_bigfact", ["1", "1"], r"multiply32\(", "step"),
    ("primepairs", "probe_primepairs", ["1"], r"^pairs_base\(", "answer"),
    ("wordclass", "probe_wordclass", ["WORDS", "1"], None, "word"),
]
# The cores on which Clang's bigfact kernel must stay within `clang_cap` times GCC's cycles.
clang_cores, clang_cap = ("Neoverse N1", "Neoverse V1"), 1.10
# The share of a loop's instructions that must run as often as its head for it to be priced
# whole, and of the instructions that qemu ran that the pieces must price.
whole = 0.99
triples = {"arm64": "aarch64-linux-gnu", "amd64": "x86_64-linux-gnu"}
qemus = {"arm64": ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"],
         "amd64": ["qemu-x86_64", "-cpu", "max"]}
# What starts a comment in each disassembly, and a call.
comment = {"arm64": "//", "amd64": "#"}
calls = {"arm64": re.compile(r"^blr?\s"), "amd64": re.compile(r"^call\w?\s")}
branches = {"arm64": re.compile(r"^(b|b\.\w+|cbn?z|tbn?z)\s"), "amd64": re.compile(r"^j\w+\s")}


# Returns the functions of the probe whose demangled names match pattern, or of the
# program's own library when pattern is None, as (start, end, name).
def functions(out, build, probe, program, pattern):
    lib = f"{out}/{build}/{program}/lib{program}_lib.a"
    own = set(subprocess.run(["nm", "--defined-only", "-j", lib], capture_output=True,
                             text=True, check=True).stdout.split())
    found = []
    nm = subprocess.run(["nm", "-S", "--defined-only", probe], capture_output=True, text=True,
                        check=True).stdout
    names = subprocess.run(["c++filt"], input=nm, capture_output=True, text=True).stdout
    for raw, line in zip(nm.splitlines(), names.splitlines()):
        f = raw.split()
        if len(f) != 4 or f[2].lower() != "t":
            continue
        name = line.split(None, 3)[3]
        mangled = f[3].split(".")[0]
        if (pattern is None and mangled in own) or (pattern and re.search(pattern, name)):
            start = int(f[0], 16)
            found.append((start, start + int(f[1], 16), name))
    return found


# Runs the probe under qemu with its logs of blocks, restricted to the functions; returns the
# instruction addresses of each block and how often each block ran.
def count(arch, probe, args, funcs):
    ranges = ",".join(f"0x{s:x}..0x{e - 1:x}" for s, e, _ in funcs)
    r, w = os.pipe()
    cmd = qemus[arch] + ["-d", "in_asm,exec,nochain", "-dfilter", ranges, "-D", f"/dev/fd/{w}",
                         probe] + args
    p = subprocess.Popen(cmd, pass_fds=(w,), stdout=subprocess.DEVNULL)
    os.close(w)
    blocks, runs, current = {}, collections.Counter(), None
    trace = re.compile(r"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/")
    address = re.compile(r"^0x([0-9a-f]+):")
    with os.fdopen(r) as log:
        for line in log:
            if line.startswith("Trace"):
                runs[int(trace.match(line).group(1), 16)] += 1
                if current:
                    blocks[current[0]] = current
                current = None
            elif line.startswith("IN:"):
                current = []
            elif current is not None:
                m = address.match(line)
                if m:
                    current.append(int(m.group(1), 16))
                elif current:
                    blocks[current[0]] = current
                    current = None
    if p.wait() != 0:
        sys.exit(f"mca: {' '.join(cmd)} failed")
    return blocks, runs


# Returns the instructions of the functions by address, as llvm-objdump gives them, with
# each address operand a label and the comments dropped, so that llvm-mca reads them; and the
# target of each branch by the branch's address.
def instructions(arch, probe, funcs):
    text, jumps = {}, {}
    target = re.compile(r"(#?-?0x[0-9a-f]+\s*)?<[^>]*>")
    to = re.compile(r"\b0x([0-9a-f]+) <[^>]*>")
    for start, end, _ in funcs:
        d = subprocess.run(["llvm-objdump-19", "-d", "--no-show-raw-insn",
                            f"--start-address=0x{start:x}", f"--stop-address=0x{end:x}", probe],
                           capture_output=True, text=True, check=True).stdout
        for line in d.splitlines():
            m = re.match(r"^\s*([0-9a-f]+):\s+(.*)$", line)
            if not m:
                continue
            ins = target.sub("here", m.group(2)).split(comment[arch])[0].strip()
            at = int(m.group(1), 16)
            text[at] = ins.expandtabs(1)
            t = to.search(m.group(2))
            if t and branches[arch].match(text[at]):
                jumps[at] = int(t.group(1), 16)
    return text, jumps


# Returns the innermost loops of the functions as (head, tail): a branch at tail back to
# head, with no other such loop inside.
def loops_of(jumps):
    tails = {}
    for at, head in jumps.items():
        if head <= at:
            tails[head] = max(tails.get(head, at), at)
    spans = sorted(tails.items())
    return [(h, t) for h, t in spans
            if not any((h, t) != (h2, t2) and h <= h2 and t2 <= t for h2, t2 in spans)]


# x86's general registers, each with the names of its parts, which a scratch register of a
# block must not share with the block.
gprs = [(f"%r{n}", rf"%r{n}[dwb]?\b") for n in range(8, 16)] + [
    (f"%r{n}x", rf"%[re]?{n}[xlh]\b") for n in "abcd"] + [
    (f"%r{n}", rf"%[re]?{n}l?\b") for n in ("si", "di", "bp")]
load_op = re.compile(r"^(add|sub|and|or|xor|adc|sbb)([lq]) (\S*\(.*\)), (%\w+)$")


# Returns the block's x86 instructions with each arithmetic on a memory operand, op mem, reg,
# split into a load to a scratch register and op reg, reg: llvm-mca charges the load's
# latency on the register operand too, which puts a chain of such steps at the load's latency
# instead of the add's. Unchanged when every general register is in use.
def split_loads(lines):
    body = " ".join(lines)
    free = [name for name, parts in gprs if not re.search(parts, body)]
    if not free:
        return lines
    scratch64 = free[0]
    # The scratch register's 32-bit name: r8d, or eax for rax.
    scratch32 = scratch64 + "d" if scratch64[2].isdigit() else "%e" + scratch64[2:]
    split = []
    for line in lines:
        m = load_op.match(line)
        if not m:
            split.append(line)
            continue
        op, size, mem, reg = m.groups()
        scratch = scratch64 if size == "q" else scratch32
        split += [f"mov{size} {mem}, {scratch}", f"{op}{size} {scratch}, {reg}"]
    return split


# Returns the pieces of code that the figure prices, as (name, runs, addresses): each
# innermost loop whole, from its head to its back branch, weighted by how often its head ran,
# wherever qemu cut it into blocks; and each block that ran, less the instructions of those
# loops, weighted by its runs. A loop is priced whole only where the counts of qemu's
# instrumented run show that its instructions ran as often as its head, to within `whole`:
# one whose iterations skip a part keeps its blocks.
def pieces(what, blocks, runs, text, jumps):
    order = sorted(text)
    def span(first, last):
        return order[bisect.bisect_left(order, first):bisect.bisect_right(order, last)]
    ran = collections.Counter()
    for b, n in runs.items():
        if b in blocks:
            for at in span(blocks[b][0], blocks[b][-1]):
                ran[at] += n
    found, inside = [], set()
    for head, tail in loops_of(jumps):
        body = span(head, tail)
        heads = ran[head]
        if heads == 0 or sum(ran[x] for x in body) < whole * heads * len(body):
            continue
        found.append((f"loop 0x{head:x}-0x{tail:x}", heads, body))
        inside.update(body)
    for b in sorted(runs):
        if b in blocks:
            rest = [x for x in span(blocks[b][0], blocks[b][-1]) if x not in inside]
            if rest:
                found.append((f"block 0x{b:x}", runs[b], rest))
    executed = sum(ran.values())
    priced = sum(n * len(body) for _, n, body in found)
    if abs(priced - executed) > (1 - whole) * executed:
        sys.exit(f"mca: the pieces of {what} price {priced} instructions, qemu ran {executed}")
    return found


# Writes the pieces as regions of one llvm-mca input in folder out; returns the file's name.
def regions(out, build, arch, name, found, text):
    path = f"{out}/{build}.{name.replace(' ', '_')}.s"
    with open(path, "w") as f:
        f.write("here:\n")  # the target of every branch
        # llvm-mca reads its markers after a # on every processor.
        for i, (_, _, body) in enumerate(found):
            f.write(f"# LLVM-MCA-BEGIN r{i}\n")
            # The instructions as llvm-objdump decodes them: qemu's own disassembler may split
            # x86's longer ones elsewhere.
            lines = [text[a] for a in body]
            # A call is left out, with what it calls: llvm-mca gives it 100 cycles. So is an
            # x86 string instruction repeated by rep, whose cost grows with its count, which
            # llvm-mca does not know, and which qemu runs as many blocks.
            lines = [x for x in lines if not calls[arch].match(x) and not x.startswith("rep")]
            if arch == "amd64":
                lines = split_loads(lines)
            # A block of a call alone costs nothing here, and llvm-mca skips an empty region.
            if not lines:
                lines = ["nop"]
            f.write("".join(f"  {x}\n" for x in lines))
            f.write("# LLVM-MCA-END\n")
    return path


# Returns llvm-mca's cycles per iteration of each region of the file, in order.
def cycles(mca, cpu, arch, path):
    triple = triples[arch]
    res = subprocess.run([mca, f"-mtriple={triple}", f"-mcpu={cpu}", "-iterations=100",
                          "-resource-pressure=false", "-instruction-info=false", path],
                         capture_output=True, text=True)
    if res.returncode != 0 or "error" in res.stderr:
        sys.exit(f"mca: {mca} -mcpu={cpu} failed on {path}:\n{res.stderr[:2000]}")
    return [int(x) / 100 for x in re.findall(r"^Total Cycles:\s+(\d+)", res.stdout, re.M)]


# How many of each unit one run of the probe has; None for as many as the probe counts.
units = {"step": None, "answer": 1, "word": 1000000}


# Returns the cycles per unit of each loop by row and core, from the builds in folder out, and
# the cycles measured here at ghz from the nanoseconds of each loop; words is the file of
# bench/run's words.
def estimate(out, words, measured, ghz):
    table = collections.defaultdict(dict)
    for name, probe_name, args, pattern, unit in loops:
        args = [words if a == "WORDS" else a for a in args]
        program = probe_name.split("_", 1)[1]
        # The builds: this machine's, and arm64's by GCC and by Clang, each a row of its own.
        for build in ("arm64", "arm64-clang", "amd64"):
            arch = build.split("-")[0]
            row = f"{name}, Clang" if build.endswith("clang") else name
            if name == "bigfact AVX2" and arch != "amd64":
                continue
            probe = f"{out}/{build}/bench/{probe_name}"
            funcs = functions(out, build, probe, program, pattern)
            if not funcs:
                sys.exit(f"mca: no function matches {pattern} in {probe}")
            blocks, runs = count(arch, probe, args, funcs)
            text, jumps = instructions(arch, probe, funcs)
            found = pieces(f"{row} on {build}", blocks, runs, text, jumps)
            path = regions(out, build, arch, name, found, text)
            per = units[unit]
            if per is None:
                # The digit steps of 1776!, as the probe counts them.
                per = int(subprocess.run(qemus[arch] + [probe] + args, capture_output=True,
                                         text=True, check=True).stdout.split()[1])
            for core, mca, cpu, core_arch in cores:
                if core_arch != arch:
                    continue
                c = cycles(mca, cpu, arch, path)
                if len(c) != len(found):
                    sys.exit(f"mca: {mca} priced {len(c)} of the {len(found)} regions of {path}")
                total = sum(n * c[i] for i, (_, n, _) in enumerate(found))
                table[row][core] = total / per
                # With MCA_TOP=N, the unrounded figure and the N pieces that take the most cycles,
                # to stderr.
                if "MCA_TOP" in os.environ:
                    print(f"{row} on {core}: {total / per} cycles per {unit}", file=sys.stderr)
                top = sorted(((n * c[i], i) for i, (_, n, _) in enumerate(found)), reverse=True)
                for cyc, i in top[:int(os.environ.get("MCA_TOP", "0"))]:
                    what, n, body = found[i]
                    print(f"{row} on {core}: {what}, {len(body)} instructions, "
                          f"{n} runs of {c[i]:.2f} cycles, {cyc / total:.0%}", file=sys.stderr)
            if arch == "amd64":
                table[row]["measured"] = measured[name] * ghz / per
    return table


# Returns x to three significant figures, in plain digits, with commas between thousands.
def figures(x):
    r = float(f"{x:.3g}")
    places = max(0, 2 - math.floor(math.log10(abs(r)))) if r else 2
    return f"{r:,.{places}f}"



# Prints the table of the estimates, and fails when Clang's bigfact takes more than clang_cap
# times GCC's cycles on one of clang_cores.
def report(table, ghz, build_type):
    heads = [c[0] for c in cores] + ["measured"]
    print(f"build type {build_type}; cycles per unit; measured here at {ghz:.2f} GHz; the rows "
          f"of Clang are arm64's built by {clang}")
    print("| loop | unit | " + " | ".join(heads) + " | Zen 4 / measured |")
    print("|---|---|" + "---|" * (len(heads) + 1))
    for name, _, _, _, unit in loops:
        for label in (name, f"{name}, Clang"):
            if label not in table:
                continue
            row = table[label]
            cells = [figures(row[h]) if h in row else "" for h in heads]
            ratio = f"{row['Zen 4'] / row['measured']:.2f}" if "measured" in row else ""
            print(f"| {label} | {unit} | " + " | ".join(cells) + f" | {ratio} |")

    # Clang's figures against GCC's on each arm64 core, unrounded, and the check of bigfact's.
    arm = [c[0] for c in cores if c[3] == "arm64"]
    print("Clang / GCC on arm64: " + "; ".join(
        f"{name} " + ", ".join(f"{table[name + ', Clang'][c] / table[name][c]:.3f}" for c in arm)
        for name, *_ in loops if name + ", Clang" in table) + f" ({', '.join(arm)})")
    over = [c for c in clang_cores
            if table["bigfact 16-byte, Clang"][c] > clang_cap * table["bigfact 16-byte"][c]]
    if over:
        sys.exit(f"mca: Clang's bigfact 16-byte takes more than {clang_cap} times GCC's cycles "
                 f"on {', '.join(over)}")


# Configures and builds the probes for arch (amd64 for this machine, or a Debian name for the
# cross toolchain) into out/NAME with the build type, Debian's flags for None; NAME is arch,
# or arch-clang for the cross build by clang.
def build(out, build_type, arch, by_clang=False):
    name = f"{arch}-clang" if by_clang else arch
    flags = ["-DMCA=ON", "-DBUILD_TESTING=OFF", f"-DCMAKE_BUILD_TYPE={build_type}"]
    if build_type == "None":
        flags.append("-DDEBIAN_FLAGS=ON")
    if arch != "amd64":
        flags += ["--toolchain", "cmake/cross.cmake", f"-DCROSS_ARCH={arch}"]
    if by_clang:
        flags.append(f"-DCROSS_COMPILER={clang}")
    folder = f"{out}/{name}"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(f"{folder}.log", "w") as log:
        for command in (["cmake", "-S", ".", "-B", folder] + flags,
                        ["cmake", "--build", folder, "-j2", "--target", "probe_bigfact",
                         "probe_primepairs", "probe_wordclass"]):
            if subprocess.run(command, stdout=log, stderr=subprocess.STDOUT).returncode != 0:
                sys.exit(f"mca: the {name} build failed; see {folder}.log")


# Returns the first word the probe command prints: the median nanoseconds of its runs, or
# the clock in GHz.
def first_word(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()[0]


def main():
    parser = argparse.ArgumentParser(
        prog="bench/run --mca",
        description="Estimates the hot loops' cycles on arm64 cores and Zen 4 with llvm-mca.",
        epilog="With MCA_TOP=N in the environment, the unrounded figures and the N pieces of "
               "each loop that take the most cycles go to standard error.")
    parser.add_argument("--install", action="store_true",
                        help="install llvm-14, llvm-19, the cross compiler and qemu-user first")
    parser.add_argument("type", nargs="?", default="Release",
                        help="the build type, Release by default, or None for Debian's flags")
    args = parser.parse_args()
    os.chdir(top)
    if args.install:
        subprocess.run(["bash", ".ci/install.sh", "mca", "qemu"], check=True)
    for tool in tools:
        if not shutil.which(tool):
            sys.exit(f"mca: no {tool} (bench/run --mca --install installs it)")

    out = f"build-mca/{args.type}"
    build(out, args.type, "amd64")
    build(out, args.type, "arm64")
    build(out, args.type, "arm64", by_clang=True)
    inputs = f"{out}/inputs"
    os.makedirs(inputs, exist_ok=True)
    subprocess.run(["bash", "bench/inputs.sh", inputs], check=True)
    words = f"{inputs}/wordclass.large"

    # The loops timed here: the clock first and last, as the machine's clock may move.
    x86 = f"{out}/amd64/bench"
    ghz_before = first_word(f"{x86}/probe_bigfact", "clock")
    runs = str(timed_runs)
    ns = {
        "bigfact 16-byte": first_word(f"{x86}/probe_bigfact", "0", runs),
        "bigfact AVX2": first_word(f"{x86}/probe_bigfact", "1", runs),
        "primepairs": first_word(f"{x86}/probe_primepairs", str(timed_runs * 100)),
        "wordclass": first_word(f"{x86}/probe_wordclass", words, runs),
    }
    ghz_after = first_word(f"{x86}/probe_bigfact", "clock")
    print(f"measured here: clock {ghz_before} GHz before, {ghz_after} GHz after", flush=True)
    ghz = (float(ghz_before) + float(ghz_after)) / 2
    measured = {name: float(figure) for name, figure in ns.items()}
    report(estimate(out, words, measured, ghz), ghz, args.type)


if __name__ == "__main__":
    main()
