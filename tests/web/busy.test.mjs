// The music stays whole while the page's main thread is busy (a host page's scripts, a slow
// phone): long tasks of 40 to 150 ms, one every second, leave no sample pair unplayed.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, waitForState, kLoadedMs} from './browser.mjs';

const kTaskMs = [40, 70, 100, 150];
const kTasksEach = 5;
const kTaskEveryMs = 1000;
// The run's start on a loaded machine (the page's code compiled as it first runs, the
// loading, the music's first notes) can leave a gap of its own before any task: the tasks
// come once the first picture is up and the sound has since played this long whole.
const kModeGraphics = 0x13;
const kWholeBeforeMs = 1000;

const session = chromiumSession();

test('busy tasks of 40 to 150 ms leave no gap in the sound', {timeout: 60000}, async (t) => {
  const page = await session.chromium.browser.newPage();
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.sound?.played > 0, kLoadedMs);
  const missing = () => page.evaluate(() => window.tovel.state.sound.missing);
  await waitForState(page, (mode) => window.tovel.state.mode === mode, kLoadedMs, kModeGraphics);
  const deadline = Date.now() + kLoadedMs;
  for (let last = await missing(), since = Date.now(); Date.now() - since < kWholeBeforeMs;) {
    assert.ok(Date.now() < deadline, 'the sound never played whole for a second');
    await sleep(100);
    const now = await missing();
    if (now !== last) [last, since] = [now, Date.now()];
  }
  const gaps = [];
  for (const ms of kTaskMs) {
    const before = await missing();
    for (let task = 0; task < kTasksEach; ++task) {
      await page.evaluate((busyMs) => setTimeout(() => {
        const end = performance.now() + busyMs;
        while (performance.now() < end);
      }, 0), ms);
      await sleep(kTaskEveryMs);
    }
    await sleep(300);  // the worklet's report of the last one
    gaps.push({ms, missingPairs: (await missing()) - before});
  }
  t.diagnostic(JSON.stringify(gaps));
  for (const {ms, missingPairs} of gaps) assert.equal(missingPairs, 0, `tasks of ${ms} ms`);
  await page.close();
});
