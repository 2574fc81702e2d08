#!/usr/bin/env python3
# Checks the many-machine recipes of docs/batches.md: hosts made of network namespaces, each
# with an sshd of its own, run the parts of a batch through GNU parallel, while one of them
# fails in each of the ways a real host does; every run must give the plain run's bytes on
# standard output and standard error, and its status. With --time, times bigfact's batch on
# 1, 2, 3 and 5 hosts, each pinned to a core of its own, against a plain run and against
# parallel on the same cores.
import os
import pwd
import signal
import subprocess
import sys
import tempfile
import threading
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
bindir = os.path.join(top, "build", "bin")
batchcut = os.path.join(top, "batchcut", "batchcut.py")
sshd = "/usr/sbin/sshd"
allowed = sorted(os.sched_getaffinity(0))  # the cores this run may use (taskset sets them)
cores = allowed[:5]  # the cores hosts are pinned to, in turn (one each when timing)
sender = allowed[5:]  # where parallel and batchcut run then: the rest
tag = "b30%d" % os.getpid()  # in the name of everything set up here, so none can collide
net = "169.254.30."  # link-local; the client is .100, host i is .i
runtime = 120  # seconds a run may take before it counts as hung
programs = ["bigfact", "termcount", "primepairs"]
blocks = {"bigfact": 25, "termcount": 10000, "primepairs": 20000}  # lines to a part, in tests
template = "./%s; s=$?; printf '\\036%%d\\n' $s; [ $s -lt 2 ]"  # each part's command


def command(program):
    """Returns the command each part runs on its host."""
    return template % program


def run(*args, ns=None, check=True, **kw):
    """Runs args, in network namespace ns when given; returns the finished process."""
    prefix = ["ip", "netns", "exec", ns] if ns else []
    return subprocess.run(prefix + list(args), check=check,
                          stdout=kw.pop("stdout", subprocess.DEVNULL),
                          stderr=kw.pop("stderr", subprocess.PIPE), **kw)


def inode(ns):
    """Returns the name /proc gives the network namespace ns."""
    return "net:[%d]" % os.stat("/run/netns/" + ns).st_ino


def pids(ns, comm=None):
    """Returns the processes in network namespace ns (those named comm, when given)."""
    want, found = inode(ns), []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/ns/net" % entry) != want:
                continue
            if comm and open("/proc/%s/comm" % entry).read().strip() != comm:
                continue
        except OSError:
            continue
        found.append(int(entry))
    return found


def kill(pidlist, sig=signal.SIGKILL):
    """Sends sig to each process of pidlist that is still there."""
    for pid in pidlist:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


class lab:
    """A bridge, a client and hosts, each a network namespace; the hosts run sshd."""

    def __init__(self, count, pinned):
        self.count = count
        self.pinned = pinned
        self.base = tempfile.mkdtemp(prefix="hosts.")
        self.work = os.path.join(self.base, "work")  # each host mounts its own folder here
        self.bridge = tag + "br"
        self.client = tag + "cl"
        self.hosts = ["%sh%d" % (tag, i) for i in range(1, count + 1)]
        self.made = []  # the namespaces made so far, for the tear-down
        self.daemons = {}  # host: its sshd's process
        self.home = os.path.join(self.base, "home")
        self.tmp = os.path.join(self.base, "tmp")
        for folder in (self.work, self.home, self.tmp):
            os.mkdir(folder)

    def path(self, *names):
        """Returns a path in the lab's folder."""
        return os.path.join(self.base, *names)

    def up(self):
        """Sets up every namespace, link, key and sshd, and waits until each host answers."""
        started = time.monotonic()
        self.namespace(self.bridge)
        run("ip", "-n", self.bridge, "link", "add", "br0", "type", "bridge")
        run("ip", "-n", self.bridge, "link", "set", "br0", "up")
        self.attach(self.client, "vc", net + "100")
        run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "", "-f", self.path("client_key"))
        known = []
        for i, host in enumerate(self.hosts, 1):
            self.attach(host, "v%d" % i, net + str(i))
            os.makedirs(self.path("h%d" % i, "work"))
            os.makedirs(self.path("h%d" % i, "home"))
            key = self.path("h%d" % i, "host_key")
            run("ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "", "-f", key)
            known.append(net + str(i) + " " + open(key + ".pub").read().strip())
            with open(self.path("h%d" % i, "sshd_config"), "w") as config:
                config.write("\n".join([
                    "ListenAddress " + net + str(i), "HostKey " + key,
                    "AuthorizedKeysFile " + self.path("authorized_keys"), "PidFile none",
                    "UsePAM no", "PasswordAuthentication no", "KbdInteractiveAuthentication no",
                    "PermitRootLogin prohibit-password", "StrictModes no", "LogLevel ERROR",
                    "MaxSessions 64", "MaxStartups 64", ""]))
        with open(self.path("authorized_keys"), "w") as keys:
            keys.write("restrict " + open(self.path("client_key.pub")).read())
        with open(self.path("known_hosts"), "w") as hosts:
            hosts.write("\n".join(known) + "\n")
        with open(self.path("ssh_config"), "w") as config:
            config.write("\n".join([
                "Host *", "User root", "IdentityFile " + self.path("client_key"),
                "IdentitiesOnly yes", "UserKnownHostsFile " + self.path("known_hosts"),
                "GlobalKnownHostsFile /dev/null", "StrictHostKeyChecking yes", "BatchMode yes",
                "ConnectTimeout 2", "ServerAliveInterval 1", "ServerAliveCountMax 2",
                "LogLevel ERROR", ""]))
        # parallel takes --ssh as one program name, so the options go in a wrapper.
        with open(self.path("ssh"), "w") as wrapper:
            wrapper.write('#!/bin/sh\nexec ssh -F "%s" "$@"\n' % self.path("ssh_config"))
        os.chmod(self.path("ssh"), 0o755)
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation
        for i in range(1, self.count + 1):
            self.start(i)
        for i in range(1, self.count + 1):
            self.wait(i)
        for ns in [self.client] + self.hosts:
            routes = run("ip", "-n", ns, "-4", "route", stdout=subprocess.PIPE).stdout.decode()
            if routes.strip() != "%s0/24 dev eth0 proto kernel scope link src %s" % (
                    net, net + ("100" if ns == self.client else ns.rsplit("h", 1)[1])):
                raise SystemExit("hosts: %s has routes beyond its link: %s" % (ns, routes))
        return time.monotonic() - started

    def namespace(self, ns):
        """Makes network namespace ns, its loopback up."""
        run("ip", "netns", "add", ns)
        self.made.append(ns)
        run("ip", "-n", ns, "link", "set", "lo", "up")

    def attach(self, ns, port, address):
        """Makes namespace ns with a link named eth0 at address to the bridge's port."""
        self.namespace(ns)
        run("ip", "-n", ns, "link", "add", "eth0", "type", "veth", "peer", "name", port, "netns",
            self.bridge)
        run("ip", "-n", self.bridge, "link", "set", port, "master", "br0", "up")
        run("ip", "-n", ns, "addr", "add", address + "/24", "dev", "eth0")
        run("ip", "-n", ns, "link", "set", "eth0", "up")

    def start(self, i):
        """Starts host i's sshd, in a mount namespace where the work folder and root's home
        are its own (so that no start-up file of this machine's runs there)."""
        pin = ["taskset", "-c", str(cores[(i - 1) % len(cores)])] if self.pinned else []
        log = open(self.path("h%d" % i, "sshd.log"), "ab")
        self.daemons[i] = subprocess.Popen(
            ["ip", "netns", "exec", self.hosts[i - 1]] + pin +
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount --bind "$1" "$2" && mount --bind "$3" "$4" && exec "$5" -D -e -f "$6"', "sh",
             self.path("h%d" % i, "work"), self.work, self.path("h%d" % i, "home"),
             pwd.getpwuid(0).pw_dir, sshd, self.path("h%d" % i, "sshd_config")],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def wait(self, i):
        """Waits until host i takes a command over ssh, for at most 10 s."""
        for _ in range(100):
            if self.ssh(i, "true").returncode == 0:
                return
            time.sleep(0.1)
        raise SystemExit("hosts: host %d did not come up: %s" % (
            i, open(self.path("h%d" % i, "sshd.log"), errors="replace").read()))

    def ssh(self, i, *args):
        """Runs args on host i."""
        return run(self.path("ssh"), net + str(i), *args, ns=self.client, check=False)

    def restart(self, i):
        """Brings host i back as it was: its link up, its processes killed, sshd started."""
        run("ip", "-n", self.bridge, "link", "set", "v%d" % i, "up")
        self.stop(i)
        self.start(i)
        self.wait(i)

    def stop(self, i):
        """Kills every process of host i and waits for its sshd."""
        kill(pids(self.hosts[i - 1]))
        if i in self.daemons:
            self.daemons.pop(i).wait(timeout=10)

    def link(self, i, state):
        """Sets host i's link up or down."""
        run("ip", "-n", self.bridge, "link", "set", "v%d" % i, state)

    def down(self):
        """Tears everything down: every process in the namespaces, the namespaces, the files."""
        for i in list(self.daemons):
            self.stop(i)
        for ns in reversed(self.made):
            kill(pids(ns))
            run("ip", "netns", "delete", ns, check=False)
        run("rm", "-rf", self.base, check=False)

    def sshlogins(self, hosts, slots):
        """Writes a file naming hosts, each with slots job slots; returns its path."""
        name = self.path("hosts-%s" % "-".join(map(str, hosts)))
        with open(name, "w") as file:
            file.write("".join("%d/%s%d\n" % (slots, net, i) for i in hosts))
        return name

    def parallel(self, program, logins, lines, extra=()):
        """Returns the command line of parallel running program's parts on logins."""
        return ["ip", "netns", "exec", self.client, "env", "HOME=" + self.home,
                "TMPDIR=" + self.tmp, "parallel", "-M", "--ssh", self.path("ssh"), "--slf",
                logins, "--workdir", self.work, "--basefile", program, "--pipe", "-N",
                str(lines)] + list(extra) + [command(program)]


def pipeline(argv_list, stdin, stdout, stderrs, cwd):
    """Starts the commands of argv_list joined by pipes; returns their processes."""
    procs, feed = [], stdin
    for n, argv in enumerate(argv_list):
        last = n == len(argv_list) - 1
        proc = subprocess.Popen(argv, stdin=feed, stdout=stdout if last else subprocess.PIPE,
                                stderr=stderrs[n], cwd=cwd)
        if feed is not stdin:
            feed.close()
        feed = proc.stdout
        procs.append(proc)
    return procs


def finish(procs, started):
    """Waits for procs until runtime has passed since started; returns their statuses."""
    statuses = []
    for proc in procs:
        try:
            statuses.append(proc.wait(timeout=max(1, runtime - (time.monotonic() - started))))
        except subprocess.TimeoutExpired:
            kill([p.pid for p in procs])
            raise SystemExit("hosts: a run took more than %d s" % runtime)
    return statuses


class fault:
    """A fault that strikes host `victim` once a part there has written half its answers,
    while a run goes on, in a thread of its own."""

    def __init__(self, lab_, kind, program, victim, half):
        self.lab, self.kind, self.program = lab_, kind, program
        self.victim, self.half = victim, half  # the host struck, and the bytes it lets out
        self.done = threading.Event()  # the run has ended
        self.struck = ""  # what the fault did, once it struck
        self.thread = threading.Thread(target=self.watch)

    def watch(self):
        """Waits until the victim runs a part, then strikes."""
        ns = self.lab.hosts[self.victim - 1]
        want, seen = inode(ns), set()
        while not self.done.is_set():
            # Processes elsewhere are passed over once seen, so that a part is caught early.
            # One on the host is looked at again until it is the program: a part's shell forks
            # it under its own name and only then runs the program in it.
            running = []
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or entry in seen:
                    continue
                try:
                    if os.readlink("/proc/%s/ns/net" % entry) != want:
                        seen.add(entry)
                    elif open("/proc/%s/comm" % entry).read().strip() == self.program:
                        seen.add(entry)
                        running.append(int(entry))
                except OSError:
                    continue  # gone; a process given its id later is looked at afresh
            if not running:
                time.sleep(0.0005)
                continue
            # The part is stopped once it has written half its answers, so that the fault
            # strikes it mid-run whatever its speed.
            sent = self.step(running[0])
            if sent is None:
                continue  # the part ended first; wait for the next
            if self.kind == "sshd killed":
                # A daemon may fork a session while its fellows are killed: kill until none
                # is left.
                killed = set()
                for _ in range(100):
                    daemons = pids(ns, "sshd")
                    if not daemons:
                        break
                    kill(daemons)
                    killed.update(daemons)
                self.struck = "killed %d sshd processes" % len(killed)
            elif self.kind == "link cut":
                self.lab.link(self.victim, "down")
                self.struck = "cut the link"
            elif self.kind == "crash":
                everything = pids(ns)
                kill(everything)
                self.struck = "killed all %d processes" % len(everything)
            self.struck += " after a part wrote %d bytes" % sent
            kill(running, signal.SIGCONT)
            return

    def step(self, pid):
        """Lets process pid run in short steps until it has written half a part's answers;
        returns how many bytes it wrote, or None when it ended first."""
        deadline = time.monotonic() + runtime
        try:
            os.kill(pid, signal.SIGSTOP)
            while time.monotonic() < deadline:
                with open("/proc/%d/io" % pid) as io:
                    written = int(next(x for x in io if x.startswith("wchar:")).split()[1])
                if written >= self.half:
                    return written
                os.kill(pid, signal.SIGCONT)
                time.sleep(0.0002)
                os.kill(pid, signal.SIGSTOP)
        except (OSError, StopIteration):
            pass
        return None


def inputs(folder):
    """Writes each program's batch, and one with input errors, from a fixed seed; returns
    their paths by (program, kind)."""
    x = 20261226

    def draw(n):
        nonlocal x
        x = x * 16807 % 2147483647
        return x % n

    batches = {
        ("bigfact", "clean"): "\n".join(str(draw(1777)) for _ in range(600)) + "\n",
        ("termcount", "clean"): "".join("%d %d%s" % (draw(10**9) - 1000, draw(10**12),
                                                     " " if i % 3 else "\n")
                                        for i in range(100000)) + "-5 -7 3 100\n",
        ("primepairs", "clean"): " ".join(str(draw(32871) - 100 or 4) for _ in range(200000))
        + "\n0 10 11\n",
    }
    cleanlines = batches["bigfact", "clean"].splitlines()
    cleanlines[10:10] = ["abc 1777 -5 +7 007"]
    cleanlines[400:400] = ["99999999999 " + "9" * 50 + " x\x01y"]
    batches["bigfact", "error"] = "\n".join(cleanlines) + "\n"
    batches["termcount", "error"] = batches["termcount", "clean"][:1500000] + " 12 34x 5 6\n"
    batches["primepairs", "error"] = (batches["primepairs", "clean"][:600000] + " 4 32771 10\n")
    paths = {}
    for key, text in batches.items():
        paths[key] = os.path.join(folder, "%s-%s" % key)
        with open(paths[key], "w") as file:
            file.write(text)
    return paths


def parts(program, path):
    """Returns how many parts batchcut cuts path into for program."""
    with open(path, "rb") as feed:
        cut = subprocess.run([sys.executable, batchcut, "cut", program], stdin=feed,
                             capture_output=True, check=True)
    return -(-cut.stdout.count(b"\n") // blocks[program])


def plain(program, path):
    """Runs program plainly on path; returns its output, its diagnostics and its status."""
    with open(path, "rb") as feed:
        done = subprocess.run([os.path.join(bindir, program)], stdin=feed, capture_output=True)
    return done.stdout, done.stderr, done.returncode


def recipe(lab_, program, path, logins, results=None, extra=(), retries=True):
    """Runs program's recipe on path over logins; returns its output, its diagnostics, its
    status, parallel's status and parallel's job log."""
    client = lab_.path("client")
    os.makedirs(client, exist_ok=True)
    subprocess.run(["cp", os.path.join(bindir, program), client], check=True)
    joblog = lab_.path("joblog")
    out, err = lab_.path("out"), lab_.path("err")
    opts = ["--joblog", joblog] + list(extra) + (["--retries", "3"] if retries else [])
    if results:
        opts += ["--results", results + "/{#}/"]
    else:
        opts += ["-k"]
        if os.path.exists(joblog):
            os.unlink(joblog)
    started = time.monotonic()
    with open(path, "rb") as feed, open(out, "wb") as sink, open(err + "1", "wb") as e1, \
            open(err + "2", "wb") as e2, open(err + "3", "wb") as e3:
        argvs = [[sys.executable, batchcut, "cut", program],
                 lab_.parallel(program, logins, blocks[program], opts)]
        if not results:
            argvs.append([sys.executable, batchcut, "join", program])
        statuses = finish(pipeline(argvs, feed, sink, [e1, e2, e3], client), started)
    if results:
        with open(out, "wb") as sink, open(err + "3", "wb") as e3:
            statuses.append(subprocess.run(
                [sys.executable, batchcut, "join", program, joblog, results],
                stdout=sink, stderr=e3).returncode)
    diagnostics = b"".join(open(err + n, "rb").read() for n in "123")
    return (open(out, "rb").read(), diagnostics, statuses[-1], statuses[1],
            open(joblog).read().splitlines()[1:])


def check(lab_, want, program, kind, path, logins, struck=None, results=None, extra=(),
          victim=None):
    """Runs the recipe and fails unless it gives the plain run's bytes and status. Where host
    victim fails, ssh's and parallel's own lines about it are left out of the diagnostics."""
    started = time.monotonic()
    got, diagnostics, status, pstatus, log = recipe(lab_, program, path, logins, results, extra)
    lines = diagnostics.splitlines(keepends=True)
    if victim:
        about = (net + str(victim) + " ").encode()
        notes = [x for x in lines if about in x and x.startswith((b"ssh: ", b"parallel: "))]
        diagnostics = b"".join(x for x in lines if x not in notes)
    last = {row.split("\t")[0]: row.split("\t") for row in log}  # each part's last attempt
    failed = sum(1 for row in last.values() if row[6] != "0")
    where = [sum(1 for row in last.values() if row[1] == net + str(i)) for i in (1, 2, 3)]
    faults = struck.struck if struck else ""
    if victim and notes:
        faults += "%s%d line%s of ssh about it" % (", " if faults else "", len(notes),
                                                   "s" if len(notes) > 1 else "")
    line = "hosts: %-10s %-34s %d parts (%s on hosts 1/2/3)%s; %.1f s" % (
        program, kind, len(last), "/".join(map(str, where)), ", " + faults if faults else "",
        time.monotonic() - started)
    problems = []
    if (got, diagnostics, status) != want:
        problems.append("the output, diagnostics or status (%d, plain %d) differ from the plain"
                        " run's; diagnostics:\n%s" % (status, want[2], diagnostics.decode(
                            errors="replace")))
    if pstatus != 0:
        problems.append("parallel exited with %d" % pstatus)
    if failed:
        problems.append("%d parts failed" % failed)
    if struck is not None and not faults:
        problems.append("the fault did not strike while host %d ran a part" % struck.victim)
    print(line, flush=True)
    if problems:
        raise SystemExit("hosts: %s, %s: %s" % (program, kind, "; ".join(problems)))


def test():
    """Runs every program's recipe under each fault on 3 hosts."""
    hosts = lab(3, pinned=True)
    try:
        print("hosts: 3 hosts up in %.1f s" % hosts.up(), flush=True)
        paths = inputs(hosts.base)
        logins = hosts.sshlogins([1, 2, 3], 2)
        for program in programs:
            want = plain(program, paths[program, "clean"])
            wrong = plain(program, paths[program, "error"])
            half = len(want[0]) // (2 * parts(program, paths[program, "clean"]))
            check(hosts, want, program, "no fault", paths[program, "clean"], logins)
            for kind in ["sshd killed", "link cut", "crash"]:
                struck = fault(hosts, kind, program, 2, half)
                struck.thread.start()
                try:
                    check(hosts, want, program, kind + " mid-part", paths[program, "clean"],
                          logins, struck, victim=2)
                finally:
                    struck.done.set()
                    struck.thread.join()
                hosts.restart(2)
            hosts.link(2, "down")
            check(hosts, want, program, "down from the start", paths[program, "clean"], logins,
                  victim=2)
            # Without retries, the parts on a host that dies fail, and the run with them; run
            # again with --resume-failed once the host is back, they alone run, and the
            # results join up.
            hosts.link(2, "up")
            results = hosts.path("results-" + program)
            struck = fault(hosts, "sshd killed", program, 2, half)
            struck.thread.start()
            try:
                log = recipe(hosts, program, paths[program, "clean"], logins, results,
                             retries=False)[4]
            finally:
                struck.done.set()
                struck.thread.join()
            failed = [row.split("\t")[0] for row in log if row.split("\t")[6] != "0"]
            if not struck.struck or not failed:
                raise SystemExit("hosts: %s: no part failed on the dead host" % program)
            print("hosts: %-10s %-34s parts %s failed" % (
                program, "no retries, sshd killed mid-part", " ".join(failed)), flush=True)
            hosts.restart(2)
            check(hosts, want, program, "resumed with the failed parts", paths[program, "clean"],
                  logins, results=results, extra=["--resume-failed"], victim=2)
            check(hosts, wrong, program, "an input error", paths[program, "error"], logins)
    finally:
        hosts.down()


def main():
    """Runs the test or, with --time, the timings."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    args = sys.argv[1:]
    if args[:1] == ["--time"] and len(args) <= 3 and all(a.isdigit() for a in args[1:]):
        timing(*map(int, args[1:]))
    elif args:
        raise SystemExit("usage: .ci/hosts [--time [LINES [NUMBERS]]]")
    else:
        test()


def timed(argvs, path, cwd):
    """Runs the pipeline argvs on path; returns its wall time, failing unless it succeeds."""
    started = time.monotonic()
    with open(path, "rb") as feed:
        procs = pipeline(argvs, feed, subprocess.DEVNULL, [None] * len(argvs), cwd)
        if any(finish(procs, started)):
            raise SystemExit("hosts: a timed run failed: %s" % argvs)
    return time.monotonic() - started


def median(values):
    """Returns the median of values."""
    values = sorted(values)
    return (values[len(values) // 2] + values[(len(values) - 1) // 2]) / 2


def timing(lines=100, numbers=3000, runs=5):
    """Times bigfact's batch of numbers numbers in parts of lines lines: plainly on one core,
    then on 1, 2, 3 and 5 cores, with parallel here and on as many hosts, one core each, with
    and without a master connection, the four in turn; the median of runs runs. Then times
    each run's set-up on the hosts, and ssh's cost per part. The hosts take the first 5 cores
    this run may use, the sender the rest."""
    if len(allowed) < 6:
        raise SystemExit("hosts: --time needs 6 cores, 5 for the hosts and 1 for the sender")
    hosts = lab(len(cores), pinned=True)
    try:
        print("hosts: %d hosts up in %.1f s" % (len(cores), hosts.up()), flush=True)
        path = hosts.path("numbers")
        x = 20261223
        with open(path, "w") as file:
            for _ in range(numbers):
                x = x * 16807 % 2147483647
                file.write("%d\n" % (x % 1777))
        client = hosts.path("client")
        os.makedirs(client, exist_ok=True)
        subprocess.run(["cp", os.path.join(bindir, "bigfact"), client], check=True)

        def pin(on, argv):
            return ["taskset", "-c", ",".join(map(str, on))] + argv

        def batch(n, master=None, slots=2):
            """Returns the recipe on n cores: here when master is None, else on n hosts with
            slots job slots each. The parts run on the first n cores, parallel and batchcut
            on the sender's (a machine of their own, as the hosts' client is)."""
            mine = sender
            cut = pin(mine, [sys.executable, batchcut, "cut", "bigfact"])
            join = pin(mine, [sys.executable, batchcut, "join", "bigfact"])
            if master is None:
                spread = ["-j", str(n), "--pipe", "-k", "-N", str(lines),
                          "taskset -c %s %s" % (",".join(map(str, cores[:n])),
                                                command("bigfact"))]
                return [cut, pin(mine, ["parallel"] + spread), join]
            argv = hosts.parallel("bigfact", hosts.sshlogins(list(range(1, n + 1)), slots), lines,
                                  ["-k"])
            if not master:
                argv.remove("-M")
            return [cut, pin(mine, argv), join]

        def best(*recipes, feed=path):
            """Returns the median time of each recipe, the recipes run in turn, runs times."""
            times = [[] for _ in recipes]
            for _ in range(runs):
                for argvs, seen in zip(recipes, times):
                    seen.append(timed(argvs, feed, client))
            return [median(seen) for seen in times]

        print("hosts: hosts on cores %s, parallel and batchcut on %s" % (
            ",".join(map(str, cores)), ",".join(map(str, sender))), flush=True)
        plain_, = best([pin(cores[:1], ["./bigfact"])])
        print("hosts: bigfact, %d numbers: %.2f s plain on core %d; parts of %d lines" % (
            numbers, plain_, cores[0], lines))
        for n in (1, 2, 3, 5):
            plural = "s" if n > 1 else ""
            # Here, and on the hosts with a master and 1 or 2 slots; timed on no work too.
            recipes = [batch(n), batch(n, master=True, slots=1), batch(n, master=True)]
            here, one, two, alone = best(*recipes, batch(n, master=False))
            print("hosts: %d core%s: parallel here %.2f s; on %d host%s with a master %.2f s"
                  " with 1 job slot each (%.0f%% of the throughput here), %.2f s with 2 (%.0f%%);"
                  " %.2f s with 2 and no master" % (
                      n, plural, here, n, plural, one, 100 * here / one, two, 100 * here / two,
                      alone), flush=True)
            # What a run costs before and after its parts: the same recipes on two parts a
            # host of factorials that take no time (0! each), connections and copies
            # included; the rest of each run is its parts' work.
            tiny = hosts.path("tiny-%d" % n)
            with open(tiny, "w") as file:
                file.write("0\n" * (2 * n * lines))
            here0, one0, two0 = best(*recipes, feed=tiny)
            print("hosts: %d core%s: a run of no work takes %.2f s here, %.2f s and %.2f s on"
                  " the hosts; the rest, the parts' work, goes at %.0f%% and %.0f%% of the"
                  " throughput here" % (
                      n, plural, here0, one0, two0,
                      100 * (here - here0) / (one - one0), 100 * (here - here0) / (two - two0)),
                  flush=True)
        # ssh's own cost per part: 30 parts that do nothing, on one host, less the same here.
        empty = hosts.path("empty")
        with open(empty, "w") as file:
            file.write("0\n" * 30)
        idle = "cat >/dev/null"
        here, = best([pin(sender, ["parallel", "-j", "1", "--pipe", "-N", "1", idle])],
                     feed=empty)
        for master in (True, False):
            argv = hosts.parallel("bigfact", hosts.sshlogins([1], 1), 1)
            argv[-1] = idle
            if not master:
                argv.remove("-M")
            away, = best([pin(sender, argv)], feed=empty)
            print("hosts: ssh costs %.3f s a part %s a master" % (
                (away - here) / 30, "with" if master else "without"), flush=True)
    finally:
        hosts.down()


if __name__ == "__main__":
    main()
