// The game page read by assistive technology: every window's canvas has a role and a name, each dialog's
// texts and buttons are page elements a screen reader reads and presses, the focus moves into a dialog
// and back, and axe-core finds no violations with the help, levels and quit dialogs open.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { distDir, hashedFile, missing, open } from './browser.mjs';

const skip = missing(distDir, 'index.html') || (!hashedFile(distDir, 'gatewarden', 'wasm') && 'the game program is not built');
let browser, page;

before(async () => {
  if (skip) return;
  browser = await open(distDir);
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.goto(browser.url);
  await page.waitForFunction(() => GatewardenPage.ready === true && document.querySelector('#gw-screen canvas'));
});

after(async () => {
  if (browser) await browser.close();
});

const axe = async (what) => {
  const { violations } = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], what);
};
const dialog = (name) => page.locator(`.gw-mirror[role=dialog][aria-label="${name}"]`);
const waitDialog = (name, open = true) => page.waitForFunction(([name, open]) =>
  !!document.querySelector(`.gw-mirror[role=dialog][aria-label="${name}"]`) === open, [name, open], { timeout: 5000 });
// Presses a page element as a screen reader does (its default action: a click with no pointer).
const press = (locator) => locator.evaluate((e) => e.click());

test('each window canvas has a role and its name; the game window\'s buttons are named page elements', { skip }, async () => {
  await page.waitForSelector('#gw-screen canvas[aria-label]');
  assert.equal(await page.getAttribute('#gw-screen canvas', 'role'), 'img');
  assert.equal(await page.getAttribute('#gw-screen canvas', 'aria-label'), 'Gatewarden');
  await axe('the intro');
  const intro = await page.evaluate(() => document.querySelector('#gw-screen canvas').getBoundingClientRect().toJSON());
  await page.mouse.click(intro.left + 200, intro.top + 200);
  await page.waitForFunction(() => document.querySelectorAll('#gw-screen canvas').length === 1 &&
    document.querySelector('#gw-screen canvas').width === 794);
  const game = page.locator('.gw-mirror[role=group][aria-label="Gatewarden"]');
  await game.waitFor();
  const names = await game.locator('button').allTextContents();
  assert.deepEqual(names.sort(), ['Close', 'Exit', 'Help', 'Levels', 'Minimise', 'More games', 'New level']);
  assert.match(await game.textContent(), /Time: \d+.*Level 1/);
  await axe('the game window');
});

test('help: its texts are read, Play has the focus and closes it, and the focus comes back', { skip }, async () => {
  await page.focus('#gw-help-key');
  await page.keyboard.press('Enter');
  await waitDialog('Help');
  const help = dialog('Help');
  const text = await help.textContent();
  assert.match(text, /Who is Gatewarden\?/);
  assert.match(text, /F12 key will quickly minimize the game\./);
  assert.match(text, /May your skills help the Gatewarden!/);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play');
  assert.equal(await page.getAttribute(`canvas[data-gw-window="${await help.evaluate((e) => e.parentElement.querySelector('canvas').dataset.gwWindow)}"]`, 'aria-label'), 'Help');
  await axe('help open');
  await press(help.locator('button', { hasText: 'Play' }));
  await waitDialog('Help', false);
  await page.waitForFunction(() => document.activeElement.id === 'gw-help-key');
});

test('levels: ten level radios, one checked; pressing Level 4 checks it and Ok starts it', { skip }, async () => {
  await page.keyboard.press('F2');
  await waitDialog('Levels');
  const levels = dialog('Levels');
  const radios = levels.locator('[role=radiogroup] [role=radio]');
  assert.equal(await radios.count(), 10);
  assert.deepEqual(await radios.allTextContents(), Array.from({ length: 10 }, (_, i) => `Level ${i + 1}`));
  assert.deepEqual(await levels.locator('[role=radio][aria-checked=true]').allTextContents(), ['Level 1']);
  assert.match(await levels.textContent(), /Total time: 10000/);
  await axe('levels open');
  await press(levels.locator('[role=radio]', { hasText: 'Level 4' }));
  await page.waitForFunction(() => document.querySelector('.gw-mirror[aria-label="Levels"] [role=radio][aria-checked=true]').textContent === 'Level 4');
  await press(levels.locator('button', { hasText: 'Ok' }));
  await waitDialog('Levels', false);
  assert.match(await page.locator('.gw-mirror[aria-label="Gatewarden"]').textContent(), /Level 4/);
});

test('the quit dialog asks its question with Yes and No; No closes it', { skip }, async () => {
  await press(page.locator('.gw-mirror[aria-label="Gatewarden"] button', { hasText: 'Exit' }));
  await waitDialog('Quit the game?');
  const quit = dialog('Quit the game?');
  assert.deepEqual((await quit.locator('button').allTextContents()).sort(), ['No', 'Yes']);
  assert.equal(await quit.evaluate((e) => e.contains(document.activeElement)), true, 'the focus is not in the dialog');
  await axe('the quit dialog open');
  await press(quit.locator('button', { hasText: 'No' }));
  await waitDialog('Quit the game?', false);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#gw-screen canvas').length), 1);
});

test('the name field is a labelled text input: reached by keyboard, it takes what is typed', { skip }, async () => {
  await page.keyboard.press('F2');
  await waitDialog('Levels');
  await press(dialog('Levels').locator('button', { hasText: 'Publish' }));
  await waitDialog('Publish your total');
  const result = dialog('Publish your total');
  assert.match(await result.textContent(), /Your total time is 10000/);
  const field = result.locator('input');
  assert.equal(await field.getAttribute('aria-label'), 'Enter your name');
  await axe('the result window open');
  await field.focus();
  await page.keyboard.type('Bo');
  await page.waitForFunction(() => document.querySelector('.gw-mirror[aria-label="Publish your total"] input').value === 'Bo');
  await press(result.locator('button', { hasText: 'Cancel' }));
  await waitDialog('Publish your total', false);
  await press(dialog('Levels').locator('button', { hasText: 'Ok' }));
  await waitDialog('Levels', false);
});
