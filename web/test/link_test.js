// Flight links in a real (headless) browser: a flight flown in the page is
// sent as "#flight=" and the record in base64url; opening that link plays
// the flight and then offers its sky in the flights panel. A damaged
// fragment says why and the page goes on to the main menu. Run by
// `bash scripts/web.sh test` after the main browser test.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { out, phone, sleep, dump, waitFor, tapButton, checker, serve, launch } = require('./harness');

const checks = checker('link test');
const { say, check } = checks;

async function open(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, 'the page throws nothing', error.message));
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile Safari/537.36' });
  await page.goto(url);
  await page.waitForFunction('window.Module && Module.skydart && Module.skydart.firstMenuFrameMs !== null',
    { timeout: 60000 });
  return page;
}


async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve();
  const base = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skydart-link-profile-'));
  const browser = await launch(profile);
  try {
    // The flights panel's field takes the keyboard through the page's text
    // box: letters type (D does not turn, P does not pause), Backspace erases.
    let page = await open(browser, base);
    await tapButton(page, 'OnFlightsBtnClicked');
    await waitFor(page, 'the flights panel', (s) => s.flightsPanel, 5000);
    await sleep(400);
    const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
    check(focused === 'skydart-text', 'the page\'s text box takes the keys while the field wants text', focused);
    await page.keyboard.type('1g0pd-x', { delay: 30 });
    await page.keyboard.press('Backspace');
    let typed = await waitFor(page, 'the typed code', (s) => s.flightEntry === '1G0PD-', 3000).catch(() => null);
    typed = typed || await dump(page);
    check(typed.flightEntry === '1G0PD-' && !typed.screens.pause, 'typing and Backspace reach the field, not the keys',
      typed.flightEntry);
    await page.screenshot({ path: path.join(out, 'code-typed.png') });
    await page.keyboard.press('Enter');
    await sleep(300);
    typed = await dump(page);
    check(typed.flightsPanel && !(typed.flight && typed.flight.recording), 'Enter on a bad code flies nothing', typed.flightsPanel);
    await page.keyboard.press('Escape');
    await waitFor(page, 'the panel to close', (s) => !s.flightsPanel, 3000);
    await sleep(500);  // the page looks at what the game wants five times a second
    const after = await page.evaluate(() => document.activeElement && document.activeElement.id);
    check(after !== 'skydart-text', 'the text box lets the keys go once the panel closes', after);

    // A flight flown in the page, unsteered until it crashes.
    await tapButton(page, 'OnPlayBtnClicked');
    await waitFor(page, 'the result screen', (s) => s.screens.result, 120000);
    const fragment = await page.evaluate(() => UTF8ToString(Module._skydart_last_flight_link()));
    const flown = (await dump(page)).flight;
    check(/^[A-Za-z0-9_-]{40,}$/.test(fragment), 'the last flight reads as a link fragment', fragment.length);
    await page.close();

    // The link plays it, then offers its sky.
    page = await open(browser, base + '#flight=' + fragment);
    let state = await waitFor(page, 'the replay', (s) => s.flight && s.flight.watching, 10000);
    check(state.flight.seed === flown.seed, 'the link plays the flight it carries', [state.flight.seed, flown.seed]);
    await sleep(1500);
    await page.screenshot({ path: path.join(out, 'link-replay.png') });
    state = await waitFor(page, 'the replay to end', (s) => !s.flight.watching, 180000);
    check(state.flightsPanel && state.screens.mainMenu, 'after it, the flights panel offers its sky', state.screens);
    await page.screenshot({ path: path.join(out, 'link-offer.png') });
    await page.close();

    // Damaged fragments: a clear message, and the menu.
    for (const [bad, what] of [[fragment.slice(0, fragment.length >> 1), 'cut in half'], ['%%%', 'not base64url'],
      ['A', 'one character']]) {
      page = await open(browser, base + '#flight=' + bad);
      await sleep(500);
      state = await dump(page);
      check(state.flightsPanel && state.screens.mainMenu && !(state.flight && state.flight.watching),
        'a link ' + what + ' plays nothing and leaves the menu up', state.screens);
      const said = state.log.filter((l) => /link|flight/i.test(l.text)).map((l) => l.text);
      if (what === 'cut in half') await page.screenshot({ path: path.join(out, 'link-damaged.png') });
      say(what + ':', said.slice(-1)[0] || '(no log line)');
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (checks.failures) {
    say(checks.failures + ' check(s) failed');
    process.exit(1);
  }
  say('all passed');
}

main().catch((error) => {
  say('FAILED:', error.stack || error.message);
  process.exit(1);
});
