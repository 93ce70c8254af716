#!/usr/bin/env bash
# Builds and runs the benchmarks, printing Google Benchmark's JSON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake --preset release >/dev/null
cmake --build --preset release >&2
for b in build/release/bench/*_bench; do
  [ -x "$b" ] || continue
  "$b" --benchmark_format=json
done
