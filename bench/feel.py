#!/usr/bin/env python3
"""The feel benchmark: flies the headless game under scripted players over
many seeds, every plane and two frame rates, and prints the tables the README
keeps (survival, score, kills, coins; challenges; the economy).

    python3 bench/feel.py [--seeds 12] [--jobs 4] [--exe build/release/bench/skydart_feel]
                          [--limit 300] [--quick]
                          [--fps 60 144] [--planes 0 1 2 3 4]

--quick flies only the default plane at 60 fps (a minute's check while tuning);
--fps and --planes choose the frame rates and planes flown.
"""

import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def fly(exe, **kw):
    cmd = [exe]
    for k, v in kw.items():
        cmd += ["--" + k, str(v)]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def planes_in_asset():
    with open(os.path.join(ROOT, "assets", "GameData.json")) as f:
        data = json.load(f)
    return data["planeData"], data["bgData"], data["particleData"]


def med(xs):
    return statistics.median(xs) if xs else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=12)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "bench", "skydart_feel"))
    ap.add_argument("--limit", type=float, default=300)
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--fps", type=int, nargs="*", help="frame rates (default 60 and 144)")
    ap.add_argument("--planes", type=int, nargs="*", help="plane indexes (default all)")
    args = ap.parse_args()

    planes, bgs, trails = planes_in_asset()
    seeds = list(range(1, args.seeds + 1))
    plane_ids = args.planes if args.planes else [0] if args.quick else list(range(len(planes)))
    fpss = args.fps if args.fps else [60] if args.quick else [60, 144]
    players = ["none", "novice", "autopilot"]

    jobs = []
    for fps in fpss:
        for p in plane_ids:
            for who in players:
                for s in seeds:
                    jobs.append(dict(player=who, seed=s, plane=p, fps=fps, mode="None", limit=args.limit))
    # Challenges on the default plane at 60 fps: no input at the first level
    # and the second; the autopilot and the novice on Enemies' first level.
    challenge_levels = {"Trail": (10, 15), "Counter": (1, 2), "Waves": (5, 10), "Enemies": (1, 2)}
    for mode, levels in challenge_levels.items():
        for goal in levels:
            for s in seeds:
                jobs.append(dict(player="none", seed=s, plane=0, fps=60, mode=mode, goal=goal, limit=120))
    for who in ("autopilot", "novice"):
        for s in seeds:
            jobs.append(dict(player=who, seed=s, plane=0, fps=60, mode="Enemies", goal=1, limit=120))
    # What a novice earns from challenges: each first level, and Trail's second.
    novice_levels = [("Trail", 10), ("Trail", 15), ("Counter", 1), ("Waves", 5)]
    for mode, goal in novice_levels:
        for s in seeds:
            jobs.append(dict(player="novice", seed=s, plane=0, fps=60, mode=mode, goal=goal, limit=120))

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda j: fly(args.exe, **j), jobs))

    def pick(**kw):
        return [r for r in results if all(r[k] == v for k, v in kw.items())]

    print("### Free play (%d seeds, %g s limit)\n" % (len(seeds), args.limit))
    print("| fps | plane | player | survival median (min-max) s | score median | kills median | coins/min | score/min 1st min | score/min later |")
    print("|---|---|---|---|---|---|---|---|---|")
    for fps in fpss:
        for p in plane_ids:
            for who in players:
                rs = pick(mode="None", plane=p, fps=fps, player=who)
                surv = [r["survived"] for r in rs]
                cpm = [60 * r["coins"] / r["survived"] for r in rs if r["survived"] > 0]
                first = [r["scoreByMinute"][1] if len(r["scoreByMinute"]) > 1 else r["score"] for r in rs]
                later = []
                for r in rs:
                    sb = r["scoreByMinute"] + [r["score"]]
                    if len(r["scoreByMinute"]) > 2:
                        mins = (r["survived"] - 60) / 60
                        later.append((r["score"] - sb[1]) / mins)
                print("| %d | %s | %s | %.1f (%.1f-%.1f) | %g | %g | %.2f | %g | %s |" % (
                    fps, planes[p]["name"], who, med(surv), min(surv), max(surv),
                    med([r["score"] for r in rs]), med([r["kills"] for r in rs]), med(cpm),
                    med(first), "%.1f" % med(later) if later else "-"))
    print()

    if 60 in fpss and 144 in fpss:
        print("### 144 fps against 60 fps (median survival)\n")
        print("| plane | player | 60 fps | 144 fps | difference |")
        print("|---|---|---|---|---|")
        for p in plane_ids:
            for who in players:
                a = med([r["survived"] for r in pick(mode="None", plane=p, fps=60, player=who)])
                b = med([r["survived"] for r in pick(mode="None", plane=p, fps=144, player=who)])
                print("| %s | %s | %.1f | %.1f | %+.0f %% |" % (planes[p]["name"], who, a, b, 100 * (b - a) / a))
        print()

    print("### Challenges (default plane, 60 fps, %d seeds)\n" % len(seeds))
    print("| challenge | player | goal | completed | survival median s | big enemy nearest in first 3 s (min) | rammed by big enemy in first 3 s |")
    print("|---|---|---|---|---|---|---|")
    rows = [(m, "none", g) for m, ls in challenge_levels.items() for g in ls]
    rows += [("Enemies", "autopilot", 1), ("Enemies", "novice", 1)]
    rows += [(m, "novice", g) for m, g in novice_levels]
    for mode, who, goal in rows:
        rs = pick(mode=mode, player=who, goal=goal)
        done = sum(1 for r in rs if r["complete"])
        near = [r["nearestBigIn3s"] for r in rs if r["nearestBigIn3s"] is not None]
        rams = sum(1 for r in rs if r["cause"] == "big_enemy" and r["survived"] <= 3.0)
        print("| %s | %s | %d | %d/%d | %.1f | %s | %s |" % (
            mode, who, goal, done, len(rs), med([r["survived"] for r in rs]),
            "%.1f" % min(near) if near else "-", rams if mode == "Enemies" else "-"))
    print()

    print("### Economy (free play, 60 fps, coins per minute of flight; challenge rewards not counted)\n")
    prices = sorted(b["points"] for b in bgs if b["points"] > 0)
    first_price = prices[0] if prices else 0
    print("First bought background costs %d coins; plane thresholds: %s.\n" % (
        first_price, ", ".join("%s %d" % (pl["name"], pl["points"]) for pl in planes)))
    print("| plane | player | coins/min | minutes of flight to the first background | median best score of a flight | flights to unlock the next plane |")
    print("|---|---|---|---|---|---|")
    for p in plane_ids:
        for who in ("novice", "autopilot"):
            rs = pick(mode="None", plane=p, fps=60, player=who)
            total_min = sum(r["survived"] for r in rs) / 60
            cpm = sum(r["coins"] for r in rs) / total_min if total_min else 0
            minutes = first_price / cpm if cpm > 0 else float("inf")
            best = med([r["score"] for r in rs])
            nxt = planes[p + 1]["points"] if p + 1 < len(planes) else None
            if nxt is None:
                flights = "-"
            else:
                reach = sum(1 for r in rs if r["score"] >= nxt)
                flights = ("%.1f" % (len(rs) / reach)) if reach else "never (best %d)" % max(r["score"] for r in rs)
            print("| %s | %s | %.2f | %.1f | %g | %s |" % (planes[p]["name"], who, cpm, minutes, best, flights))


if __name__ == "__main__":
    sys.exit(main())
