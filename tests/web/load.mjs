// A first visit to a page in a fresh browser context, measured through Chromium's DevTools protocol:
// when its first frame is on screen, which files came over the wire with how many bytes, under the
// network conditions asked for. Shared by the load test (bytes, order) and the bench (times).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { chromiumPath } from './browser.mjs';

export const kNetworks = {
  loopback: null,
  '10 Mbit/s, 40 ms': { latency: 40, bitsPerSecond: 10e6 },
  '1.6 Mbit/s, 150 ms': { latency: 150, bitsPerSecond: 1.6e6 },
};

// The game's first frame: the intro window's canvas holds presented pixels (its background is the
// frame element's colour, so only what the program drew counts).
export const gameReady = () => {
  const c = document.querySelector('#gw-screen canvas');
  if (!c || c.parentElement.style.display === 'none') return false;
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return true;
  return false;
};
// The bare page's first frame: its program ran and printed its line.
export const bareReady = () => {
  const out = document.getElementById('output');
  return !!out && /hello/.test(out.value);
};

// A bare Emscripten page (emcc's own page: a canvas and a hello world) built by the same emcc, in a
// temporary folder; null when there is no emcc.
export function buildBarePage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-bare-'));
  fs.writeFileSync(path.join(dir, 'hello.c'), '#include <stdio.h>\nint main(void) { printf("hello, world\\n"); return 0; }\n');
  try {
    execFileSync('emcc', ['hello.c', '-o', 'index.html'], {
      cwd: dir, stdio: 'ignore', env: { ...process.env, NODE_PATH: process.env.NODE_PATH || '/usr/share/nodejs' },
    });
  } catch {
    fs.rmSync(dir, { recursive: true, force: true });
    return null;
  }
  return dir;
}

export async function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

// Opens `url` in a new context of `browser` under `network` (null: no throttling). Resolves to
// {readyMs (from the start of the navigation), files: [{name, bytes, encoding, type, cache, started,
// ended}], bytes (all on the wire once the network is quiet), bytesAtReady, page, context}.
export async function firstVisit(browser, url, ready, network, { viewport = { width: 1000, height: 700 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (network) {
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: network.latency,
      downloadThroughput: network.bitsPerSecond / 8, uploadThroughput: network.bitsPerSecond / 8,
    });
  }
  const requests = new Map();
  let inFlight = 0, lastActivity = Date.now();
  cdp.on('Network.requestWillBeSent', (e) => {
    ++inFlight;
    lastActivity = Date.now();
    requests.set(e.requestId, { name: e.request.url.startsWith(url) ? e.request.url.slice(url.length) || '/' : e.request.url,
                                started: e.timestamp, bytes: 0 });
  });
  cdp.on('Network.responseReceived', (e) => {
    const r = requests.get(e.requestId);
    if (!r) return;
    const h = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    Object.assign(r, { status: e.response.status, encoding: h['content-encoding'] || '', type: h['content-type'] || '',
                       cache: h['cache-control'] || '' });
  });
  const finish = (e, failed) => {
    const r = requests.get(e.requestId);
    --inFlight;
    lastActivity = Date.now();
    if (!r) return;
    r.ended = e.timestamp;
    r.bytes = failed ? 0 : e.encodedDataLength;
    r.failed = failed;
  };
  cdp.on('Network.loadingFinished', (e) => finish(e, false));
  cdp.on('Network.loadingFailed', (e) => finish(e, true));
  await page.addInitScript(`(() => {
    const ready = ${ready.toString()};
    const look = () => {
      if (ready()) requestAnimationFrame(() => { window.gwReadyAt = performance.now(); });
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  })()`);
  await page.goto(url);
  await page.waitForFunction(() => window.gwReadyAt !== undefined, null, { timeout: 60000, polling: 50 });
  const readyMs = await page.evaluate(() => window.gwReadyAt);
  const bytesAtReady = [...requests.values()].reduce((n, r) => n + (r.ended ? r.bytes : 0), 0);
  // Quiet: nothing in flight for a second (the later fonts and icons come after the start).
  while (inFlight > 0 || Date.now() - lastActivity < 1000) await new Promise((r) => setTimeout(r, 100));
  const files = [...requests.values()];
  const bytes = files.reduce((n, r) => n + r.bytes, 0);
  return { readyMs, files, bytes, bytesAtReady, page, context };
}
