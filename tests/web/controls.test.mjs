// The page's controls and what it says before the start and at the end: the controls sit
// beside the picture where the border has room, else hide while the pointer rests; Tab
// reaches them, Enter works them, each is a 44 px target whose text and edge are legible at
// rest (WCAG AA: 4.5:1 for text, 3:1 for a control's edge); the flash note shows before the
// start, the text screen is a named region whose rows are told to screen readers one by
// one; the exit code is said at the end, visibly and to screen readers.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, waitForState, kLoadedMs} from './browser.mjs';

const kTargetPx = 44;
const kRestingMs = 2000;

const session = chromiumSession();

const kTextContrast = 4.5;
const kEdgeContrast = 3;

// Each visible control's colours as seen at rest, over the page's black: its text, its
// face and its edge, each blended by the opacity of the control and what holds it (none
// while they hide over the picture).
const restingColours = () => {
  const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
  const over = ([red, green, blue, alpha = 1], under) =>
    [red, green, blue].map((value, i) => value * alpha + under[i] * (1 - alpha));
  const opacity = (element) => {
    let product = 1;
    for (let at = element; at; at = at.parentElement) product *= Number(getComputedStyle(at).opacity);
    return product;
  };
  const page = [0, 0, 0];
  return [...document.querySelectorAll('#controls button, #again')]
      .filter((button) => !button.hidden && opacity(button) > 0).map((button) => {
        const style = getComputedStyle(button);
        const seen = (colour) => over([...rgb(colour).slice(0, 3), (rgb(colour)[3] ?? 1) * opacity(button)], page);
        return {id: button.id, text: seen(style.color), face: seen(style.backgroundColor),
                edge: seen(style.borderTopColor)};
      });
};

// WCAG's contrast ratio of two sRGB colours (0-255 a channel).
function contrast(a, b) {
  const luminance = (colour) => {
    const [red, green, blue] = colour.map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

function assertLegible(colours) {
  for (const {id, text, face, edge} of colours) {
    const textRatio = contrast(text, face);
    const edgeRatio = Math.max(contrast(edge, [0, 0, 0]), contrast(face, [0, 0, 0]));
    assert.ok(textRatio >= kTextContrast, `${id}: its text ${textRatio.toFixed(2)}:1`);
    assert.ok(edgeRatio >= kEdgeContrast, `${id}: its edge ${edgeRatio.toFixed(2)}:1`);
  }
}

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
  await page.setViewport({width: 1920, height: 1200});
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  assert.equal(await page.$eval('#flash-note', (note) => note.hidden), false);
  await page.mouse.click(400, 400);
  await waitForState(page, () => window.tovel.state.phase === 'running', kLoadedMs);
  assert.equal(await page.$eval('#flash-note', (note) => note.hidden), true);
  // The text screen's border below at 1920 x 1200 is 60 px (at 1080 it has none, and the
  // 240 px beside it are too narrow for the player's bar).
  await waitForState(page, () => document.getElementById('screen').width === 720, kLoadedMs);
  await sleep(kRestingMs + 300);
  let state = await page.evaluate(controlsState);
  assert.equal(state.overPicture, false, 'a border of 60 px holds them');
  assert.notEqual(state.opacity, '0');
  assert.deepEqual(state.buttons.map((button) => button.id),
                   ['play', 'step-back', 'step-forward', 'timeline', 'mute', 'volume', 'link',
                    'save', 'help', 'fullscreen', 'end']);
  for (const {id, width, height} of state.buttons)
    assert.ok(width >= kTargetPx && height >= kTargetPx, `${id}: ${width} x ${height}`);
  // The step buttons work while paused alone: Tab passes them by while the intro plays.
  const kTabOrder = ['play', 'timeline', 'mute', 'volume', 'link', 'save', 'help', 'fullscreen',
                     'end'];
  await page.mouse.move(10, 10);  // not on a control: as they rest
  assertLegible(await page.evaluate(restingColours));

  // A picture's borders at 1024 x 768 are 24 and 32 px (a text screen's are wider).
  await waitForState(page, () => document.getElementById('screen').width === 320, kLoadedMs);
  await page.setViewport({width: 1024, height: 768});
  await page.mouse.move(500, 500);
  state = await page.evaluate(controlsState);
  assert.equal(state.overPicture, true);
  assert.notEqual(state.opacity, '0', 'shown while the pointer moves');
  await sleep(kRestingMs);
  // The page's timer may come late on a loaded machine; it must come.
  await page.waitForFunction(`(${controlsState})().opacity === '0'`,
                             {timeout: kLoadedMs, polling: 50}).catch(() => {});
  assert.equal((await page.evaluate(controlsState)).opacity, '0', 'hidden once it rests');
  // Paused, they show with the pointer resting, and go again as it plays on.
  await page.keyboard.press('Pause');
  await waitForState(page, () => !window.tovel.state.playing, kLoadedMs);
  assert.notEqual((await page.evaluate(controlsState)).opacity, '0', 'shown while paused');
  await page.keyboard.press('Pause');
  await waitForState(page, () => window.tovel.state.playing, kLoadedMs);
  assert.equal((await page.evaluate(controlsState)).opacity, '0', 'hidden as it plays on');

  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), kTabOrder[0]);
  assert.notEqual((await page.evaluate(controlsState)).opacity, '0', 'shown with the focus');
  for (const id of kTabOrder.slice(1)) {
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
  }
  await page.keyboard.press('Enter');
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');
  // Said in a line that shows and that screen readers tell (a live region there from the
  // start, so that its change is told).
  const said = await page.$eval('#exit-line', (line) => {
    const {width, height} = line.getBoundingClientRect();
    return {text: line.textContent, role: line.getAttribute('role'), shown: width > 0 && height > 0,
            colour: getComputedStyle(line).color};
  });
  assert.deepEqual(said, {text: 'ended by Ctrl-Break: exit code 255', role: 'status', shown: true,
                          colour: 'rgb(255, 255, 255)'});
  await page.waitForSelector('#again', {visible: true, timeout: kLoadedMs});
  assertLegible(await page.evaluate(restingColours));
  await page.close();
});

test('before the start the title picture, dimmed, with a label; the text screen told by rows',
     async () => {
  const page = await session.chromium.browser.newPage();
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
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
  // The text screen as screen readers meet it: a region with its name (a label on a plain
  // <pre> is not one they tell).
  const textScreen = await page.accessibility.snapshot({root: await page.$('#text'),
                                                        interestingOnly: false});
  assert.deepEqual({role: textScreen.role, name: textScreen.name},
                   {role: 'region', name: 'the intro\'s text screen'});
  await page.mouse.click(400, 300);
  await waitForState(page, () => window.tovel.state.frame >= 0, kLoadedMs);
  const spoken = await page.$$eval('#spoken p', (rows) => rows.map((row) => row.textContent));
  const banner = (await page.evaluate(() => tovel.text()))[0].trimEnd();
  assert.equal(spoken[0], banner);
  assert.equal(await page.$eval('#text', (screen) => screen.getAttribute('aria-live')), null);
  assert.equal(await page.$eval('#spoken', (region) => region.getAttribute('aria-live')), 'polite');
  await page.close();
});
