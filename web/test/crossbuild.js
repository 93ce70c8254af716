// The same flight on every build: flies a set of flights under the autopilot,
// half in the desktop build and half in the WebAssembly build (the node
// program build/web-obj/skydart-node.js, compiled exactly as the page is),
// saves each as a flight record, then verifies every record in both builds.
// Every verdict must match what its record claims, and both builds must
// end each flight with the same state hash (the plane, every rocket, red
// mine, mothership and coin, the score and the time).
//
//   node web/test/crossbuild.js [DESKTOP_SKYDART] [NODE_SKYDART_JS]
//
// scripts/web.sh crossbuild builds both and runs it; scripts/test.sh runs
// that. SKYDART_CROSSBUILD_JOBS sets how many flights fly at once (2).
"use strict";
const { execFile } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const root = path.resolve(__dirname, "..", "..");
const desktop = path.resolve(process.argv[2] || path.join(root, "build/release/skydart"));
const wasm = path.resolve(process.argv[3] || path.join(root, "build/web-obj/skydart-node.js"));
const jobs = Math.max(1, Number(process.env.SKYDART_CROSSBUILD_JOBS || 2));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "skydart-crossbuild-"));
const env = { ...process.env, SKYDART_ASSETS: path.join(root, "assets") };

for (const f of [desktop, wasm]) {
  if (!fs.existsSync(f)) {
    console.error(`crossbuild: ${f} is not built`);
    process.exit(1);
  }
}

// The challenges' goals set high, so a challenge runs until the crash.
const goals = { Trail: ["TRIAL_TIME_KEY", 180], Counter: ["COUNTER_KEY", 40], Waves: ["WAVES_KEY", 400],
  Enemies: ["ENEMIES_KEY", 30] };
const modes = ["None", "Trail", "Counter", "Waves", "Enemies"];
const planes = [0, 2, 4];

// Every mode, three planes, 60 and 144 fps; every seventh flight under the
// autopilot for four minutes (so it lasts several), the others for 20 to 60
// seconds; then the plane flies on its own until it crashes. Two more fly
// the daily sky of two dates.
const flights = [];
for (let i = 0; i < 50; i++) {
  flights.push({
    name: "",
    mode: modes[i % 5],
    plane: planes[Math.floor(i / 5) % 3],
    fps: Math.floor(i / 15) % 2 === 0 ? 60 : 144,
    seed: 1000 + i * 7919,
    autopilot: i % 7 === 3 ? 240 : 20 + (i * 13) % 41,
    recordedOn: i % 2 === 0 ? "desktop" : "wasm",
  });
}
flights.push({ mode: "None", daily: "2026-12-25", plane: 1, fps: 60, seed: 1, autopilot: 40, recordedOn: "desktop" });
flights.push({ mode: "None", daily: "2027-03-01", plane: 3, fps: 144, seed: 2, autopilot: 40, recordedOn: "wasm" });
flights.forEach((f, i) => {
  f.name = `${String(i + 1).padStart(2, "0")}-${f.daily ? "daily" : f.mode}-p${f.plane}-${f.fps}-${f.recordedOn}`;
  f.file = path.join(work, f.name + ".skyflight");
});

function program(side) {
  return side === "desktop" ? [desktop, []] : [process.execPath, ["--no-experimental-fetch", wasm]];
}

// Runs one build with arguments (and a script on standard input); at most
// ten minutes, so a hang fails rather than stalls.
function run(side, args, input) {
  const [exe, pre] = program(side);
  return new Promise((resolve) => {
    const child = execFile(exe, [...pre, ...args], { env, timeout: 600000, maxBuffer: 64 << 20 },
      (error, stdout, stderr) => resolve({ status: error ? (error.code ?? 1) : 0, stdout, stderr, error }));
    child.stdin.end(input || "");
  });
}

// Left to itself after the autopilot, the plane almost always crashes within
// a minute or two; in Enemies it can fly on among the motherships for good,
// and then the next seed flies instead. (The autopilot steers with each
// build's own C library, so the same seed's live flight differs between
// the builds; what must agree is the replay of a record.)
async function record(f) {
  for (let attempt = 0; attempt < 3; attempt++) {
    const r = await recordWith(f, 120);
    if (r.status === 0 && fs.existsSync(f.file)) return;
    if (!/no flight has ended/.test(r.stderr) || attempt === 2) {
      throw new Error(`${f.name}: recording in the ${f.recordedOn} build failed (${r.status}): ${r.stderr.slice(-400)}`);
    }
    f.seed += 1;
  }
}

async function recordWith(f, tail) {
  const prefs = fs.mkdtempSync(path.join(work, "prefs-"));
  const lines = [`pref-set SELECTED_PLANE_KEY ${f.plane}`];
  if (goals[f.mode]) lines.push(`pref-set ${goals[f.mode][0]} ${goals[f.mode][1]}`);
  if (f.daily) lines.push(`daily ${f.daily}`);
  else lines.push(`mode ${f.mode}`, "press OnPlayBtnClicked");
  lines.push("autopilot on", `advance ${f.autopilot}`, "autopilot off", `advance ${tail}`, `record save ${f.file}`, "quit");
  const r = await run(f.recordedOn, ["--headless", "--fps", String(f.fps), "--seed", String(f.seed),
    "--prefs-dir", prefs], lines.join("\n") + "\n");
  fs.rmSync(prefs, { recursive: true, force: true });
  return r;
}

async function verify(f, side) {
  const r = await run(side, ["--verify", f.file]);
  const line = r.stdout.trim().split("\n").pop() || "";
  let verdict = null;
  try {
    verdict = JSON.parse(line);
  } catch (e) {
    verdict = null;
  }
  return { status: r.status, verdict, stderr: r.stderr };
}

// A small pool, so the run keeps to the machine's share.
async function pool(items, task) {
  const results = new Array(items.length);
  let next = 0;
  async function worker() {
    while (next < items.length) {
      const i = next++;
      results[i] = await task(items[i], i);
    }
  }
  await Promise.all(Array.from({ length: Math.min(jobs, items.length) }, worker));
  return results;
}

async function main() {
  const started = Date.now();
  console.log(`crossbuild: ${flights.length} flights, ${jobs} at a time, in ${work}`);
  await pool(flights, record);
  const recorded = (Date.now() - started) / 1000;
  const checks = [];
  for (const f of flights) for (const side of ["desktop", "wasm"]) checks.push({ f, side });
  const verdicts = await pool(checks, (c) => verify(c.f, c.side));
  let passed = 0;
  let failed = 0;
  const rows = [];
  for (const f of flights) {
    const d = verdicts[checks.findIndex((c) => c.f === f && c.side === "desktop")];
    const w = verdicts[checks.findIndex((c) => c.f === f && c.side === "wasm")];
    const dh = d.verdict && d.verdict.verified ? d.verdict.verified.hash : null;
    const wh = w.verdict && w.verdict.verified ? w.verdict.verified.hash : null;
    const claimed = d.verdict ? d.verdict.claimed : null;
    const ok = d.status === 0 && w.status === 0 && d.verdict && w.verdict && d.verdict.matches && w.verdict.matches &&
      dh !== null && dh === wh;
    ok ? passed++ : failed++;
    const minutes = claimed ? claimed.time / 60 : 0;
    rows.push({ minutes, f });
    console.log(`${ok ? "ok  " : "FAIL"} ${f.name.padEnd(30)} ${minutes.toFixed(2).padStart(5)} min` +
      `  score ${claimed ? claimed.score : "?"}  desktop ${dh}  wasm ${wh}` +
      (ok ? "" : `\n     desktop: ${d.status} ${d.stderr.trim()} ${JSON.stringify(d.verdict)}` +
        `\n     wasm: ${w.status} ${w.stderr.trim()} ${JSON.stringify(w.verdict)}`));
  }
  const minutes = rows.map((r) => r.minutes);
  const total = minutes.reduce((a, b) => a + b, 0);
  const seconds = (Date.now() - started) / 1000;
  console.log(JSON.stringify({
    flights: flights.length,
    recordedOnDesktop: flights.filter((f) => f.recordedOn === "desktop").length,
    recordedInWasm: flights.filter((f) => f.recordedOn === "wasm").length,
    modes: [...new Set(flights.map((f) => (f.daily ? "daily" : f.mode)))],
    planes: [...new Set(flights.map((f) => f.plane))].sort(),
    fps: [...new Set(flights.map((f) => f.fps))],
    minutesFlown: Number(total.toFixed(1)),
    longestMinutes: Number(Math.max(...minutes).toFixed(2)),
    flightsOver3Minutes: minutes.filter((m) => m >= 3).length,
    allHashesEqual: failed === 0,
    secondsRecording: Number(recorded.toFixed(1)),
    secondsInAll: Number(seconds.toFixed(1)),
  }));
  console.log(`crossbuild: ${passed} passed, ${failed} failed`);
  if (failed === 0) fs.rmSync(work, { recursive: true, force: true });
  else console.log(`crossbuild: the records are kept in ${work}`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(`crossbuild: ${e.message}`);
  console.error(`crossbuild: the records are kept in ${work}`);
  process.exit(1);
});
