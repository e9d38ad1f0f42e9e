#!/usr/bin/env bash
# Builds the transcript line fuzzer with clang (libFuzzer, ASan, UBSan) and runs it, one minute by default.
# Not part of `make test`. Usage: tools/fuzz/run.sh [seconds] [work folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
work=${2:-$root/build/fuzz}
command -v clang++ >/dev/null || { echo "clang++ is not installed; the fuzzer needs it" >&2; exit 1; }
mkdir -p "$work/corpus"
# Seeds: each line of the parser's fixtures on its own.
i=0
for f in "$root"/tests/fixtures/aiusage/*.jsonl; do
  while IFS= read -r line; do
    printf '%s' "$line" > "$work/corpus/seed-$i"; i=$((i + 1))
  done < "$f"
done
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fPIC \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/transcript_line_fuzz.cpp" "$root/src/aiusage/TranscriptParser.cpp" "$root/src/core/Iso8601.cpp" \
  $(pkg-config --libs Qt6Core) -lsimdjson -o "$work/transcript_line_fuzz"
cd "$work"
./transcript_line_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 corpus
