// The browser build as a phone on 4G meets it: headless Chromium with a
// phone's viewport (412x732 CSS pixels, DPR 2, touch), its CPU slowed 4x and
// its link held to 1.5 MB/s with 40 ms of latency, the page served with its
// compressed copies (web/serve.py, as scripts/web.sh serve does). Prints one
// JSON line:
//   firstMenuFrame4gMs   first visits, each with an empty profile (median, and all runs)
//   repeatVisit4gMs      a second visit, from the offline worker's cache
//   sharpCanvas          main-thread milliseconds per frame in flight, with the
//                        canvas at the screen's pixels (DPR 2) and at 1 (720x1280)
//   sizes                raw, gzip and brotli bytes of the files a first visit loads
//                        (the sounds, sounds.data, come after its first frame)
// Run by scripts/perf.sh after a web build; RUNS sets the first visits (3).
//
// COMPARE=FOLDER times another build (a copy of an earlier build/web) against
// this one instead: first visits only, alternately, RUNS of each, so that a
// busy machine's load weighs on both alike. It prints
//   {"firstMenuFrame4gMs": {"build/web": median, "FOLDER": median},
//    "runsMs": {...}, "sizes": {...}, "load": [1, 5, 15 minute load averages]}
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = path.join(root, 'build', 'web');
const chromium = process.env.SKYDART_CHROMIUM || 'chromium';
const runs = Number(process.env.RUNS || 3);
const phone = { width: 412, height: 732, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function startServer(folder = site) {
  const port = await freePort();
  const server = spawn('python3', [path.join(root, 'web', 'serve.py'), folder, String(port)], { stdio: ['ignore', 'pipe', 'ignore'] });
  await new Promise((resolve, reject) => {
    server.stdout.on('data', (text) => { if (/serving/.test(text)) resolve(); });
    server.on('exit', (code) => reject(new Error('web/serve.py stopped (' + code + ')')));
  });
  return { server, base: 'http://127.0.0.1:' + port };
}

async function openPhone(browser, base, { pixelRatio } = {}) {
  const page = await browser.newPage();
  if (pixelRatio) {
    await page.evaluateOnNewDocument((r) => Object.defineProperty(window, 'devicePixelRatio', { get: () => r }), pixelRatio);
  }
  await page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 0.75e6 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return page;
}

async function firstMenuFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction('window.Module && Module.skydart && Module.skydart.firstMenuFrameMs !== null',
    { timeout: 120000, polling: 50 });
  return Math.round(await page.evaluate('Module.skydart.firstMenuFrameMs'));
}

function launch(profile) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

const framesDrawn = (page) => page.evaluate(() => {
  const bytes = new TextEncoder().encode('\0');
  const at = Module._malloc(bytes.length);
  HEAPU8.set(bytes, at);
  const text = UTF8ToString(Module._skydart_probe(at));
  Module._free(at);
  return JSON.parse(text).framesDrawn;
});

// Main-thread milliseconds per drawn frame over four seconds of a flight.
async function flightCost(browser, base, pixelRatio) {
  const page = await openPhone(browser, base, { pixelRatio });
  await firstMenuFrame(page, base + '/index.html');
  const play = await page.evaluate(() => {
    const bytes = new TextEncoder().encode('OnPlayBtnClicked\0');
    const at = Module._malloc(bytes.length);
    HEAPU8.set(bytes, at);
    const found = JSON.parse(UTF8ToString(Module._skydart_probe(at))).button;
    Module._free(at);
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left + (found.x / 720) * r.width, y: r.top + (found.y / 1280) * r.height };
  });
  await page.touchscreen.tap(play.x, play.y);
  await sleep(1500);
  const canvas = await page.evaluate(() => document.getElementById('canvas').width + 'x' + document.getElementById('canvas').height);
  const a = await page.metrics();
  const fa = await framesDrawn(page);
  await sleep(4000);
  const b = await page.metrics();
  const fb = await framesDrawn(page);
  await page.close();
  const frames = Math.max(1, fb - fa);
  return { canvas, msPerFrame: Math.round(((b.TaskDuration - a.TaskDuration) * 1000 / frames) * 100) / 100,
    fps: Math.round((frames / ((b.Timestamp - a.Timestamp) || 1)) * 10) / 10 };
}

function sizes(folder = site) {
  const figures = {};
  const total = { raw: 0, gzip: 0, br: 0 };
  for (const name of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sounds.data']) {
    const file = path.join(folder, name);
    if (!fs.existsSync(file)) continue;  // (an earlier build, with the sounds in index.data)
    const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : fs.statSync(file).size);
    figures[name] = { raw: fs.statSync(file).size, gzip: size(file + '.gz'), br: size(file + '.br') };
    for (const k of Object.keys(total)) total[k] += figures[name][k];
  }
  figures.total = total;
  figures.totalMiB = Object.fromEntries(Object.entries(total).map(([k, v]) => [k, Math.round((v / 1048576) * 100) / 100]));
  return figures;
}

// One first visit with an empty profile.
async function coldVisit(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-phone-'));
  const browser = await launch(profile);
  try {
    return await firstMenuFrame(await openPhone(browser, base), base + '/index.html');
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function compare(other) {
  const folders = { 'build/web': site, [other]: path.resolve(other) };
  const servers = {};
  for (const [name, folder] of Object.entries(folders)) servers[name] = await startServer(folder);
  const runsMs = Object.fromEntries(Object.keys(folders).map((name) => [name, []]));
  try {
    for (let i = 0; i < runs; i++)
      for (const name of (i % 2 ? Object.keys(folders).reverse() : Object.keys(folders)))
        runsMs[name].push(await coldVisit(servers[name].base));
  } finally {
    for (const { server } of Object.values(servers)) server.kill();
  }
  console.log(JSON.stringify({
    firstMenuFrame4gMs: Object.fromEntries(Object.entries(runsMs).map(([name, list]) => [name, median(list)])),
    runsMs,
    sizes: Object.fromEntries(Object.entries(folders).map(([name, folder]) => [name, sizes(folder).totalMiB])),
    load: os.loadavg().map((l) => Math.round(l * 10) / 10),
  }));
}

async function main() {
  if (process.env.COMPARE) return compare(process.env.COMPARE);
  const { server, base } = await startServer();
  const figures = {};
  try {
    const cold = [];
    let repeat = null;
    for (let i = 0; i < runs; i++) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-phone-'));
      const browser = await launch(profile);
      try {
        const page = await openPhone(browser, base);
        cold.push(await firstMenuFrame(page, base + '/index.html'));
        if (i === 0) {
          // The second visit, once the offline worker has the game.
          await page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 60000 }).catch(() => {});
          await sleep(500);
          await page.close();
          const again = await openPhone(browser, base);
          repeat = await firstMenuFrame(again, base + '/index.html');
        }
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
    figures.firstMenuFrame4gMs = median(cold);
    figures.firstMenuFrame4gRunsMs = cold;
    figures.repeatVisit4gMs = repeat;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-phone-'));
    const browser = await launch(profile);
    try {
      figures.sharpCanvas = { dpr2: await flightCost(browser, base, null), dpr1: await flightCost(browser, base, 1) };
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
    figures.sizes = sizes();
  } finally {
    server.kill();
  }
  console.log(JSON.stringify(figures));
}

main().catch((error) => {
  console.error('phone bench:', error.stack || error.message);
  process.exit(1);
});
