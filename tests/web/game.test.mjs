// The game's page (dist/web from scripts/build-web) in a real Chromium: the page shell now, and the
// end-to-end checks of the whole game, waiting as todo tests until the program links for the browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { distDir, missing, open } from './browser.mjs';

const skip = missing(distDir, 'index.html') || false;
const haveProgram = fs.existsSync(path.join(distDir, 'gatewarden.wasm'));
let browser, page;

before(async () => {
  if (skip) return;
  browser = await open(distDir);
  page = await browser.context.newPage();
});

after(async () => {
  if (browser) await browser.close();
});

test('the page serves its fonts and shows the 800 x 600 screen in whole pixel steps, fixed in place', { skip }, async () => {
  await page.setViewportSize({ width: 1700, height: 1300 });
  await page.goto(browser.url);
  await page.evaluate(() => GatewardenPage.fontsLoaded());
  const state = await page.evaluate(() => ({
    fonts: ['16px "Liberation Sans"', 'italic 16px "Liberation Sans"', '16px "Comic Neue"', 'bold 16px "DejaVu Sans"']
      .map((f) => document.fonts.check(f)),
    scale: GatewardenPage.scale,
    transform: document.getElementById('gw-screen').style.transform,
    overflow: getComputedStyle(document.body).overflow,
    touch: getComputedStyle(document.body).touchAction,
  }));
  assert.deepEqual(state.fonts, [true, true, true, true]);
  assert.equal(state.scale, 2);
  assert.match(state.transform, /translate\(50px, *50px\) scale\(2\)/);
  assert.equal(state.overflow, 'hidden');
  assert.equal(state.touch, 'none');
  // A smaller window: the page follows the resize with one step, centred.
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.waitForFunction(() => GatewardenPage.scale === 1, null, { timeout: 5000 });
  assert.match(await page.evaluate(() => document.getElementById('gw-screen').style.transform),
               /translate\(100px, *50px\) scale\(1\)/);
});

test('a page whose program is missing says so instead of loading for ever', { skip: skip || (haveProgram && 'the program is built') }, async () => {
  await page.goto(browser.url);
  await page.waitForFunction(() => GatewardenPage.failed !== undefined);
  assert.equal(await page.locator('#gw-loading').textContent(), 'The game could not be loaded.');
});

// The whole game in the page, once the program links (the host start of the browser backend). Each
// drives the page with the mouse, keyboard or touch and reads the canvases' pixels or the opened tabs.
const todo = haveProgram ? 'the game program runs: enable this check' : 'the game program does not link for the browser yet';
test('the intro plays and a click skips it', { todo });
test('the game window appears at its place with its buttons and clock', { todo });
test('moving the pointer moves the holes (canvas pixels of the bars change)', { todo });
test('F1 opens help and Enter closes it', { todo });
test('F2 opens the levels window; the level-4 box and Ok show "Level 4"', { todo });
test('Publish, a typed name and Ok open exactly the address the desktop opens for the same total and name', { todo });
test('Exit and Yes open the thanks page (html/Games.html) in a new tab', { todo });
test('after a reload, and after closing and reopening the browser, the level is still 4 with its best times', { todo });
test('a touch tap on New restarts the level (the control under the finger gets the press)', { todo });
test('the owner window ignores the pointer while a dialog is open, as on the desktop', { todo });
test('without the browser storage the game runs and tells the player once that progress cannot be kept', { todo });
test('a missing data file gives "Could not read clip" and a stopped game', { todo });
test('a hidden page keeps its state and resumes cleanly', { todo });
