// The picture's size on screen, as the window sizes it: the largest whole multiple of
// 320 x 240 device pixels that fits, centred on whole device pixels (every column of the
// picture equally wide), else the largest 4:3 area; again when the page's size or its
// device pixel ratio changes, on one page without reloading. (Headless Chromium's emulated
// ratio fires no event when it changes alone, so every case here changes the size too.)
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, waitForState, kLoadedMs} from './browser.mjs';

const session = chromiumSession();

// The box of the screen (the canvas, which shows both modes), in device pixels.
function pictureBox() {
  const box = document.getElementById('screen').getBoundingClientRect();
  const ratio = devicePixelRatio;
  return {left: box.left * ratio, top: box.top * ratio, width: box.width * ratio,
          height: box.height * ratio};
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
  // Odd borders: the picture's corner on a whole device pixel, not between two.
  {fault: 'an odd border halved onto half a device pixel', width: 1023, height: 767, ratio: 1,
   box: {left: 31, top: 23, width: 960, height: 720}},
  {fault: 'the corner between device pixels at 1.5 device pixels to the CSS pixel',
   width: 1002, height: 703, ratio: 1.5, box: {left: 111, top: 47, width: 1280, height: 960}},
  {fault: 'the corner between device pixels at 1.25 device pixels to the CSS pixel',
   width: 1365, height: 767, ratio: 1.25, box: {left: 373, top: 119, width: 960, height: 720}},
];

// Where a CSS pixel is not a whole number of device pixels, the layout keeps positions to
// 1/64 of a CSS pixel: device pixels to the nearest eighth.
const eighths = (box) => Object.fromEntries(Object.entries(box).map(
    ([key, value]) => [key, Math.round(value * 8) / 8]));

test('the picture in whole multiples of 320 x 240 device pixels at every size', async () => {
  const page = await session.chromium.browser.newPage();
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  for (const {fault, width, height, ratio, box} of cases) {
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    // The page follows on its resize event or its device pixel ratio's media query.
    await page.waitForFunction(
        `JSON.stringify((${eighths})((${pictureBox})())) === '${JSON.stringify(box)}'`,
        {timeout: kLoadedMs, polling: 50}).catch(() => {});
    assert.deepEqual(eighths(await page.evaluate(pictureBox)), box, fault);
  }
  await page.close();
});
