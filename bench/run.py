#!/usr/bin/env python3
# Builds the programs optimised and measures each as a whole process: the wall time of
# several runs on large generated inputs, timed by hyperfine after a warm-up run, and the
# instructions one run takes under callgrind on a small fixed input, against its target.
# Fails when a count passes its target. hyperfine's table goes to build-bench/times.md.
# Run as bash bench/run, with the options below; bash bench/run --mca runs bench/mca.py.
import argparse
import concurrent.futures
import csv
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
names = ["termcount", "bigfact", "wordclass", "primepairs"]
# The cores this may run on, as taskset leaves them.
cores = len(os.sched_getaffinity(0))
bindir = "build-bench/bin"
# A few percent above the counts of the current code, so that a change that slows a program
# fails here. valgrind runs no AVX-512, so the counts of bigfact and primepairs are those of
# their AVX2 kernels; without AVX2 they run more.
targets = {"termcount": 140000000, "bigfact": 103000000, "wordclass": 82000000,
           "primepairs": 9500000}

# The builds that users and distributions make, each as name, compiler, build type, and for
# a build of type None the compiler's flags, the preprocessor's among them, as the
# distributions' helpers pass them, and the linker's: the first is the reference. Debian's
# are dpkg-buildflags' for a package, hardening and all, as the DEBIAN_FLAGS option of the
# build takes them; the others are those of Ubuntu 24.04 (amd64), Fedora and Arch for their
# packages, and two parts of them alone: fortification at its highest level, and link-time
# optimisation.
debian = "debian"
build_list = [
    ("gcc12-release", "g++-12", "Release", "", ""),
    ("gcc12-relwithdebinfo", "g++-12", "RelWithDebInfo", "", ""),
    ("gcc12-debian", "g++-12", "None", debian, debian),
    ("gcc12-fortify3", "g++-12", "None", "-O2 -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3", ""),
    ("gcc12-lto", "g++-12", "None", "-O2 -flto=auto", "-flto=auto"),
    ("gcc12-ubuntu", "g++-12", "None",
     "-Wdate-time -D_FORTIFY_SOURCE=3 -g -O2 -fno-omit-frame-pointer "
     "-mno-omit-leaf-frame-pointer -flto=auto -ffat-lto-objects -fstack-protector-strong "
     "-fstack-clash-protection -Wformat -Werror=format-security -fcf-protection",
     "-Wl,-Bsymbolic-functions -flto=auto -ffat-lto-objects -Wl,-z,relro -Wl,-z,now"),
    ("gcc12-fedora", "g++-12", "None",
     "-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe "
     "-Wall -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 "
     "-Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -mtune=generic "
     "-fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection",
     "-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto"),
    ("gcc12-arch", "g++-12", "None",
     "-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions "
     "-Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security -fstack-clash-protection "
     "-fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer "
     "-Wp,-D_GLIBCXX_ASSERTIONS -flto=auto",
     "-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now -flto=auto"),
    ("gcc11-release", "g++-11", "Release", "", ""),
    ("clang14-release", "clang++-14", "Release", "", ""),
    ("clang14-relwithdebinfo", "clang++-14", "RelWithDebInfo", "", ""),
    ("clang16-release", "clang++-16", "Release", "", ""),
    ("clang16-thinlto", "clang++-16", "None", "-O2 -D_FORTIFY_SOURCE=3 -flto=thin",
     "-flto=thin"),
]
# How many times the instructions of the reference a build may take.
build_slack = 1.10


# Runs a command with its output, standard error too, to the log file; returns its status.
def logged(command, log, env=None):
    with open(log, "a") as f:
        return subprocess.run(command, stdout=f, stderr=subprocess.STDOUT, env=env).returncode


# Builds the bench preset, quietly.
def build_bench():
    subprocess.run(["cmake", "--preset", "bench"], stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["cmake", "--build", "--preset", "bench", "-j"], stdout=subprocess.DEVNULL,
                   check=True)


# Prints the line that names this machine's processor and its cores.
def machine():
    with open("/proc/cpuinfo") as f:
        model = re.search(r"^model name\s*: (.*)$", f.read(), re.M)
    print(f"machine: {model.group(1) if model else 'unknown'}, {cores} cores",
          flush=True)


# Writes the inputs of the runs to folder: NAME.large for the timed runs, NAME.small for the
# instruction counts.
def inputs(folder):
    subprocess.run(["bash", "bench/inputs.sh", folder], check=True)


# Returns the instructions that program executes on the file under callgrind. It runs a copy
# without debugging information, which valgrind 3.19 cannot read in the DWARF 5 of Clang 14.
def instructions(program, path):
    with tempfile.TemporaryDirectory() as work:
        bare = f"{work}/bare"
        subprocess.run(["objcopy", "--strip-debug", program, bare], check=True)
        os.chmod(bare, 0o755)
        with open(path) as stdin:
            run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  bare], stdin=stdin, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True)
    count = re.search(r"Collected : (\d+)", run.stderr)
    if not count:
        sys.exit(f"run: callgrind counted nothing for {program}:\n{run.stderr}")
    return int(count.group(1))


# Times each program on its large input and counts its instructions on the small one against
# its target; with old, a folder of older builds, times each beside its old build, runs
# alternating, and prints the ratio of the medians. Returns the status.
def measure(runs, old):
    build_bench()
    with tempfile.TemporaryDirectory() as work:
        inputs(work)
        # All four programs in one hyperfine session: a warm-up run each, then the timed runs,
        # summed up in a markdown table and, for the medians below, a CSV file.
        commands = []
        for name in names:
            commands += ["--command-name", name, f"{bindir}/{name} < {work}/{name}.large"]
        machine()
        subprocess.run(["hyperfine", "--warmup", "1", "--runs", str(runs), "--style", "basic",
                        "--export-markdown", "build-bench/times.md", "--export-csv",
                        f"{work}/times.csv"] + commands, check=True)
        with open(f"{work}/times.csv") as f:
            medians = {row["command"]: float(row["median"]) for row in csv.DictReader(f)}

        # Each program beside its old build, in a session of its own so that the runs alternate.
        for name in names if old else []:
            subprocess.run(["hyperfine", "--warmup", "1", "--runs", str(runs), "--style", "none",
                            "--export-json", f"{work}/{name}.json",
                            "--command-name", "old", f"{old}/{name} < {work}/{name}.large",
                            "--command-name", "new", f"{bindir}/{name} < {work}/{name}.large"],
                           check=True)
            with open(f"{work}/{name}.json") as f:
                ms = {r["command"]: [t * 1000 for t in r["times"]] for r in json.load(f)["results"]}
            sides = "  ".join(f"{k}: median {statistics.median(v):.1f}, min {min(v):.1f}, "
                              f"max {max(v):.1f} ms" for k, v in ms.items())
            ratio = statistics.median(ms["old"]) / statistics.median(ms["new"])
            print(f"{name:<11} {sides}  ratio {ratio:.2f}", flush=True)

        status = 0
        print(f"{'program':<11} {f'median ms ({runs})':>16} {'instructions':>15} {'target':>15} ")
        for name in names:
            count = instructions(f"{bindir}/{name}", f"{work}/{name}.small")
            verdict = "ok"
            if count > targets[name]:
                verdict, status = "OVER TARGET", 1
            print(f"{name:<11} {medians[name] * 1000:>16.1f} {count:>15} {targets[name]:>15} "
                  f"{verdict}", flush=True)
    return status


# Writes to folder out the inputs of growth(), one file a point, and returns the points of
# each program as (what is asked, copies, file).
def growth_points(out):
    points = {"bigfact": [], "primepairs": [], "termcount": []}

    # Writes the input file name and adds its point to the list of program.
    def point(program, x, copies, name, text):
        with open(f"{out}/{name}", "w") as f:
            f.write(text)
        points[program].append((x, copies, name))

    # bigfact: the time of n! grows about as n^2, so the copies shrink as fast.
    for k in range(11):
        n = round(100 * 17.76 ** (k / 10))
        copies = max(1, round(10 * (1776 / n) ** 2))
        point("bigfact", n, copies, f"bigfact.{n}", f"{n}\n" * copies)
    open(f"{out}/bigfact.none", "w").close()

    # primepairs: the scan for n reads n / 2 pairs of entries; every input ends with its 0.
    for k in range(11):
        n = round(1000 * 32.77 ** (k / 10))
        copies = round(60000 * 32770 / n)
        point("primepairs", n, copies, f"primepairs.{n}", f"{n}\n" * copies + "0\n")
    with open(f"{out}/primepairs.none", "w") as f:
        f.write("0\n")

    # termcount: starts drawn at random, of random bit lengths up to 62, sorted by the terms
    # of their walks into bins around 10 * 2^(k / 2) terms, 500 starts each; the limit is
    # 2^63 - 1, and a start whose walk would pass it is left out. The terms that termcount
    # reports give each point its x, later.
    limit = (1 << 63) - 1

    def terms(a):
        n, t = 1, a
        while True:
            t = 3 * t + 1 if t & 1 else t >> 1
            if t > limit:
                return 0
            n += 1
            if t == 1:
                return n
    rng = random.Random(7)
    bins = {round(10 * 2 ** (k / 2)): [] for k in range(13)}
    while any(len(b) < 500 for b in bins.values()):
        bits = rng.randint(2, 62)
        a = rng.randrange(1 << (bits - 1), 1 << bits)
        n = terms(a)
        for t, b in bins.items():
            if abs(n - t) <= t // 10 and len(b) < 500:
                b.append(a)
    pairs = 200000
    for t, b in bins.items():
        text = "".join(f"{b[i % len(b)]} {limit}\n" for i in range(pairs))
        point("termcount", t, pairs, f"termcount.{t}", text)
    open(f"{out}/termcount.none", "w").close()
    return points


# Times each program as a whole process on inputs that ask one thing many times over, for a
# range of things asked: bigfact for n from 100 to 1776, primepairs for n from 1,000 to
# 32,770, termcount for walks from about 10 to about 600 terms. The copies in an input are
# set so that every run takes some tens of milliseconds; a run's median less that of a run on
# an input that asks nothing, divided by the copies, is the time of one answer. Writes a table
# per program to build-bench/growth/ and the plot of all three, with the fitted exponents, to
# growth.png; each point is the median of runs runs. Returns the status.
def growth(runs):
    build_bench()
    out = "build-bench/growth"
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    points = growth_points(out)

    # termcount's mean terms for each of its points, as termcount reports them.
    terms = {}
    for _, _, file in points["termcount"]:
        with open(f"{out}/{file}") as stdin:
            report = subprocess.run([f"{bindir}/termcount"], stdin=stdin, capture_output=True,
                                    text=True, check=True).stdout
        counts = [int(n) for n in re.findall(r"of terms = (\d+)", report)]
        terms[file] = f"{sum(counts) / len(counts):.1f}"

    # Rounds of one run of every point of every program in turn, so that a machine that speeds
    # up or slows down in the meantime moves all points alike; the first round is not counted.
    print(f"timing: {runs} rounds of {sum(map(len, points.values()))} runs, after one not "
          "counted", flush=True)
    times = {name: {} for name in points}
    for round in range(runs + 1):
        for name in points:
            commands = ["--command-name", "none", f"{bindir}/{name} < {out}/{name}.none"]
            for _, _, file in points[name]:
                commands += ["--command-name", file, f"{bindir}/{name} < {out}/{file}"]
            # hyperfine's warnings, of short runs, go to a log, shown if it fails.
            log = f"{out}/{name}.log"
            if os.path.exists(log):
                os.remove(log)
            if logged(["hyperfine", "--runs", "1", "--style", "none", "--export-json",
                       f"{out}/{name}.json"] + commands, log):
                with open(log) as f:
                    print(f.read())
                return 1
            if round > 0:
                with open(f"{out}/{name}.json") as f:
                    for result in json.load(f)["results"]:
                        times[name].setdefault(result["command"], []).extend(result["times"])

    # The tables, one line per point: x, copies, median ms of a run, microseconds per answer.
    machine()
    print(f"{'program':<11} {'asked':>8} {'copies':>9} {'run ms':>9} {'per answer us':>14}")
    for name in points:
        none = statistics.median(times[name]["none"])
        with open(f"{out}/{name}.tsv", "w") as table:
            for x, copies, file in points[name]:
                x = terms.get(file, x)
                run = statistics.median(times[name][file])
                each = (run - none) * 1e6 / copies
                table.write(f"{x}\t{copies}\t{run * 1000:.2f}\t{each:.4g}\n")
                print(f"{name:<11} {x:>8} {copies:>9} {run * 1000:>9.2f} {each:>14.4g}")
    # The inputs, some 150 megabytes.
    for files in points.values():
        for _, _, file in files:
            os.remove(f"{out}/{file}")
    subprocess.run(["gnuplot", "-e", f"dir='{out}'; picture='growth.png'", "bench/growth.gp"],
                   check=True)
    print("plot: growth.png")
    return 0


# Returns why folder cannot stand for the reference build, the first of the list, or None
# when it can: its cache must name that build's type, its compiler and no flags of its own.
def unlike_reference(folder):
    _, cxx, build_type, _, _ = build_list[0]
    try:
        with open(f"{folder}/CMakeCache.txt") as f:
            cache = dict(re.findall(r"^(\w+):\w+=(.*)$", f.read(), re.M))
    except OSError:
        return "it holds no configured build"
    compiler = shutil.which(cxx)
    if cache.get("CMAKE_BUILD_TYPE") != build_type:
        return f"its build type is not {build_type}"
    if not compiler or os.path.realpath(cache.get("CMAKE_CXX_COMPILER", "")) != \
            os.path.realpath(compiler):
        return f"its compiler is not {cxx}"
    if cache.get("CMAKE_CXX_FLAGS") or cache.get("CMAKE_EXE_LINKER_FLAGS") or any(
            cache.get(option, "OFF") != "OFF"
            for option in ("DEBIAN_FLAGS", "SANITIZE", "UBSAN", "COVERAGE")):
        return "it has flags or options of its own"
    missing = [n for n in names if not os.access(f"{folder}/bin/{n}", os.X_OK)]
    return f"it lacks {', '.join(missing)}" if missing else None


# Configures, builds and tests each build of the list whose compiler is on the PATH, with
# the compilers installed first when install is set; then prints each program's instructions
# on the small inputs relative to the reference build. The reference is taken from
# folder_of_reference when given, a folder where it is already built and tested. Returns 1
# when one passes the slack, when an output differs from the reference's, or when a build or
# its tests fail.
def builds(install, folder_of_reference=None):
    if install:
        subprocess.run(["bash", ".ci/install.sh", "builds"], check=True)
    out, status = "build-builds", 0
    os.makedirs(out, exist_ok=True)
    # The folder of the programs of each build made, in the order of the list.
    bins = {}
    if folder_of_reference:
        why = unlike_reference(folder_of_reference)
        if why:
            print(f"builds: {folder_of_reference} cannot be the reference build "
                  f"{build_list[0][0]}: {why}")
            return 1
        print(f"builds: {build_list[0][0]} taken from {folder_of_reference}", flush=True)
        bins[build_list[0][0]] = f"{folder_of_reference}/bin"
    with tempfile.TemporaryDirectory() as work:
        inputs(work)
        for name, cxx, build_type, cxxflags, ldflags in build_list:
            if name in bins:
                continue
            if not shutil.which(cxx):
                print(f"builds: {name} skipped: no {cxx} (bench/run --builds --install installs "
                      "it)", flush=True)
                continue
            env, flags = dict(os.environ), [f"-DCMAKE_CXX_COMPILER={cxx}",
                                             f"-DCMAKE_BUILD_TYPE={build_type}"]
            if cxxflags == debian:
                # The build's own option asks dpkg-buildflags, and takes no flags of the caller.
                flags.append("-DDEBIAN_FLAGS=ON")
                env.update(CXXFLAGS="", LDFLAGS="")
            elif build_type == "None":
                # CMake takes CXXFLAGS and LDFLAGS from the environment when it first configures.
                env.update(CXXFLAGS=cxxflags, LDFLAGS=ldflags)
            folder, log = f"{out}/{name}", f"{out}/{name}.log"
            shutil.rmtree(folder, ignore_errors=True)
            if os.path.exists(log):
                os.remove(log)
            if (logged(["cmake", "-S", ".", "-B", folder] + flags, log, env)
                    or logged(["cmake", "--build", folder, "-j"], log)
                    or logged(["ctest", "--test-dir", folder, f"-j{cores}"], log)):
                print(f"builds: {name} FAILED to build or pass its tests; see {log}", flush=True)
                status = 1
                continue
            with open(log) as f:
                tests = re.findall(r"out of (\d+)", f.read())
            print(f"builds: {name} built and passed {tests[-1] if tests else 0} tests", flush=True)
            bins[name] = f"{folder}/bin"
        reference = build_list[0][0]
        if reference not in bins:
            print(f"builds: the reference build {reference} is missing")
            return 1

        # Each program's output on the inputs must be the reference's; its instructions on the
        # small input are given as a ratio to the reference's.
        print(f"{'build':<24}" + "".join(f" {name:>10}" for name in names), flush=True)
        outputs, counts = {}, {}
        # callgrind runs on one core: as many counts at a time as there are cores.
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=cores)
        counting = {(name, program): pool.submit(instructions, f"{bins[name]}/{program}",
                                                 f"{work}/{program}.small")
                    for name in bins for program in names}
        for name in bins:
            row = f"{name:<24}"
            for program in names:
                for size in ("small", "large"):
                    with open(f"{work}/{program}.{size}") as stdin:
                        got = subprocess.run([f"{bins[name]}/{program}"], stdin=stdin,
                                             capture_output=True).stdout
                    outputs.setdefault((program, size), got)
                    if got != outputs[program, size]:
                        print(f"builds: {name}'s {program} gives other output on the {size} input")
                        status = 1
                count = counting[name, program].result()
                counts.setdefault(program, count)
                ratio = f"{count / counts[program]:.2f}"
                if float(ratio) > build_slack:
                    ratio += "!"
                    status = 1
                row += f" {ratio:>10}"
            print(row, flush=True)
        pool.shutdown()
    if status == 0:
        print(f"builds: every build within {build_slack:.2f} of {reference}")
    else:
        print(f"builds: FAILED (a ratio marked ! passes {build_slack:.2f}, or see above)")
    return status


# Runs the micro-benchmarks of the programs' functions.
def micro():
    build_bench()
    for name in names:
        subprocess.run([f"build-bench/bench/{name}_bench"], check=True)
    return 0


def main():
    parser = argparse.ArgumentParser(
        prog="bench/run", description="Times the programs and counts their instructions.",
        epilog="bench/run --mca [--install] [TYPE] estimates the hot loops' cycles on arm64 "
               "cores, built by GCC and by Clang, and Zen 4 by llvm-mca, beside the cycles "
               "measured here (bench/mca.py).")
    parser.add_argument("runs", nargs="?", type=int, default=5,
                        help="timed runs per program, 5 by default")
    parser.add_argument("old", nargs="?",
                        help="a folder of older builds of the programs: each is timed beside "
                             "its old build, runs alternating, and the ratio of the medians "
                             "is printed")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--micro", action="store_true",
                      help="the micro-benchmarks of the programs' functions instead")
    mode.add_argument("--growth", nargs="?", type=int, const=21, metavar="RUNS",
                      help="how the time of one answer grows with what is asked, each point "
                           "the median of RUNS runs (21 by default): a table, the tables in "
                           "build-bench/growth/ and their plot, growth.png beside the README")
    mode.add_argument("--builds", action="store_true",
                      help="each build that users and distributions make (GCC 11 and 12, Clang "
                           "14 and 16; Release, RelWithDebInfo, the distributions' flags), "
                           "built and tested in build-builds/; the instructions of each program "
                           "against GCC 12's Release build, within 10%%, and the same output")
    parser.add_argument("--install", action="store_true",
                        help="with --builds, install the compilers first")
    parser.add_argument("--reference", metavar="FOLDER",
                        help="with --builds, take GCC 12's Release build from FOLDER, where it "
                             "is already built and tested (a plain configure's build/), rather "
                             "than build it again")
    args = parser.parse_args()
    os.chdir(top)
    if args.builds:
        return builds(args.install, args.reference)
    if args.micro:
        return micro()
    if args.growth is not None:
        return growth(args.growth)
    return measure(args.runs, args.old)


if __name__ == "__main__":
    sys.exit(main())
