// Watching a recorded run in the browser (dist/web from scripts/build-web): index.html?watch=ADDRESS
// plays it in the game window to the outcome `gwsim --replay` gives it, and refuses a file that is
// not a run with its reason on the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { distDir, missing, open, root } from './browser.mjs';

const skip = missing(distDir, 'index.html') ||
  (!fs.existsSync(path.join(distDir, 'gatewarden.wasm')) && 'the game program is not built');
const corpus = path.join(root, 'tests/game/runs');
let browser;

before(async () => {
  if (!skip) browser = await open(distDir);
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
