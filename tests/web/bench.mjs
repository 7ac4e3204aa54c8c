// Costs of the browser backend, measured in Chromium, each beside its bare browser equivalent timed in
// the same page and run, with its goal where it has one: on the probe page, a full-frame present
// against a bare putImageData of a ready frame, a frame of the game's presents (its rectangles) against
// one full-frame putImageData of the same window, a text run against a bare fillText and read-back of
// its box; then the probe page's load time and the wasm size. The page clock ticks coarsely (0.1 ms
// here), so every probe figure is the time of a batch divided by its calls, never a single call timed
// alone. Then the game itself (dist/web, when built), at level 10 with the pointer moving: a pointer
// event against a bare listener of the same events, the frame passes (their cost, the message-loop
// turns waited before each, how many run a second), a frame's putImageData time against one
// full-frame putImageData a frame of the game's canvas size, the game page's ready time (game drawn)
// and its wasm size; the presents a second and their p95 gap beside the desktop build's frames a second.
// Last, the first visit of the game page against a bare Emscripten page built by the same emcc, on
// loopback and under Chromium's network throttling (10 Mbit/s with 40 ms, 1.6 Mbit/s with 150 ms): the
// time to the first frame (the intro drawn; the bare page's line printed), median of three, as a ratio.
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
const { buildDir, distDir, hashedFile, missing, open, root } = await import('./browser.mjs');
const { serve } = await import('./server.mjs');
const { bareReady, buildBarePage, firstVisit, gameReady, kNetworks, launch } = await import('./load.mjs');
const ms = (v) => `${v.toFixed(4)} ms`;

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
    const gameFrame = time(() => Module._probe_present_frame(0, 58));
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
  line('presents of a level-10 frame (58 rectangles) vs one full-frame putImageData', figures.gameFrame, figures.putFull, 1.2);
  line('text run "Level 4" (bold 24)', figures.draw, figures.bare);
  console.log(`frame chain at 25 ms: ${chain.toFixed(2)} passes a second`);
  console.log(`probe page ready after ${loadMs} ms; probe.wasm ${wasm} bytes`);
} finally {
  await browser.close();
}

let presents = null;
const gameWasm = hashedFile(distDir, 'gatewarden', 'wasm');
if (gameWasm) {
  const game = await open(distDir);
  try {
    const page = await game.context.newPage();
    await page.setViewportSize({ width: 1000, height: 700 });
    // Every timer callback of the page timed (the frame chain's passes are nearly all of them); every
    // pointermove listener of the page timed, and beside them a bare listener of the same events (it
    // reads what any listener reads: the position and target).
    await page.addInitScript(() => {
      window.gwPointer = { game: 0, bare: 0, events: 0 };
      window.gwTimers = [];
      const plain = window.setTimeout;
      window.setTimeout = (fn, ms, ...rest) => plain(() => {
        const t = performance.now();
        fn(...rest);
        window.gwTimers.push([t, performance.now() - t]);
      }, ms);
      // Each frame pass's cost (from its start to the end of its task) and the message-loop turns
      // spent waiting for its millisecond before it.
      window.gwPassCosts = [];
      window.gwTurns = 0;
      window.gwTurnsPerPass = [];
      window.Module = window.Module || {};
      window.Module.onTimedCall = () => {
        const t = performance.now();
        window.gwTurnsPerPass.push(window.gwTurns);
        window.gwTurns = 0;
        queueMicrotask(() => window.gwPassCosts.push(performance.now() - t));
      };
      const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
      Object.defineProperty(MessagePort.prototype, 'onmessage', {
        configurable: true,
        get() { return onmessage.get.call(this); },
        set(f) { onmessage.set.call(this, f && ((e) => { ++window.gwTurns; return f(e); })); },
      });
      // The game window's presents, one entry per frame (the rectangles of one frame are put in one
      // task): when it began and the time its putImageData calls took.
      window.gwPresents = [];
      let frame = null;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (this.canvas.width !== 794) return put.apply(this, args);
        const t = performance.now();
        if (!frame) {
          frame = [t, 0];
          window.gwPresents.push(frame);
          queueMicrotask(() => { frame = null; });
        }
        const result = put.apply(this, args);
        frame[1] += performance.now() - t;
        return result;
      };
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
    await page.evaluate(() => {
      window.gwTimers = [];
      window.gwPresents = [];
      window.gwPassCosts = [];
      window.gwTurnsPerPass = [];
      window.gwPointer = { game: 0, bare: 0, events: 0 };
    });
    const started = Date.now();
    for (let i = 0; Date.now() - started < 5000; ++i) {
      const a = (i % 100) / 100 * 2 * Math.PI;
      await page.mouse.move(field.left + 397 + 300 * Math.cos(a), field.top + 250 + 200 * Math.sin(a));
      await page.waitForTimeout(10);
    }
    const timers = await page.evaluate(() => window.gwTimers);
    const frames = await page.evaluate(() => window.gwPresents);
    presents = frames.map((f) => f[0]);
    const pointer = await page.evaluate(() => window.gwPointer);
    // The bare equivalent of a frame's presents: one full-frame putImageData a frame on a canvas of the
    // game's size shown on the same page, at the game's pace (each put after the page has shown the
    // last one, as the game's are), averaged over 80 frames.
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
    const perEvent = (v) => (pointer.events > 0 ? v / pointer.events : 0);
    console.log(`game at level 10, pointer moving: ${pointer.events} pointer events, ${ms(perEvent(pointer.game))} each ` +
                `(goal <= 0.1 ms); bare listener ${ms(perEvent(pointer.bare))}; ` +
                `ratio ${(pointer.bare > 0 ? pointer.game / pointer.bare : 0).toFixed(1)}`);
    const passCosts = (await page.evaluate(() => window.gwPassCosts)).sort((a, b) => a - b);
    const turns = (await page.evaluate(() => window.gwTurnsPerPass)).sort((a, b) => a - b);
    if (passCosts.length && turns.length) {
      console.log(`game frame passes: ${passCosts.length}, cost median ${passCosts[passCosts.length >> 1].toFixed(3)} ms, ` +
                  `p95 ${passCosts[Math.floor(passCosts.length * 0.95)].toFixed(3)} ms; message turns waited before a pass: ` +
                  `median ${turns[turns.length >> 1]}, p95 ${turns[Math.floor(turns.length * 0.95)]}`);
    }
    const costs = timers.map((t) => t[1]).sort((a, b) => a - b);
    const span = (timers[timers.length - 1][0] - timers[0][0]) / 1000;
    // Passes: callbacks at least 15 ms after the one before (wake-ups and polls come in between).
    let passes = 0;
    for (let i = 1, last = timers[0][0]; i < timers.length; ++i) {
      if (timers[i][0] - last >= 15) { ++passes; last = timers[i][0]; }
    }
    const mean = costs.reduce((a, b) => a + b, 0) / Math.max(1, costs.length);
    console.log(`game at level 10, pointer moving: ${timers.length} timer callbacks, ${ms(mean)} each (median ` +
                `${costs[costs.length >> 1].toFixed(3)} ms, p95 ${costs[Math.floor(costs.length * 0.95)].toFixed(3)} ms); ` +
                `${(passes / span).toFixed(2)} passes a second`);
    if (frames.length) {
      const framePut = frames.reduce((a, f) => a + f[1], 0) / frames.length;
      console.log(`game at level 10: putImageData ${ms(framePut)} a frame; one full-frame putImageData a frame on a ` +
                  `canvas of its size ${ms(putFull)}; ratio ${(framePut / putFull).toFixed(2)} (goal <= 1.2)`);
    }
    console.log(`game page ready (intro drawn) after ${readyMs} ms; gatewarden.wasm ${fs.statSync(gameWasm).size} bytes`);
  } finally {
    await game.close();
  }
}

// Frames of the game at level 10 with the pointer moving, beside the desktop build's in the same run:
// presents a second and the p95 gap between presents of the browser build, and the desktop's frames a
// second (bench/frames.sh: the SDL program under an X server of its own, from a build with its
// targets: $GW_DESKTOP_BUILD, or build/test or build/release). Every frame moves each atom by its
// velocity, the same in both builds, and at level 10 every frame presents; so the atoms' distance a
// second compares as the frame rates do.
if (presents && presents.length > 2) {
  const gaps = presents.slice(1).map((t, i) => t - presents[i]).sort((a, b) => a - b);
  const rate = (presents.length - 1) / ((presents[presents.length - 1] - presents[0]) / 1000);
  console.log(`browser build at level 10, pointer moving: ${rate.toFixed(2)} presents a second, ` +
              `gap p50 ${gaps[gaps.length >> 1].toFixed(1)} ms, p95 ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} ms ` +
              `(goals: >= 39.5 a second, p95 <= 27 ms)`);
  const { execFileSync } = await import('node:child_process');
  const candidates = [process.env.GW_DESKTOP_BUILD, path.join(root, 'build/test'), path.join(root, 'build/release')];
  const desktop = candidates.find((d) => d && fs.existsSync(path.join(d, 'bin/libgw_present_trace.so')) &&
                                         fs.existsSync(path.join(d, 'bin/gatewarden')));
  let fps = null;
  if (desktop) {
    try {
      const out = execFileSync(path.join(root, 'bench/frames.sh'), [desktop, '200'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      const row = out.split('\n').find((l) => l.startsWith('game, level 10'));
      if (row) fps = Number(row.slice('game, level 10'.length).trim().split(/\s+/)[1]);
    } catch (error) {
      console.log(`desktop build: bench/frames.sh failed (${String(error.message).split('\n')[0]})`);
    }
  } else {
    console.log('desktop build: none with bin/gatewarden and bin/libgw_present_trace.so (set GW_DESKTOP_BUILD)');
  }
  if (fps > 0) {
    console.log(`desktop build (SDL) at level 10, same run: ${fps.toFixed(2)} frames a second`);
    console.log(`atoms' distance a second, browser / desktop: ${(rate / fps).toFixed(4)} (goal: within 1 %)`);
  }
}

const bareDir = gameWasm ? buildBarePage() : null;
if (bareDir) {
  const gameServer = await serve(distDir);
  const bareServer = await serve(bareDir);
  const browser = await launch();
  try {
    const median = async (url, ready, network) => {
      const runs = [];
      for (let i = 0; i < 3; ++i) {
        const visit = await firstVisit(browser, url, ready, network);
        runs.push(visit);
        await visit.context.close();
      }
      runs.sort((a, b) => a.readyMs - b.readyMs);
      return runs[1];
    };
    // The goals of each network: the intro's time (as a ratio to the bare page's, or in milliseconds)
    // and the bytes of the whole first visit.
    const goals = { loopback: 'intro <= 300 ms', '10 Mbit/s, 40 ms': 'ratio <= 1.5', '1.6 Mbit/s, 150 ms': 'intro <= 2000 ms' };
    for (const [name, network] of Object.entries(kNetworks)) {
      const game = await median(gameServer.url, gameReady, network);
      const bare = await median(bareServer.url, bareReady, network);
      console.log(`first visit, ${name}: game ${game.readyMs.toFixed(0)} ms to the intro (${game.bytesAtReady} bytes by then, ` +
                  `${game.bytes} in all, ${game.files.length} requests); bare page ${bare.readyMs.toFixed(0)} ms ` +
                  `(${bare.bytes} bytes); ratio ${(game.readyMs / bare.readyMs).toFixed(2)} ` +
                  `(goals: ${goals[name] ? `${goals[name]}, ` : ''}first visit <= ${450 * 1024} bytes)`);
    }
  } finally {
    await browser.close();
    gameServer.server.close();
    bareServer.server.close();
    fs.rmSync(bareDir, { recursive: true, force: true });
  }
}
