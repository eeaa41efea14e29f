// The page's controls and what it says before the start: the controls sit beside the
// picture where the border has room, else hide while the pointer rests; Tab reaches them,
// Enter works them, each is a 44 px target; the flash note shows before the start, the
// text screen's rows are told to screen readers one by one.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, waitForState} from './browser.mjs';

const kTargetPx = 44;
const kRestingMs = 2000;

const session = chromiumSession();

const controlsState = () => {
  const controls = document.getElementById('controls');
  return {overPicture: document.body.classList.contains('controls-over-picture'),
          opacity: getComputedStyle(controls).opacity,
          buttons: [...controls.querySelectorAll('button, input')].filter((button) => !button.hidden)
              .map((button) => {
                const {width, height} = button.getBoundingClientRect();
                return {id: button.id, width, height};
              })};
};

test('controls: in the border where it has room, else hidden while the pointer rests; ' +
     'Tab and Enter work them', async () => {
  const page = await session.chromium.browser.newPage();
  await page.setViewport({width: 1920, height: 1080});
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', 10000);
  assert.equal(await page.$eval('#flash-note', (note) => note.hidden), false);
  await page.mouse.click(400, 400);
  await waitForState(page, () => window.tovel.state.phase === 'running', 5000);
  assert.equal(await page.$eval('#flash-note', (note) => note.hidden), true);
  await sleep(kRestingMs + 300);
  let state = await page.evaluate(controlsState);
  assert.equal(state.overPicture, false, 'a border of 60 px holds them');
  assert.notEqual(state.opacity, '0');
  assert.deepEqual(state.buttons.map((button) => button.id),
                   ['play', 'step-back', 'step-forward', 'timeline', 'mute', 'volume', 'link',
                    'help', 'fullscreen', 'end']);
  for (const {id, width, height} of state.buttons)
    assert.ok(width >= kTargetPx && height >= kTargetPx, `${id}: ${width} x ${height}`);
  // The step buttons work while paused alone: Tab passes them by while the intro plays.
  const kTabOrder = ['play', 'timeline', 'mute', 'volume', 'link', 'help', 'fullscreen', 'end'];

  await page.setViewport({width: 1024, height: 768});  // borders of 24 and 32 px
  await page.mouse.move(500, 500);
  state = await page.evaluate(controlsState);
  assert.equal(state.overPicture, true);
  assert.notEqual(state.opacity, '0', 'shown while the pointer moves');
  await sleep(kRestingMs + 300);
  assert.equal((await page.evaluate(controlsState)).opacity, '0', 'hidden once it rests');

  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), kTabOrder[0]);
  assert.notEqual((await page.evaluate(controlsState)).opacity, '0', 'shown with the focus');
  for (const id of kTabOrder.slice(1)) {
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
  }
  await page.keyboard.press('Enter');
  await waitForState(page, () => window.tovel.state.phase === 'ended', 5000);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');
  await page.close();
});

test('before the start the title picture, dimmed, with a label; the text screen told by rows',
     async () => {
  const page = await session.chromium.browser.newPage();
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', 10000);
  const poster = await page.$eval('#screen', (canvas) => {
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++lit;
    return {shown: !canvas.hidden, lit: lit / (pixels.length / 4),
            filter: getComputedStyle(canvas).filter};
  });
  assert.equal(poster.shown, true);
  assert.ok(poster.lit > 0.5, `${poster.lit} of the pixels lit`);
  assert.match(poster.filter, /^brightness\(0\.\d+\)$/);
  assert.match(await page.$eval('#screen', (canvas) => canvas.getAttribute('aria-label')),
               /picture/);
  await page.mouse.click(400, 300);
  await waitForState(page, () => window.tovel.state.frame >= 0, 10000);
  const spoken = await page.$$eval('#spoken p', (rows) => rows.map((row) => row.textContent));
  const banner = (await page.evaluate(() => tovel.text()))[0].trimEnd();
  assert.equal(spoken[0], banner);
  assert.equal(await page.$eval('#text', (screen) => screen.getAttribute('aria-live')), null);
  assert.equal(await page.$eval('#spoken', (region) => region.getAttribute('aria-live')), 'polite');
  await page.close();
});
