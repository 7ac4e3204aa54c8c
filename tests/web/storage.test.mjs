// The browser's storage under failure, through the probe page in a Chromium of its own: a save the
// browser does not keep (quota of one byte, an aborted transaction, an error from the database) is
// reported as not kept within 5 s, and the next one is kept again; a progress record of any shape reads
// as a damaged file, with the storage on and no uncaught error, and the next save replaces it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { buildDir, missing, open } from './browser.mjs';

const probeDir = path.join(buildDir, 'web-probe');
const skip = missing(probeDir, 'probe.wasm') || false;
let browser;

before(async () => {
  if (!skip) browser = await open(probeDir);
});

after(async () => {
  if (browser) await browser.close();
});

// A fresh probe page that records uncaught errors.
async function probePage() {
  const page = await browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(browser.url + 'probe.html');
  await page.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
  return page;
}

// Waits for the probe's report `what` after `action`, and returns its value.
async function report(page, what, action, args = []) {
  await page.evaluate(([a, w, list]) => {
    window.probeLog = [];
    Module.ccall(a, null, list.map(() => 'string'), list);
  }, [action, what, args]);
  await page.waitForFunction((w) => window.probeLog.some((e) => e[0] === w), what, { timeout: 8000 });
  return page.evaluate((w) => window.probeLog.find((e) => e[0] === w)[1], what);
}

const openStorage = (page) => report(page, 'storage', 'probe_storage_open');
const load = (page) => page.evaluate(() => Module.ccall('probe_load', 'string', [], []));

// A save's report and how long it took to come.
async function save(page, line) {
  const started = Date.now();
  const kept = await report(page, 'saved', 'probe_save', [line]);
  return { kept, ms: Date.now() - started };
}

test('a save the browser refuses is reported as not kept within 5 s, and saving works again after', { skip }, async () => {
  const page = await probePage();
  // The quota is set before the origin's first write: Chromium judges later writes by the space it
  // granted then.
  const cdp = await browser.context.newCDPSession(page);
  const origin = new URL(browser.url).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  assert.equal(await openStorage(page), 1);
  const failures = [
    ['the quota is one byte', async () => {}, () => cdp.send('Storage.overrideQuotaForOrigin', { origin })],
    ['the transaction is aborted', () => page.evaluate(() => {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const request = window.realPut.apply(this, args);
        this.transaction.abort();
        return request;
      };
    }), () => page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; })],
    ['the database fails the write', () => page.evaluate(() => {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () { throw new DOMException('refused', 'UnknownError'); };
    }), () => page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; })],
  ];
  let n = 2;
  for (const [what, fail, mend] of failures) {
    await fail();
    const refused = await save(page, `${n}\t1\t10\t`);
    assert.equal(refused.kept, 0, what);
    assert.ok(refused.ms < 5000, `${what}: reported after ${refused.ms} ms`);
    await mend();
    assert.equal((await save(page, `${n}\t1\t20\t`)).kept, 1, `${what}: the next save is kept`);
    n += 1;
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a progress record of any shape reads as a damaged file and the next save replaces it', { skip }, async () => {
  const shapes = ['null contents', "a folder's mode", 'no mode', 'a timestamp that is not a date', 'not an object'];
  for (const shape of shapes) {
    const first = await probePage();
    assert.equal(await openStorage(first), 1, shape);
    assert.equal((await save(first, '3\t1\t30\t')).kept, 1, shape);
    // The record of the progress file, rewritten in the damaged shape behind the program's back.
    await first.evaluate(async (s) => {
      const done = (request) => new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const names = (await indexedDB.databases()).map((d) => d.name);
      const db = await done(indexedDB.open(names.find((n) => n.includes('state'))));
      const t = db.transaction('FILE_DATA', 'readwrite');
      const store = t.objectStore('FILE_DATA');
      const key = (await done(store.getAllKeys())).find((k) => k.endsWith('state.dat'));
      const record = await done(store.get(key));
      const damaged = {
        'null contents': { ...record, contents: null },
        "a folder's mode": { timestamp: record.timestamp, mode: 16877 },
        'no mode': { timestamp: record.timestamp, contents: record.contents },
        'a timestamp that is not a date': { ...record, timestamp: 'yesterday' },
        'not an object': 42,
      }[s];
      store.put(damaged, key);
      await new Promise((resolve) => { t.oncomplete = resolve; });
      db.close();
    }, shape);
    await first.close();

    const page = await probePage();
    assert.equal(await openStorage(page), 1, `${shape}: the storage stays on`);
    // Only a record whose contents are whole still reads as the saved progress.
    const expected = shape === 'a timestamp that is not a date' ? '3\t1\t30\t' : '(none)';
    assert.equal(await load(page), expected, shape);
    assert.equal((await save(page, '4\t1\t40\t')).kept, 1, `${shape}: saving replaces it`);
    assert.deepEqual(page.errors, [], shape);
    await page.close();

    const again = await probePage();
    assert.equal(await openStorage(again), 1, shape);
    assert.equal(await load(again), '4\t1\t40\t', `${shape}: the replacement is read back`);
    await again.close();
  }
});
