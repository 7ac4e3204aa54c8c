// Costs of the browser backend, measured in Chromium, each beside its bare browser equivalent timed in
// the same page and run: on the probe page, a full-frame present against a bare putImageData of a ready
// frame, a frame of the game's presents (its rectangles) against one full-frame putImageData of the
// same window (goal <= 1.2), a text run against a bare fillText and read-back of its box; then the
// probe page's load time and the wasm size. Then the game itself (dist/web, when built), at level 10
// with the pointer moving: a pointer event against a bare listener of the same events (goal <= 0.1 ms),
// a frame pass (the page's timer callbacks, and how many run a second) and the putImageData time of a
// pass against one full-frame putImageData of the game's canvas; the game page's ready time (game
// drawn) and its wasm size. The page clock ticks coarsely (0.1 ms here), so every figure is the time of
// a batch divided by its calls, never a single call timed alone.
// Usage: node tests/web/bench.mjs (after scripts/build-web).
import fs from 'node:fs';
import path from 'node:path';
import { buildDir, distDir, missing, open } from './browser.mjs';

const probeDir = path.join(buildDir, 'web-probe');
const ms = (v) => `${v.toFixed(4)} ms`;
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
    // Milliseconds per call of f: the best of 15 batches, each of as many calls as take about 5 ms
    // (so the clock's steps do not matter), after a warm-up (the first text calls cost far more, and
    // the wasm code is recompiled optimised only after it has run a while).
    const time = (f) => {
      let batch = 1;
      for (let i = 0; i < 200; ++i) f(i);
      for (;;) {
        const t = performance.now();
        for (let i = 0; i < batch; ++i) f(i);
        if (performance.now() - t >= 5 || batch >= 1 << 16) break;
        batch *= 2;
      }
      const samples = [];
      for (let round = 0; round < 15; ++round) {
        const t = performance.now();
        for (let i = 0; i < batch; ++i) f(i);
        samples.push((performance.now() - t) / batch);
      }
      samples.sort((a, b) => a - b);
      return { best: samples[0], median: samples[samples.length >> 1] };
    };
    Module.ccall('probe_open', 'number', Array(7).fill('number'), [0, 0, 0, 800, 600, 5, -1]);
    Module._probe_fill(0, 0, 0, 794, 594, 0xffc0c0);
    const id = Module._probe_window_id(0);
    const canvas = document.querySelector(`canvas[data-gw-window="${id}"]`);
    const ctx = canvas.getContext('2d');
    const frame = new ImageData(794, 594);
    const present = time(() => Module._probe_present(0, 0, 0, 794, 594));
    const putOnly = time(() => ctx.putImageData(frame, 0, 0));
    // A frame of level 10: 57 atom rectangles and the clock's (what the game presents a frame).
    const gameFrame = Module._probe_present_frame ? time(() => Module._probe_present_frame(0, 58)) : null;
    const putFull = time(() => ctx.putImageData(frame, 0, 0));
    const text = Module.cwrap('probe_text', null, ['number', 'string', 'number', 'number', 'number', 'number',
      'number', 'number', 'number', 'string', 'number', 'number', 'number', 'number']);
    const draw = time((i) => text(0, 'Arial', 24, 700, 0, 0, 0, 10 + (i & 7), 10, 'Level 4', 0, 0, 794, 594));
    const off = new OffscreenCanvas(120, 28).getContext('2d', { willReadFrequently: true });
    const bare = time((i) => {
      off.clearRect(0, 0, 120, 28);
      off.font = 'bold 21px "Liberation Sans"';
      off.fillText('Level 4', 0, 22 - (i & 0));
      off.getImageData(0, 0, 120, 28);
    });
    return { present, putOnly, gameFrame, putFull, draw, bare };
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
  const line = (name, m, base, goal) =>
    console.log(`${name}: ${ms(m.best)} (median ${ms(m.median)}); bare browser ${ms(base.best)}; ` +
                `ratio ${(m.best / base.best).toFixed(2)}${goal ? ` (goal <= ${goal})` : ''}`);
  line('present 794x594 frame', figures.present, figures.putOnly);
  if (figures.gameFrame) line('presents of a level-10 frame (58 rectangles) vs one full-frame putImageData', figures.gameFrame, figures.putFull, 1.2);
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
    // Every timer callback of the page timed (the frame chain's passes are nearly all of them), with
    // the putImageData time inside each; every pointermove listener of the page timed, and beside them
    // a bare listener of the same events (it reads what any listener reads: the position and target).
    await page.addInitScript(() => {
      window.gwTimers = [];
      window.gwPointer = { game: 0, bare: 0, events: 0 };
      let putMs = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        const t = performance.now();
        put.apply(this, args);
        putMs += performance.now() - t;
      };
      const plain = window.setTimeout;
      window.setTimeout = (fn, ms, ...rest) => plain(() => {
        putMs = 0;
        const t = performance.now();
        fn(...rest);
        window.gwTimers.push([t, performance.now() - t, putMs]);
      }, ms);
      const listen = EventTarget.prototype.addEventListener;
      EventTarget.prototype.addEventListener = function (type, fn, ...rest) {
        if (type !== 'pointermove' || typeof fn !== 'function') return listen.call(this, type, fn, ...rest);
        return listen.call(this, type, function (e) {
          const t = performance.now();
          const result = fn.call(this, e);
          window.gwPointer.game += performance.now() - t;
          return result;
        }, ...rest);
      };
      let sink = 0;
      listen.call(document, 'pointermove', (e) => {
        const t = performance.now();
        sink += e.clientX + e.clientY + (e.target ? 1 : 0);
        window.gwPointer.bare += performance.now() - t;
        window.gwPointer.events += 1;
        window.gwPointerSink = sink;
      });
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
    await page.evaluate(() => { window.gwTimers = []; window.gwPointer = { game: 0, bare: 0, events: 0 }; });
    const started = Date.now();
    for (let i = 0; Date.now() - started < 5000; ++i) {
      const a = (i % 100) / 100 * 2 * Math.PI;
      await page.mouse.move(field.left + 397 + 300 * Math.cos(a), field.top + 250 + 200 * Math.sin(a));
      await page.waitForTimeout(10);
    }
    const timers = await page.evaluate(() => window.gwTimers);
    const pointer = await page.evaluate(() => window.gwPointer);
    // The bare equivalent of a pass's presents: one full-frame putImageData a frame on a canvas of the
    // game's size shown on the same page, at the game's pace (each put after the page has shown the
    // last one, as the game's are), summed over 80 frames.
    const putFull = await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 794;
      canvas.height = 594;
      canvas.style.cssText = 'position:fixed;left:0;top:0;opacity:0.01;pointer-events:none';
      document.body.appendChild(canvas);
      const ctx = canvas.getContext('2d');
      const frame = new ImageData(794, 594);
      frame.data.fill(200);
      let total = 0;
      for (let i = 0; i < 80; ++i) {
        await new Promise((r) => setTimeout(r, 25));
        const t = performance.now();
        ctx.putImageData(frame, 0, 0);
        total += performance.now() - t;
      }
      canvas.remove();
      return total / 80;
    });
    const span = (timers[timers.length - 1][0] - timers[0][0]) / 1000;
    // Passes: callbacks at least 15 ms after the one before (wake-ups and polls come in between).
    let passes = 0, passMs = 0, passPutMs = 0;
    for (let i = 1, last = timers[0][0]; i < timers.length; ++i) {
      if (timers[i][0] - last >= 15) { ++passes; last = timers[i][0]; }
      passMs += timers[i][1];
      passPutMs += timers[i][2];
    }
    const perEvent = (v) => (pointer.events > 0 ? v / pointer.events : 0);
    console.log(`game at level 10, pointer moving: ${pointer.events} pointer events, ${ms(perEvent(pointer.game))} each ` +
                `(goal <= 0.1 ms); bare listener ${ms(perEvent(pointer.bare))}; ` +
                `ratio ${(pointer.bare > 0 ? pointer.game / pointer.bare : 0).toFixed(1)}`);
    console.log(`game at level 10: ${timers.length} timer callbacks, ${ms(passMs / Math.max(1, timers.length - 1))} each; ` +
                `${(passes / span).toFixed(2)} passes a second`);
    console.log(`game at level 10: putImageData ${ms(passPutMs / Math.max(1, passes))} a pass; one full-frame ` +
                `putImageData a frame on a canvas of its size ${ms(putFull)}; ratio ${(passPutMs / Math.max(1, passes) / putFull).toFixed(2)} (goal <= 1.2)`);
    console.log(`game page ready (intro drawn) after ${readyMs} ms; gatewarden.wasm ${fs.statSync(path.join(distDir, 'gatewarden.wasm')).size} bytes`);
  } finally {
    await game.close();
  }
}
