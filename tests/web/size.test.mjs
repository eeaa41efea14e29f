// The screen's size on screen: a picture, as the window sizes it, the largest whole multiple
// of 320 x 240 device pixels that fits, centred on whole device pixels (every column of the
// picture equally wide), else the largest 4:3 area; a text screen the same in whole device
// pixels per column of its own; again when the page's size or its device pixel ratio
// changes, on one page without reloading. (Headless Chromium's emulated ratio fires no
// event when it changes alone, so every case here changes the size too.) Its box as laid
// out, and what the browser paints: every column of a pattern as wide as the next where a
// whole number of device pixels fits, else none more than one device pixel wider than
// another, at odd sizes and device pixel ratios.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, waitForState, peek, peekUntil, kLoadedMs} from './browser.mjs';
import {decodePng} from './png_pixels.mjs';

const session = chromiumSession();

// The box of the screen (the canvas, which shows both modes), in device pixels (to a
// hundredth: a transform's floats).
function pictureBox() {
  const box = document.getElementById('screen').getBoundingClientRect();
  const ratio = devicePixelRatio;
  const device = (css) => Math.round(css * ratio * 100) / 100;
  return {left: device(box.left), top: device(box.top), width: device(box.width),
          height: device(box.height)};
}

const cases = [
  {fault: 'columns of 4 and 5 device pixels at full HD', width: 1920, height: 1080, ratio: 1,
   box: {left: 320, top: 60, width: 1280, height: 960}},
  {fault: 'the 4:3 screen not filled by a whole multiple', width: 1024, height: 768, ratio: 1,
   box: {left: 32, top: 24, width: 960, height: 720}},
  {fault: 'CSS pixels taken for device pixels on a 2x screen', width: 1440, height: 900,
   ratio: 2, box: {left: 320, top: 60, width: 2240, height: 1680}},
  {fault: 'the old device pixel ratio kept after a change', width: 1280, height: 720,
   ratio: 1, box: {left: 160, top: 0, width: 960, height: 720}},
  {fault: 'a phone upright at 3x gets columns of one or two pixels', width: 360, height: 640,
   ratio: 3, box: {left: 60, top: 600, width: 960, height: 720}},
  {fault: 'no picture where no whole multiple fits', width: 300, height: 200, ratio: 1,
   box: {left: 17, top: 0, width: 266, height: 200}},
  {fault: 'a phone sideways at 3x rounds its picture to 1,278 device pixels', width: 844,
   height: 390, ratio: 3, box: {left: 626, top: 105, width: 1280, height: 960}},
  // Odd borders: the picture's corner on a whole device pixel, not between two.
  {fault: 'an odd border halved onto half a device pixel', width: 1023, height: 767, ratio: 1,
   box: {left: 31, top: 23, width: 960, height: 720}},
  {fault: 'the corner between device pixels at 1.5 device pixels to the CSS pixel',
   width: 1002, height: 703, ratio: 1.5, box: {left: 111, top: 47, width: 1280, height: 960}},
  {fault: 'the corner between device pixels at 1.25 device pixels to the CSS pixel',
   width: 1365, height: 767, ratio: 1.25, box: {left: 373, top: 119, width: 960, height: 720}},
];

test('the picture in whole multiples of 320 x 240 device pixels at every size', async () => {
  const page = await session.chromium.browser.newPage();
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  for (const {fault, width, height, ratio, box} of cases) {
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    // The page follows on its resize event or its device pixel ratio's media query.
    await page.waitForFunction(`JSON.stringify((${pictureBox})()) === '${JSON.stringify(box)}'`,
                               {timeout: kLoadedMs, polling: 50}).catch(() => {});
    assert.deepEqual(await page.evaluate(pictureBox), box, fault);
  }
  await page.close();
});

// Each column of the canvas red or green by its parity, each row with blue or without: the
// runs of colour across a row of the screenshot are the columns' widths, down a column the
// rows' heights. What is around the screen is black.
const kDrawPattern = `(() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(canvas.width, canvas.height);
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const at = (y * canvas.width + x) * 4;
      image.data.set([x % 2 ? 255 : 0, x % 2 ? 0 : 255, y % 2 ? 255 : 0, 255], at);
    }
  }
  CanvasRenderingContext2D.prototype.putImageData.call(context, image, 0, 0);
  // The page's own drawing (the last screen's blinking) would paint over the pattern before
  // the screenshot: the pattern stays until the test draws the next one.
  context.putImageData = () => {};
  return canvas.width;
})()`;
const kLit = 40;  // the poster is dimmed
// The page has followed its new size: the screen in its middle.
const kLaidOutAnew = `(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  return Math.abs(box.left + box.width / 2 - innerWidth / 2) < 1 &&
         Math.abs(box.top + box.height / 2 - innerHeight / 2) < 1;
})()`;

// The runs of one colour along a line of the screenshot (count pixels from `from` on by
// `step`), which colour(pixel) tells: null outside the screen.
function runs(shot, from, step, count, colour) {
  const found = [];
  let start = -1;
  let previous = null;
  for (let i = 0; i <= count; ++i) {
    const at = (from + i * step) * 4;
    const now = i < count ? colour(shot.rgba.subarray(at, at + 4)) : null;
    if (now === previous) continue;
    if (previous !== null) found.push({start, length: i - start});
    start = i;
    previous = now;
  }
  return found;
}

const column = ([red, green]) =>
  (red > kLit && green <= kLit ? 'red' : green > kLit && red <= kLit ? 'green' : null);
const row = (pixel) => (column(pixel) ? pixel[2] > kLit : null);
// Tries at the pattern: the screen the program left may be drawn anew meanwhile (its
// blinking), and a screenshot then shows no pattern.
const kPatternTries = 10;

// The screenshot with the pattern on show, across a quarter down the screen: its runs.
async function paintedPattern(page, cdp, laidOut) {
  for (let attempt = 0; attempt < kPatternTries; ++attempt) {
    const columns = await peek(cdp, kDrawPattern);
    const shot = decodePng(await page.screenshot());
    const across = runs(shot, Math.round(laidOut.top + laidOut.height / 4) * shot.width, 1,
                        shot.width, column).filter((run) => run.start >= 0);
    if (across.length > 2) return {columns, shot, across};
  }
  throw new Error('the pattern never showed');
}

// perColumn: the device pixels of each column where a whole number fits, else null and
// the box the largest 4:3 area. text: a text screen (the run's last, after Ctrl-Break),
// else the title picture before the start. The cases give a text screen 640 or 720
// columns wide the same number.
const kPaintedCases = [
  {fault: 'a phone sideways at 3x paints two columns 3 pixels instead of 4', text: false,
   width: 844, height: 390, ratio: 3, perColumn: 4},
  {fault: 'a picture\'s columns uneven in a 1024 x 768 page', text: false, width: 1024,
   height: 768, ratio: 1, perColumn: 3},
  {fault: 'a picture\'s columns uneven at a ratio of 2.625', text: false, width: 393,
   height: 851, ratio: 2.625, perColumn: 3},
  {fault: 'a picture\'s columns uneven at 125 %', text: false, width: 1366, height: 768,
   ratio: 1.25, perColumn: 4},
  {fault: 'a picture too small for whole pixels scaled unevenly', text: false, width: 300,
   height: 200, ratio: 1, perColumn: null, box: {width: 266, height: 200}},
  {fault: 'a text screen in a 960-pixel box gets 1.5 device pixels a column', text: true,
   width: 1024, height: 768, ratio: 1, perColumn: 1},
  {fault: 'a text screen\'s columns uneven on a phone sideways at 3x', text: true, width: 844,
   height: 390, ratio: 3, perColumn: 2},
  {fault: 'a text screen\'s columns uneven at full HD', text: true, width: 1920, height: 1080,
   ratio: 1, perColumn: 2},
  {fault: 'a text screen\'s columns uneven at 150 %', text: true, width: 1280, height: 720,
   ratio: 1.5, perColumn: 2},
  {fault: 'a text screen\'s columns uneven at a ratio of 2.625', text: true, width: 393,
   height: 851, ratio: 2.625, perColumn: 1},
  {fault: 'a text screen too small for whole pixels scaled unevenly', text: true, width: 500,
   height: 400, ratio: 1, perColumn: null, box: {width: 500, height: 375}},
];

test('what is painted: every column of a picture or a text screen equally wide where whole ' +
     'pixels fit, else at most one device pixel apart', {timeout: 120000}, async () => {
  const page = await session.chromium.browser.newPage();
  const cdp = await page.createCDPSession();
  await page.goto(session.server.url);
  assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  for (const text of [false, true]) {
    if (text) {
      // The loading screen, ended at once: a text screen that stays.
      await page.keyboard.press('Enter');
      assert.ok(await peekUntil(cdp, `/^Loading/.test(tovel.text()[1])`, kLoadedMs), 'loading');
      await page.keyboard.press('Escape');
      assert.ok(await peekUntil(cdp, `tovel.state.phase === 'ended'`, kLoadedMs), 'ended');
    }
    for (const {fault, text: caseText, width, height, ratio, perColumn, box} of kPaintedCases) {
      if (text !== caseText) continue;
      await page.setViewport({width, height, deviceScaleFactor: ratio});
      await peekUntil(cdp, `devicePixelRatio === ${ratio} && innerWidth === ${width}`, kLoadedMs);
      await peekUntil(cdp, kLaidOutAnew, kLoadedMs);
      const laidOut = await peek(cdp, `(${pictureBox})()`);
      // Across the screen a quarter down, and down it a quarter across to its middle (below
      // lie the prompt and the notes).
      const {columns, shot, across: painted} = await paintedPattern(page, cdp, laidOut);
      const expected = perColumn ?
          {width: perColumn * columns, height: perColumn * columns * 3 / 4} : box;
      const downFrom = Math.round(laidOut.left + laidOut.width / 4);
      const down = runs(shot, downFrom, shot.width, shot.height, row);
      const left = painted[0].start;
      const right = painted.at(-1).start + painted.at(-1).length;
      const top = down[0].start;
      const upperRows = down.filter((run) => run.start < top + expected.height / 2);
      const widths = painted.map((run) => run.length);
      const heights = upperRows.slice(0, -1).map((run) => run.length);
      const said = `${fault} (${width} x ${height} at ${ratio}, ${columns} columns)`;
      assert.equal(right - left, expected.width, `${said}: painted width`);
      assert.equal(left, Math.floor((shot.width - expected.width) / 2), `${said}: left`);
      assert.equal(top, Math.floor((shot.height - expected.height) / 2), `${said}: top`);
      if (perColumn) {
        assert.equal(painted.length, columns, `${said}: columns painted`);
        assert.deepEqual([...new Set(widths)], [perColumn], `${said}: column widths`);
      } else {
        assert.ok(Math.max(...widths) - Math.min(...widths) <= 1, `${said}: ${widths}`);
      }
      assert.ok(Math.max(...heights) - Math.min(...heights) <= 1, `${said}: row heights ${heights}`);
    }
  }
  await page.close();
});
