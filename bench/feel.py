#!/usr/bin/env python3
"""The feel benchmark: flies the headless game under scripted players over
many seeds, every plane and two frame rates, and prints the tables the README
keeps: survival and score by player, skill order, deaths by rockets barely
seen, the challenges, Enemies, planes and the economy.

    python3 bench/feel.py [--seeds 12] [--jobs 4] [--exe build/release/bench/skydart_feel]
                          [--limit 300] [--quick] [--no-challenges]
                          [--fps 60 144] [--planes 0 1 2 3 4]

--quick flies only the default plane at 60 fps with the main players (a
minute's check while tuning); --fps and --planes choose the frame rates and
planes flown; --no-challenges leaves the challenge tables out.

    python3 bench/feel.py --progress 120 [--players good medium ...]

--progress MINUTES flies careers instead: for each player and seed, one
flight after another (each on its own seed), always on the newest plane the
best score has unlocked, until MINUTES of flight; it prints coins a minute,
the minutes to the first background and to each plane.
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

REACTIVE = ["weak", "medium", "good"]
# Blind patterns: (label, flags for skydart_feel).
BLIND = [("none", dict(player="none")), ("sweeper", dict(player="novice"))]
for amp in (30, 45, 60):
    for period in (0.5, 1, 2):
        BLIND.append(("zigzag %d/%g" % (amp, period), dict(player="zigzag", amp=amp, period=period)))
for rate in (60, 120, 240):
    BLIND.append(("circle %d" % rate, dict(player="circle", rate=rate)))
PLAYERS = BLIND + [(p, dict(player=p)) for p in REACTIVE] + [("autopilot", dict(player="autopilot"))]
QUICK = ["none", "sweeper", "zigzag 45/1", "circle 120", "weak", "medium", "good", "autopilot"]
AT_144 = ["none", "zigzag 45/1", "circle 120", "weak", "medium", "good", "autopilot"]
# Challenge levels: the stored goal at levels 1, 2 and 3.
LEVELS = {"Trail": (10, 15, 20), "Counter": (1, 2, 3), "Waves": (5, 10, 15), "Enemies": (1, 2, 3)}
IN_CHALLENGES = ["none", "sweeper", "zigzag 30/1", "zigzag 45/1", "zigzag 60/1", "circle 60", "circle 120",
                 "circle 240", "medium", "good", "autopilot"]


def fly(exe, flags):
    cmd = [exe]
    for k, v in flags.items():
        cmd += ["--" + k, str(v)]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def asset():
    # The game reads another copy of its assets when SKYDART_ASSETS names one.
    with open(os.path.join(os.environ.get("SKYDART_ASSETS") or os.path.join(ROOT, "assets"), "GameData.json")) as f:
        data = json.load(f)
    return data["planeData"], data["bgData"]


def med(xs):
    return statistics.median(xs) if xs else float("nan")


def per_min(rs, key):
    minutes = sum(r["survived"] for r in rs) / 60
    return sum(r[key] for r in rs) / minutes if minutes else 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=12)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "bench", "skydart_feel"))
    ap.add_argument("--limit", type=float, default=300)
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--no-challenges", action="store_true")
    ap.add_argument("--challenges-only", action="store_true", help="only the challenge and Enemies tables")
    ap.add_argument("--modes", nargs="*", help="challenge modes flown (default all)")
    ap.add_argument("--who", nargs="*", help="players flown in the challenges (default all of them)")
    ap.add_argument("--challenge-fps", type=int, default=60, help="the frame rate the challenges are flown at")
    ap.add_argument("--fps", type=int, nargs="*", help="frame rates (default 60 and 144)")
    ap.add_argument("--planes", type=int, nargs="*", help="plane indexes (default all)")
    ap.add_argument("--progress", type=float, metavar="MINUTES", help="fly careers of this many minutes instead")
    ap.add_argument("--players", nargs="*", help="with --progress: the players (default: the reactive ones and "
                    "the blind patterns)")
    args = ap.parse_args()
    if args.progress:
        return progress(args)

    planes, bgs = asset()
    seeds = list(range(1, args.seeds + 1))
    plane_ids = args.planes if args.planes else [0] if args.quick else list(range(len(planes)))
    fpss = args.fps if args.fps else [60] if args.quick else [60, 144]
    players = [(n, f) for n, f in PLAYERS if not args.quick or n in QUICK]

    jobs = []
    for fps in [] if args.challenges_only else fpss:
        for p in plane_ids:
            for name, flags in players:
                if fps != 60 and name not in AT_144:
                    continue
                for s in seeds:
                    jobs.append((("free", name, p, fps, s), dict(flags, seed=s, plane=p, fps=fps, mode="None",
                                                                limit=args.limit)))
    if not args.no_challenges:
        for mode, goals in LEVELS.items():
            if args.modes and mode not in args.modes:
                continue
            for level, goal in enumerate(goals, 1):
                for name, flags in players:
                    if name not in IN_CHALLENGES or (args.who and name not in args.who):
                        continue
                    for s in seeds:
                        jobs.append(((mode, name, level, s), dict(flags, seed=s, plane=0, fps=args.challenge_fps,
                                                                  mode=mode, goal=goal, limit=args.limit)))

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        done = list(pool.map(lambda j: (j[0], fly(args.exe, j[1])), jobs))
    res = {}
    for key, r in done:
        res.setdefault(key[:-1], []).append(r)

    def free(name, p=None, fps=60):
        ps = plane_ids if p is None else [p]
        return [r for q in ps for r in res.get(("free", name, q, fps), [])]

    names = [n for n, _ in players]

    def challenge_tables():
        print("#### Challenges (first plane, %d fps, %d seeds, %g s limit): levels completed 1 / 2 / 3\n" % (
            args.challenge_fps, len(seeds), args.limit))
        print("| player | " + " | ".join(LEVELS) + " |")
        print("|---|" + "---|" * len(LEVELS))
        for n in [x for x in names if x in IN_CHALLENGES]:
            cells = []
            for mode in LEVELS:
                if not any(res.get((mode, n, lv)) for lv in (1, 2, 3)):
                    cells.append("-")
                    continue
                cells.append(" / ".join("%d" % sum(1 for r in res.get((mode, n, lv), []) if r["complete"])
                                        for lv in (1, 2, 3)))
            print("| %s | %s |" % (n, " | ".join(cells)))
        print()
        print("#### Enemies (first plane, %d fps): how flights end\n" % args.challenge_fps)
        print("| player | level | completed | lost | still flying at the limit | survival median s | "
              "deaths by a bay's rocket under 1 s old |")
        print("|---|---|---|---|---|---|---|")
        for n in [x for x in names if x in IN_CHALLENGES]:
            for lv in (1, 2, 3):
                rs = res.get(("Enemies", n, lv), [])
                if not rs:
                    continue
                won = sum(1 for r in rs if r["complete"])
                flying = sum(1 for r in rs if r["cause"] == "limit")
                young = sum(1 for r in rs if r["cause"] == "rocket" and r["killer"] and r["killer"]["age"] < 1.0)
                print("| %s | %d | %d | %d | %d | %.0f | %d |" % (n, lv, won, len(rs) - won - flying, flying,
                                                                med([r["survived"] for r in rs]), young))
        print()

    if args.challenges_only:
        challenge_tables()
        return

    print("#### Free play, every plane flown, 60 fps (%d seeds a plane, %g s limit)\n" % (len(seeds), args.limit))
    print("| player | survival median s | score median | score/min | coins/min |")
    print("|---|---|---|---|---|")
    for n in names:
        rs = free(n)
        print("| %s | %.1f | %g | %.2f | %.2f |" % (n, med([r["survived"] for r in rs]), med([r["score"] for r in rs]),
                                                  per_min(rs, "score"), per_min(rs, "coins")))
    print()
    med_medium = med([r["survived"] for r in free("medium")])
    beat = [n for n in names if n in dict(BLIND) and med([r["survived"] for r in free(n)]) >= med_medium]
    print("Blind patterns that live as long as the medium player or longer: %s.\n" % (", ".join(beat) or "none"))

    print("#### Planes, 60 fps: survival median s / score median\n")
    print("| player | " + " | ".join(planes[p]["name"] for p in plane_ids) + " |")
    print("|---|" + "---|" * len(plane_ids))
    for n in [x for x in names if x in REACTIVE + ["autopilot", "zigzag 45/1"]]:
        cells = []
        for p in plane_ids:
            rs = free(n, p)
            cells.append("%.0f / %g" % (med([r["survived"] for r in rs]), med([r["score"] for r in rs])))
        print("| %s | %s |" % (n, " | ".join(cells)))
    print()

    if 60 in fpss and 144 in fpss:
        print("#### 144 fps against 60 fps (median survival, all planes)\n")
        print("| player | 60 fps | 144 fps | difference |")
        print("|---|---|---|---|")
        for n in [x for x in names if x in AT_144]:
            a = med([r["survived"] for r in free(n, fps=60)])
            b = med([r["survived"] for r in free(n, fps=144)])
            print("| %s | %.1f | %.1f | %+.0f %% |" % (n, a, b, 100 * (b - a) / a))
        print()

    print("#### Deaths by a rocket on screen under 1 s before the hit (reactive players, 60 fps)\n")
    print("| player | all | " + " | ".join(planes[p]["name"] for p in plane_ids) +
          " | flying sideways | up | down | median time on screen s |")
    print("|---|---|" + "---|" * len(plane_ids) + "---|---|---|---|")

    def unseen(rs):
        ds = [r for r in rs if r["cause"] == "rocket" and r["killer"]]
        if not ds:
            return "-"
        return "%d %% of %d" % (round(100 * sum(1 for r in ds if r["killer"]["onScreen"] < 1.0) / len(ds)), len(ds))

    def course(r):
        nose = (r["headingAtEnd"] + 90) % 360
        return "up" if 45 <= nose < 135 else "down" if 225 <= nose < 315 else "side"

    for n in [x for x in names if x in REACTIVE]:
        rs = free(n)
        shown = [r["killer"]["onScreen"] for r in rs if r["cause"] == "rocket" and r["killer"]]
        print("| %s | %s | %s | %s | %s | %s | %.2f |" % (
            n, unseen(rs), " | ".join(unseen(free(n, p)) for p in plane_ids),
            unseen([r for r in rs if course(r) == "side"]), unseen([r for r in rs if course(r) == "up"]),
            unseen([r for r in rs if course(r) == "down"]), med(shown)))
    print()

    if not args.no_challenges:
        challenge_tables()

    print("#### Planes and coins (free play, 60 fps)\n")
    prices = sorted(b["points"] for b in bgs if b["points"] > 0)
    first_price = prices[0] if prices else 0
    print("First bought background: %d coins; plane thresholds (best score): %s.\n" % (
        first_price, ", ".join("%s %d" % (pl["name"], pl["points"]) for pl in planes)))
    print("Flying each plane as it unlocks: one chain per seed, each flight on the current plane taken in turn "
          "from that plane's measured flights; minutes of flight until each plane unlocks (median of chains, "
          "'-' when most chains do not get there within 2 hours).\n")
    print("| player | coins/min | minutes to the first background | " +
          " | ".join(pl["name"] for pl in planes[1:]) + " |")
    print("|---|---|---|" + "---|" * (len(planes) - 1))
    for n in names:
        rs = free(n)
        cpm = per_min(rs, "coins")
        minutes = first_price / cpm if cpm > 0 else float("inf")
        unlocks = {i: [] for i in range(1, len(planes))}
        if all(free(n, p) for p in range(len(planes))):
            for c in range(len(seeds)):
                t, best, p, i = 0.0, 0, 0, 0
                while t < 120 * 60 and p + 1 < len(planes):
                    flights = free(n, p)
                    r = flights[(c + i) % len(flights)]
                    i += 1
                    t += r["survived"]
                    best = max(best, r["score"])
                    while p + 1 < len(planes) and best >= planes[p + 1]["points"]:
                        p += 1
                        unlocks[p].append(t / 60)
        cells = []
        for k in range(1, len(planes)):
            got = sorted(unlocks[k])
            cells.append("%.0f" % got[len(seeds) // 2] if len(got) > len(seeds) // 2 else "-")
        print("| %s | %.2f | %s | %s |" % (n, cpm, "%.1f" % minutes if minutes != float("inf") else "never",
                                            " | ".join(cells)))
    print()


def career(exe, flags, seed, minutes, limit, planes, price):
    """One player's career: flights one after another, each on the newest
    plane unlocked, until `minutes` of flight. Returns the minutes at which
    the coins first reached `price` and each plane unlocked (None when not
    reached), coins a minute, and the best score and flights on each plane."""
    t, coins, best, plane, i = 0.0, 0, 0, 0, 0
    first_bg = None
    unlocked = [0.0] + [None] * (len(planes) - 1)
    per_plane = {}
    while t < minutes * 60:
        r = fly(exe, dict(flags, seed=seed * 1000 + i, plane=plane, mode="None", limit=limit))
        i += 1
        t += r["survived"]
        coins += r["coins"]
        per_plane.setdefault(plane, []).append(r["score"])
        if first_bg is None and coins >= price:
            first_bg = t / 60
        best = max(best, r["score"])
        while plane + 1 < len(planes) and best >= planes[plane + 1]["points"]:
            plane += 1
            unlocked[plane] = t / 60
    return dict(first_bg=first_bg, unlocked=unlocked, cpm=coins / (t / 60), per_plane=per_plane)


def progress(args):
    planes, bgs = asset()
    prices = sorted(b["points"] for b in bgs if b["points"] > 0)
    price = prices[0] if prices else 0
    names = args.players or [n for n, _ in BLIND] + REACTIVE
    flags = dict(PLAYERS)
    fpss = args.fps if args.fps else [60, 144]
    jobs = [(n, fps, s) for fps in fpss for n in names for s in range(1, args.seeds + 1)]

    def run(job):
        n, fps, s = job
        return job, career(args.exe, dict(flags[n], fps=fps), s, args.progress, args.limit, planes, price)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        done = list(pool.map(run, jobs))
    res = {}
    for (n, fps, _), c in done:
        res.setdefault((n, fps), []).append(c)

    def when(xs):
        # The median career's minute, or '-' when most careers never got there.
        got = sorted(x for x in xs if x is not None)
        return "%.0f" % got[len(xs) // 2] if len(got) > len(xs) // 2 else "-"

    print("#### Careers: %g minutes of flight, %d seeds, each plane flown as it unlocks\n" % (args.progress,
                                                                                             args.seeds))
    print("First bought background: %d coins; plane thresholds (best score): %s.\n" % (
        price, ", ".join("%s %d" % (pl["name"], pl["points"]) for pl in planes[1:])))
    print("Minutes of flight (median career; '-' when most careers do not get there):\n")
    print("| player | fps | coins/min | first background | " + " | ".join(pl["name"] for pl in planes[1:]) +
          " | best score on each plane flown |")
    print("|---|---|---|---|" + "---|" * (len(planes) - 1) + "---|")
    for fps in fpss:
        for n in names:
            cs = res[(n, fps)]
            bests = []
            for p in range(len(planes)):
                got = [max(c["per_plane"][p]) for c in cs if p in c["per_plane"]]
                bests.append("%d" % statistics.median(got) if len(got) > len(cs) // 2 else "-")
            print("| %s | %d | %.2f | %s | %s | %s |" % (
                n, fps, statistics.median(c["cpm"] for c in cs), when([c["first_bg"] for c in cs]),
                " | ".join(when([c["unlocked"][p] for c in cs]) for p in range(1, len(planes))), " / ".join(bests)))
    print()


if __name__ == "__main__":
    sys.exit(main())
