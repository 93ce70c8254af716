#!/usr/bin/env python3
"""Flies a set of flights under the autopilot (every mode, several planes,
60 and 144 fps), saves each as a flight record, verifies each in a fresh
process and prints the figures: record size per minute of play (median and
worst), the time to verify, and whether every record verified.

    python3 bench/replays.py [BUILD_DIR] [OUT_DIR]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
out = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="skydart-replays-")
game = os.path.join(build, "skydart")
os.makedirs(out, exist_ok=True)

# mode, goal key and value (set high, so a challenge runs long), plane, fps, minutes of autopilot
flights = []
for i, (mode, plane, fps) in enumerate([(m, p, f) for m in ("None", "Trail", "Counter", "Waves", "Enemies")
                                        for p in (0, 2, 4) for f in (60, 144)]):
    flights.append((i + 1, mode, plane, fps))

GOALS = {"Trail": ("TRIAL_TIME_KEY", 180), "Counter": ("COUNTER_KEY", 40), "Waves": ("WAVES_KEY", 400),
         "Enemies": ("ENEMIES_KEY", 30)}

rows = []
for seed, mode, plane, fps, in flights:
    record = os.path.join(out, f"{seed:02d}-{mode}-p{plane}-{fps}.skyflight")
    prefs = tempfile.mkdtemp(prefix="skydart-replays-prefs-")
    lines = [f"pref-set SELECTED_PLANE_KEY {plane}"]
    if mode in GOALS:
        key, value = GOALS[mode]
        lines.append(f"pref-set {key} {value}")
    lines += [f"mode {mode}", "press OnPlayBtnClicked", "autopilot on", "advance 240", "autopilot off",
              "advance 60", f"record save {record}", "quit"]
    subprocess.run([game, "--headless", "--fps", str(fps), "--seed", str(seed * 7919), "--prefs-dir", prefs],
                   input="\n".join(lines) + "\n", text=True, check=True, capture_output=True)
    start = time.monotonic()
    verified = subprocess.run([game, "--verify", record], text=True, capture_output=True)
    seconds = time.monotonic() - start
    verdict = json.loads(verified.stdout.strip().splitlines()[-1])
    minutes = verdict["claimed"]["time"] / 60.0
    rows.append({"record": os.path.basename(record), "minutes": round(minutes, 2),
                 "bytes": os.path.getsize(record), "bytesPerMinute": round(os.path.getsize(record) / minutes),
                 "verifySeconds": round(seconds, 3), "matches": verdict["matches"],
                 "hash": verdict["verified"]["hash"] if verdict["verified"] else None})

for r in rows:
    print(json.dumps(r))
per_minute = [r["bytesPerMinute"] for r in rows]
per_flight_minute = [r["verifySeconds"] / r["minutes"] for r in rows]
print(json.dumps({"records": len(rows), "allMatch": all(r["matches"] for r in rows),
                  "bytesPerMinuteMedian": statistics.median(per_minute), "bytesPerMinuteWorst": max(per_minute),
                  "verifySecondsPer3Minutes": round(3 * statistics.median(per_flight_minute), 3),
                  "longestMinutes": max(r["minutes"] for r in rows)}))
