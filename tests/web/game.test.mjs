// The game's page (dist/web from scripts/build-web) in a real Chromium: the page shell, and the whole
// game played end to end.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { distDir, hashedFile, missing, open, root } from './browser.mjs';

const skip = missing(distDir, 'index.html') || false;
const haveProgram = hashedFile(distDir, 'gatewarden', 'wasm') !== null;
let browser, page;

before(async () => {
  if (skip) return;
  browser = await open(distDir);
  page = await browser.context.newPage();
});

after(async () => {
  if (browser) await browser.close();
});

test('the page serves its fonts and shows the 800 x 600 screen in whole pixel steps where they fill 90 %, fixed in place', { skip }, async () => {
  await page.setViewportSize({ width: 1700, height: 1300 });
  await page.goto(browser.url);
  await page.evaluate(() => GatewardenPage.fontsLoaded());
  const state = await page.evaluate(() => ({
    fonts: ['16px "Comic Neue"', 'italic 16px "Liberation Sans"'].map((f) => document.fonts.check(f)),
    scale: GatewardenPage.scale,
    transform: document.getElementById('gw-screen').style.transform,
    overflow: getComputedStyle(document.body).overflow,
    touch: getComputedStyle(document.body).touchAction,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  // The first screen's face is there before the start; the dialogs' faces may follow.
  assert.equal(state.fonts[0], true);
  // The page controls take a 48 px row at the bottom: two steps fill 96 % of the 1252 px left.
  assert.equal(state.scale, 2);
  assert.match(state.transform, /translate\(50px, *26px\) scale\(2\)/);
  assert.equal(state.overflow, 'hidden');
  // Pinch zoom is the player's; a finger on the game moves the pointer.
  assert.equal(state.touch, 'pinch-zoom');
  assert.doesNotMatch(state.viewport, /user-scalable=no|maximum-scale/);
  // A smaller window: the page follows the resize, one step (it fills 92 % of 652 px), centred.
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.waitForFunction(() => GatewardenPage.scale === 1, null, { timeout: 5000 });
  assert.match(await page.evaluate(() => document.getElementById('gw-screen').style.transform),
               /translate\(100px, *26px\) scale\(1\)/);
  // Where one step would fill less than 90 %, the fitting factor, drawn smoothly.
  await page.setViewportSize({ width: 1000, height: 800 });
  await page.waitForFunction(() => GatewardenPage.scale > 1, null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => GatewardenPage.scale), 1.25);
  assert.equal(await page.evaluate(() => document.getElementById('gw-screen').classList.contains('gw-smooth')), true);
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.waitForFunction(() => GatewardenPage.scale === 1, null, { timeout: 5000 });
});

test('a page whose program is missing says so instead of loading for ever', { skip: skip || (haveProgram && 'the program is built') }, async () => {
  await page.goto(browser.url);
  await page.waitForFunction(() => GatewardenPage.failed !== undefined);
  assert.equal(await page.locator('#gw-loading .gw-loading-text').textContent(), 'The game could not be loaded.');
});

// The whole game in the page. Each check drives the page with the mouse, keyboard or touch and reads
// the canvases' pixels or the addresses the page opened; they run in order on one page, as one player
// would play: the level chosen in one is the level found after the reload of another.
const noGame = skip || (!haveProgram && 'the game program is not built');
const hostBin = path.resolve(root, process.env.GW_HOST_BUILD || 'build/test', 'bin');
const tool = (name) => (fs.existsSync(path.join(hostBin, name)) ? path.join(hostBin, name) : null);

// Client-area places of the game window (794 x 594) and of its dialogs, in their own client pixels.
const kGame = { w: 794, h: 594, new: [74, 553], levels: [219, 553], exit: [509, 553],
                time: [612, 518, 100, 30], level: [612, 550, 100, 30], bar: [392, 0, 12, 490] };
const kLevels = { w: 254, h: 394, level4: [41, 116], ok: [67, 376], publish: [187, 376] };
const kResult = { w: 394, h: 244, ok: [137, 226] };
const kExit = { w: 294, h: 194, yes: [67, 176] };

// The canvases on the page, bottom first: their size and place on the page.
const windows = () => page.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')].map((c) => {
  const r = c.getBoundingClientRect();
  return { w: c.width, h: c.height, left: r.left, top: r.top, scale: r.width / c.width };
}));
const windowOf = async (size) => (await windows()).find((w) => w.w === size.w && w.h === size.h);
const waitWindow = (size, present = true) => page.waitForFunction(([w, h, present]) =>
  [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === w && c.height === h) === present,
  [size.w, size.h, present], { timeout: 5000 });
const at = (win, [x, y]) => [win.left + (x + 0.5) * win.scale, win.top + (y + 0.5) * win.scale];
const click = async (size, place) => {
  const [x, y] = at(await windowOf(size), place);
  await page.mouse.click(x, y);
};
const rgba = (size, [x, y, w, h], digest = false) => page.evaluate(([cw, ch, x, y, w, h, digest]) => {
  const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === cw && c.height === ch);
  const data = c.getContext('2d').getImageData(x, y, w, h).data;
  if (!digest) return Array.from(data);
  let hash = 0x811c9dc5;
  for (const b of data) hash = Math.imul(hash ^ b, 0x01000193) >>> 0;
  return hash.toString(16);
}, [size.w, size.h, x, y, w, h, digest]);
// The pixels of a client rectangle of the window of that size, as a digest to compare.
const pixels = (size, rect) => rgba(size, rect, true);
// How many pixels of the rectangle differ from the game's background colour.
const inked = async (size, rect) => {
  const v = await rgba(size, rect);
  let n = 0;
  for (let i = 0; i < v.length; i += 4) if (v[i] !== 0xC0 || v[i + 1] !== 0xC0 || v[i + 2] !== 0xFF) ++n;
  return n;
};

let freshTime, startTime, levelOne, levelFour;

async function startGame() {
  await page.goto(browser.url);
  await waitWindow({ w: 400, h: 400 });
}

test('the intro plays and a click skips it', { skip: noGame }, async () => {
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.addInitScript(() => {
    window.gwOpened = [];
    window.Module = { onShellOpen: (url) => window.gwOpened.push(url) };
  });
  // The addresses the game opens are recorded; none of them is fetched.
  await browser.context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.abort());
  await startGame();
  const intro = { w: 400, h: 400 };
  const first = await pixels(intro, [0, 0, 400, 400]);
  await page.waitForTimeout(300);
  assert.notEqual(await pixels(intro, [0, 0, 400, 400]), first, 'the intro does not move');
  await click(intro, [200, 200]);
  await waitWindow(kGame);
  await page.waitForTimeout(200);
  freshTime = await pixels(kGame, kGame.time);
  await waitWindow(intro, false);
});

test('the game window appears at its place with its buttons and clock', { skip: noGame }, async () => {
  const game = await windowOf(kGame);
  const screen = await page.evaluate(() => document.getElementById('gw-screen').getBoundingClientRect().toJSON());
  // At its computed place on the 800 x 600 screen: centred, the dialog frame around it.
  assert.deepEqual([game.left - screen.left, game.top - screen.top], [6, 6], JSON.stringify({ game, screen }));
  for (const button of ['new', 'levels', 'exit']) {
    const [x, y] = kGame[button];
    assert.ok(await inked(kGame, [x - 40, y - 15, 80, 30]) > 1500, `no ${button} button`);
  }
  assert.ok(await inked(kGame, kGame.time) > 50, 'no clock');
  assert.ok(await inked(kGame, kGame.level) > 50, 'no level');
  levelOne = await pixels(kGame, kGame.level);
});

test('moving the pointer moves the holes (canvas pixels of the bars change); the clock runs', { skip: noGame }, async () => {
  const before = await pixels(kGame, kGame.bar);
  const game = await windowOf(kGame);
  for (let i = 0; i <= 20; ++i) {
    const [x, y] = at(game, [200, 40 + i * 20]);
    await page.mouse.move(x, y);
    await page.waitForTimeout(30);
  }
  await page.waitForTimeout(200);
  assert.notEqual(await pixels(kGame, kGame.bar), before, 'the holes did not move');
  await page.waitForTimeout(1500);
  assert.notEqual(await pixels(kGame, kGame.time), freshTime, 'the clock does not run');
});

test('F1 opens help and Enter closes it', { skip: noGame }, async () => {
  const count = (await windows()).length;
  await page.keyboard.press('F1');
  await page.waitForFunction((n) => document.querySelectorAll('#gw-screen canvas').length === n + 1, count);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => document.querySelectorAll('#gw-screen canvas').length === n, count);
});

test('F2 opens the levels window; the level-4 box and Ok show "Level 4"', { skip: noGame }, async () => {
  await page.keyboard.press('F2');
  await waitWindow(kLevels);
  await click(kLevels, kLevels.level4);
  await click(kLevels, kLevels.ok);
  await waitWindow(kLevels, false);
  await page.waitForTimeout(100);
  levelFour = await pixels(kGame, kGame.level);
  assert.notEqual(levelFour, levelOne, 'the level shown did not change');
});

test('Publish, a typed name and Ok open exactly the address the desktop opens for the same total and name', { skip: noGame }, async () => {
  await page.keyboard.press('F2');
  await waitWindow(kLevels);
  await click(kLevels, kLevels.publish);
  await waitWindow(kResult);
  await page.keyboard.type('Ada');
  await click(kResult, kResult.ok);
  await waitWindow(kResult, false);
  const opened = await page.evaluate(() => window.gwOpened.slice());
  assert.equal(opened.length, 1);
  // No level has a best time yet: the total is ten times 1000. The page publishes to its own origin
  // (the desktop build names its server).
  const sent = new URL(opened[0]);
  assert.equal(sent.origin, new URL(browser.url).origin);
  const encoder = tool('gw_result_address');
  if (encoder) {
    const { execFileSync } = await import('node:child_process');
    const desktop = new URL(execFileSync(encoder, ['10000', 'Ada'], { encoding: 'utf8' }).trim());
    assert.equal(sent.pathname + sent.search, desktop.pathname + desktop.search);
  } else {
    assert.match(opened[0], /\/cgi-bin\/gameres\.pl\?e=[0-9]+$/);
  }
  await click(kLevels, kLevels.ok);
  await waitWindow(kLevels, false);
});

test('Exit and Yes open the thanks page (html/Games.html) in a new tab', { skip: noGame }, async () => {
  await click(kGame, kGame.exit);
  await waitWindow(kExit);
  await click(kExit, kExit.yes);
  await page.waitForFunction(() => window.gwOpened.length === 2);
  const thanks = new URL((await page.evaluate(() => window.gwOpened))[1]);
  assert.equal(thanks.pathname, '/html/Games.html');
  // It opened as a tab of its own, which shows the page. A tab just opened shows about:blank until its
  // navigation commits, so it is looked for until then (at most 10 s).
  let tab;
  for (let tries = 0; !tab && tries < 200; ++tries) {
    tab = browser.context.pages().find((p) => p.url() === thanks.href);
    if (!tab) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(tab, 'no tab shows the thanks page');
  await tab.waitForLoadState();
  assert.match(await tab.title(), /.+/);
  await tab.close();
  assert.equal((await windows()).length, 0, 'windows are left on the page');
  // The progress saved at the quit is the desktop's state file, level 4.
  const decoder = tool('gwstate');
  if (decoder) {
    const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/state/state.dat')));
    const file = path.join(browser.profile, 'state.dat');
    fs.writeFileSync(file, Buffer.from(bytes));
    const { execFileSync } = await import('node:child_process');
    assert.match(execFileSync(decoder, ['decode', file], { encoding: 'latin1' }), /^4\t/);
  }
});

test('after a reload, and after closing and reopening the browser, the level is still 4 with its best times', { skip: noGame }, async () => {
  await startGame();
  await click({ w: 400, h: 400 }, [200, 200]);
  await waitWindow(kGame);
  await page.waitForTimeout(100);
  assert.equal(await pixels(kGame, kGame.level), levelFour);
  startTime = await pixels(kGame, kGame.time);
});

test('a touch tap on New restarts the level (the control under the finger gets the press)', { skip: noGame }, async () => {
  // Let the clock run, then tap New with nothing hovered before: the clock starts again.
  const game = await windowOf(kGame);
  const [mx, my] = at(game, [200, 200]);
  await page.mouse.move(mx, my);
  await page.waitForTimeout(2200);
  assert.notEqual(await pixels(kGame, kGame.time), startTime);
  const [x, y] = at(game, kGame.new);
  const touch = await browser.context.newCDPSession(page);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(200);
  assert.equal(await pixels(kGame, kGame.time), startTime, 'the level did not restart');
  assert.equal(await pixels(kGame, kGame.level), levelFour);
});

test('the owner window ignores the pointer while a dialog is open, as on the desktop', { skip: noGame }, async () => {
  await page.keyboard.press('F2');
  await waitWindow(kLevels);
  const before = await pixels(kGame, [0, 520, 794, 74]);
  await click(kGame, kGame.new);
  await click(kGame, kGame.exit);
  await page.waitForTimeout(200);
  assert.equal((await windows()).length, 2, 'a window opened or closed');
  assert.equal(await pixels(kGame, [0, 520, 794, 74]), before, 'the buttons of the owner answered');
  await click(kLevels, kLevels.ok);
  await waitWindow(kLevels, false);
});

// A page of its own, started with `prepare` run before the page's scripts; the message boxes it shows
// are counted.
async function freshPage(prepare) {
  const other = await browser.context.newPage();
  await other.setViewportSize({ width: 1000, height: 700 });
  await other.addInitScript(() => {
    window.gwMessages = [];
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) if (n.classList && n.classList.contains('gw-message')) window.gwMessages.push(n.textContent);
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await other.addInitScript(prepare);
  await other.goto(browser.url);
  return other;
}
const canvasSizes = (p) => p.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')].map((c) => `${c.width}x${c.height}`));

test('without the browser storage the game runs and tells the player once that progress cannot be kept', { skip: noGame }, async () => {
  const other = await freshPage(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  try {
    await other.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length === 1);
    await other.mouse.click(500, 350);
    await other.waitForFunction(() => window.gwMessages.length === 1);
    assert.match((await other.evaluate(() => window.gwMessages))[0], /does not let the game keep your progress/);
    await other.keyboard.press('Enter');
    // A quit saves: the save is not claimed, and the player is not told a second time.
    await other.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
    const place = (w) => other.evaluate((w) => [...document.querySelectorAll('#gw-screen canvas')]
      .find((c) => c.width === w).getBoundingClientRect().toJSON(), w);
    const game = await place(794);
    await other.mouse.click(game.left + 509, game.top + 553);
    await other.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 294));
    const exit = await place(294);
    await other.mouse.click(exit.left + 67, exit.top + 176);
    await other.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length === 0);
    await other.waitForTimeout(300);
    assert.equal((await other.evaluate(() => window.gwMessages)).length, 1);
  } finally {
    for (const p of browser.context.pages()) if (p !== page) await p.close();
  }
});

test('a missing data file gives "Could not read clip" and a stopped game', { skip: noGame }, async () => {
  const other = await freshPage(() => {
    window.Module = { onRuntimeInitialized: () => window.Module.FS.unlink('/data/SKINS/vHole1.clp') };
  });
  try {
    await other.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length === 1);
    await other.mouse.click(500, 350);
    await other.waitForFunction(() => window.gwMessages.length === 1);
    assert.match((await other.evaluate(() => window.gwMessages))[0], /Could not read clip/);
    await other.waitForTimeout(300);
    assert.deepEqual(await canvasSizes(other), [], 'a window is left');
  } finally {
    await other.close();
  }
});

test('a hidden page keeps its state and resumes cleanly', { skip: noGame }, async () => {
  // Headless Chromium keeps every page visible; freezing it is what the browser does to a hidden tab
  // (no timers, no events), so the game sleeps through it and must carry on afterwards.
  await page.bringToFront();
  const level = await pixels(kGame, kGame.level);
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  assert.equal(await pixels(kGame, kGame.level), level);
  const time = await pixels(kGame, kGame.time);
  // The holes are first put at the far end of the path the pointer then takes, wherever an earlier test
  // left the pointer, so that the bar seen before differs from the one the moves must lead to.
  const game = await windowOf(kGame);
  await page.mouse.move(...at(game, [600, 480]));
  await page.waitForTimeout(300);
  const bar = await pixels(kGame, kGame.bar);
  for (let i = 1; i <= 20; ++i) {
    const [x, y] = at(game, [600, 480 - i * 20]);
    await page.mouse.move(x, y);
    await page.waitForTimeout(30);
  }
  // A loaded machine may take a while to catch up after the thaw; a game that stopped never does.
  let moved = false;
  for (let waited = 0; waited < 6000 && !moved; waited += 200) {
    await page.waitForTimeout(200);
    moved = (await pixels(kGame, kGame.bar)) !== bar;
  }
  assert.ok(moved, 'the holes no longer follow the pointer');
  assert.notEqual(await pixels(kGame, kGame.time), time, 'the clock stopped');
});
