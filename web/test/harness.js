// What the browser tests share: where the built site and the screenshots
// are, the phone they emulate, reading the game's state and tapping its
// buttons, a checker that counts what failed, a small
// static server that serves the files as a web host would, and Chromium
// started headless.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = path.join(root, 'build', 'web');
const out = path.join(root, 'build', 'web-test');
const chromium = process.env.SKYDART_CHROMIUM || 'chromium';
const phone = { width: 412, height: 732, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const logical = { width: 720, height: 1280 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dump = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._skydart_dump())));

// --- reading the game and tapping its buttons -----------------------------

// Where the active button bound to `handler` is, on the logical screen
// (origin top-left), and how the pointer was pressed so far.
const probe = (page, handler) => page.evaluate((h) => {
  const bytes = new TextEncoder().encode(h + '\0');
  const at = Module._malloc(bytes.length);
  HEAPU8.set(bytes, at);
  const text = UTF8ToString(Module._skydart_probe(at));
  Module._free(at);
  return JSON.parse(text);
}, handler);

// Logical screen pixels (origin top-left) to the page's CSS pixels.
async function toPage(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + (x / logical.width) * box.width, y: box.top + (y / logical.height) * box.height };
}

// Reads the game's state until `test` holds of it; throws after timeoutMs.
async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const state = await dump(page);
    if (test(state)) return state;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// A finger's tap on the active button bound to `handler`.
async function tapButton(page, handler) {
  const found = await probe(page, handler);
  if (!found.button) throw new Error('no active button bound to ' + handler);
  const at = await toPage(page, found.button.x, found.button.y);
  await page.touchscreen.tap(at.x, at.y);
}

// Prints under the test's name and counts the checks that failed.
function checker(name) {
  const checks = {
    failures: 0,
    say: (...words) => console.log(name + ':', ...words),
    check(ok, what, detail) {
      if (ok) {
        checks.say('ok:', what);
      } else {
        checks.failures++;
        checks.say('FAILED:', what, detail === undefined ? '' : JSON.stringify(detail));
      }
      return ok;
    },
  };
  return checks;
}

// --- a small static server, as a web host would serve the files ----------

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png',
};

// `next` stands in for a new build being put on the server: files named in
// it are served with its contents instead.
function serve(next = new Map()) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      return response.end();
    }
    const replaced = next.get(name);
    const modified = replaced ? replaced.modified : fs.statSync(file).mtime.toUTCString();
    if (request.headers['if-modified-since'] === modified) {
      response.writeHead(304);
      return response.end();
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': modified, 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding',
    };
    if (replaced) {
      response.writeHead(200, headers);
      return response.end(replaced.body);
    }
    // The compressed copies beside the files, as scripts/web.sh serve sends them.
    const taken = request.headers['accept-encoding'] || '';
    for (const [suffix, encoding] of [['.br', 'br'], ['.gz', 'gzip']]) {
      if (taken.includes(encoding) && fs.existsSync(file + suffix)) {
        response.writeHead(200, { ...headers, 'Content-Encoding': encoding });
        return fs.createReadStream(file + suffix).pipe(response);
      }
    }
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function launch(profile) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
    '--disable-background-timer-throttling'];
  // Chromium's sandbox cannot start as root (CI containers); a person's
  // own account keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

module.exports = {
  root, site, out, chromium, phone, logical, sleep, dump, probe, toPage, waitFor, tapButton, checker, serve, launch,
};
