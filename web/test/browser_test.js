// The browser build played in a real browser: Debian's Chromium, headless,
// rendering through SwiftShader, with a phone's viewport (412×732 CSS
// pixels at DPR 2, touch), driven over the DevTools protocol by
// puppeteer-core. Run by `bash scripts/web.sh test`, which builds first.
//
// It shows that the main menu appears; that a touch tap on Play starts a
// flight and counts once (one finger press, no mouse press); that dragging a
// finger around the plane turns it; that leaving the page pauses; that a crash reaches the result screen;
// that the progress saved (the coins and best score) is still there after a
// reload and after the browser is closed and started again; that Settings'
// Export downloads it and Import brings it back from the file picker; and that a
// damaged store in IndexedDB starts the game with defaults and a warning.
// It measures the first menu frame (cold and with a warm HTTP cache), the
// frame rate in flight and the download sizes, prints them as one JSON line,
// and leaves screenshots in build/web-test/.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {
  root, site, out, phone, logical, sleep, dump, probe, toPage, waitFor, tapButton, checker, serve, launch,
} = require('./harness');

const checks = checker('web test');
const { say, check } = checks;

// Files named here are served with these contents in place of the built
// ones, as when a new build is put on the server.
const next = new Map();

// --- the browser and the page ----------------------------------------------


// Stand-ins for the browser's device APIs that note what the game asked of
// them (headless Chromium has no vibrator, wake lock or share sheet).
function recordDevice() {
  window.__device = { vibrations: 0, wakeLocks: 0, shares: [] };
  navigator.vibrate = () => { window.__device.vibrations++; return true; };
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
    request: () => {
      window.__device.wakeLocks++;
      return Promise.resolve({ release: () => Promise.resolve(), addEventListener: () => {} });
    } } });
  navigator.share = (data) => { window.__device.shares.push(data); return Promise.resolve(); };
}

async function openGame(browser, base, { device = false } = {}) {
  const page = await browser.newPage();
  if (device) await page.evaluateOnNewDocument(recordDevice);
  const seen = new Set();
  page.on('pageerror', (error) => {
    if (seen.has(error.message)) return;  // once each: a fault in the frame loop repeats every frame
    seen.add(error.message);
    checks.failures++;
    say('FAILED: the page threw', error.message);
  });
  page.on('console', (message) => {
    if (/favicon\.ico$/.test(message.location().url || '')) return;  // asked for by the manifest's page
    if (message.type() === 'error' || message.type() === 'warning') say('page says:', message.text());
  });
  await page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  await page.goto(base + '/index.html');
  await page.waitForFunction('window.Module && Module.skydart && Module.skydart.firstMenuFrameMs !== null',
    { timeout: 60000 });
  return page;
}

// The plane's place on the logical screen: the camera follows it, so it is
// the middle of the screen, up to the camera's lag.
const planeOnScreen = { x: logical.width / 2, y: logical.height / 2 };

// A finger drag around the plane through `degrees` (counterclockwise as
// seen on the screen when positive), at `radius` logical pixels.
async function dragAround(page, fromDegrees, degrees, radius, steps, stepMs) {
  const point = async (a) => {
    const r = (a * Math.PI) / 180;
    return toPage(page, planeOnScreen.x + radius * Math.cos(r), planeOnScreen.y - radius * Math.sin(r));
  };
  const start = await point(fromDegrees);
  await page.touchscreen.touchStart(start.x, start.y);
  for (let i = 1; i <= steps; i++) {
    const p = await point(fromDegrees + (degrees * i) / steps);
    await page.touchscreen.touchMove(p.x, p.y);
    await sleep(stepMs);
  }
  await page.touchscreen.touchEnd();
}

const angleBetween = (a, b) => ((((b - a) % 360) + 540) % 360) - 180;

async function framesPerSecond(page, ms) {
  const a = await page.evaluate(() => ({ t: performance.now(), f: JSON.parse(UTF8ToString(Module._skydart_dump())).frame }));
  await sleep(ms);
  const b = await page.evaluate(() => ({ t: performance.now(), f: JSON.parse(UTF8ToString(Module._skydart_dump())).frame }));
  return Math.round(((b.f - a.f) * 1000 * 10) / (b.t - a.t)) / 10;
}

// Frames the page drew over `ms`, per second.
async function drawnPerSecond(page, ms) {
  const count = async () => {
    const t = await page.evaluate(() => performance.now());
    return { t, f: (await probe(page, '')).framesDrawn };
  };
  const a = await count();
  await sleep(ms);
  const b = await count();
  return Math.round(((b.f - a.f) * 1000 * 10) / (b.t - a.t)) / 10;
}

// The tab hidden (or shown again) as the browser reports it to the page.
const setHidden = (page, hidden) => page.evaluate((h) => {
  if (h) {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  } else {
    delete document.hidden;
    delete document.visibilityState;
  }
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// The names of the game's caches kept by its offline worker.
const offlineCaches = (page) => page.evaluate(() => caches.keys());

// Until the offline worker controls the page and has the game in its cache.
const offlineReady = (page) => page.waitForFunction(
  'navigator.serviceWorker && navigator.serviceWorker.controller !== null', { timeout: 30000 });

// Until every write has been copied into IndexedDB.
const saved = (page) => page.waitForFunction('!Module.skydart.saving()', { timeout: 10000 });

const progress = (state) => ({ coins: state.prefs.COIN_KEY ?? 0, best: state.prefs.BEST_SCORE ?? 0 });

// Export then import through Settings, as a player does it: Export's file
// arrives as a download; Import opens the file picker, asks, and on Replace
// brings back what was exported (values and kept flights); a file changed by
// hand is refused and changes nothing.
async function exportThenImport(page, kept) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-downloads-'));
  try {
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads })
      .catch(() => cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }));
    await tapButton(page, 'OnSettingBtnCLicked');
    await waitFor(page, 'the settings', (s) => s.screens.settings, 5000);
    const before = (await dump(page)).prefs;
    await tapButton(page, 'OnExportProgressBtnClicked');
    const file = path.join(downloads, 'skydart-progress.json');
    const until = Date.now() + 10000;
    while (!fs.existsSync(file) && Date.now() < until) await sleep(100);
    let exported = null;
    try { exported = JSON.parse(fs.readFileSync(file, 'utf8')); } catch (e) { /* checked below */ }
    const coinsIn = (doc) => (doc.values.find((v) => v.key === 'COIN_KEY') || {}).value;
    if (!check(exported && exported.format === 2 && coinsIn(exported) === kept.coins && exported.flights.length >= 1,
      'Export downloads the progress with its kept flights', exported && { format: exported.format,
        coins: coinsIn(exported), flights: exported.flights.map((f) => f.name) })) return;
    await page.screenshot({ path: path.join(out, 'export.png') });
    await tapButton(page, 'OnProgressOkBtnClicked');

    // Played on: a switch turned.
    await tapButton(page, 'OnVibrateBtnClicked');
    await waitFor(page, 'the switch', (s) => s.prefs.VIVBRATE_KEY !== before.VIVBRATE_KEY, 5000);

    const pick = async (chosen) => {
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
        tapButton(page, 'OnImportProgressBtnClicked')]);
      await chooser.accept([chosen]);
      await page.waitForFunction(() => {
        const bytes = new TextEncoder().encode('OnImportConfirmBtnClicked\0');
        const at = Module._malloc(bytes.length);
        HEAPU8.set(bytes, at);
        const found = JSON.parse(UTF8ToString(Module._skydart_probe(at))).button !== null;
        Module._free(at);
        return found;
      }, { timeout: 10000, polling: 100 });
    };
    await pick(file);
    await page.screenshot({ path: path.join(out, 'import-ask.png') });
    await tapButton(page, 'OnImportConfirmBtnClicked');
    let state = await waitFor(page, 'the import', (s) => s.prefs.VIVBRATE_KEY === before.VIVBRATE_KEY, 5000)
      .catch(() => null);
    state = state || await dump(page);
    const infos = state.log.map((l) => l.text);
    check(state.prefs.VIVBRATE_KEY === before.VIVBRATE_KEY && progress(state).coins === kept.coins &&
      infos.some((t) => /Progress imported .*kept as skydart-progress\.before-import-/.test(t)),
    'Import brings the exported progress back and keeps a copy of the replaced one',
    { switch: [before.VIVBRATE_KEY, state.prefs.VIVBRATE_KEY], coins: progress(state).coins });
    await page.screenshot({ path: path.join(out, 'import-done.png') });
    await tapButton(page, 'OnProgressOkBtnClicked');

    // The same file with its coins changed by hand.
    const forged = path.join(downloads, 'forged.json');
    exported.values.find((v) => v.key === 'COIN_KEY').value = kept.coins + 1000;
    fs.writeFileSync(forged, JSON.stringify(exported));
    await pick(forged);
    await tapButton(page, 'OnImportConfirmBtnClicked');
    await sleep(500);
    state = await dump(page);
    check(progress(state).coins === kept.coins &&
      state.log.some((l) => /Progress not imported: .*it is damaged \(its checksum does not match\)/.test(l.text)),
    'a file changed by hand is refused and changes nothing', progress(state));
    await page.screenshot({ path: path.join(out, 'import-refused.png') });
    await tapButton(page, 'OnProgressOkBtnClicked');
    await saved(page);
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

// The page's store as IndexedDB holds it, made unreadable: the file's bytes
// replaced by noise of the same length (run from a page of the same site
// that is not the game, so no game copies its own files back over it).
async function damageStore(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/skydart');
    open.onerror = () => reject(new Error('cannot open IndexedDB'));
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const found = [];
      files.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        const key = String(cursor.key);
        const entry = cursor.value;
        if (key.endsWith('/prefs.sqlite3') && entry.contents) {
          const noise = new Uint8Array(entry.contents.length);
          for (let i = 0; i < noise.length; i++) noise[i] = (i * 73 + 41) & 0xff;
          entry.contents = noise;
          entry.timestamp = new Date();
          cursor.update(entry);
          found.push(key);
        } else if (/prefs\.sqlite3-(wal|shm)$/.test(key)) {
          cursor.delete();
        }
        cursor.continue();
      };
      tx.oncomplete = () => resolve(found);
      tx.onerror = () => reject(new Error('cannot change IndexedDB'));
    };
  }));
}

function sizes() {
  const figures = {};
  let gzipped = 0;
  for (const name of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sounds.data']) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    figures[name] = { raw: bytes.length, gzipped: gz };
    gzipped += gz;
  }
  figures.totalGzipped = gzipped;
  return figures;
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(next);
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-web-profile-'));
  const figures = { sizes: sizes() };
  // Warm starts: two reloads and a restarted browser, with the files in
  // the HTTP cache; the middle one is reported.
  const warm = [];
  let browser = await launch(profile);
  try {
    // A first visit: nothing cached, no saved progress.
    let page = await openGame(browser, base, { device: true });
    figures.firstMenuFrameColdMs = Math.round(await page.evaluate('Module.skydart.firstMenuFrameMs'));
    let state = await dump(page);
    check(state.screens.mainMenu && !state.isRotate, 'the main menu appears', state.screens);
    await sleep(500);
    await page.screenshot({ path: path.join(out, 'menu.png') });

    // Sharp: the canvas holds as many pixels as the phone shows it on (its
    // CSS size times the pixel ratio, at most 2), never fewer than the
    // game's 720x1280.
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, cssHeight: c.getBoundingClientRect().height, ratio: devicePixelRatio };
    });
    const sharpHeight = Math.max(1280, Math.round(canvas.cssHeight * Math.min(2, canvas.ratio)));
    check(canvas.height === sharpHeight && Math.abs(canvas.width - (sharpHeight * 9) / 16) <= 1,
      'the canvas follows the pixel ratio (' + canvas.width + 'x' + canvas.height + ')', canvas);
    figures.canvas = canvas.width + 'x' + canvas.height;

    // Idle: nobody at the controls and nothing moving, the menu is drawn a
    // few times a second; while the tab is hidden, not at all; an input
    // wakes it at once.
    await sleep(1200);
    figures.idleMenuFps = await drawnPerSecond(page, 3000);
    check(figures.idleMenuFps >= 2 && figures.idleMenuFps <= 6, 'the idle menu is drawn about 4 times a second',
      figures.idleMenuFps);
    await setHidden(page, true);
    await sleep(300);
    figures.hiddenFps = await drawnPerSecond(page, 2000);
    await setHidden(page, false);
    check(figures.hiddenFps === 0, 'a hidden tab draws nothing', figures.hiddenFps);
    await sleep(1500);
    const idleCount = (await probe(page, '')).framesDrawn;
    const logo = await toPage(page, 360, 420);
    await page.touchscreen.tap(logo.x, logo.y);
    await sleep(150);
    const woken = (await probe(page, '')).framesDrawn - idleCount;
    check(woken >= 3, 'a tap wakes the idle menu at once (' + woken + ' frames in 150 ms)', woken);

    // A tap on Play with a finger starts a flight, and counts once.
    const pressedBefore = await probe(page, 'OnPlayBtnClicked');
    await tapButton(page, 'OnPlayBtnClicked');
    state = await waitFor(page, 'the flight', (s) => s.player.active && s.isRotate, 5000);
    check(!state.screens.mainMenu, 'a touch tap on Play starts a flight', state.screens);
    const sound = await page.evaluate(() => {
      const audio = Module.SDL2 && Module.SDL2.audioContext;
      return audio ? audio.state : 'none';
    });
    check(sound === 'running', 'sound is on after the first tap', sound);
    const played = await waitFor(page, 'a sound', (s) => s.audio && s.audio.played.length > 0, 5000).catch(() => null);
    check(played !== null && played.audio.backend === 'sdl-mixer', 'the flight plays sounds through SDL2_mixer',
      played && played.audio);
    // The sounds came in their own file, after the menu; one damaged on the
    // way (cut short, or a name that leads out of the sounds' folder) puts
    // nothing in place.
    const badSounds = await page.evaluate(() => {
      const good = new Uint8Array(FS.readFile('/assets/sounds/tap_1.ogg'));
      const pack = (files, cut) => {
        const header = new TextEncoder().encode(JSON.stringify({ files: files.map(([name, size]) => ({ name, size })) }));
        const bytes = new Uint8Array(12 + header.length + good.length);
        bytes.set(new TextEncoder().encode('SKYSND1\n'));
        new DataView(bytes.buffer).setUint32(8, header.length, true);
        bytes.set(header, 12);
        bytes.set(good, 12 + header.length);
        return bytes.buffer.slice(0, bytes.length - cut);
      };
      const tries = { cut: pack([['tap_1.ogg', good.length]], 1), outside: pack([['../../skydart/x.ogg', good.length]], 0),
        second: pack([['tap_1.ogg', 10], ['tap_2.ogg', good.length]], 0), magic: new Uint8Array(40).buffer };
      FS.writeFile('/assets/sounds/tap_1.ogg', new Uint8Array(4));
      const refused = Object.entries(tries).filter(([, buffer]) => {
        try { Module.skydart.readSounds(buffer); return false; } catch (e) { return true; }
      }).map(([name]) => name);
      const untouched = FS.readFile('/assets/sounds/tap_1.ogg').length === 4;
      FS.writeFile('/assets/sounds/tap_1.ogg', good);
      return { refused, untouched };
    });
    check(badSounds.refused.length === 4 && badSounds.untouched, 'a damaged package of sounds is refused whole', badSounds);
    const presses = await probe(page, 'OnPlayBtnClicked');
    const touches = presses.touchPresses - pressedBefore.touchPresses;
    const clicks = presses.mousePresses - pressedBefore.mousePresses;
    check(touches === 1 && clicks === 0, 'the tap counted once, as a finger', { touch: touches, mouse: clicks });

    figures.flightFps = await framesPerSecond(page, 3000);
    say('frames per second in flight:', figures.flightFps);

    // Dragging a finger a quarter turn around the plane turns it.
    const before = (await dump(page)).player.heading;
    await dragAround(page, -45, 90, 300, 18, 30);
    await sleep(100);
    const after = (await dump(page)).player.heading;
    const turned = angleBetween(before, after);
    check(turned > 45, 'a finger dragged a quarter turn counterclockwise around the plane turns it left',
      { before, after, turned });
    await page.screenshot({ path: path.join(out, 'flight.png') });

    // Switching away from the page pauses the flight; Resume, by touch.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    state = await waitFor(page, 'the pause', (s) => s.screens.pause, 5000).catch(() => null);
    if (check(state !== null, 'leaving the page pauses the flight')) {
      await tapButton(page, 'OnResumeBtnClicked');
      await waitFor(page, 'the flight again', (s) => !s.screens.pause && s.isRotate, 5000);
    }

    // A finger pauses with the pause button, shown in flight on a phone.
    if (check((await probe(page, 'OnPauseBtnClicked')).button !== null, 'a phone\'s flight has a pause button')) {
      await tapButton(page, 'OnPauseBtnClicked');
      state = await waitFor(page, 'the pause', (s) => s.screens.pause, 5000).catch(() => null);
      if (check(state !== null, 'the pause button pauses the flight')) {
        check((await probe(page, 'OnPauseBtnClicked')).button === null, 'the pause button hides while paused');
        await page.screenshot({ path: path.join(out, 'pause.png') });
        await tapButton(page, 'OnResumeBtnClicked');
        await waitFor(page, 'the flight again', (s) => !s.screens.pause && s.isRotate, 5000);
      }
    }

    // Circling until a rocket gets the plane: the result screen comes.
    const until = Date.now() + 90000;
    let from = 0;
    while (!(state = await dump(page)).screens.result && Date.now() < until) {
      if (state.player.active && state.isRotate) {
        await dragAround(page, from, 360, 250, 24, 25);
        from = (from + 360) % 360;
      } else {
        await sleep(200);
      }
    }
    check(state.screens.result, 'a crash reaches the result screen', state.screens);
    let device = await page.evaluate(() => window.__device);
    check(device.vibrations >= 1, 'the crash vibrates through the Vibration API', device);
    state = await dump(page);
    const afterFlight = progress(state);
    say('free play:', JSON.stringify(state.session));
    check(afterFlight.coins === state.session.sessionCoinCounter && afterFlight.best >= state.session.sessionScore,
      'the flight\'s coins and score are saved', { afterFlight, session: state.session });

    // The page closed at once after the crash (no time for the gathered
    // copy): the flight just kept as the best is there on the next page,
    // with the score.
    const keptFlights = () => page.evaluate(() => {
      try {
        return FS.readdir('/skydart/flights').filter((n) => n.endsWith('.skyflight'))
          .map((n) => n + ':' + FS.stat('/skydart/flights/' + n).size).sort();
      } catch (e) { return []; }
    });
    const flightsBefore = await keptFlights();
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    const flightsAfter = await keptFlights();
    check(flightsBefore.length >= 1 && JSON.stringify(flightsAfter) === JSON.stringify(flightsBefore),
      'a flight kept just before the page closed is there on the next page',
      { flightsBefore, flightsAfter, owner: await page.evaluate(() => Module.skydart.storeOwner()) });
    check(JSON.stringify(progress(await dump(page))) === JSON.stringify(afterFlight),
      'so is the flight\'s progress', progress(await dump(page)));

    // Coins: the Trail challenge pays them for surviving its countdown.
    // Flying straight on is no longer enough: the rockets catch a plane that
    // never turns, so the finger circles the plane, which outlives the
    // first level's 10 s most of the time; a flight that does not is flown
    // again. Challenges, Trail, all by touch.
    await waitFor(page, 'the main menu', (s) => s.screens.mainMenu, 5000);
    await tapButton(page, 'OnChallangeBtnClicked');
    await waitFor(page, 'the challenges', (s) => s.screens.challenge, 5000);
    await tapButton(page, 'OnTrialBtnClicked');
    // A rocket may still get the plane; the challenge is replayed then.
    for (let attempt = 1; ; attempt++) {
      await waitFor(page, 'the Trail flight', (s) => s.player.active && s.isRotate, 5000);
      const until = Date.now() + 60000;
      let at = 90;
      while (!(state = await dump(page)).screens.result && Date.now() < until) {
        if (state.player.active && state.isRotate) {
          // A steady circle: Trail's own rockets come down the course a
          // swing makes good, and a circle makes none.
          await dragAround(page, at, 360, 220, 24, 25);
          at = (at + 360) % 360;
        } else {
          await sleep(200);
        }
      }
      await sleep(1200);
      if (progress(await dump(page)).coins > 0 || attempt === 10) break;
      await tapButton(page, 'OnReplayBtnClicked');
    }
    await page.screenshot({ path: path.join(out, 'trail-result.png') });
    await tapButton(page, 'OnShareBtnClicked');
    await sleep(300);
    device = await page.evaluate(() => window.__device);
    check(device.wakeLocks >= 1, 'the screen is kept awake through the Wake Lock API', device);
    check(device.shares.length === 1 && /\S/.test(device.shares[0].text || ''), 'Share opens the Web Share sheet',
      device.shares);
    state = await dump(page);
    const kept = progress(state);
    say('progress after the challenge:', JSON.stringify(kept), 'prefs:', JSON.stringify(state.prefs));
    check(kept.coins > 0, 'coins earned in the browser are saved', kept);

    // A reload, once the writes are copied: the progress is still there.
    await saved(page);
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    warm.push(await page.evaluate('Module.skydart.firstMenuFrameMs'));
    check(JSON.stringify(progress(await dump(page))) === JSON.stringify(kept), 'the progress survives a reload',
      progress(await dump(page)));

    // A change followed at once by leaving the page (no time for the
    // gathered save): the page's being hidden saves it.
    await tapButton(page, 'OnSettingBtnCLicked');
    await waitFor(page, 'the settings', (s) => s.screens.settings, 5000);
    const vibrateBefore = (await dump(page)).prefs.VIVBRATE_KEY;
    await tapButton(page, 'OnVibrateBtnClicked');
    const vibrateAfter = (await waitFor(page, 'the switch', (s) => s.prefs.VIVBRATE_KEY !== vibrateBefore, 5000))
      .prefs.VIVBRATE_KEY;
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    warm.push(await page.evaluate('Module.skydart.firstMenuFrameMs'));
    state = await dump(page);
    check(state.prefs.VIVBRATE_KEY === vibrateAfter, 'a change made just before leaving the page is saved',
      { before: vibrateBefore, after: vibrateAfter, reloaded: state.prefs.VIVBRATE_KEY });
    await saved(page);

    // Closing the browser and starting it again on the same profile.
    await browser.close();
    browser = await launch(profile);
    page = await openGame(browser, base);
    warm.push(await page.evaluate('Module.skydart.firstMenuFrameMs'));
    figures.firstMenuFrameWarmMs = Math.round(warm.sort((a, b) => a - b)[1]);
    state = await dump(page);
    check(JSON.stringify(progress(state)) === JSON.stringify(kept), 'the progress survives a browser restart',
      progress(state));

    // Offline: the worker has the game; with the network cut, the next
    // visit starts from its cache, progress and all.
    await offlineReady(page);
    const firstCaches = await offlineCaches(page);
    check(firstCaches.length === 1 && firstCaches[0].startsWith('skydart-'), 'the game is kept for offline play',
      firstCaches);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    figures.firstMenuFrameOfflineMs = Math.round(await page.evaluate('Module.skydart.firstMenuFrameMs'));
    state = await dump(page);
    check(state.screens.mainMenu && JSON.stringify(progress(state)) === JSON.stringify(kept),
      'the game starts offline, with its progress', progress(state));
    const offlineSound = await waitFor(page, 'the sounds, offline', (s) => s.audio && s.audio.backend === 'sdl-mixer', 10000)
      .catch(() => null);
    check(offlineSound !== null, 'the sounds come from the offline cache too', offlineSound && offlineSound.audio);
    await page.screenshot({ path: path.join(out, 'offline.png') });
    await page.setOfflineMode(false);

    // A new build on the server: the next visit fetches it into a cache of
    // its own, takes over, and removes the old one; the visit after starts it.
    const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
    const oldVersion = /const version = "([^"]+)"/.exec(worker)[1];
    const marker = '<script>window.skydartNextBuild = true;</script>';
    const later = new Date(Date.now() + 60000).toUTCString();
    next.set('sw.js', { body: worker.replace(oldVersion, oldVersion + '-next'), modified: later });
    next.set('index.html', { body: fs.readFileSync(path.join(site, 'index.html'), 'utf8') + marker, modified: later });
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === 'skydart-' + v),
      { timeout: 30000, polling: 200 }, oldVersion + '-next').catch(() => null);
    const nextCaches = await offlineCaches(page);
    check(nextCaches.length === 1 && nextCaches[0] === 'skydart-' + oldVersion + '-next',
      'a new build replaces the old cache', { before: firstCaches, after: nextCaches });
    await page.reload();
    await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
    check(await page.evaluate(() => window.skydartNextBuild === true),
      'the visit after it starts the new build');
    next.clear();

    // Save journals that are not well formed, or stamped in the clock's
    // future: the game still starts, with the progress it had.
    const journals = {
      'a journal with bad entries': {
        generation: 1e9,
        files: { '../escape': { data: 'AAAA', mode: 384 }, '': { data: 'AAAA' }, 'a/b': { data: 'AAAA' },
          'no-data': {}, 'empty': null, 'not-base64': { data: '%%%' } },
      },
      'a journal stamped in the future': {
        at: Date.now() + 1e10,
        files: { 'prefs.sqlite3': { mtime: Date.now() + 1e10, mode: 33152, data: Buffer.from('not a save').toString('base64') } },
      },
      'a journal that is not JSON': '{not json',
    };
    for (const [what, journal] of Object.entries(journals)) {
      await page.evaluate((j) => localStorage.setItem('skydart-store-journal', typeof j === 'string' ? j : JSON.stringify(j)),
        journal);
      await page.reload();
      await page.waitForFunction('Module.skydart && Module.skydart.firstMenuFrameMs !== null', { timeout: 60000 });
      state = await dump(page);
      check(state.screens.mainMenu && JSON.stringify(progress(state)) === JSON.stringify(kept),
        what + ' starts the game with the progress kept', progress(state));
    }

    // A second tab on the same save plays with saving off and says so; the
    // first one goes on saving.
    const second = await openGame(browser, base);
    const other = await dump(second);
    check(other.save && !other.save.saving && /another copy of the game/.test(other.save.problem) &&
      JSON.stringify(progress(other)) === JSON.stringify(kept), 'a second tab shows the save and saves nothing',
      other.save);
    await second.screenshot({ path: path.join(out, 'second-tab.png') });
    // Its hangar sells nothing: a purchase there would be dropped later.
    await tapButton(second, 'OnPlaneBtnCLicked');
    await waitFor(second, 'the hangar in the second tab', (s) => s.screens.hangar, 10000);
    const ocean = await toPage(second, 326, 780);  // the second background, locked
    await second.touchscreen.tap(ocean.x, ocean.y);
    await sleep(500);
    const refused = await dump(second);
    check(JSON.stringify(progress(refused)) === JSON.stringify(kept) && refused.prefs.LOCKED_BG_KEY === undefined,
      'the second tab buys nothing', refused.prefs);
    await second.screenshot({ path: path.join(out, 'second-tab-hangar.png') });
    await second.close();
    check((await dump(page)).save.saving, 'the first tab goes on saving', (await dump(page)).save);

    await exportThenImport(page, kept);

    // A damaged store: the game starts with defaults and says so.
    await page.goto(base + '/manifest.webmanifest');
    const damaged = await damageStore(page);
    check(damaged.length === 1, 'the test damaged the stored file', damaged);
    page = await openGame(browser, base);
    state = await dump(page);
    const warnings = state.log.filter((l) => l.level === 'warning').map((l) => l.text);
    check(progress(state).coins === 0 && state.screens.mainMenu, 'a damaged store starts the game with defaults',
      progress(state));
    check(warnings.some((w) => /damaged/.test(w)), 'a damaged store gives a warning', state.log);
    await page.screenshot({ path: path.join(out, 'damaged-store.png') });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  check(figures.sizes.totalGzipped < 4 * 1024 * 1024, 'the download is under 4 MB gzipped', figures.sizes.totalGzipped);
  say('first menu frame:', figures.firstMenuFrameColdMs, 'ms cold,', figures.firstMenuFrameWarmMs, 'ms warm,',
    figures.firstMenuFrameOfflineMs, 'ms offline;', figures.flightFps, 'frames per second in flight,',
    figures.idleMenuFps, 'on the idle menu,', figures.hiddenFps, 'hidden;', (figures.sizes.totalGzipped / 1048576).toFixed(2),
    'MiB gzipped in all');
  console.log(JSON.stringify(figures));
  if (checks.failures) {
    say(checks.failures + ' check(s) failed');
    process.exit(1);
  }
  say('all passed; screenshots in ' + path.relative(root, out) + '/');
}

main().catch((error) => {
  say('FAILED:', error.stack || error.message);
  process.exit(1);
});
