// Runs in the browser (dist/web from scripts/build-web): index.html?watch=ADDRESS plays a run in the
// game window to the outcome `gwsim --replay` gives it, a file that is not a run is refused with its
// reason on the page, and the run the browser game records is kept in its storage and replays alike.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { distDir, missing, open, root, startResults } from './browser.mjs';

const skip = missing(distDir, 'index.html') ||
  (!fs.readdirSync(distDir).some((f) => /^gatewarden\.([0-9a-f]{10}\.)?wasm$/.test(f)) && 'the game program is not built');
const corpus = path.join(root, 'tests/rules/runs');
let browser;

before(async () => {
  // The page's service worker would answer the runs the tests hand over by page.route.
  if (!skip) browser = await open(distDir, { serviceWorkers: 'block' });
});

after(async () => {
  if (browser) await browser.close();
});

// The outcome the corpus says the run replays to, as the watch prints it.
function expectedOutcome(name) {
  const line = fs.readFileSync(path.join(corpus, 'expected.txt'), 'utf8').split('\n')
    .find((l) => l.startsWith(name + ' '));
  const [, ticks, won, time, hash] = line.split(' ');
  const level = Number(name.match(/level-(\d+)/)[1]);
  return `{"level":${level},"won":${won === '1'},"level_time_ms":${time},"ticks":${ticks},"final_hash":"${hash}"}`;
}

async function watch(page, name, body) {
  await page.route('**/runs/' + name, (route) => route.fulfill({ body, contentType: 'application/octet-stream' }));
  await page.goto(browser.url + 'index.html?watch=runs/' + name);
}

test('a run given by address plays in the game window to the outcome its replay reaches', { skip }, async () => {
  const page = await browser.context.newPage();
  const name = 'level-01-won.gwrun';
  const outcome = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('{"level":'), timeout: 60000 });
  await watch(page, name, fs.readFileSync(path.join(corpus, name)));
  assert.equal((await outcome).text(), expectedOutcome(name));
  await page.close();
});

test('a file that is not a run is refused with its reason on the page', { skip }, async () => {
  const page = await browser.context.newPage();
  await watch(page, 'not-a-run.gwrun', 'hello, this is text');
  await page.waitForFunction(() => /cannot be watched/.test(document.getElementById('gw-loading').textContent),
                             null, { timeout: 30000 });
  assert.equal(await page.locator('#gw-loading').textContent(), 'This run cannot be watched: not a run file.');
  await page.close();
});

const hostGwsim = path.resolve(root, process.env.GW_HOST_BUILD || 'build/test', 'bin', 'gwsim');
const noGwsim = !fs.existsSync(hostGwsim) && 'the build machine\'s gwsim is not built';

// The canvas of the engine window of that client size, once it is on the page.
async function canvasOf(page, w, h) {
  await page.waitForFunction(([w, h]) => [...document.querySelectorAll('#gw-screen canvas')]
    .some((c) => c.width === w && c.height === h), [w, h], { timeout: 15000 });
  return page.evaluate(([w, h]) => {
    const c = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === w && c.height === h);
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / c.width };
  }, [w, h]);
}
const at = (win, x, y) => [win.left + (x + 0.5) * win.scale, win.top + (y + 0.5) * win.scale];

test('the run the browser game records is kept in its storage, replays here and is watched alike', { skip: skip || noGwsim }, async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.goto(browser.url);
  const intro = await canvasOf(page, 400, 400);
  await page.mouse.click(...at(intro, 200, 200));
  const game = await canvasOf(page, 794, 594);
  for (let i = 0; i < 30; ++i) {
    await page.mouse.move(...at(game, 100 + 20 * i, 400 - 9 * i));
    await page.waitForTimeout(40);
  }
  await page.mouse.click(...at(game, 74, 553));  // New: the level's run ends
  const file = '/state/runs/last.gwrun';
  await page.waitForFunction((f) => { try { return Module.FS.stat(f).size > 0; } catch (e) { return false; } },
                             file, { timeout: 10000 });
  const bytes = Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile(f)), file));
  await page.close();

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-web-run-'));
  const saved = path.join(folder, 'last.gwrun');
  fs.writeFileSync(saved, bytes);
  const replay = spawnSync(hostGwsim, ['--replay', saved], { encoding: 'utf8' });
  fs.rmSync(folder, { recursive: true, force: true });
  assert.equal(replay.status, 0, replay.stdout + replay.stderr);
  const outcome = JSON.parse(replay.stdout);
  assert.equal(outcome.matches, true);
  assert.equal(outcome.level, 1);
  assert.ok(outcome.ticks > 20, replay.stdout);

  const watcher = await browser.context.newPage();
  const line = watcher.waitForEvent('console', { predicate: (m) => m.text().startsWith('{"level":'), timeout: 60000 });
  await watch(watcher, 'browser.gwrun', bytes);
  assert.equal((await line).text(), replay.stdout.trim().replace(/,"matches".*$/, '}'));
  await watcher.close();
});

// A run uploaded to gwresults verifies, and the watch link the server gives it plays it in the page the
// server serves under /play/, to the outcome its replay reaches.
const gwresults = path.resolve(root, process.env.GW_HOST_BUILD || 'build/test', 'bin', 'gwresults');
const noServer = !fs.existsSync(gwresults) && `${gwresults} is not built`;
test('the watch link of a verified run plays it from the results server', { skip: skip || noServer }, async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-watch-'));
  const { child: server, address } = await startResults(gwresults, path.join(work, 'results.sqlite'));
  try {
    const name = 'level-08-won.gwrun';
    const answer = await fetch(`${address}/api/runs?level=8&name=Ann`, {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' },
      body: fs.readFileSync(path.join(corpus, name)),
    }).then((r) => r.json());
    assert.equal(answer.runs[0].verified, true, JSON.stringify(answer));
    assert.match(answer.runs[0].watch, /^\/play\/\?watch=\/api\/runs\/\d+$/);
    const page = await browser.context.newPage();
    const outcome = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('{"level":'), timeout: 60000 });
    await page.goto(address + answer.runs[0].watch);
    assert.equal((await outcome).text(), expectedOutcome(name));
    await page.close();
  } finally {
    server.kill('SIGTERM');
    await new Promise((resolve) => server.once('exit', resolve));
    fs.rmSync(work, { recursive: true, force: true });
  }
});
