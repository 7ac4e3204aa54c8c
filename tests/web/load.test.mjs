// The game page's first visit over a throttled network (10 Mbit/s, 40 ms): what it fetches, packed how,
// cached for how long, in what order, and the loading bar meanwhile. (How long it takes against a bare
// Emscripten page is the bench's: node tests/web/bench.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { distDir, hashedFile, missing, root, startResults } from './browser.mjs';
import { serve } from './server.mjs';
import { firstVisit, gameReady, kNetworks, launch } from './load.mjs';

const skip = missing(distDir, 'index.html') || (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built');
let browser, server, visit;

before(async () => {
  if (skip) return;
  server = await serve(distDir);
  browser = await launch();
});

after(async () => {
  if (visit) await visit.context.close();
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.server.close(resolve));
});

test('the first visit is at most 450 KB on the wire, everything packed, the first screen needing only its own face', { skip }, async () => {
  visit = await firstVisit(browser, server.url, gameReady, kNetworks['10 Mbit/s, 40 ms'], {});
  const { files, bytes } = visit;
  const report = files.map((f) => `${f.name} ${f.bytes} ${f.encoding || '-'}`).join('\n');
  assert.ok(bytes <= 450 * 1024, `${bytes} bytes:\n${report}`);
  assert.ok(files.every((f) => f.status === 200 && !f.failed), report);
  const byName = (pattern) => files.filter((f) => pattern.test(f.name));
  for (const f of byName(/\.(js|css|wasm|data|webmanifest)$|^\/$/)) assert.equal(f.encoding, 'br', f.name);
  const types = { wasm: 'application/wasm', js: 'text/javascript', woff2: 'font/woff2', css: 'text/css',
                  webmanifest: 'application/manifest+json', png: 'image/png' };
  for (const f of files) {
    const ext = f.name.split('.').pop();
    if (types[ext]) assert.match(f.type, new RegExp('^' + types[ext].replace('+', '\\+')), f.name);
    // Content-hashed names are kept for a year; the page itself is asked for again.
    if (/\.[0-9a-f]{10}\.[a-z0-9]+$/.test(f.name)) assert.match(f.cache, /max-age=31536000/, f.name);
  }
  assert.equal(files.find((f) => f.name === '/').cache, 'no-cache');
  // No fonts but the cut WOFF2 faces; before the intro only the one it and the game window draw with.
  const fonts = byName(/^fonts\//);
  assert.ok(fonts.length >= 2 && fonts.every((f) => /\.woff2$/.test(f.name)), report);
  // (The page's own resource timings, on the clock of its start.)
  const early = (await visit.page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /\/fonts\//.test(e.name) && e.startTime < GatewardenPage.startedAt)
    .map((e) => new URL(e.name).pathname.slice(1)))).map((n) => n.replace(/\.[0-9a-f]{10}/, ''));
  assert.deepEqual(early, ['fonts/ComicNeue-Regular.woff2'], report);
  assert.ok(!fonts.some((f) => /DejaVu/.test(f.name)), 'a fallback face was fetched');
  // The wasm, the data and the program start together with the font, not after it.
  const [font] = byName(/ComicNeue-Regular/);
  for (const pattern of [/^gatewarden\.[0-9a-f]+\.wasm$/, /^gatewarden\.[0-9a-f]+\.data$/, /^gatewarden\.[0-9a-f]+\.js$/]) {
    const [f] = byName(pattern);
    assert.ok(f && f.started < font.ended, `${pattern} started after the font arrived\n${report}`);
  }
});

test('the loading bar shows the share of bytes arrived and goes once the game runs', { skip }, async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
    await page.addInitScript(() => {
      window.gwBar = [];
      document.addEventListener('DOMContentLoaded', () => {
        const bar = document.getElementById('gw-loading');
        new MutationObserver(() => window.gwBar.push(Number(bar.getAttribute('aria-valuenow'))))
          .observe(bar, { attributes: true, attributeFilter: ['aria-valuenow'] });
      });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => GatewardenPage.ready === true, null, { timeout: 30000 });
    const values = await page.evaluate(() => window.gwBar);
    assert.ok(values.some((v) => v > 0 && v < 100), `no share between 0 and 100: ${values}`);
    assert.deepEqual([...values].sort((a, b) => a - b), values, 'the bar went back');
    assert.equal(values[values.length - 1], 100);
    assert.equal(await page.locator('#gw-loading').isVisible(), false);
  } finally {
    await context.close();
  }
});

// The results server's /play/ serves the same page the same way: packed, typed, cached, offline-able.
const gwresults = path.resolve(root, process.env.GW_HOST_BUILD || 'build/test', 'bin/gwresults');
test('gwresults serves the page at /play/ packed and typed, and it starts there', { skip: skip || (!fs.existsSync(gwresults) && `${gwresults} is not built`) }, async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-play-'));
  const { child: server, address } = await startResults(gwresults, path.join(work, 'results.sqlite'));
  try {
    const play = await firstVisit(browser, `${address}/play/`, gameReady, null, {});
    try {
      const wasm = play.files.find((f) => /^gatewarden\.[0-9a-f]{10}\.wasm$/.test(f.name));
      assert.equal(wasm.encoding, 'br');
      assert.equal(wasm.type, 'application/wasm');
      assert.match(wasm.cache, /immutable/);
      const font = play.files.find((f) => /\.woff2$/.test(f.name));
      assert.equal(font.type, 'font/woff2');
      assert.equal(play.files.find((f) => f.name === '/').cache, 'no-cache');
      assert.ok(play.bytes <= 450 * 1024, `${play.bytes} bytes`);
      await play.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    } finally {
      await play.context.close();
    }
  } finally {
    server.kill('SIGTERM');
    await new Promise((resolve) => server.once('exit', resolve));
    fs.rmSync(work, { recursive: true, force: true });
  }
});
