// The game page as an installed app: its manifest and icons, Chromium's installability check, the
// service worker's copy of the build, a start and a game with the network cut, progress kept, and a
// new build replacing the old copy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { distDir, hashedFile, missing, open } from './browser.mjs';

const skip = missing(distDir, 'index.html') || (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built');
// A copy of the build, so that a new build can be published into it.
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-site-'));
let browser, page;

before(async () => {
  if (skip) return;
  fs.cpSync(distDir, site, { recursive: true });
  browser = await open(site);
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1000, height: 700 });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(site, { recursive: true, force: true });
});

const canvasRect = (w) => page.evaluate((w) => {
  const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === w);
  return c ? c.getBoundingClientRect().toJSON() : null;
}, w);
const waitCanvas = (w, present = true) => page.waitForFunction(([w, present]) =>
  [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === w) === present, [w, present], { timeout: 10000 });
const levelLabel = () => page.evaluate(() => {
  const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === 794);
  return Array.from(c.getContext('2d').getImageData(612, 550, 100, 30).data).join(',');
});
async function startGame() {
  await page.waitForFunction(() => window.GatewardenPage && GatewardenPage.ready === true, null, { timeout: 20000 });
  await waitCanvas(400);
  const intro = await canvasRect(400);
  await page.mouse.click(intro.left + 200, intro.top + 200);
  await waitCanvas(794);
  await page.waitForTimeout(200);
}
const cacheKeys = () => page.evaluate(() => caches.keys());

let levelFour;

test('the manifest names the game, its colours and its icons, and Chromium finds nothing against installing it', { skip }, async () => {
  await page.goto(browser.url);
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 20000 });
  const cdp = await browser.context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.name, 'Gatewarden');
  assert.equal(data.short_name, 'Gatewarden');
  assert.equal(data.display, 'standalone');
  assert.match(data.description, /.{20,}/);
  assert.match(data.theme_color, /^#[0-9a-f]{6}$/);
  const icons = data.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
  assert.deepEqual(icons, ['192x192 any', '512x512 any', '512x512 maskable']);
  for (const icon of data.icons) {
    const size = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return `${image.naturalWidth}x${image.naturalHeight}`;
    }, new URL(icon.src, manifest.url).href);
    assert.equal(size, icon.sizes);
  }
});

test('the service worker keeps every file of the build under the build\'s cache', { skip }, async () => {
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const build = worker.match(/const kBuild = '([0-9a-f]+)'/)[1];
  await page.waitForFunction((name) => caches.keys().then((k) => k.includes(name)), `gatewarden-${build}`);
  const cached = await page.evaluate(async (name) => {
    const cache = await caches.open(name);
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  }, `gatewarden-${build}`);
  const onDisk = [];
  const walk = (dir, prefix) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      if (entry.isDirectory()) walk(path.join(dir, entry.name), `${prefix}${entry.name}/`);
      else if (!/\.(br|gz)$/.test(entry.name) && !['index.html', 'sw.js'].includes(entry.name)) onDisk.push(`/${prefix}${entry.name}`);
    }
  };
  walk(site, '');
  // (The page itself is kept as "/"; the worker's own script the browser keeps.)
  assert.deepEqual(cached.sort(), ['/', ...onDisk].sort());
});

test('with the network cut after a visit, the page starts, plays and keeps progress', { skip }, async () => {
  // Online: level 4 chosen, then Exit and Yes save it.
  await page.reload();
  await startGame();
  await page.keyboard.press('F2');
  await waitCanvas(254);
  const levels = await canvasRect(254);
  await page.mouse.click(levels.left + 41.5, levels.top + 116.5);
  await page.mouse.click(levels.left + 67.5, levels.top + 376.5);
  await waitCanvas(254, false);
  await page.waitForTimeout(150);
  levelFour = await levelLabel();
  const game = await canvasRect(794);
  await page.mouse.click(game.left + 509.5, game.top + 553.5);
  await waitCanvas(294);
  const exit = await canvasRect(294);
  await page.mouse.click(exit.left + 67.5, exit.top + 176.5);
  await page.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length === 0, null, { timeout: 10000 });
  for (const p of browser.context.pages()) if (p !== page) await p.close();

  await browser.context.setOffline(true);
  try {
    await page.reload();
    await startGame();
    assert.equal(await levelLabel(), levelFour, 'the level chosen before is not shown');
    // It plays: the pointer moves the holes.
    const field = await canvasRect(794);
    const bar = () => page.evaluate(() => {
      const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === 794);
      return Array.from(c.getContext('2d').getImageData(392, 0, 12, 490).data).join(',');
    });
    const before = await bar();
    // (A few moves only: headless Chromium acknowledges each input about a second late while offline.)
    for (let i = 0; i <= 4; ++i) await page.mouse.move(field.left + 200, field.top + 40 + i * 100);
    await page.waitForTimeout(200);
    assert.notEqual(await bar(), before, 'the holes did not move offline');
  } finally {
    await browser.context.setOffline(false);
  }
});

test('a new build published replaces the old copy', { skip }, async () => {
  const file = path.join(site, 'sw.js');
  const worker = fs.readFileSync(file, 'utf8');
  const old = worker.match(/const kBuild = '([0-9a-f]+)'/)[1];
  const next = old.split('').reverse().join('');
  fs.writeFileSync(file, worker.replace(`const kBuild = '${old}'`, `const kBuild = '${next}'`));
  for (const suffix of ['.br', '.gz']) fs.rmSync(file + suffix, { force: true });
  await page.reload();
  await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), `gatewarden-${next}`,
                             { timeout: 20000 });
});
