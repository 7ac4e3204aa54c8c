// The game on a phone, portrait and landscape, played with a finger: the game fills the screen's
// limiting dimension, pinch zoom works, every control has a target of at least 24 x 24 CSS pixels (its
// own or a page button doing the same), and a name is typed through the text input that an on-screen
// keyboard types into (composition, Backspace and the arrows included).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { distDir, hashedFile, missing } from './browser.mjs';
import { serve } from './server.mjs';
import { launch } from './load.mjs';

const skip = missing(distDir, 'index.html') || (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built');
// Screenshots go to GW_WEB_SHOTS when it names a folder (to look at them), else nowhere that stays.
const shots = process.env.GW_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'gw-phone-'));
let browser, server;

before(async () => {
  if (skip) return;
  server = await serve(distDir);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.server.close(resolve));
  if (!process.env.GW_WEB_SHOTS) fs.rmSync(shots, { recursive: true, force: true });
});

async function phone(width, height) {
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => GatewardenPage.ready === true && document.querySelector('#gw-screen canvas'),
                             null, { timeout: 20000 });
  return { context, page };
}

const windowsOf = (page) => page.evaluate(() => { GatewardenAccess.refresh(); return GatewardenAccess.windows; });
const waitDialog = (page, name, open = true) => page.waitForFunction(([name, open]) => {
  GatewardenAccess.refresh();
  return (GatewardenAccess.windows || []).some((w) => w.name === name) === open;
}, [name, open], { timeout: 5000 });
// The page elements standing for the controls of the window named `name`, with their CSS boxes.
const targetsOf = (page, name) => page.evaluate((name) => {
  const win = GatewardenAccess.windows.find((w) => w.name === name);
  const canvas = document.querySelector(`#gw-screen canvas[data-gw-window="${win.id}"]`);
  return [...canvas.parentElement.querySelectorAll('.gw-target')].map((t) => {
    const r = t.getBoundingClientRect();
    return { name: t.getAttribute('aria-label') || t.textContent, x: r.x, y: r.y, w: r.width, h: r.height,
             small: t.classList.contains('gw-target-small'), checked: t.getAttribute('aria-checked') };
  });
}, name);
const tap = (page, x, y) => page.touchscreen.tap(x, y);
const centre = (t) => [t.x + t.w / 2, t.y + t.h / 2];

for (const [orientation, width, height] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
  test(`a phone held ${orientation}: the game fills it, fingers reach every control, pinch zoom works`, { skip }, async () => {
    const { context, page } = await phone(width, height);
    try {
      await page.screenshot({ path: path.join(shots, `phone-${orientation}-intro.png`) });
      const intro = await page.evaluate(() => document.querySelector('#gw-screen canvas').getBoundingClientRect().toJSON());
      await tap(page, intro.left + intro.width / 2, intro.top + intro.height / 2);
      await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
      await page.waitForTimeout(300);
      // The 800 x 600 screen fills at least 90 % of the limiting dimension.
      const screen = await page.evaluate(() => document.getElementById('gw-screen').getBoundingClientRect().toJSON());
      const limiting = orientation === 'portrait' ? screen.width / width : screen.height / height;
      assert.ok(limiting >= 0.9, `the game fills ${(limiting * 100).toFixed(0)} %`);
      assert.ok(screen.left >= 0 && screen.top >= 0 && screen.right <= width + 0.5 && screen.bottom <= height + 0.5);
      await page.screenshot({ path: path.join(shots, `phone-${orientation}-game.png`) });

      // Every control of the game window has a target of 24 x 24; the three small title-bar buttons,
      // which lie too close together for that, have page buttons that do the same.
      const bar = await page.evaluate(() => [...document.querySelectorAll('#gw-bar button')].map((b) => {
        const r = b.getBoundingClientRect();
        return { name: b.textContent, w: r.width, h: r.height };
      }));
      for (const b of bar) assert.ok(b.w >= 24 && b.h >= 24, `page button ${b.name} is ${b.w} x ${b.h}`);
      const standIns = { Help: 'Help', Minimise: 'Minimise', Close: 'Quit' };
      for (const t of await targetsOf(page, 'Gatewarden')) {
        if (t.w >= 24 && t.h >= 24) continue;
        assert.ok(t.small && bar.some((b) => b.name === standIns[t.name]), `${t.name} is ${t.w} x ${t.h} without a stand-in`);
      }

      // The levels window: each box, Ok and Publish at least 24 x 24; a tap in a box's margin picks it.
      await page.tap('#gw-levels-key');
      await waitDialog(page, 'Levels');
      await page.waitForTimeout(200);
      const levels = await targetsOf(page, 'Levels');
      for (const t of levels) assert.ok(t.w >= 24 && t.h >= 24, `${t.name} is ${t.w} x ${t.h}`);
      await page.screenshot({ path: path.join(shots, `phone-${orientation}-levels.png`) });
      const four = levels.find((t) => t.name === 'Level 4');
      await tap(page, four.x + 1.5, four.y + four.h - 1.5);
      await page.waitForFunction(() => {
        GatewardenAccess.refresh();
        const win = GatewardenAccess.windows.find((w) => w.name === 'Levels');
        return win.controls.find((c) => c.name === 'Level 4').checked;
      }, null, { timeout: 3000 });
      await tap(page, ...centre(levels.find((t) => t.name === 'Ok')));
      await waitDialog(page, 'Levels', false);

      // Pinch zoom is the browser's: two fingers spreading over the game zoom the page.
      const cdp = await context.newCDPSession(page);
      const [cx, cy] = [screen.left + screen.width / 2, screen.top + screen.height / 2];
      const fingers = (d) => [{ x: cx - d, y: cy, id: 0 }, { x: cx + d, y: cy, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
      for (let d = 25; d <= 120; d += 5) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForFunction(() => window.visualViewport.scale > 1.5, null, { timeout: 5000 });
    } finally {
      await context.close();
    }
  });
}

test('on a phone the name is typed through a text input: composition, Backspace and the arrows reach the field', { skip }, async () => {
  const { context, page } = await phone(390, 844);
  try {
    const intro = await page.evaluate(() => document.querySelector('#gw-screen canvas').getBoundingClientRect().toJSON());
    await tap(page, intro.left + 10, intro.top + 10);
    await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
    await page.tap('#gw-levels-key');
    await waitDialog(page, 'Levels');
    await page.waitForTimeout(200);
    await tap(page, ...centre((await targetsOf(page, 'Levels')).find((t) => t.name === 'Publish')));
    await waitDialog(page, 'Publish your total');
    await page.waitForTimeout(200);
    // A tap on the field gives the text input the focus (where an on-screen keyboard types).
    const field = (await targetsOf(page, 'Publish your total')).find((t) => /name/.test(t.name));
    assert.ok(field && field.w >= 24 && field.h >= 24, JSON.stringify(await targetsOf(page, 'Publish your total')));
    await tap(page, ...centre(field));
    await page.waitForFunction(() => document.activeElement.matches('input.gw-target'));
    const value = () => page.evaluate(() => {
      GatewardenAccess.refresh();
      const win = GatewardenAccess.windows.find((w) => w.name === 'Publish your total');
      return win.controls.find((c) => c.kind === 'edit').value;
    });
    await page.keyboard.insertText('Adz');
    assert.equal(await value(), 'Adz');
    await page.keyboard.press('Backspace');
    assert.equal(await value(), 'Ad');
    // A composed character (as a phone keyboard's suggestion or an accent is typed).
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'é', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: 'é' });
    assert.equal(await value(), 'Adé');
    await page.keyboard.press('Home');
    await page.keyboard.insertText('M');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Delete');
    assert.equal(await value(), 'MAé');
    await page.waitForTimeout(300);  // the dialog draws at its own frame rate
    await page.screenshot({ path: path.join(shots, 'phone-portrait-name.png') });
    // Enter belongs to the field's window as on the desktop; the dialog stays open until Ok or Cancel.
    await page.keyboard.press('Enter');
    await tap(page, ...centre((await targetsOf(page, 'Publish your total')).find((t) => t.name === 'Cancel')));
    await waitDialog(page, 'Publish your total', false);
  } finally {
    await context.close();
  }
});

test('a dialog shown larger after the pointer met it takes presses where it is shown', { skip }, async () => {
  const { context, page } = await phone(390, 844);
  try {
    const intro = await page.evaluate(() => document.querySelector('#gw-screen canvas').getBoundingClientRect().toJSON());
    await tap(page, intro.left + 10, intro.top + 10);
    await page.waitForFunction(() => [...document.querySelectorAll('#gw-screen canvas')].some((c) => c.width === 794));
    // The levels window opens under a mouse that moves at once, before the page shows it larger for
    // fingers: its place on the page was read while it was still small.
    const opened = await page.evaluate(() => {
      GatewardenPage.pressKey('F2');
      const canvas = [...document.querySelectorAll('#gw-screen canvas')].find((c) => c.width === 254);
      if (!canvas || canvas.parentElement.style.display === 'none') return null;
      const r = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerType: 'mouse', clientX: r.left + 4,
                                                            clientY: r.top + 4 }));
      return { width: r.width, zoom: canvas.parentElement.style.transform };
    });
    assert.ok(opened && opened.zoom === '', `the levels window was not open and unzoomed at once: ${JSON.stringify(opened)}`);
    await waitDialog(page, 'Levels');
    const zoomed = await page.evaluate(() => [...document.querySelectorAll('#gw-screen canvas')]
      .find((c) => c.width === 254).getBoundingClientRect().width);
    assert.ok(zoomed > 1.5 * opened.width, `shown ${zoomed} wide, ${opened.width} before`);
    const four = (await targetsOf(page, 'Levels')).find((t) => t.name === 'Level 4');
    await page.mouse.click(...centre(four));
    await page.waitForFunction(() => {
      GatewardenAccess.refresh();
      const win = GatewardenAccess.windows.find((w) => w.name === 'Levels');
      return win.controls.find((c) => c.name === 'Level 4').checked;
    }, null, { timeout: 3000 });
  } finally {
    await context.close();
  }
});
