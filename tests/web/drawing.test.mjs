// The page's drawing economy, where it could break unseen: only frames that changed reach
// the page, so while the picture stands still nothing reaches it at all. A still picture
// that began while the page was hidden must show when the page is shown again, nothing
// may run at the display's rate (no animation frame, no canvas write) while it stands, and
// the first frame after it must show when due; each canvas equals the native frame of its
// number.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {chromiumSession, root, sleep, waitForState, kLoadedMs} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames, firstDifference} from './native.mjs';

const kFrameRateHz = 25175000 / (800 * 449);  // machine/machine_time.h
const kGolden = path.join(root, 'tests/intro/golden/intro_frames.txt');
const kLongestStillMs = 3000;  // the still picture looked for lasts at least this long
const kHiddenFromFrame = 70;
// Into the still picture by this much when the page is shown again, and watched this long.
const kShownAfterMs = 1000;
const kWatchedMs = 1000;

const session = chromiumSession();

// The first stretch of equal frames in the whole run's hashes ("count hash" lines) that
// lasts kLongestStillMs, after the page is hidden: its first frame and its length.
function stillPicture() {
  const lines = readFileSync(kGolden, 'utf8').trim().split('\n').filter((l) => !l.startsWith('#'));
  let first = 0;
  for (const line of lines) {
    const count = Number(line.split(' ')[0]);
    if (first > kHiddenFromFrame && count / kFrameRateHz * 1000 >= kLongestStillMs)
      return {first, count};
    first += count;
  }
  throw new Error(`no still picture of ${kLongestStillMs} ms in ${kGolden}`);
}

// The machine time (seconds) that the sound has reached, as the worklet last told it.
const heardSeconds = (page) => page.evaluate(() => {
  const {sound, state} = window.tovel;
  return state.sound ? state.sound.pair / sound.chipRate : 0;
});

async function waitHeard(page, seconds) {
  while ((await heardSeconds(page)) < seconds) await sleep(50);
}

test('a still picture begun while hidden shows when the page is shown; nothing runs while ' +
     'it stands; the frame after it shows', {timeout: 60000}, async () => {
  const still = stillPicture();
  const startsAt = still.first / kFrameRateHz;
  const endsAt = (still.first + still.count) / kFrameRateHz;
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Counted from the document's start on (no user gesture is involved).
  await page.evaluateOnNewDocument(() => {
    window.drawn = {canvasWrites: 0, animationFrames: 0};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.drawn.canvasWrites;
      return put.apply(this, args);
    };
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => request((time) => {
      ++window.drawn.animationFrames;
      callback(time);
    });
  });
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  await page.click('#stage');
  await waitForState(page, (n) => window.tovel.state.frame > n, kLoadedMs, kHiddenFromFrame);
  const other = await session.chromium.browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  await waitHeard(page, startsAt + kShownAfterMs / 1000);
  await page.bringToFront();
  await sleep(kWatchedMs / 2);
  const before = await page.evaluate(() => ({...window.drawn}));
  await sleep(kWatchedMs / 2);
  const during = await page.evaluate(takeSnapshot);
  const after = await page.evaluate(() => ({...window.drawn}));
  assert.ok(await heardSeconds(page) < endsAt, 'the still picture lasted while watched');

  await waitHeard(page, endsAt + 0.5);
  const next = await page.evaluate(takeSnapshot);
  assert.deepEqual(after, before, 'no animation frame and no canvas write while it stood');
  assert.equal(during.frame, still.first, 'the still picture is the frame on show');
  assert.ok(next.frame >= still.first + still.count, `frame ${next.frame} after it`);
  const native = nativeFrames(nativeRun([during.frame, next.frame]).frames, [during, next]);
  for (const [i, shot] of [during, next].entries()) {
    const differs = firstDifference(Buffer.from(shot.pixels, 'base64'), native[i]);
    assert.equal(differs, -1, `frame ${shot.frame}: pixel ${differs >> 2}`);
  }
  assert.deepEqual(errors, []);
  await other.close();
  await page.close();
});
