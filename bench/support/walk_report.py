#!/usr/bin/env python3
"""Summarises a section walk: proc_sampler.py's samples and the walk's round starts.

    walk_report.py SAMPLES.csv ROUNDS.txt [--warmup MINUTES] [--fd-limit N]
"""
import argparse
import csv
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("samples")
    p.add_argument("rounds")
    p.add_argument("--warmup", type=float, default=10)
    p.add_argument("--fd-limit", type=int, default=256)
    a = p.parse_args()
    with open(a.samples) as f:
        # Samples of an older sampler have no anonymous figure: -1.
        rows = [(float(r["seconds"]), int(r["rss_kib"]) / 1024, int(r["hwm_kib"]) / 1024, int(r["threads"]),
                 int(r["fds"]), int(r.get("anon_kib") or -1024) / 1024) for r in csv.DictReader(f)]
    rows = [r for r in rows if r[1] >= 0]  # the last reads of a process that was ending
    if not rows:
        sys.exit("no samples")
    start = rows[0][0]
    rounds = []
    with open(a.rounds) as f:
        for line in f:
            n, t = line.split()[:2]
            rounds.append((int(n), float(t)))

    def at(t):  # the first sample at or after t
        return next((r for r in rows if r[0] >= t), rows[-1])

    print(f"{len(rows)} samples over {(rows[-1][0] - start) / 60:.1f} min, {len(rounds)} rounds")
    print(f"{'round':>5} {'min':>6} {'RSS MiB':>8} {'anon MiB':>9} {'threads':>8} {'fds':>5}")
    for n, t in rounds:
        r = at(t)
        print(f"{n:>5} {(t - start) / 60:>6.1f} {r[1]:>8.1f} {r[5]:>9.1f} {r[3]:>8} {r[4]:>5}")
    later = [r for r in rows if r[0] - start >= a.warmup * 60]
    late_rounds = [at(t)[1] for _, t in rounds if t - start >= a.warmup * 60]
    print(f"per minute (min..max): RSS MiB, threads, fds")
    minute = 0
    while True:
        chunk = [r for r in rows if minute * 60 <= r[0] - start < (minute + 1) * 60]
        if not chunk:
            break
        print(f"  {minute:>3}: {min(r[1] for r in chunk):6.1f}..{max(r[1] for r in chunk):6.1f}"
              f"  {min(r[3] for r in chunk):>3}..{max(r[3] for r in chunk):<3}"
              f"  {min(r[4] for r in chunk):>4}..{max(r[4] for r in chunk):<4}")
        minute += 1
    if later:
        print(f"after {a.warmup:.0f} min: RSS {min(r[1] for r in later):.1f}..{max(r[1] for r in later):.1f} MiB"
              f" (all samples), threads {min(r[3] for r in later)}..{max(r[3] for r in later)}")
    if len(late_rounds) >= 2:
        spread = max(late_rounds) - min(late_rounds)
        print(f"round starts after {a.warmup:.0f} min: {min(late_rounds):.1f}..{max(late_rounds):.1f} MiB, spread"
              f" {spread:.1f} MiB ({'flat' if spread <= 10 else 'NOT flat'} within 10 MiB)")
        late_anon = [at(t)[5] for _, t in rounds if t - start >= a.warmup * 60]
        if min(late_anon) >= 0:
            spread = max(late_anon) - min(late_anon)
            print(f"  anonymous part: {min(late_anon):.1f}..{max(late_anon):.1f} MiB, spread {spread:.1f} MiB"
                  f" ({'flat' if spread <= 10 else 'NOT flat'} within 10 MiB)")
    top = max(rows, key=lambda r: r[4])
    print(f"open files: at most {top[4]} (at {(top[0] - start) / 60:.1f} min)"
          f" ({'never above' if top[4] <= a.fd_limit else 'ABOVE'} {a.fd_limit}); VmHWM {max(r[2] for r in rows):.0f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
