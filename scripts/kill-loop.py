#!/usr/bin/env python3
"""Kills the real game at random moments while it buys, unlocks and completes.

The headless game reads its script from a pipe, one action at a time: coins
earned, a background or a trail colour bought in the hangar, planes unlocked
by a best score, a Trail challenge completed (its goal set to one second
first), and now and then the lock lists put back so that there is always
something left to buy and unlock. After each action the game is asked for
every saved value that the action touches; once all the answers are back, the
action is acknowledged.

The game is killed with SIGKILL at a random moment (during its start, between
actions or in the middle of one), and started again on the same save folder.
What it reads at the next start must be the last acknowledged state, or that
state with the action in flight applied whole: never an older value, never
coins paid for an item still locked, never a goal raised without its reward
and level. A fault prints the round, the states and the action, and the loop
stops with status 1.

Usage: python3 scripts/kill-loop.py [--kills N] [--seed S] [--max-ms M]
                                     [--binary build/release/skydart] [--keep DIR]
The save folder is removed after a clean run unless --keep names it; after a
fault it is left for a look.
"""

import argparse
import json
import os
import random
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KEYS = [
    "COIN_KEY", "LOCKED_BG_KEY", "SELECTED_BG_KEY", "LOCKED_PARTICLE_KEY", "SELECTED_PARTICLE_KEY",
    "LOCKED_PLANE_KEY", "BEST_SCORE", "TRIAL_TIME_KEY", "TRIAL_COIN_COUNTER_KEY",
]
PROBE = "".join(f"pref-get {k}\n" for k in KEYS)
HERE = os.path.dirname(os.path.abspath(__file__))


def load_prices():
    with open(os.path.join(HERE, "..", "assets", "GameData.json")) as f:
        data = json.load(f)
    return ([p["points"] for p in data["bgData"]], [p["points"] for p in data["particleData"]],
            [p["points"] for p in data["planeData"]])


BG, PARTICLE, PLANE = load_prices()
FRESH_LOCKS = {  # what a fresh install holds: the first item of each list is free
    "LOCKED_BG_KEY": json.dumps([False] + [True] * (len(BG) - 1), separators=(",", ":")),
    "LOCKED_PARTICLE_KEY": json.dumps([False] + [True] * (len(PARTICLE) - 1), separators=(",", ":")),
    "LOCKED_PLANE_KEY": json.dumps([False] + [True] * (len(PLANE) - 1), separators=(",", ":")),
}
DEFAULTS = {"COIN_KEY": 0, "SELECTED_BG_KEY": 0, "SELECTED_PARTICLE_KEY": 0, "BEST_SCORE": 0,
            "TRIAL_TIME_KEY": None, "TRIAL_COIN_COUNTER_KEY": 1, **FRESH_LOCKS}


def normal(state):
    """A probe's answers with absent keys read as the game reads them."""
    out = {}
    for k in KEYS:
        v = state.get(k)
        out[k] = DEFAULTS[k] if v is None else v
    return out


def locks(text):
    return json.loads(text)


def with_lock(text, i, locked):
    items = locks(text)
    items[i] = locked
    return json.dumps(items, separators=(",", ":"))


# Each action: the lines it sends, and the states it may leave behind, whole,
# from the state before it (the first is always "not applied").
def earn(s, rnd):
    n = rnd.randint(1, 40)
    after = dict(s, COIN_KEY=s["COIN_KEY"] + n)
    return f"earn {n}", f"pref-set COIN_KEY {after['COIN_KEY']}\n", [s, after]


def buy(s, rnd):
    bg = rnd.random() < 0.5
    key, sel, prices, handler = (("LOCKED_BG_KEY", "SELECTED_BG_KEY", BG, "OnBGItenBtnClicked") if bg else
                                 ("LOCKED_PARTICLE_KEY", "SELECTED_PARTICLE_KEY", PARTICLE,
                                  "OnParticleItenBtnClicked"))
    i = rnd.randrange(len(prices))
    lines = f"press OnPlaneBtnCLicked\npress {handler} {i}\npress OnBackBtnClicked\n"
    # Opening the hangar also unlocks the planes the best score has earned.
    opened = unlock_planes(s)
    if locks(s[key])[i]:
        if s["COIN_KEY"] < prices[i]:
            return f"buy {key} {i} (too dear)", lines, [s, opened]
        bought = dict(opened, COIN_KEY=s["COIN_KEY"] - prices[i])
        bought[key] = with_lock(s[key], i, False)
        bought[sel] = i
        return f"buy {key} {i}", lines, [s, opened, bought]
    return f"choose {key} {i}", lines, [s, opened, dict(opened, **{sel: i})]


def unlock_planes(s):
    items = locks(s["LOCKED_PLANE_KEY"])
    for i, points in enumerate(PLANE):
        if s["BEST_SCORE"] >= points:
            items[i] = False
    return dict(s, LOCKED_PLANE_KEY=json.dumps(items, separators=(",", ":")))


def best(s, rnd):
    b = max(s["BEST_SCORE"], rnd.choice(PLANE[1:]))
    set_best = dict(s, BEST_SCORE=b)
    lines = f"pref-set BEST_SCORE {b}\npress OnPlaneBtnCLicked\npress OnBackBtnClicked\n"
    return f"best {b}", lines, [s, set_best, unlock_planes(set_best)]


def complete(s, rnd):
    goal_set = dict(s, TRIAL_TIME_KEY=1)
    level = s["TRIAL_COIN_COUNTER_KEY"]
    done = dict(goal_set, TRIAL_TIME_KEY=6, TRIAL_COIN_COUNTER_KEY=level + 1, COIN_KEY=s["COIN_KEY"] + 5 * level)
    lines = ("pref-set TRIAL_TIME_KEY 1\nmode Trail\nautopilot on\npress OnPlayBtnClicked\nadvance 7\n"
             "press OnHomeBtnClicked\nautopilot off\nmode None\nframes 2\n")
    return f"complete Trail level {level}", lines, [s, goal_set, done]


def relock(s, rnd):
    key = rnd.choice(list(FRESH_LOCKS))
    after = dict(s, **{key: FRESH_LOCKS[key]})
    lines = f"pref-set {key} \"{FRESH_LOCKS[key].replace(chr(34), chr(92) + chr(34))}\"\n"
    if key == "LOCKED_PLANE_KEY":
        after["BEST_SCORE"] = 0
        return f"relock {key}", lines + "pref-set BEST_SCORE 0\n", [s, dict(s, **{key: FRESH_LOCKS[key]}), after]
    if key == "LOCKED_BG_KEY":
        after["SELECTED_BG_KEY"] = 0
        lines += "pref-set SELECTED_BG_KEY 0\n"
        return f"relock {key}", lines, [s, dict(s, **{key: FRESH_LOCKS[key]}), after]
    after["SELECTED_PARTICLE_KEY"] = 0
    lines += "pref-set SELECTED_PARTICLE_KEY 0\n"
    return f"relock {key}", lines, [s, dict(s, **{key: FRESH_LOCKS[key]}), after]


ACTIONS = [(earn, 3), (buy, 4), (best, 1), (complete, 2), (relock, 1)]


class Round:
    def __init__(self, binary, prefs, errors):
        self.proc = subprocess.Popen([binary, "--headless", "--prefs-dir", prefs], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=errors)
        self.buffer = b""
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.proc.stdout, selectors.EVENT_READ)

    def send(self, text):
        try:
            self.proc.stdin.write(text.encode())
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def lines(self, count, deadline):
        """Whole lines, `count` of them, or None when the deadline or the end came first."""
        while self.buffer.count(b"\n") < count:
            left = deadline - time.monotonic()
            if left <= 0 or not self.sel.select(left):
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk
        got = self.buffer.split(b"\n")
        self.buffer = b"\n".join(got[count:])
        return [json.loads(line) for line in got[:count]]

    def probe(self, deadline):
        if not self.send(PROBE):
            return None
        answers = self.lines(len(KEYS), deadline)
        if answers is None:
            return None
        state = {}
        for a in answers:
            state.update(a)
        return normal(state)

    def kill(self):
        try:
            self.proc.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        status = self.proc.wait()
        self.sel.close()
        self.proc.stdout.close()
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return status


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--max-ms", type=int, default=600, help="the longest a run lives before its kill")
    ap.add_argument("--binary", default=os.path.join(HERE, "..", "build", "release", "skydart"))
    ap.add_argument("--keep", default=None, help="the save folder to use (kept afterwards)")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rnd = random.Random(seed)
    root = args.keep or tempfile.mkdtemp(prefix="skydart-kill-loop.")
    prefs = os.path.join(root, "prefs")
    errors = open(os.path.join(root, "game.log"), "ab")
    print(f"kill-loop: seed {seed}, save folder {prefs}", flush=True)

    acked = None      # the last state the game acknowledged
    outcomes = None   # the states the action in flight may leave, whole
    inflight = None
    counts = {"kills": 0, "acknowledged": 0, "startKills": 0, "purchases": 0, "choices": 0, "unlocks": 0,
              "completions": 0, "relocks": 0, "earns": 0, "inFlightApplied": 0, "inFlightNot": 0}
    weights = [w for _, w in ACTIONS]

    def fault(what, state):
        print(f"kill-loop: FAULT in round {counts['kills'] + 1}: {what}\n  in flight: {inflight}\n"
              f"  acknowledged: {json.dumps(acked)}\n  found:        {json.dumps(state)}", flush=True)
        if outcomes:
            for o in outcomes:
                print(f"  whole would be: {json.dumps(o)}", flush=True)
        sys.exit(1)

    while counts["kills"] < args.kills:
        life = rnd.uniform(0, args.max_ms) / 1000.0
        game = Round(args.binary, prefs, errors)
        killAt = time.monotonic() + life
        # The state the game starts from. Its probe can itself be cut short.
        start = game.probe(max(killAt, time.monotonic() + 10.0) if acked is None else killAt)
        if start is not None:
            if acked is not None:
                if start == acked:
                    counts["inFlightNot"] += inflight is not None
                elif outcomes and start in outcomes[1:]:
                    counts["inFlightApplied"] += 1
                else:
                    fault("the state at start is neither the acknowledged one nor the action in flight applied whole",
                          start)
            acked, outcomes, inflight = start, None, None
            # Actions until the kill; each acknowledged by its probe.
            while time.monotonic() < killAt:
                action = rnd.choices([a for a, _ in ACTIONS], weights)[0]
                inflight, lines, outcomes = action(acked, rnd)
                if not game.send(lines):
                    break
                after = game.probe(killAt)
                if after is None:
                    break
                if after not in outcomes:
                    fault("the game acknowledged a state the action cannot leave", after)
                if after != outcomes[-1] and after != outcomes[0] and not inflight.endswith("(too dear)"):
                    fault("an acknowledged action was applied in part", after)
                name = inflight.split()[0]
                key = {"earn": "earns", "buy": "purchases", "choose": "choices", "best": "unlocks",
                       "complete": "completions", "relock": "relocks"}[name]
                if after == outcomes[-1]:
                    counts[key] += 1
                counts["acknowledged"] += 1
                acked, outcomes, inflight = after, None, None
        else:
            counts["startKills"] += 1
        time.sleep(max(0.0, killAt - time.monotonic()))
        status = game.kill()
        if status != -signal.SIGKILL:
            print(f"kill-loop: the game stopped by itself with status {status} (see {root}/game.log)", flush=True)
            sys.exit(1)
        counts["kills"] += 1
        if counts["kills"] % 500 == 0:
            print("kill-loop: " + json.dumps(counts), flush=True)
    errors.close()
    with open(os.path.join(root, "game.log"), "rb") as f:
        warnings = [l for l in f.read().decode(errors="replace").splitlines()
                    if "[warning]" in l or "[error]" in l]
    damaged = [n for n in os.listdir(prefs) if "damaged" in n]
    print("kill-loop: done " + json.dumps(counts), flush=True)
    print(f"kill-loop: {len(warnings)} warnings or errors in the game's log, damaged files kept: {damaged}", flush=True)
    for w in warnings[:10]:
        print("  " + w)
    if warnings or damaged:
        sys.exit(1)
    if not args.keep:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
