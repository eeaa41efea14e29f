// The page's seeks, in the system's Chromium: the time from a seek asked for (the
// timeline's change) to its moment reached, the moment's frame and chip state in place
// (state.seekMs), at several moments, each from the start, RUNS times; against a quiet run
// of the machine alone from power-on to the same moment in the same page (its run-ahead
// worker, tovel.timeRunUntil): the machine's part of the seek, which no economy of the
// seek's sound can take away. Once with the chip's states rendered ahead all there (the
// goal: at most 150 ms anywhere), and once right after the start, before they are; and how
// long after the prompt the states ahead are all there.
//
//   node bench/web_seek.mjs      (RUNS=3; needs build-web/site)
import {startServer, launchBrowser, waitForState, sleep} from '../tests/web/browser.mjs';

const runs = Number(process.env.RUNS ?? 3);
const kGoalMs = 150;
const kMomentsSeconds = [5, 20, 40, 60, 80, 100];
const kTimeoutMs = 60000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;

// A seek to a moment by the timeline, as its change event gives it; its time in ms.
async function seek(page, nanos) {
  const seeks = await page.evaluate(() => window.tovel.state.seeks);
  await page.evaluate((ms) => {
    const timeline = document.getElementById('timeline');
    timeline.value = String(ms);
    timeline.dispatchEvent(new Event('change'));
  }, Math.round(nanos / 1e6));
  await waitForState(page, (n) => window.tovel.state.seeks > n && !window.tovel.state.seeking,
                     kTimeoutMs, seeks);
  return page.evaluate(() => window.tovel.state.seekMs);
}

async function openRunning(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kTimeoutMs);
  const readyMs = await page.evaluate(() => performance.now());
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.phase === 'running', kTimeoutMs);
  await page.keyboard.press('Pause');
  return {page, readyMs};
}

const server = await startServer();
const chromium = await launchBrowser({viewport: {width: 1024, height: 768}});
try {
  const length = {};
  const early = [];
  const rows = new Map(kMomentsSeconds.map((s) => [s, {seek: [], alone: []}]));
  const readies = [];
  for (let run = 0; run < runs; ++run) {
    const {page, readyMs} = await openRunning(chromium.browser, server.url);
    const end = await page.evaluate(() => window.tovel.state.scenes.find((s) => s.name === 'end').time);
    length.nanos = end;
    // Right after the start, before the states ahead are all there: the farthest moment.
    const far = Math.min(kMomentsSeconds.at(-1) * 1e9, end - 1e9);
    early.push(await seek(page, far));
    await waitForState(page, () => window.tovel.state.aheadUntil < 0, kTimeoutMs);
    readies.push(await page.evaluate(() => performance.now()) - readyMs);
    for (const seconds of kMomentsSeconds) {
      const moment = Math.min(seconds * 1e9, end - 1e9);
      await seek(page, 0);
      rows.get(seconds).seek.push(await seek(page, moment));
      rows.get(seconds).alone.push(await page.evaluate((m) => window.tovel.timeRunUntil(m), moment));
    }
    await page.close();
  }
  console.log(`the chip's states ahead all there: ${range(readies)} ms after the prompt`);
  console.log(`page seek to ${(Math.min(kMomentsSeconds.at(-1) * 1e9, length.nanos - 1e9) / 1e9).toFixed(0)} s ` +
              `right after the start, before the states ahead are there: ${range(early)} ms`);
  const worst = [];
  for (const [seconds, {seek: times, alone}] of rows) {
    const ratios = times.map((t, i) => t / alone[i]);
    worst.push(Math.max(...times));
    console.log(`page seek to ${String(seconds).padStart(3)} s: ${range(times)} ms, median ` +
                `${median(times).toFixed(0)} ms; machine run alone there ${range(alone)} ms; ` +
                `seek / run alone ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}x`);
  }
  console.log(`page seek, slowest of all moments: ${Math.max(...worst).toFixed(0)} ms (goal at most ${kGoalMs} ms)`);
} finally {
  await chromium.close();
  server.close();
}
