#!/usr/bin/env python3
"""Opens and closes many loopback TCP connections in cycles while sampling another process's memory.

    loopback_churn.py PID [--cycles 4] [--connections 6000] [--hold 30] [--after 60] [--settle 0]

Each cycle opens --connections connections to a listener of its own on 127.0.0.1 (twice as many sockets),
holds them --hold seconds, closes them all and watches --after seconds more. Prints, in MiB, the process's
resident memory before the first cycle, each cycle's peak (from the opening until 5 s after the close) and
its resident memory --after seconds after the close, with its threads and open files, then whether every
after-close figure is within 15 MiB of the start and whether the peak stayed level between cycles.
"""
import argparse
import os
import resource
import socket
import sys
import threading
import time


def sample(pid):
    rss = threads = -1
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) / 1024
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    return rss, threads, len(os.listdir(f"/proc/{pid}/fd"))


class Sampler(threading.Thread):
    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.done = pid, [], False

    def run(self):
        while not self.done:
            try:
                self.samples.append((time.monotonic(),) + sample(self.pid))
            except OSError:
                return
            time.sleep(0.1)

    def peak(self, since, until):
        return max((s[1] for s in self.samples if since <= s[0] <= until), default=-1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pid", type=int)
    p.add_argument("--cycles", type=int, default=4)
    p.add_argument("--connections", type=int, default=6000)
    p.add_argument("--hold", type=float, default=30)
    p.add_argument("--after", type=float, default=60)
    p.add_argument("--settle", type=float, default=0)
    a = p.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if hard < 2 * a.connections + 64:
        sys.exit(f"needs {2 * a.connections + 64} open files; the hard limit is {hard}")

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4096)
    accepted = []

    def accept():
        while True:
            try:
                accepted.append(listener.accept()[0])
            except OSError:
                return

    threading.Thread(target=accept, daemon=True).start()
    sampler = Sampler(a.pid)
    sampler.start()
    time.sleep(a.settle)
    start = sample(a.pid)
    rows = [("start", start[0], start[1], start[2])]
    afters, peaks = [], []
    for cycle in range(1, a.cycles + 1):
        opened_at = time.monotonic()
        clients = [socket.create_connection(listener.getsockname()) for _ in range(a.connections)]
        while len(accepted) < a.connections:
            time.sleep(0.05)
        time.sleep(a.hold)
        closed_at = time.monotonic()
        for s in clients + accepted:
            s.close()
        clients.clear()
        accepted.clear()
        time.sleep(a.after)
        after = sample(a.pid)
        peaks.append(sampler.peak(opened_at, closed_at + 5))
        afters.append(after[0])
        rows.append((f"cycle {cycle} peak", peaks[-1], "", ""))
        rows.append((f"cycle {cycle} {a.after:.0f} s after close", after[0], after[1], after[2]))
        print(f"cycle {cycle}: peak {peaks[-1]:.0f} MiB, after {after[0]:.0f} MiB", file=sys.stderr, flush=True)
    sampler.done = True
    print(f"{a.connections} loopback connections, {a.cycles} cycles ({a.hold:.0f} s held, {a.after:.0f} s after)")
    print(f"{'point':<28} {'RSS MiB':>8} {'threads':>8} {'fds':>6}")
    for name, rss, threads, fds in rows:
        print(f"{name:<28} {rss:>8.0f} {threads!s:>8} {fds!s:>6}")
    worst = max(afters) - start[0]
    growth = max(peaks[1:], default=peaks[0]) - peaks[0]
    print(f"after close: at most {worst:+.0f} MiB from the start ({'within' if worst <= 15 else 'NOT within'} 15 MiB)")
    print(f"peak: {' -> '.join(f'{x:.0f}' for x in peaks)} MiB, growth {growth:+.0f} MiB after the first cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
