#!/usr/bin/env python3
"""Samples one process's resident memory, threads and open files from /proc every interval.

    proc_sampler.py PID OUT.csv [--interval 0.1] [--fd-limit 256] [--dump-dir DIR]

Writes "seconds (CLOCK_MONOTONIC),rss_kib,hwm_kib,threads,fds,anon_kib" lines until the process ends or SIGTERM
comes. anon_kib is the anonymous part of the resident memory (heap, stacks): unlike the mapped files' pages, the
kernel cannot take it back under memory pressure without swap, so it shows the program's own growth. When the open
files pass --fd-limit, the descriptor list (each fd and its target) is written to DIR/fds-<seconds>.txt (the same clock),
at most once a second, so that a burst shows what it held.
"""
import argparse
import os
import signal
import sys
import time


def status(pid):
    rss = hwm = threads = anon = -1
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                anon = int(line.split()[1])
            elif line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            elif line.startswith("VmHWM:"):
                hwm = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    return rss, hwm, threads, anon


def dump(pid, path):
    with open(path, "w") as out:
        for fd in sorted(os.listdir(f"/proc/{pid}/fd"), key=int):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                target = "?"
            out.write(f"{fd} {target}\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pid", type=int)
    p.add_argument("out")
    p.add_argument("--interval", type=float, default=0.1)
    p.add_argument("--fd-limit", type=int, default=256)
    p.add_argument("--dump-dir")
    a = p.parse_args()
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    last_dump = -10.0
    with open(a.out, "w", buffering=1) as out:
        out.write("seconds,rss_kib,hwm_kib,threads,fds,anon_kib\n")
        while not stop:
            t = time.monotonic()
            try:
                rss, hwm, threads, anon = status(a.pid)
                fds = len(os.listdir(f"/proc/{a.pid}/fd"))
            except (FileNotFoundError, ProcessLookupError):
                break
            if rss < 0:  # ending: its memory is gone from status
                break
            out.write(f"{t:.2f},{rss},{hwm},{threads},{fds},{anon}\n")
            if a.dump_dir and fds > a.fd_limit and t - last_dump >= 1.0:
                last_dump = t
                try:
                    dump(a.pid, os.path.join(a.dump_dir, f"fds-{t:08.1f}.txt"))
                except OSError:
                    pass
            time.sleep(max(0.0, a.interval - (time.monotonic() - t)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
