// The game's page (dist/web) as a player meets it over a whole session, in a real Chromium: minimising
// and getting the game back, presses after a dialog, frames, progress kept however the page ends,
// characters the result cannot carry, and the page after a quit. Mouse, keyboard and touch.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { chromiumPath, distDir, fonts, hashedFile, missing, root, startResults } from './browser.mjs';
import { serve } from './server.mjs';

const skip = missing(distDir, 'index.html') ||
  (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built') || false;
const hostBin = path.resolve(root, process.env.GW_HOST_BUILD || 'build/test', 'bin');
const tool = (name) => (fs.existsSync(path.join(hostBin, name)) ? path.join(hostBin, name) : null);

// Client-area places of the game window (794 x 594) and its dialogs, in their own client pixels.
const kIntro = { w: 400, h: 400 };
const kGame = { w: 794, h: 594, levels: [219, 553], more: [364, 553], exit: [509, 553], minimise: [760, 8],
                time: [612, 518, 100, 30], level: [612, 550, 100, 30] };
const kLevels = { w: 254, h: 394, level7: [41, 191], ok: [67, 376], publish: [187, 376] };
const kResult = { w: 394, h: 244, ok: [137, 226], field: [60, 120, 274, 60] };
const kExit = { w: 294, h: 194, yes: [67, 176], no: [227, 176] };

let server, url, profile, context, page, cdp;

// Chromium on a profile that outlives it, so that a second launch finds what the first one stored.
async function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args, viewport: { width: 1000, height: 700 }, hasTouch: true,
  });
  // The addresses the game opens are recorded; none outside this server is fetched.
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.abort());
  await context.addInitScript(() => {
    window.gwOpened = [];
    window.gwPasses = [];
    window.gwStatePuts = 0;
    window.Module = {
      onShellOpen: (address) => window.gwOpened.push(address),
      onTimedCall: (at) => window.gwPasses.push({ at, ran: performance.now(), presents: 0 }),
    };
    // Each present of the game window is counted against the frame pass it came in.
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const pass = window.gwPasses[window.gwPasses.length - 1];
      if (this.canvas.width === 794 && pass) ++pass.presents;
      return put.apply(this, args);
    };
    // Writes of the progress file into the browser's storage.
    const storePut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (String(key).endsWith('/state.dat')) ++window.gwStatePuts;
      return storePut.call(this, value, key);
    };
  });
  page = context.pages()[0] || await context.newPage();
  cdp = await context.newCDPSession(page);
}

before(async () => {
  if (skip) return;
  ({ server, url } = await serve(distDir, { fonts }));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-session-'));
  await launch();
});

after(async () => {
  if (context) await context.close().catch(() => {});
  if (server) await new Promise((resolve) => server.close(resolve));
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// ---- The page's windows ----

const windows = () => page.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')].map((c) => {
  const r = c.getBoundingClientRect();
  return { w: c.width, h: c.height, left: r.left, top: r.top, scale: r.width / c.width, shown: r.width > 0 };
}));
const windowOf = async (size) => (await windows()).find((w) => w.w === size.w && w.h === size.h && w.shown);
const waitWindow = (size, present = true) => page.waitForFunction(([w, h, present]) =>
  [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === w && c.height === h &&
                                                                  c.getBoundingClientRect().width > 0) === present,
  [size.w, size.h, present], { timeout: 5000 });
const at = (win, [x, y]) => [win.left + (x + 0.5) * win.scale, win.top + (y + 0.5) * win.scale];
const click = async (size, place) => {
  const [x, y] = at(await windowOf(size), place);
  await page.mouse.click(x, y);
};
// A touch tap (a finger down and up with no pointer before it) at a page position.
const tapAt = async (x, y) => {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
};
const tap = async (size, place) => tapAt(...at(await windowOf(size), place));
// A digest of the pixels of a client rectangle of the shown window of that size.
const pixels = (size, [x, y, w, h]) => page.evaluate(([cw, ch, x, y, w, h]) => {
  const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === cw && c.height === ch);
  let hash = 0x811c9dc5;
  for (const b of c.getContext('2d').getImageData(x, y, w, h).data) hash = Math.imul(hash ^ b, 0x01000193) >>> 0;
  return hash.toString(16);
}, [size.w, size.h, x, y, w, h]);

async function startGame() {
  await page.goto(url);
  await waitWindow(kIntro);
  await click(kIntro, [200, 200]);
  await waitWindow(kGame);
  await page.waitForTimeout(150);
}

// ---- Minimising ----

const strip = () => page.evaluate(() => {
  const s = document.querySelector('.gw-strip');
  if (!s) return null;
  const r = s.getBoundingClientRect();
  // What lies over the strip's ends and middle, and over the page's buttons, while it is shown: the
  // strip and the buttons beside the game both stay pressable.
  const hits = (element, x, y) => element.contains(document.elementFromPoint(x, y));
  const covered = [0.02, 0.5, 0.98].filter((f) => !hits(s, r.left + f * r.width, r.top + r.height / 2))
    .map((f) => `the strip at ${f * 100}%`);
  for (const b of document.querySelectorAll('#gw-bar button')) {
    const br = b.getBoundingClientRect();
    if (!hits(b, br.left + br.width / 2, br.top + br.height / 2)) covered.push(b.id);
  }
  return { text: s.textContent, focused: document.activeElement === s, icon: !!s.querySelector('img'), covered,
           bottom: r.bottom, height: r.height, x: r.left + r.width / 2, y: r.top + r.height / 2 };
});

test('F12 and the minimise button make the game a strip at the bottom that a click, a tap, Enter or Space restores; the clock runs on', { skip }, async () => {
  await startGame();
  const restorers = [
    ['F12', 'Enter', (s) => page.keyboard.press('Enter')],
    ['the minimise button', 'Space', (s) => page.keyboard.press(' ')],
    ['F12', 'a click', (s) => page.mouse.click(s.x, s.y)],
    ['the minimise button, tapped', 'a tap', (s) => tapAt(s.x, s.y)],
  ];
  for (const [how, restore, restoreWith] of restorers) {
    const time = await pixels(kGame, kGame.time);
    if (how === 'F12') await page.keyboard.press('F12');
    else if (how.endsWith('tapped')) await tap(kGame, kGame.minimise);
    else await click(kGame, kGame.minimise);
    await page.waitForFunction(() => document.querySelector('.gw-strip') !== null, null, { timeout: 5000 });
    const s = await strip();
    assert.equal(s.text, 'Gatewarden', how);
    assert.ok(s.icon, 'the strip shows no icon');
    assert.ok(s.focused, 'the strip does not have the keyboard focus');
    assert.equal(Math.round(s.bottom), 700, 'the strip is not at the bottom of the page');
    assert.deepEqual(s.covered, [], 'the strip and the page\'s buttons overlap');
    assert.equal(await windowOf(kGame), undefined, `${how} left the game window on the page`);
    // The game's keys do nothing while it is a strip: no levels window over an empty page.
    await page.keyboard.press('F2');
    await page.waitForTimeout(1100);
    assert.equal((await windows()).length, 1, 'F2 opened a window while minimised');
    await restoreWith(s);
    await waitWindow(kGame);
    assert.equal(await strip(), null, `${restore} left the strip`);
    assert.notEqual(await pixels(kGame, kGame.time), time, 'the level clock stopped while minimised');
  }
  // Restored, the game takes its keys again.
  await page.keyboard.press('F2');
  await waitWindow(kLevels);
  await page.keyboard.press('Escape');
  await waitWindow(kLevels, false);
});

// ---- Presses after a dialog ----

test('after a dialog closes, a press on the pointer that has not moved reaches the button under it (mouse and touch)', { skip }, async () => {
  const cases = [
    ['Levels, Escape, click', kGame.levels, kLevels, async () => page.keyboard.press('Escape')],
    ['Exit, Escape, click', kGame.exit, kExit, async () => page.keyboard.press('Escape')],
  ];
  for (const [name, button, dialog, close] of cases) {
    await click(kGame, button);
    await waitWindow(dialog);
    await close();
    await waitWindow(dialog, false);
    // The same place: no pointer move between the dialog's end and the press.
    await page.mouse.down();
    await page.mouse.up();
    await waitWindow(dialog).catch(() => assert.fail(`${name}: the press was lost`));
    await page.keyboard.press('Escape');
    await waitWindow(dialog, false);
  }
  const taps = [
    ['Exit, No, tap', kGame.exit, kExit, async () => tap(kExit, kExit.no)],
    ['Levels, Escape, tap', kGame.levels, kLevels, async () => page.keyboard.press('Escape')],
  ];
  for (const [name, button, dialog, close] of taps) {
    await tap(kGame, button);
    await waitWindow(dialog);
    await close();
    await waitWindow(dialog, false);
    await tap(kGame, button);
    await waitWindow(dialog).catch(() => assert.fail(`${name}: the tap was lost`));
    await page.keyboard.press('Escape');
    await waitWindow(dialog, false);
  }
});

// ---- Frames ----

test('every frame pass runs once its frame is due on the engine clock, and draws that frame', { skip }, async () => {
  const game = await windowOf(kGame);
  await page.evaluate(() => { window.gwPasses = []; });
  for (let i = 0; i < 60; ++i) {
    const a = (i % 30) / 30 * 2 * Math.PI;
    await page.mouse.move(...at(game, [397 + 300 * Math.cos(a), 250 + 200 * Math.sin(a)]));
    await page.waitForTimeout(20);
  }
  // The last pass may still be drawing; the ones before it are complete.
  const passes = (await page.evaluate(() => window.gwPasses)).slice(0, -1);
  assert.ok(passes.length >= 20, `only ${passes.length} frame passes`);
  const early = passes.filter((p) => p.ran < p.at);
  assert.deepEqual(early, [], 'a pass ran before the engine clock showed its frame due');
  // The engine clock counts whole milliseconds: each pass finds the period passed since the last.
  for (let i = 1; i < passes.length; ++i) assert.ok(Math.floor(passes[i].at) - Math.floor(passes[i - 1].ran) >= 25);
  const blank = passes.filter((p) => p.presents === 0);
  assert.deepEqual(blank, [], 'a frame pass drew nothing');
});

// ---- Characters the result cannot carry ----

test('characters outside Windows-1252 show as "?" in the name field and are published as shown', { skip }, async () => {
  const field = async (typed) => {
    await page.keyboard.press('F2');
    await waitWindow(kLevels);
    await click(kLevels, kLevels.publish);
    await waitWindow(kResult);
    // As a Cyrillic keyboard layout types: each key's event carries its character.
    for (const [i, ch] of [...typed].entries()) {
      const key = { key: ch, code: ['KeyF', 'KeyY', 'KeyZ'][i % 3], text: ch, unmodifiedText: ch };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code: key.code });
    }
    await page.waitForTimeout(100);
    return pixels(kResult, kResult.field);
  };
  const cyrillic = await field('Аня');
  await click(kResult, kResult.ok);
  await waitWindow(kResult, false);
  const published = (await page.evaluate(() => window.gwOpened)).at(-1);
  await page.keyboard.press('Escape');
  await waitWindow(kLevels, false);
  const asShown = await field('???');
  await page.keyboard.press('Escape');
  await waitWindow(kResult, false);
  await page.keyboard.press('Escape');
  await waitWindow(kLevels, false);
  assert.equal(cyrillic, asShown, 'the field does not show one "?" for each character');
  // The desktop build names its server; the page's build publishes to its own origin, the same result.
  const sent = new URL(published);
  assert.equal(sent.origin, new URL(url).origin);
  const encoder = tool('gw_result_address');
  if (encoder) {
    const desktop = new URL(execFileSync(encoder, ['10000', '???'], { encoding: 'utf8' }).trim());
    assert.equal(sent.pathname + sent.search, desktop.pathname + desktop.search);
  } else {
    assert.match(published, /\/cgi-bin\/gameres\.pl\?e=[0-9]+$/);
  }
});

// ---- Progress ----

let levelSeven;

test('a level chosen in the levels window is kept over a reload with no Exit', { skip }, async () => {
  const before = await pixels(kGame, kGame.level);
  await page.keyboard.press('F2');
  await waitWindow(kLevels);
  await click(kLevels, kLevels.level7);
  await click(kLevels, kLevels.ok);
  await waitWindow(kLevels, false);
  await page.waitForTimeout(100);
  levelSeven = await pixels(kGame, kGame.level);
  assert.notEqual(levelSeven, before);
  await page.waitForFunction(() => window.gwStatePuts > 0, null, { timeout: 5000 });
  await startGame();
  assert.equal(await pixels(kGame, kGame.level), levelSeven, 'the level chosen was lost on reload');
});

test('hiding the page and leaving it save the progress into the browser storage', { skip }, async () => {
  const puts = await page.evaluate(() => window.gwStatePuts);
  // Headless Chromium keeps its pages visible: the page is told it is hidden as a tab switch tells it.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    delete document.visibilityState;
  });
  await page.waitForFunction((n) => window.gwStatePuts > n, puts, { timeout: 5000 });
  const hidden = await page.evaluate(() => window.gwStatePuts);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
  await page.waitForFunction((n) => window.gwStatePuts > n, hidden, { timeout: 5000 });
  // What was saved is the level being played.
  const decoder = tool('gwstate');
  if (decoder) {
    const file = path.join(profile, 'state-copy.dat');
    fs.writeFileSync(file, Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/state/state.dat')))));
    assert.match(execFileSync(decoder, ['decode', file], { encoding: 'latin1' }), /^7\t/);
  }
});

test('the level is still there after the browser is closed and opened again', { skip }, async () => {
  await context.close();
  await launch();
  await startGame();
  assert.equal(await pixels(kGame, kGame.level), levelSeven, 'the level chosen was lost with the browser');
});

// ---- After a quit ----

const ended = () => page.evaluate(() => {
  const e = document.querySelector('.gw-ended');
  const again = e && e.querySelector('button');
  return e ? { text: e.textContent, button: again && again.textContent, focused: document.activeElement === again,
               x: again.getBoundingClientRect().left + 20, y: again.getBoundingClientRect().top + 10 } : null;
});

test('after Exit and Yes the page says the game has ended, and "Play again" (click, Enter, tap) starts it afresh', { skip }, async () => {
  const ways = [
    ['a click', (e) => page.mouse.click(e.x, e.y)],
    ['Enter', () => page.keyboard.press('Enter')],
    ['a tap', (e) => tapAt(e.x, e.y)],
  ];
  for (const [name, press] of ways) {
    const opened = (await page.evaluate(() => window.gwOpened)).length;
    await click(kGame, kGame.exit);
    await waitWindow(kExit);
    await click(kExit, kExit.yes);
    await page.waitForFunction(() => document.querySelector('.gw-ended') !== null, null, { timeout: 5000 });
    const e = await ended();
    assert.match(e.text, /game has ended/);
    assert.equal(e.button, 'Play again');
    assert.ok(e.focused, '"Play again" does not have the keyboard focus');
    assert.equal((await windows()).length, 0);
    // The thanks page still opens in a tab of its own.
    const thanks = (await page.evaluate(() => window.gwOpened)).slice(opened);
    assert.deepEqual(thanks.map((u) => new URL(u).pathname), ['/html/Games.html']);
    for (const p of context.pages()) if (p !== page) await p.close();
    await press(e);
    await waitWindow(kIntro).catch(() => assert.fail(`${name} on "Play again" started nothing`));
    assert.equal(await ended(), null);
    await click(kIntro, [200, 200]);
    await waitWindow(kGame);
    await page.waitForTimeout(150);
    assert.equal(await pixels(kGame, kGame.level), levelSeven, `${name}: the progress was not loaded again`);
  }
});

// ---- On a phone ----

test('on a 390 x 844 phone at 3x, taps minimise the game to the strip, restore it, and start it again after a quit', { skip }, async () => {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const phone = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  const own = page;
  try {
    const handset = await phone.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             isMobile: true, hasTouch: true });
    await handset.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.abort());
    page = await handset.newPage();
    cdp = await handset.newCDPSession(page);
    await page.goto(url);
    await waitWindow(kIntro);
    await tap(kIntro, [200, 200]);
    await waitWindow(kGame);
    await tap(kGame, kGame.minimise);
    await page.waitForFunction(() => document.querySelector('.gw-strip') !== null, null, { timeout: 5000 });
    const s = await strip();
    assert.equal(Math.round(s.bottom), 844);
    assert.ok(s.height >= 44, 'the strip is too small to tap');
    assert.deepEqual(s.covered, [], 'the strip and the page\'s buttons overlap');
    await tapAt(s.x, s.y);
    await waitWindow(kGame);
    await tap(kGame, kGame.exit);
    await waitWindow(kExit);
    await tap(kExit, kExit.yes);
    await page.waitForFunction(() => document.querySelector('.gw-ended') !== null, null, { timeout: 5000 });
    const e = await ended();
    await tapAt(e.x, e.y);
    await waitWindow(kIntro);
  } finally {
    page = own;
    cdp = await context.newCDPSession(page);
    await phone.close();
  }
});

// ---- Publish and More on the server that serves the page ----

test('served by gwresults at /play/, Publish sends the result to that server and More opens its games page', { skip: skip || (!tool('gwresults') && 'gwresults is not built') }, async () => {
  const { child, address } = await startResults(tool('gwresults'), path.join(profile, 'results.sqlite'));
  const own = page;
  try {
    page = await context.newPage();
    cdp = await context.newCDPSession(page);
    await page.goto(address + '/play/');
    await waitWindow(kIntro);
    await click(kIntro, [200, 200]);
    await waitWindow(kGame);
    const opened = async (act) => {
      const [tab] = await Promise.all([context.waitForEvent('page'), act()]);
      await tab.waitForLoadState();
      return tab;
    };
    await page.keyboard.press('F2');
    await waitWindow(kLevels);
    await click(kLevels, kLevels.publish);
    await waitWindow(kResult);
    await page.keyboard.type('Ada');
    const thanks = await opened(() => click(kResult, kResult.ok));
    assert.equal(new URL(thanks.url()).origin, address);
    assert.match(await thanks.locator('#thanks').textContent(), /Thank you, Ada: your total is 10000 seconds/);
    await thanks.close();
    const board = await (await fetch(address + '/api/leaderboard.json')).json();
    assert.ok(JSON.stringify(board).includes('"Ada"'), 'the server did not keep the result');
    await page.keyboard.press('Escape');
    await waitWindow(kLevels, false);
    const games = await opened(() => click(kGame, kGame.more));
    assert.equal(games.url(), address + '/cgi-bin/screen.pl/games.shtml?r=gw&c=b');
    assert.match(await games.content(), /play/i);
    await games.close();
  } finally {
    await page.close();
    page = own;
    cdp = await context.newCDPSession(page);
    child.kill('SIGTERM');
  }
});
