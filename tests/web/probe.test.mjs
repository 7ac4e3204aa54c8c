// The browser backend's page parts in a real Chromium, through the probe page: fonts, text drawn by the
// browser into the back buffer, presenting, input mapped back from a scaled page, the message box, a
// share text copied to the clipboard, new tabs and progress kept across a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { buildDir, missing, open } from './browser.mjs';

const probeDir = path.join(buildDir, 'web-probe');
const skip = missing(probeDir, 'probe.wasm') || false;
let browser, page;

async function load() {
  await page.goto(browser.url + 'probe.html');
  await page.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
}

// Calls an exported probe function with numbers and strings.
function call(name, ...args) {
  return page.evaluate(([n, a]) => {
    const types = a.map((v) => (typeof v === 'string' ? 'string' : 'number'));
    const result = Module.ccall(n, n === 'probe_events' || n === 'probe_load' ? 'string' : 'number', types, a);
    return result;
  }, [name, args]);
}

// Canvas pixels of an engine window, as [r, g, b].
function canvasPixel(slot, x, y) {
  return page.evaluate(([s, px, py]) => {
    const id = Module._probe_window_id(s);
    const canvas = document.querySelector(`canvas[data-gw-window="${id}"]`);
    return Array.from(canvas.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));
  }, [slot, x, y]);
}

before(async () => {
  if (skip) return;
  browser = await open(probeDir);
  page = await browser.context.newPage();
  await load();
});

after(async () => {
  if (browser) await browser.close();
});

test('the served faces load and stand in for the names the game uses', { skip }, async () => {
  const faces = await page.evaluate(() => ({
    liberation: document.fonts.check('16px "Liberation Sans"'),
    comic: document.fonts.check('16px "Comic Neue"'),
    dejavu: document.fonts.check('bold 16px "DejaVu Sans"'),
  }));
  assert.deepEqual(faces, { liberation: true, comic: true, dejavu: true });
  await call('probe_open', 0, 0, 0, 300, 80, 1, -1);
  const measure = async (face, h, weight = 400) => {
    const v = await call('probe_measure', face, h, weight, 0, 'Level 4');
    return { width: Math.floor(v / 65536), height: v % 65536 };
  };
  const arial = await measure('Arial', 24);
  const liberation = await measure('Liberation Sans', 24);
  const comic = await measure('Comic Sans MS', 24);
  assert.equal(arial.height, 24, 'a positive height is the cell height');
  assert.deepEqual(arial, liberation, '"Arial" is drawn as Liberation Sans');
  assert.notEqual(comic.width, arial.width, '"Comic Sans MS" is another face');
  assert.ok((await measure('Arial', 24, 700)).width > arial.width, 'bold is wider');
  // The widths are the page's own for the same font, so layout and drawing agree.
  const pageWidth = await page.evaluate(() => {
    const ctx = new OffscreenCanvas(1, 1).getContext('2d');
    ctx.font = '100px "Liberation Sans"';
    const m = ctx.measureText('Hg');
    const px = 24 / ((m.fontBoundingBoxAscent + m.fontBoundingBoxDescent) / 100);
    ctx.font = px + 'px "Liberation Sans"';
    return Math.round(ctx.measureText('Level 4').width);
  });
  assert.equal(arial.width, pageWidth);
  assert.equal(await measure('Arial', 24).then(() => call('probe_measure', 'Arial', 24, 400, 0, '')), 24,
               'an empty text has width 0 and the cell height');
});

test('text is blended into the back buffer in its colour, inside its box and the clip only', { skip }, async () => {
  await call('probe_open', 1, 0, 100, 300, 80, 1, -1);
  await call('probe_fill', 1, 0, 0, 294, 80, 0xffc0c0);
  const v = await call('probe_measure', 'Arial', 32, 700, 0, 'WWW');
  const width = Math.floor(v / 65536);
  // Blue (0x00BBGGRR) bold text at (10, 5), clipped on the right at half its width.
  const clipRight = 10 + Math.floor(width / 2);
  await call('probe_text', 1, 'Arial', 32, 700, 0, 0, 0x00ff0000, 10, 5, 'WWW', 0, 0, clipRight, 80);
  let inked = 0, pure = 0, outside = 0;
  const pixels = await page.evaluate(() => {
    const out = [];
    for (let y = 0; y < 60; ++y) for (let x = 0; x < 200; ++x) out.push(Module._probe_pixel(1, x, y));
    return out;
  });
  for (let y = 0; y < 60; ++y) {
    for (let x = 0; x < 200; ++x) {
      const p = pixels[y * 200 + x];
      if (p === 0xffc0c0) continue;
      if (x < 10 || x >= clipRight || y < 5 || y >= 37) ++outside;
      ++inked;
      if (p === 0x0000ff) ++pure;
      // Blended pixels lie between the background and blue: red and green only fall.
      assert.ok(((p >> 16) & 255) <= 0xff && ((p >> 8) & 255) <= 0xc0 && (p & 255) >= 0xc0, p.toString(16));
    }
  }
  assert.equal(outside, 0, 'no ink outside the measured box and the clip');
  assert.ok(inked > 100, `the text left ink (${inked} pixels)`);
  assert.ok(pure > 20, 'the strokes are solid in the style colour');
  // Underlined text has a full solid row across its width.
  await call('probe_fill', 1, 0, 0, 294, 80, 0xffffff);
  await call('probe_text', 1, 'Arial', 20, 400, 0, 1, 0, 0, 40, 'i i', 0, 0, 294, 80);
  const w2 = Math.floor((await call('probe_measure', 'Arial', 20, 400, 0, 'i i')) / 65536);
  const rows = await page.evaluate(([w]) => {
    const full = [];
    for (let y = 40; y < 60; ++y) {
      let n = 0;
      for (let x = 0; x < w; ++x) n += Module._probe_pixel(1, x, y) === 0;
      if (n === w) full.push(y);
    }
    return full;
  }, [w2]);
  assert.ok(rows.length >= 1 && rows.every((y) => y >= 40 && y < 60), `underline rows ${rows}`);
});

test('presenting puts exactly the back buffer rectangles into the canvas, top row first', { skip }, async () => {
  await call('probe_open', 2, 0, 200, 100, 60, 1, -1);
  await call('probe_fill', 2, 0, 0, 100, 60, 0x000000);
  await call('probe_fill', 2, 0, 0, 10, 10, 0xff0000);   // red, top left
  await call('probe_fill', 2, 90, 50, 10, 10, 0x0000ff); // blue, bottom right
  await call('probe_present', 2, 0, 0, 50, 60);          // only the left half
  assert.deepEqual(await canvasPixel(2, 5, 5), [255, 0, 0]);
  assert.deepEqual(await canvasPixel(2, 95, 55), [0, 0, 0], 'the right half was not presented');
  await call('probe_present', 2, 40, 30, 500, 500);      // beyond the buffer: clipped
  assert.deepEqual(await canvasPixel(2, 95, 55), [0, 0, 255]);
  assert.deepEqual(await canvasPixel(2, 20, 20), [0, 0, 0]);
});

test('a frame of many close rectangles, put as one box, still shows only what was presented', { skip }, async () => {
  await call('probe_open', 4, 0, 300, 100, 60, 1, -1);
  await call('probe_fill', 4, 0, 0, 100, 60, 0x000000);
  await call('probe_present', 4, 0, 0, 100, 60);
  await call('probe_fill', 4, 0, 0, 100, 60, 0x0000ff);     // the whole buffer changes, blue
  await call('probe_present_grid', 4, 0, 0, 4, 10, 2);       // sixteen squares 10 px wide, 2 px apart
  assert.deepEqual(await canvasPixel(4, 5, 5), [0, 0, 255]);
  assert.deepEqual(await canvasPixel(4, 41, 41), [0, 0, 255], 'the last square');
  assert.deepEqual(await canvasPixel(4, 11, 5), [0, 0, 0], 'a gap between squares was not presented');
  assert.deepEqual(await canvasPixel(4, 30, 46), [0, 0, 0], 'below the squares');
  assert.deepEqual(await canvasPixel(4, 80, 30), [0, 0, 0], 'beside the squares');
});

test('pointer positions on a scaled page map back to client pixels; a tap moves before it presses', { skip }, async () => {
  // A page of twice the game's size shows it at scale 2.
  await page.setViewportSize({ width: 1700, height: 1300 });
  await page.evaluate(() => GatewardenPage.layout());
  assert.equal(await page.evaluate(() => GatewardenPage.scale), 2);
  await call('probe_open', 3, 400, 300, 200, 100, 5, -1);  // a dialog frame: 3 pixels each side
  await call('probe_clear_events');
  const id = await call('probe_window_id', 3);
  const box = await page.locator(`canvas[data-gw-window="${id}"]`).boundingBox();
  assert.equal(box.width, 2 * 194, 'the canvas is shown at the page scale');
  // Client pixel (20, 10) covers page pixels box.x + 40..41.
  await page.mouse.move(box.x + 41, box.y + 21);
  await page.mouse.down();
  await page.mouse.up();
  let events = (await call('probe_events')).trim().split('\n');
  assert.deepEqual(events.slice(-3), ['3 move 0 20 10', '3 down 1 20 10', '3 up 1 20 10']);
  // Touch: the press arrives at the tapped place with a move first, though nothing hovered before.
  await call('probe_clear_events');
  const touch = await browser.context.newCDPSession(page);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: box.x + 101, y: box.y + 61 }] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  events = (await call('probe_events')).trim().split('\n');
  assert.deepEqual(events.slice(0, 2), ['3 move 0 50 30', '3 down 1 50 30']);
  // While the window holds the capture, a pointer left of it comes out negative.
  await call('probe_capture', 3);
  await call('probe_clear_events');
  await page.mouse.move(box.x - 20, box.y + 21);
  events = (await call('probe_events')).trim().split('\n');
  assert.equal(events.at(-1), '3 move 0 -10 10');
  assert.equal(await call('probe_cursor_x', 3), -10, 'the cursor position is signed as well');
  // Disabling the window gives the capture up, and a disabled window hears nothing.
  await call('probe_enable', 3, 0);
  assert.equal(await call('probe_capture_owner'), -1);
  assert.match(await call('probe_events'), /3 capturelost/);
  await call('probe_clear_events');
  await page.mouse.move(box.x + 41, box.y + 21);
  await page.mouse.down();
  await page.mouse.up();
  assert.equal(await call('probe_events'), '');
  await call('probe_enable', 3, 1);
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.evaluate(() => GatewardenPage.layout());
  // The page laid out again at a smaller scale (the factor that fits, 1.28 here): positions map through
  // the window's new place and size, not the ones the page had when the last events came.
  await call('probe_clear_events');
  const moved = await page.locator(`canvas[data-gw-window="${id}"]`).boundingBox();
  const scale = await page.evaluate(() => GatewardenPage.scale);
  assert.ok(scale < 2 && Math.abs(moved.width - 194 * scale) < 0.5, `the canvas is ${moved.width} wide at scale ${scale}`);
  await page.mouse.move(moved.x + 20.5 * scale, moved.y + 10.5 * scale);
  assert.equal((await call('probe_events')).trim().split('\n').at(-1), '3 move 0 20 10');
});

test('keys reach the active window as virtual keys and Windows-1252 characters', { skip }, async () => {
  await call('probe_activate', 3);
  await call('probe_clear_events');
  await page.keyboard.press('F1');
  // A key of a French layout; the test's keyboard is a US one, so the page gets the event made here.
  await page.evaluate(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'é', code: 'Digit2', bubbles: true }));
    document.dispatchEvent(new KeyboardEvent('keyup', { key: 'é', code: 'Digit2', bubbles: true }));
  });
  await page.keyboard.press('Enter');
  const events = (await call('probe_events')).trim().split('\n');
  assert.deepEqual(events.filter((e) => !e.includes('keyup')), [
    '3 keydown 112 0 0', '3 keydown 50 0 0', '3 char 233 0 0', '3 keydown 13 0 0', '3 char 13 0 0',
  ]);
});

test('the message box is a page element that does not wait, and tells when it is dismissed', { skip }, async () => {
  await page.evaluate(() => { window.probeLog = []; });
  await call('probe_message', 'Your progress could not be saved.');
  await call('probe_message', 'Second');
  // Both calls returned at once; one box shows at a time.
  assert.equal(await page.locator('.gw-message').count(), 1);
  assert.equal(await page.locator('.gw-message-text').textContent(), 'Your progress could not be saved.');
  await page.locator('.gw-message-ok').click();
  assert.equal(await page.locator('.gw-message-text').textContent(), 'Second');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.gw-message').count(), 0);
  assert.deepEqual(await page.evaluate(() => window.probeLog), [['dismissed', 1], ['dismissed', 1]]);
});

// The daily challenge's share text, as the game offers it after a won challenge: copied to the
// clipboard where the browser allows it, shown selected for copying by hand where it does not.
test('a share text is copied to the clipboard and the box says so; a refused clipboard shows it selected', { skip }, async () => {
  const share = 'Gatewarden daily 2027-01-05: level 4 in 16.0 s';
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(browser.url).origin });
  await call('probe_share', share);
  await page.waitForSelector('.gw-message');
  assert.equal(await page.locator('.gw-message-caption').textContent(), 'Daily challenge');
  assert.equal(await page.locator('.gw-message-text').textContent(), `${share}\n\nCopied to the clipboard.`);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), share);
  await page.locator('.gw-message-ok').click();

  const other = await browser.context.newPage();
  await other.addInitScript(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  });
  await other.goto(browser.url + 'probe.html');
  await other.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
  await other.evaluate((text) => Module.ccall('probe_share', null, ['string'], [text]), share);
  await other.waitForSelector('.gw-message');
  assert.match(await other.locator('.gw-message-text').textContent(), /did not let the game copy this/);
  assert.equal(await other.evaluate(() => window.getSelection().toString()), share);
  await other.close();
  await browser.context.clearPermissions();
});

test('shell open makes a new tab for web addresses and pages beside the game, nothing else', { skip }, async () => {
  const opened = [];
  const onPage = (p) => opened.push(p);
  browser.context.on('page', onPage);
  const results = [];
  for (const target of ['../html/Games.html', 'https://gatewarden.example.org/more', 'javascript:alert(1)', '']) {
    results.push(await call('probe_shell', target));
  }
  // The tabs open on their own time (later under load); a third one would have had time as well.
  for (let waited = 0; opened.length < 2 && waited < 5000; waited += 50) await page.waitForTimeout(50);
  await page.waitForTimeout(300);
  browser.context.off('page', onPage);
  assert.deepEqual(results, [1, 1, 0, 0]);
  // A tab just opened shows about:blank until its navigation commits (later on a busy machine).
  for (let tries = 0; tries < 200 && opened.some((p) => p.url() === 'about:blank'); ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const urls = opened.map((p) => p.url());
  for (const p of opened) await p.close();
  assert.equal(opened.length, 2);
  assert.ok(urls.some((u) => u === browser.url + 'html/Games.html' || u.endsWith('/html/Games.html')), urls.join());
});

test('progress survives a reload, and a save reports success only once the browser has it', { skip }, async () => {
  await page.evaluate(() => { window.probeLog = []; });
  await call('probe_storage_open');
  await page.waitForFunction(() => window.probeLog.some((e) => e[0] === 'storage'));
  assert.deepEqual(await page.evaluate(() => window.probeLog[0]), ['storage', 1]);
  await call('probe_save', '4\t1\t45\t');
  // The report comes later, from the browser's storage callback.
  await page.waitForFunction(() => window.probeLog.some((e) => e[0] === 'saved'));
  assert.deepEqual(await page.evaluate(() => window.probeLog.find((e) => e[0] === 'saved')), ['saved', 1]);
  await load();
  await page.evaluate(() => { window.probeLog = []; });
  await call('probe_storage_open');
  await page.waitForFunction(() => window.probeLog.some((e) => e[0] === 'storage'));
  assert.equal(await call('probe_load'), '4\t1\t45\t');
});

test('without the browser storage the player is told once and no save claims success', { skip }, async () => {
  const other = await browser.context.newPage();
  await other.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  await other.goto(browser.url + 'probe.html');
  await other.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
  await other.evaluate(() => Module.ccall('probe_storage_open', null, [], []));
  await other.waitForFunction(() => window.probeLog.some((e) => e[0] === 'storage'));
  await other.evaluate(() => {
    Module.ccall('probe_save', null, ['string'], ['1\t1\t']);
    Module.ccall('probe_save', null, ['string'], ['2\t1\t']);
  });
  const log = await other.evaluate(() => window.probeLog);
  assert.deepEqual(log, [['storage', 0], ['saved', 0], ['saved', 0]]);
  assert.equal(await other.locator('.gw-message').count(), 1, 'told once');
  assert.match(await other.locator('.gw-message-text').textContent(), /progress/);
  await other.close();
});

test('a sound plays from the packed data files and a second one does not interrupt it', { skip }, async () => {
  const other = await browser.context.newPage();
  // Counts the sounds started, and how long each one is.
  await other.addInitScript(() => {
    window.soundsStarted = [];
    const create = AudioContext.prototype.createBufferSource;
    AudioContext.prototype.createBufferSource = function () {
      const source = create.call(this);
      const start = source.start.bind(source);
      source.start = (...a) => { window.soundsStarted.push(source.buffer.duration); return start(...a); };
      return source;
    };
  });
  await other.goto(browser.url + 'probe.html');
  await other.waitForFunction(() => window.GatewardenPage && window.GatewardenPage.ready === true);
  assert.ok(await other.evaluate(() => Module.FS.stat('/data/WAV/over.wav').size > 44), 'the data package is loaded');
  const wave = (name) => other.evaluate((n) => Module.ccall('probe_wave', null, ['string'], [n]), name);
  await wave('WAV\\over.wav');
  await wave('WAV\\over.wav');  // while the first is being decoded or played: left out
  await other.waitForFunction(() => window.soundsStarted.length >= 1);
  await other.waitForTimeout(50);
  assert.equal(await other.evaluate(() => window.soundsStarted.length), 1);
  const duration = await other.evaluate(() => window.soundsStarted[0]);
  // Once it has ended, the next one plays; a missing file is silent.
  await other.waitForTimeout(duration * 1000 + 200);
  await wave('WAV\\missing.wav');
  await wave('WAV\\over.wav');
  await other.waitForFunction(() => window.soundsStarted.length >= 2);
  assert.equal(await other.evaluate(() => window.soundsStarted.length), 2);
  await other.close();
});
