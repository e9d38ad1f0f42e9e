#!/usr/bin/env python3
"""Writes a made-up transcript tree shaped like the agent's projects folder, and its reference totals.

make_transcripts.py ROOT [--mib N] [--seed S] [--projects P]
    writes ROOT/projects/<project>/<session>.jsonl (and <session>/subagents/*.jsonl) and prints the
    reference totals (every message counted once) as JSON.
make_transcripts.py --check SCANNER
    writes a small tree in a temporary folder, runs SCANNER on it and fails unless its totals equal the
    reference.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import uuid

# Cut JSON, bytes that are not UTF-8, a bare array: each mentions usage, so the scan tries and counts it.
GARBAGE = (b'{"type":"assistant","message":{"usage":{"input_tok',
           b'{"type":"assistant","usage":"\xff\xfe broken"}',
           b'[{"usage":{"input_tokens":5}}]')
MODELS = ["claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5-20251001"]


class Writer:
    def __init__(self, root, target_bytes, seed, projects):
        self.rng = random.Random(seed)
        self.root = os.path.join(root, "projects")
        self.target = target_bytes
        self.projects = projects
        self.written = 0
        self.totals = {"inputTokens": 0, "outputTokens": 0, "cacheReadTokens": 0, "cacheCreationTokens": 0,
                       "turns": 0}
        self.garbage = 0
        self.sessions = []  # (path, lines) of finished sessions, for resumed copies
        self.message = 0

    def stamp(self):
        day = self.rng.randint(1, 28)
        return "2025-10-%02dT%02d:%02d:%02d.%03dZ" % (day, self.rng.randint(0, 23), self.rng.randint(0, 59),
                                                     self.rng.randint(0, 59), self.rng.randint(0, 999))

    def user_line(self, cwd, session):
        text = "x" * self.rng.randint(200, 4000)
        if self.rng.random() < 0.3:
            text += " the usage of this function is shown above"
        return json.dumps({"type": "user", "sessionId": session, "cwd": cwd, "timestamp": self.stamp(),
                           "message": {"role": "user", "content": [{"type": "tool_result", "content": text}]}})

    def assistant_lines(self, cwd, session):
        self.message += 1
        five = self.rng.randint(0, 5000)
        hour = self.rng.randint(0, 2000) if self.rng.random() < 0.3 else 0
        usage = {"input_tokens": self.rng.randint(1, 3000), "output_tokens": self.rng.randint(1, 2000),
                 "cache_read_input_tokens": self.rng.randint(0, 90000),
                 "cache_creation_input_tokens": five + hour,
                 "cache_creation": {"ephemeral_5m_input_tokens": five, "ephemeral_1h_input_tokens": hour}}
        ids = {"mid": "msg_%08d" % self.message, "rid": "req_%08d" % self.message}
        stamp = self.stamp()
        model = self.rng.choice(MODELS)
        lines = []
        for block in range(self.rng.randint(1, 3)):
            content = [{"type": "text", "text": "y" * self.rng.randint(20, 600)}]
            lines.append(json.dumps({
                "type": "assistant", "sessionId": session, "cwd": cwd, "timestamp": stamp,
                "requestId": ids["rid"],
                "message": {"id": ids["mid"], "model": model, "role": "assistant", "content": content,
                            "usage": usage}}))
        t = self.totals
        t["inputTokens"] += usage["input_tokens"]
        t["outputTokens"] += usage["output_tokens"]
        t["cacheReadTokens"] += usage["cache_read_input_tokens"]
        t["cacheCreationTokens"] += usage["cache_creation_input_tokens"]
        t["turns"] += 1
        return lines

    def garbage_line(self):
        self.garbage += 1
        return GARBAGE[self.rng.randint(0, len(GARBAGE) - 1)]

    def session(self, folder, cwd, name, resumed_from=None):
        path = os.path.join(folder, name + ".jsonl")
        lines = []
        if resumed_from is not None:
            lines.extend(resumed_from)
            # A copied garbage line is read, and found unreadable, again.
            self.garbage += sum(1 for l in resumed_from if l in GARBAGE)
        for _ in range(self.rng.randint(20, 200)):
            if self.rng.random() < 0.55:
                lines.append(self.user_line(cwd, name).encode())
            else:
                lines.extend(l.encode() for l in self.assistant_lines(cwd, name))
            if self.rng.random() < 0.01 and self.garbage < 400:
                lines.append(self.garbage_line())
        data = b"\n".join(lines) + b"\n"
        with open(path, "wb") as f:
            f.write(data)
        self.written += len(data)
        return lines

    def run(self):
        folders = []
        for p in range(self.projects):
            cwd = "/home/dev/work/project-%02d" % p
            folder = os.path.join(self.root, cwd.replace("/", "-"))
            os.makedirs(folder, exist_ok=True)
            folders.append((folder, cwd))
        while self.written < self.target:
            folder, cwd = self.rng.choice(folders)
            name = str(uuid.UUID(int=self.rng.getrandbits(128)))
            earlier = None
            if self.sessions and self.rng.random() < 0.1:
                earlier = self.rng.choice(self.sessions)[: self.rng.randint(1, 40)]
            lines = self.session(folder, cwd, name, earlier)
            self.sessions.append(lines)
            if len(self.sessions) > 50:
                self.sessions.pop(0)
            if self.rng.random() < 0.15:
                sub = os.path.join(folder, name, "subagents")
                os.makedirs(sub, exist_ok=True)
                self.session(sub, cwd, "agent-%08x" % self.rng.getrandbits(32))
        return dict(self.totals, garbageLines=self.garbage, bytes=self.written)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?")
    parser.add_argument("--mib", type=float, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--projects", type=int, default=40)
    parser.add_argument("--check")
    args = parser.parse_args()
    if args.check:
        with tempfile.TemporaryDirectory() as root:
            reference = Writer(root, int(1.5 * 1024 * 1024), 3, 40).run()
            out = subprocess.run([args.check, os.path.join(root, "projects")], check=True,
                                 capture_output=True, text=True).stdout
            got = json.loads(out)
            keys = ["inputTokens", "outputTokens", "cacheReadTokens", "cacheCreationTokens", "turns"]
            diff = {k: (got[k], reference[k]) for k in keys if got[k] != reference[k]}
            if diff or got["unreadableLines"] != reference["garbageLines"]:
                print("scanner %s\nreference %s" % (out.strip(), json.dumps(reference)), file=sys.stderr)
                return 1
            print("totals equal the reference: %s" % out.strip())
            return 0
    if not args.root:
        parser.error("ROOT is needed")
    print(json.dumps(Writer(args.root, int(args.mib * 1024 * 1024), args.seed, args.projects).run()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
