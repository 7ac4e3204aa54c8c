// What players expect around the game: an icon and a description, a how-to-play, help, levels and
// minimise beside the game, full screen, sound on or off remembered, all of it by keyboard too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { distDir, hashedFile, missing, open } from './browser.mjs';

const skip = missing(distDir, 'index.html') || (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built');
let browser, page;
const problems = [];

before(async () => {
  if (skip) return;
  browser = await open(distDir);
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1000, height: 700 });
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`); });
  await page.goto(browser.url);
  await page.waitForFunction(() => GatewardenPage.ready === true);
});

after(async () => {
  if (browser) await browser.close();
});

const canvases = () => page.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')].map((c) => c.width));
const waitCanvases = (n) => page.waitForFunction((n) => document.querySelectorAll('#gw-screen canvas').length === n, n, { timeout: 5000 });

test('the page has an icon and a description, and loads without an error', { skip }, async () => {
  const head = await page.evaluate(() => ({
    icon: document.querySelector('link[rel=icon]').href,
    description: document.querySelector('meta[name=description]').content,
  }));
  const icon = await page.evaluate(async (src) => {
    const image = new Image();
    image.src = src;
    await image.decode();
    return image.naturalWidth;
  }, head.icon);
  assert.equal(icon, 32);
  assert.match(head.description, /puzzle/);
  await page.waitForTimeout(500);
  assert.deepEqual(problems, []);
});

test('How to play opens by keyboard beside the game with the rules and keys, and Escape closes it', { skip }, async () => {
  // The first stop of Tab is the how-to-play button.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'gw-howto-button');
  await page.keyboard.press('Enter');
  const panel = page.locator('#gw-howto');
  assert.equal(await panel.isVisible(), true);
  assert.equal(await page.getAttribute('#gw-howto-button', 'aria-expanded'), 'true');
  const text = await panel.textContent();
  for (const words of [/slide the holes/, /fast flick/, /each colour into a room of its own/, /F1/, /F2/, /F12/]) {
    assert.match(text, words);
  }
  await page.keyboard.press('Escape');
  assert.equal(await panel.isVisible(), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'gw-howto-button');
});

test('the page buttons for help, levels and minimise do what F1, F2 and F12 do', { skip }, async () => {
  // Past the intro first.
  const intro = await page.evaluate(() => document.querySelector('#gw-screen canvas').getBoundingClientRect().toJSON());
  await page.mouse.click(intro.left + 200, intro.top + 200);
  await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
  await waitCanvases(1);
  // Help by keyboard: Space presses the page's button; the focus moves into the dialog, onto its Play
  // button, where Enter closes it, and back to the page's button.
  await page.focus('#gw-help-key');
  await page.keyboard.press('Space');
  await waitCanvases(2);
  assert.deepEqual((await canvases()).sort(), [684, 794]);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play');
  await page.keyboard.press('Enter');
  await waitCanvases(1);
  await page.waitForFunction(() => document.activeElement.id === 'gw-help-key');
  await page.click('#gw-levels-key');
  await waitCanvases(2);
  assert.ok((await canvases()).includes(254));
  const levels = await page.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === 254).getBoundingClientRect().toJSON());
  await page.mouse.click(levels.left + 67.5, levels.top + 376.5);
  await waitCanvases(1);
  await page.click('#gw-minimise-key');
  await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen .gw-window')].every((w) => w.style.display === 'none'));
});

test('the full-screen button fills the screen and the game rescales to it', { skip }, async () => {
  await page.focus('#gw-fullscreen');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null &&
    document.getElementById('gw-fullscreen').getAttribute('aria-pressed') === 'true', null, { timeout: 5000 });
  // The page's scale follows the size the browser now gives it.
  await page.setViewportSize({ width: 1600, height: 1250 });
  await page.waitForFunction(() => GatewardenPage.scale === 2, null, { timeout: 5000 });
  await page.click('#gw-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null &&
    document.getElementById('gw-fullscreen').getAttribute('aria-pressed') === 'false', null, { timeout: 5000 });
  await page.setViewportSize({ width: 1000, height: 700 });
});

test('the sound button turns every sound off, and the choice is kept for the next visit', { skip }, async () => {
  assert.equal(await page.getAttribute('#gw-sound', 'aria-pressed'), 'true');
  await page.focus('#gw-sound');
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('#gw-sound', 'aria-pressed'), 'false');
  assert.equal(await page.evaluate(() => GatewardenPage.muted), true);
  await page.reload();
  await page.waitForFunction(() => GatewardenPage.ready === true);
  assert.equal(await page.getAttribute('#gw-sound', 'aria-pressed'), 'false');
  assert.equal(await page.textContent('#gw-sound'), 'Sound off');
  assert.equal(await page.evaluate(() => GatewardenPage.muted), true);
  // Muted, the program's sound call plays nothing (it does not even start the sound output).
  await page.click('#gw-sound');
  assert.equal(await page.evaluate(() => GatewardenPage.muted), false);
});
