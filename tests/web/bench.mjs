// Costs of the browser backend's page parts, measured in Chromium on the probe page, each as a ratio
// against the browser's own call doing the same work in the same run: a full-frame present against a
// bare putImageData of a ready frame, a text run against a bare fillText and read-back of its box.
// Also the probe page's load time and the wasm size. Then the game itself (dist/web, when built): the
// frame passes at level 10 with the pointer moving (the cost of the page's timer callbacks, which are
// the passes, and how many run a second), the game page's ready time (game drawn) and its wasm size.
// Usage: node tests/web/bench.mjs (from a fresh clone too: it installs playwright-core from the lock file
// and builds the browser version with scripts/build-web when they are missing).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  execFileSync('npm', ['ci', '--prefer-offline', '--no-audit', '--no-fund', '--loglevel=error'],
               { cwd: here, stdio: 'inherit' });
}
const { buildDir, distDir, missing, open } = await import('./browser.mjs');

const probeDir = path.join(buildDir, 'web-probe');
if (!process.env.GW_WEB_BUILD && !fs.existsSync(path.join(probeDir, 'probe.wasm'))) {
  execFileSync(path.join(here, '../../scripts/build-web'), { stdio: 'inherit' });
}
const why = missing(probeDir, 'probe.wasm');
if (why) {
  console.error(`bench: ${why}`);
  process.exit(1);
}
const browser = await open(probeDir);
try {
  const page = await browser.context.newPage();
  const loadStart = Date.now();
  await page.goto(browser.url + 'probe.html');
  await page.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
  const loadMs = Date.now() - loadStart;
  const figures = await page.evaluate(() => {
    const time = (n, f) => {
      // Warm-up: the first text calls cost far more, and the wasm code is recompiled optimised only
      // after it has run a while.
      const warm = performance.now();
      for (let i = 0; i < 200; ++i) f(i);
      // Each sample is as many calls as take about a millisecond, so that a call far shorter than the
      // page's timer resolution is not measured as 0.
      const reps = Math.max(1, Math.ceil(200 / Math.max(performance.now() - warm, 0.1)));
      const samples = [];
      for (let i = 0; i < n; ++i) {
        const t = performance.now();
        for (let r = 0; r < reps; ++r) f(i);
        samples.push((performance.now() - t) / reps);
      }
      samples.sort((a, b) => a - b);
      return { median: samples[n >> 1], p95: samples[Math.floor(n * 0.95)] };
    };
    Module.ccall('probe_open', 'number', Array(7).fill('number'), [0, 0, 0, 800, 600, 5, -1]);
    Module._probe_fill(0, 0, 0, 794, 594, 0xffc0c0);
    const id = Module._probe_window_id(0);
    const canvas = document.querySelector(`canvas[data-gw-window="${id}"]`);
    const ctx = canvas.getContext('2d');
    const frame = new ImageData(794, 594);
    const present = time(300, () => Module._probe_present(0, 0, 0, 794, 594));
    const putOnly = time(300, () => ctx.putImageData(frame, 0, 0));
    const text = Module.cwrap('probe_text', null, ['number', 'string', 'number', 'number', 'number', 'number',
      'number', 'number', 'number', 'string', 'number', 'number', 'number', 'number']);
    const draw = time(300, (i) => text(0, 'Arial', 24, 700, 0, 0, 0, 10 + (i & 7), 10, 'Level 4', 0, 0, 794, 594));
    const off = new OffscreenCanvas(120, 28).getContext('2d', { willReadFrequently: true });
    const bare = time(300, (i) => {
      off.clearRect(0, 0, 120, 28);
      off.font = 'bold 21px "Liberation Sans"';
      off.fillText('Level 4', 0, 22 - (i & 0));
      off.getImageData(0, 0, 120, 28);
    });
    return { present, putOnly, draw, bare };
  });
  // The frame chain at 40 passes a second (25 ms), for 4 seconds.
  const chain = await page.evaluate(async () => {
    window.probeLog = [];
    const start = performance.now();
    Module._probe_chain(25, 160);
    while (!window.probeLog.some((e) => e[0] === 'chain')) await new Promise((r) => setTimeout(r, 50));
    return 160 / ((window.probeLog.find((e) => e[0] === 'chain')[1] - start) / 1000);
  });
  const wasm = fs.statSync(path.join(probeDir, 'probe.wasm')).size;
  const line = (name, m, base) =>
    console.log(`${name}: median ${m.median.toFixed(3)} ms, p95 ${m.p95.toFixed(3)} ms; baseline median ` +
                `${base.median.toFixed(3)} ms; ratio ${(m.median / base.median).toFixed(2)}`);
  line('present 794x594 frame', figures.present, figures.putOnly);
  line('text run "Level 4" (bold 24)', figures.draw, figures.bare);
  console.log(`frame chain at 25 ms: ${chain.toFixed(2)} passes a second`);
  console.log(`probe page ready after ${loadMs} ms; probe.wasm ${wasm} bytes`);
} finally {
  await browser.close();
}

if (!missing(distDir, 'gatewarden.wasm')) {
  const game = await open(distDir);
  try {
    const page = await game.context.newPage();
    await page.setViewportSize({ width: 1000, height: 700 });
    // Every timer callback of the page timed: the frame chain's passes are nearly all of them.
    await page.addInitScript(() => {
      window.gwTimers = [];
      const plain = window.setTimeout;
      window.setTimeout = (fn, ms, ...rest) => plain(() => {
        const t = performance.now();
        fn(...rest);
        window.gwTimers.push([t, performance.now() - t]);
      }, ms);
    });
    const canvasOf = (w) => page.evaluate((w) => {
      const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === w);
      return c ? c.getBoundingClientRect().toJSON() : null;
    }, w);
    const loadStart = Date.now();
    await page.goto(game.url);
    await page.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length > 0);
    const readyMs = Date.now() - loadStart;
    const intro = await canvasOf(400);
    await page.mouse.click(intro.left + 200, intro.top + 200);
    await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
    // Level 10 through the levels window.
    await page.keyboard.press('F2');
    await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 254));
    const levels = await canvasOf(254);
    await page.mouse.click(levels.left + 41, levels.top + 266);
    await page.mouse.click(levels.left + 67, levels.top + 376);
    await page.waitForTimeout(500);
    const field = await canvasOf(794);
    await page.evaluate(() => { window.gwTimers = []; });
    const started = Date.now();
    for (let i = 0; Date.now() - started < 5000; ++i) {
      const a = (i % 100) / 100 * 2 * Math.PI;
      await page.mouse.move(field.left + 397 + 300 * Math.cos(a), field.top + 250 + 200 * Math.sin(a));
      await page.waitForTimeout(10);
    }
    const timers = await page.evaluate(() => window.gwTimers);
    const costs = timers.map((t) => t[1]).sort((a, b) => a - b);
    const span = (timers[timers.length - 1][0] - timers[0][0]) / 1000;
    // Passes: callbacks at least 15 ms after the one before (wake-ups and polls come in between).
    let passes = 0;
    for (let i = 1, last = timers[0][0]; i < timers.length; ++i) {
      if (timers[i][0] - last >= 15) { ++passes; last = timers[i][0]; }
    }
    console.log(`game at level 10, pointer moving: ${timers.length} timer callbacks, median ${costs[costs.length >> 1].toFixed(3)} ms, ` +
                `p95 ${costs[Math.floor(costs.length * 0.95)].toFixed(3)} ms; ${(passes / span).toFixed(2)} passes a second`);
    console.log(`game page ready (intro drawn) after ${readyMs} ms; gatewarden.wasm ${fs.statSync(path.join(distDir, 'gatewarden.wasm')).size} bytes`);
  } finally {
    await game.close();
  }
}
