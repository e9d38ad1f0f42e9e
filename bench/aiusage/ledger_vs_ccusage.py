#!/usr/bin/env python3
"""Speed and memory of one cold ledger scan against ccusage over the same made-up transcript tree.

ledger_vs_ccusage.py SCANNER NODE_PREFIX [--mib 200] [--runs 3] [--tree DIR]
  SCANNER      the kestrova-ledger-scan binary (build it in a release configuration for real figures)
  NODE_PREFIX  the folder where "npm install --prefix NODE_PREFIX ccusage@17.2.1" put ccusage
  --runs       runs of each tool, taken in turns so that a change in the machine's load hits both; the
               median of each is compared
  --tree       use (or, when missing, write) the tree in DIR rather than a temporary one

Each tool runs as a child; its wall time is taken around it and its peak RSS comes from GNU time (or,
without it, from wait4). The token totals of both must be
equal. Prints "ratio time" and "ratio memory" (ccusage over the ledger), the ledger's peak on an empty
tree (what the process costs before it reads anything) and the ledger's idle rescan.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_transcripts  # noqa: E402


TIME = "/usr/bin/time"


def run_child(argv, env=None):
    """Wall seconds, peak RSS in bytes and standard output of one run of argv.

    The peak comes from GNU time when it is there: a child of this script starts with the script's own
    resident set as its high-water mark (the kernel keeps it across exec), which hides a peak below this
    interpreter's own. Without it, wait4's figure is used, with that floor."""
    out = tempfile.TemporaryFile()
    peak_file = tempfile.NamedTemporaryFile(mode="r", suffix=".rss")
    timed = os.access(TIME, os.X_OK)
    full = [TIME, "-f", "%M", "-o", peak_file.name] + argv if timed else argv
    start = time.monotonic()
    proc = subprocess.Popen(full, stdout=out, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed with status %d" % (argv[0], proc.returncode))
    peak = usage.ru_maxrss * 1024
    if timed:
        lines = [l for l in peak_file.read().split() if l.isdigit()]
        peak = int(lines[-1]) * 1024
    out.seek(0)
    return wall, peak, out.read().decode()


def ccusage_totals(text):
    data = json.loads(text)
    t = data.get("totals", {})
    return {"inputTokens": t.get("inputTokens", 0), "outputTokens": t.get("outputTokens", 0),
            "cacheReadTokens": t.get("cacheReadTokens", 0), "cacheCreationTokens": t.get("cacheCreationTokens", 0)}


def load():
    try:
        with open("/proc/loadavg") as f:
            return f.read().split()[0]
    except OSError:
        return "?"


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def compare(args, ccusage, root, reference):
    print("corpus: %.1f MiB, %d turns, %d garbage lines" % (reference["bytes"] / 1048576, reference["turns"],
                                                             reference["garbageLines"]))
    print("machine: %d processors, load %s at the start" % (os.cpu_count() or 0, load()))
    projects = os.path.join(root, "projects")
    env = dict(os.environ, CLAUDE_CONFIG_DIR=root)
    keys = ["inputTokens", "outputTokens", "cacheReadTokens", "cacheCreationTokens"]
    runs = {"ledger": [], "ccusage": []}
    for n in range(args.runs):
        lt, lm, lout = run_child([args.scanner, projects])
        ct, cm, cout = run_child(["node", ccusage, "daily", "--json", "--offline"], env=env)
        ledger, other = json.loads(lout), ccusage_totals(cout)
        runs["ledger"].append((lt, lm))
        runs["ccusage"].append((ct, cm))
        print("run %d: ledger %.3f s %.1f MiB, ccusage %.2f s %.1f MiB" % (n + 1, lt, lm / 1048576, ct, cm / 1048576))
        if n == 0:
            for k in keys:
                print("%-20s ledger %12d  ccusage %12d  reference %12d" % (k, ledger[k], other[k], reference.get(k, ledger[k])))
        if any(ledger[k] != other[k] for k in keys) or any(k in reference and ledger[k] != reference[k] for k in keys):
            print("the totals differ")
            return 1
    print("machine: load %s at the end" % load())
    lt, lm = median([t for t, _ in runs["ledger"]]), median([m for _, m in runs["ledger"]])
    ct, cm = median([t for t, _ in runs["ccusage"]]), median([m for _, m in runs["ccusage"]])
    with tempfile.TemporaryDirectory() as empty:
        os.makedirs(os.path.join(empty, "projects"))
        _, base, _ = run_child([args.scanner, os.path.join(empty, "projects")])
    print("ledger  %.3f s, %.1f MiB peak (median of %d; %.1f MiB on an empty tree)" % (lt, lm / 1048576, args.runs,
                                                                                     base / 1048576))
    print("ccusage %.2f s, %.1f MiB peak (median of %d)" % (ct, cm / 1048576, args.runs))
    print("ratio time %.1f" % (ct / lt))
    print("ratio memory %.1f" % (cm / lm))
    _, _, idle = run_child([args.scanner, projects, "--idle-rescan"])
    print("idle rescan %d ms" % json.loads(idle)["idleRescanMs"])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scanner")
    parser.add_argument("node_prefix")
    parser.add_argument("--mib", type=float, default=200)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tree")
    args = parser.parse_args()
    if not shutil.which("node") or not shutil.which("npm"):
        print("Node.js and npm are missing: the comparison with ccusage is skipped.")
        return 0
    ccusage = os.path.join(args.node_prefix, "node_modules", ".bin", "ccusage")
    if not os.path.exists(ccusage):
        subprocess.run(["npm", "install", "--silent", "--prefix", args.node_prefix, "ccusage@17.2.1"], check=True)

    if args.tree:
        reference_file = os.path.join(args.tree, "reference.json")
        if not os.path.exists(reference_file):
            reference = make_transcripts.Writer(args.tree, int(args.mib * 1024 * 1024), 1, 40).run()
            with open(reference_file, "w") as f:
                json.dump(reference, f)
        with open(reference_file) as f:
            return compare(args, ccusage, args.tree, json.load(f))
    with tempfile.TemporaryDirectory() as root:
        reference = make_transcripts.Writer(root, int(args.mib * 1024 * 1024), 1, 40).run()
        return compare(args, ccusage, root, reference)


if __name__ == "__main__":
    sys.exit(main())
