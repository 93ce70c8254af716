#!/usr/bin/env bash
# The start-up and speed figures in one report (a measurement, not a test:
# nothing here passes or fails on a number). Prints one JSON line per part:
#
#   web        the browser build as a phone on 4G meets it: first menu frame
#              (CPU slowed 4x, 1.5 MB/s), a repeat visit from the offline
#              cache, the sharp canvas's cost per frame, download sizes
#              (raw, gzip, brotli)                    (scripts/web.sh phone)
#   desktop    first menu frame against a bare SDL window in the same run,
#              with SDL's default renderer (OpenGL here) and with its
#              software renderer over XShm             (scripts/startup.sh)
#   save       the store's write on the game thread, bursts of 4 writes,
#              median, p99 and worst, beside the p99 of one bare page
#              appended after the same pauses          (bench/prefs_bench)
#   headless   free play under the autopilot, times real time, beside the same
#              game with nobody steering               (bench/session_bench)
#
#   bash scripts/perf.sh            everything (about five minutes)
#   PARTS="desktop save" bash scripts/perf.sh    some of it
#   RUNS=N                          runs of each start-up figure (default 7; 3 for the web)
#   COMPARE=FOLDER                  web: first visits of a copy of an earlier build/web
#                                   instead, alternately with this one, RUNS of each
set -euo pipefail
cd "$(dirname "$0")/.."
parts=${PARTS:-web desktop save headless}
want() { [[ " $parts " == *" $1 "* ]]; }

if want desktop || want save || want headless; then
  bash scripts/setup.sh >&2
  cmake --preset release >/dev/null
  cmake --build --preset release -j4 --target skydart bare_window prefs_bench session_bench >&2
fi

if want web; then
  line=$(RUNS=${RUNS:-3} bash scripts/web.sh phone | tail -1)
  echo "{\"part\": \"web\", \"figures\": $line}"
fi

if want desktop; then
  opengl=$(bash scripts/startup.sh 2>/dev/null | tail -1)
  software=$(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 bash scripts/startup.sh 2>/dev/null | tail -1)
  echo "{\"part\": \"desktop\", \"default\": $opengl, \"software\": $software}"
fi

if want save; then
  build/release/bench/prefs_bench --benchmark_filter='(SetCoins|AppendPageFloor)/competing_fsync:0/burst:4' \
    --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(sys.stdin)["benchmarks"]}
b, floor = runs["SetCoins"], runs["AppendPageFloor"]
print(json.dumps({"part": "save", "name": b["name"], "medianMs": round(b["median_ms"], 4),
                  "p99Ms": round(b["p99_ms"], 4), "worstMs": round(b["worst_ms"], 4), "goalP99Ms": 0.05,
                  "floorP99Ms": round(floor["p99_ms"], 4)}))'
fi

if want headless; then
  build/release/bench/session_bench --benchmark_filter='BM_FreePlay(Autopilot|Unpiloted)' --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, os, sys
b = {x["name"].split("/")[0]: x for x in json.load(sys.stdin)["benchmarks"]}
print(json.dumps({"part": "headless", "timesRealTime": round(b["BM_FreePlayAutopilot"]["realtime_factor"], 1),
                  "unpilotedTimesRealTime": round(b["BM_FreePlayUnpiloted"]["realtime_factor"], 1), "goal": 500,
                  "load": round(os.getloadavg()[0], 1)}))'
fi
