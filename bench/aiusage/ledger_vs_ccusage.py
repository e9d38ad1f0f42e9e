#!/usr/bin/env python3
"""Speed and memory of one cold ledger scan against ccusage over the same made-up transcript tree.

ledger_vs_ccusage.py SCANNER NODE_PREFIX [--mib 200]
  SCANNER      the kestrova-ledger-scan binary (build it in a release configuration for real figures)
  NODE_PREFIX  the folder where "npm install --prefix NODE_PREFIX ccusage@17.2.1" put ccusage

Each tool runs as a child; its wall time and peak RSS come from wait4. The token totals of both must be
equal. Prints "ratio time" and "ratio memory" (ccusage over the ledger) and the ledger's idle rescan.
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


def run_child(argv, env=None):
    out = tempfile.TemporaryFile()
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed with status %d" % (argv[0], proc.returncode))
    out.seek(0)
    return wall, usage.ru_maxrss * 1024, out.read().decode()


def ccusage_totals(text):
    data = json.loads(text)
    t = data.get("totals", {})
    return {"inputTokens": t.get("inputTokens", 0), "outputTokens": t.get("outputTokens", 0),
            "cacheReadTokens": t.get("cacheReadTokens", 0), "cacheCreationTokens": t.get("cacheCreationTokens", 0)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scanner")
    parser.add_argument("node_prefix")
    parser.add_argument("--mib", type=float, default=200)
    args = parser.parse_args()
    if not shutil.which("node") or not shutil.which("npm"):
        print("Node.js and npm are missing: the comparison with ccusage is skipped.")
        return 0
    ccusage = os.path.join(args.node_prefix, "node_modules", ".bin", "ccusage")
    if not os.path.exists(ccusage):
        subprocess.run(["npm", "install", "--silent", "--prefix", args.node_prefix, "ccusage@17.2.1"], check=True)

    with tempfile.TemporaryDirectory() as root:
        reference = make_transcripts.Writer(root, int(args.mib * 1024 * 1024), 1, 40).run()
        print("corpus: %.1f MiB, %d turns, %d garbage lines" % (reference["bytes"] / 1048576, reference["turns"],
                                                                 reference["garbageLines"]))
        lt, lm, lout = run_child([args.scanner, os.path.join(root, "projects")])
        ledger = json.loads(lout)
        env = dict(os.environ, CLAUDE_CONFIG_DIR=root)
        ct, cm, cout = run_child(["node", ccusage, "daily", "--json", "--offline"], env=env)
        other = ccusage_totals(cout)
        keys = ["inputTokens", "outputTokens", "cacheReadTokens", "cacheCreationTokens"]
        for k in keys:
            print("%-20s ledger %12d  ccusage %12d  reference %12d" % (k, ledger[k], other[k], reference[k]))
        if any(ledger[k] != other[k] for k in keys):
            print("the totals differ")
            return 1
        print("ledger  %.2f s, %.1f MiB peak" % (lt, lm / 1048576))
        print("ccusage %.2f s, %.1f MiB peak" % (ct, cm / 1048576))
        print("ratio time %.1f" % (ct / lt))
        print("ratio memory %.1f" % (cm / lm))
        _, _, idle = run_child([args.scanner, os.path.join(root, "projects"), "--idle-rescan"])
        print("idle rescan %d ms" % json.loads(idle)["idleRescanMs"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
