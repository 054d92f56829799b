#!/usr/bin/env python3
"""What one run of sympacker costs, side by side with the least it could cost.

For one message and the real encoder it measures, in one go:
  * the wall time of the tool's whole run (message on the command line, no
    terminal, so the final key wait is over at once) against the encoder run
    alone plus the least a process can cost that replaces the include file
    as the tool must (below: written under a name of its own, fsync, closed,
    renamed into place): medians of N runs each, taken in turn so that both
    see the same machine, and their ratio;
  * a bare launcher that only runs the encoder as its child (the floor for
    any tool built that way), and the tool's time against it;
  * the tool's whole run with its built-in encoder (SYMPACKER_ENCODER=builtin)
    against its floor, five times as many of each, the two taking turns at
    coming first: one process that only replaces a file of the include
    file's size so (written, fsync, closed, renamed);
  * the tool's peak memory: its own (VmHWM, read while it waits for the final
    key) and that of the whole run, encoder included (ru_maxrss from wait4);
  * the processor time the tool uses while it sits 5 s at the prompt and 5 s
    at the final key wait in a real terminal (tmux), from /proc/<pid>/stat
    (utime + stime) and, finer, /proc/<pid>/schedstat.
It prints one table. Standard library only; needs cmake, ninja, a C++
compiler, tmux and the encoder (msk144code).

Usage: bench/run.py [--runs N] [--message TEXT] [--binary PATH]
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WAIT_LIMIT_MS = 10.0
RATIO_LIMIT = 1.10
BUILTIN_RATIO_LIMIT = 1.20
TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")


def build_tool():
    build = ROOT / "build-bench"
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DSYMPACKER_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--target", "sympacker"],
                   check=True, stdout=subprocess.DEVNULL)
    return build / "sympacker"


def build_bare_launcher():
    out = ROOT / "build-bench" / "bare_launcher"
    out.parent.mkdir(exist_ok=True)
    subprocess.run(["c++", "-O2", "-static", "-o", str(out), str(ROOT / "bench" / "bare_launcher.cpp")],
                   check=True)
    return out


def installed_copies(programs, directory):
    """Copies of the programs, run as installed ones are.

    A program straight from the linker starts about 0.2 ms slower here than
    a copy of it (measured, both on ext4): its pages sit in the page cache
    in the small pieces the linker wrote them in, and each costs its own
    fault. An installed program is written whole (or read from the disk)."""
    copies = []
    for program in programs:
        copy = directory / program.name
        shutil.copyfile(program, copy)
        copy.chmod(0o755)
        copies.append(copy)
    return copies


def timed_run(argv, cwd, stdout, env=None):
    """Wall time in ms and the rusage of one child run, as a user starts it.

    The disk is settled first: an fsync also writes out what earlier runs
    left dirty in the same directory and inode blocks (measured on ext4),
    so without it a run that syncs pays for whichever run came before it."""
    os.sync()
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.DEVNULL, start_new_session=True, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    proc.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, proc.returncode, usage


def machine():
    model = "unknown CPU"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    return f"{os.cpu_count()} CPUs (nproc), {model}, Linux {platform.release()}"


def measure_runs(tool, launcher, encoder, message, runs, work):
    tool_ms, least_ms, encoder_ms, true_ms, floor_ms = [], [], [], [], []
    builtin_ms, durable_ms = [], []
    durable = work / "durable.inc"
    builtin_env = dict(os.environ, SYMPACKER_ENCODER="builtin")
    tool_rss, encoder_rss = [], []
    include = work / "MSK144SYMBS.INC"
    listing = work / "MSK144TEMP.TXT"

    # Each floor is started as the run it is set against is, with the same
    # environment: a start with an environment of its own costs this script
    # about 0.05 ms more than one that inherits it (measured).
    def durable_replace(env=None):
        d, dcode, _ = timed_run([str(launcher), "--durable-replace", str(durable)], work,
                                subprocess.DEVNULL, env=env)
        if dcode != 0:
            sys.exit(f"bench: the durable replacement failed (exit code {dcode})")
        durable.unlink()
        return d

    # The runs with the encoder first. Whatever runs right after the
    # encoder's big process is slower (measured: about 0.2 ms here), so the
    # built-in run and its floor are measured apart, below.
    for i in range(runs + 1):
        if include.exists():
            include.unlink()
        t, code, usage = timed_run([str(tool), *message.split(" ")], work, subprocess.DEVNULL)
        if code != 0 or not include.exists() or include.stat().st_size != 339 + len(message):
            sys.exit(f"bench: the tool's run failed (exit code {code}); nothing measured")
        # The least cost: the encoder writing its listing, then one process
        # that replaces the include file durably, as the tool does after it.
        with open(listing, "wb") as out:
            e, ecode, eusage = timed_run([encoder, message], work, out)
        if ecode != 0:
            sys.exit(f"bench: the encoder failed (exit code {ecode})")
        listing.unlink()
        w = durable_replace()
        # The floor for any tool that runs the encoder as its child.
        f, fcode, _ = timed_run([str(launcher), encoder, message, str(listing)], work,
                                subprocess.DEVNULL)
        if fcode != 0:
            sys.exit(f"bench: the bare launcher failed (exit code {fcode})")
        listing.unlink()
        if i == 0:
            continue  # warm-up: caches, page tables
        tool_ms.append(t)
        encoder_ms.append(e)
        least_ms.append(e + w)
        floor_ms.append(f)
        tool_rss.append(usage.ru_maxrss)
        encoder_rss.append(eusage.ru_maxrss)

    def builtin_run():
        include.unlink(missing_ok=True)
        b, bcode, _ = timed_run([str(tool), *message.split(" ")], work, subprocess.DEVNULL,
                                env=builtin_env)
        if bcode != 0 or not include.exists() or listing.exists():
            sys.exit(f"bench: the run with the built-in encoder failed (exit code {bcode})")
        return b

    # The built-in run and its floor take turns at coming first; they are
    # short, and five times as many of them keep the median steady.
    for i in range(5 * runs + 1):
        if i % 2:
            b = builtin_run()
            d = durable_replace(builtin_env)
        else:
            d = durable_replace(builtin_env)
            b = builtin_run()
        z, _, _ = timed_run(["/bin/true"], work, subprocess.DEVNULL)
        if i == 0:
            continue
        builtin_ms.append(b)
        durable_ms.append(d)
        true_ms.append(z)
    return (tool_ms, least_ms, encoder_ms, true_ms, floor_ms, builtin_ms, durable_ms,
            max(tool_rss), max(encoder_rss))


def cpu_of(pid):
    """utime + stime in ms (clock ticks), run time in ms (ns clock), wake-ups."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime: fields 14 and 15
    try:
        exact = int(Path(f"/proc/{pid}/schedstat").read_text().split()[0]) / 1e6
    except (OSError, ValueError, IndexError):
        exact = float("nan")
    switches = 0
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
            switches += int(line.split()[1])
    return ticks * TICK_MS, exact, switches


def vm_hwm_kb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


class Tmux:
    def __init__(self, directory):
        self.tmux = shutil.which("tmux")
        if not self.tmux:
            sys.exit("bench: tmux is needed for the waiting measurements")
        self.socket = str(directory / "tmux.sock")

    def __call__(self, *args):
        return subprocess.run([self.tmux, "-S", self.socket, *args], check=True,
                              stdout=subprocess.PIPE, text=True, timeout=20).stdout

    def screen(self):
        return self("capture-pane", "-p", "-t", "bench")

    def wait_for(self, text, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.screen():
                return
            time.sleep(0.05)
        sys.exit(f"bench: {text!r} did not show in the terminal:\n{self.screen()}")


def measure_waits(tool, message, work, seconds=5.0):
    """CPU used while sitting at the prompt and at the final key wait."""
    term = Tmux(work)
    term("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-s", "bench",
         "-c", str(work), f"exec {tool}")
    try:
        term("set-option", "-t", "bench", "remain-on-exit", "on")
        pid = int(term("display-message", "-p", "-t", "bench", "#{pane_pid}").strip())
        term.wait_for("Message")
        time.sleep(0.2)  # let the start-up work end
        before = cpu_of(pid)
        time.sleep(seconds)
        after = cpu_of(pid)
        prompt = [a - b for a, b in zip(after, before)]

        term("send-keys", "-t", "bench", "-l", message)
        term("send-keys", "-t", "bench", "Enter")
        term.wait_for("Any key to exit")
        time.sleep(0.2)
        before = cpu_of(pid)
        time.sleep(seconds)
        after = cpu_of(pid)
        final = [a - b for a, b in zip(after, before)]
        hwm = vm_hwm_kb(pid)
        term("send-keys", "-t", "bench", "x")
        deadline = time.monotonic() + 10
        while Path(f"/proc/{pid}").exists() and time.monotonic() < deadline:
            status = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
            if status == "Z":
                break
            time.sleep(0.05)
        return prompt, final, hwm
    finally:
        subprocess.run([term.tmux, "-S", term.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30, help="runs of each (at least 20)")
    parser.add_argument("--message", default="CQ K1ABC FN42")
    parser.add_argument("--binary", help="the tool to measure (default: built in build-bench)")
    args = parser.parse_args()
    if args.runs < 20:
        parser.error("--runs: at least 20")
    # The tool passes up to the 37 characters msk144code reads; the include
    # file's header names the message whole (its size is checked).
    if len(args.message) > 37 or not args.message:
        parser.error("--message: 1 to 37 characters, so that the tool takes it whole")

    encoder = shutil.which("msk144code")
    if not encoder:
        sys.exit("bench: the encoder msk144code is not on PATH")
    tool = Path(args.binary).resolve() if args.binary else build_tool()
    launcher = build_bare_launcher()

    with tempfile.TemporaryDirectory(prefix="sympacker-bench-") as tmp:
        work = Path(tmp) / "work"
        work.mkdir()
        tool, launcher = installed_copies([tool, launcher], Path(tmp))
        message = args.message.upper()
        (tool_ms, least_ms, encoder_ms, true_ms, floor_ms, builtin_ms, durable_ms, tool_rss,
         encoder_rss) = measure_runs(tool, launcher, encoder, message, args.runs, work)
        prompt, final, hwm = measure_waits(tool, message, work)

    med = statistics.median
    ratio = med(tool_ms) / med(least_ms)
    builtin_ratio = med(builtin_ms) / med(durable_ms)
    verdict = lambda ok: "ok" if ok else "OVER"
    rows = [
        ("whole run of the tool, median wall time", f"{med(tool_ms):.2f} ms", ""),
        ("least cost: encoder + durable replace", f"{med(least_ms):.2f} ms", ""),
        ("  encoder alone, median", f"{med(encoder_ms):.2f} ms", ""),
        ("  /bin/true alone, median", f"{med(true_ms):.2f} ms", ""),
        ("ratio tool / least cost", f"{ratio:.3f}",
         f"limit {RATIO_LIMIT:.2f}: {verdict(ratio <= RATIO_LIMIT)}"),
        ("bare launcher running the encoder", f"{med(floor_ms):.2f} ms",
         f"{med(floor_ms) / med(least_ms):.3f} of the least cost"),
        ("ratio tool / bare launcher", f"{med(tool_ms) / med(floor_ms):.3f}",
         "what the tool's own work adds"),
        ("whole run, built-in encoder, median", f"{med(builtin_ms):.2f} ms", ""),
        ("floor: one process, one durable replace", f"{med(durable_ms):.2f} ms",
         f"{med(durable_ms) / med(true_ms):.3f} of /bin/true"),
        ("ratio built-in run / its floor", f"{builtin_ratio:.3f}",
         f"limit {BUILTIN_RATIO_LIMIT:.2f}: {verdict(builtin_ratio <= BUILTIN_RATIO_LIMIT)}"),
        ("tool's own peak memory (VmHWM)", f"{hwm / 1024:.1f} MiB", ""),
        ("peak memory of its run, encoder incl.", f"{tool_rss / 1024:.1f} MiB",
         f"encoder alone {encoder_rss / 1024:.1f} MiB"),
        ("CPU at the prompt, 5 s (utime+stime)", f"{prompt[0]:.0f} ms",
         f"limit {WAIT_LIMIT_MS:.0f} ms: {verdict(prompt[0] < WAIT_LIMIT_MS)}; "
         f"run time {prompt[1]:.3f} ms, {prompt[2]} wake-ups"),
        ("CPU at the final key wait, 5 s", f"{final[0]:.0f} ms",
         f"limit {WAIT_LIMIT_MS:.0f} ms: {verdict(final[0] < WAIT_LIMIT_MS)}; "
         f"run time {final[1]:.3f} ms, {final[2]} wake-ups"),
    ]
    print(f"sympacker benchmark: message \"{message}\", encoder {encoder}, "
          f"{args.runs} runs of each")
    print(f"machine: {machine()}")
    width = max(len(r[0]) for r in rows)
    vwidth = max(len(r[1]) for r in rows)
    print(f"| {'measure'.ljust(width)} | {'value'.rjust(vwidth)} | note |")
    print(f"|{'-' * (width + 2)}|{'-' * (vwidth + 1)}:|------|")
    for name, value, note in rows:
        print(f"| {name.ljust(width)} | {value.rjust(vwidth)} | {note} |")
    ok = (ratio <= RATIO_LIMIT and builtin_ratio <= BUILTIN_RATIO_LIMIT
          and prompt[0] < WAIT_LIMIT_MS and final[0] < WAIT_LIMIT_MS)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
