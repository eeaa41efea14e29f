// When the page shows what the machine drew, against what the user hears: every frame is
// drawn once the sound of its machine time reaches the ear (the audio context's time, less
// the sample pair the run began on and the output's delay), never before and not long
// after; and where the sound stalls, the machine's worker does not run on by the wall clock
// (its clock guesses no further than a little past the sound's last report), and the run
// goes on when the sound does. The page is read without a user gesture (peek).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, kLoadedMs, peek, peekUntil, sleep} from './browser.mjs';

// A frame may be drawn this much before its sound is heard: the output's delay may be
// reported anew between the frame's time check and its drawing.
const kEarliestMs = -5;
// Half the frames are drawn within this of their sound: a display frame is 17 ms, and a
// loaded machine's animation frames come late (the sound as far ahead of the picture is
// heard out of step).
const kMedianLateMs = 150;
const kWatchedMs = 6000;
const kLeastDraws = 30;
// The sound stalls this long; the machine may have run this far past its last report
// (the worker's guess of 100 ms, and the frames it sends ahead).
const kStallMs = 2000;
const kRunOnAtMostMs = 500;

const session = chromiumSession();

// Installed before the page's scripts: the run's audio context, where its worklet plays
// the machine's samples (told it as a context frame and the sample pair played from it on:
// pair p at frame p + base), each canvas write during the run with the machine time of the
// frame on show and the machine time being heard, and the latest machine time of anything
// the machine's worker has sent.
function probe() {
  window.probe = {context: null, base: null, draws: [], sentNanos: 0};
  const OriginalContext = window.AudioContext;
  window.AudioContext = class extends OriginalContext {
    constructor(...args) {
      super(...args);
      window.probe.context = this;
    }
  };
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (message, ...rest) {
    const change = message?.change;
    if (change?.playing) window.probe.base = change.atFrame - change.pair;
    return post.call(this, message, ...rest);
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const {context, base} = window.probe;
    const state = window.tovel?.state;
    if (state?.phase === 'running' && context && base !== null) {
      const delay = context.baseLatency + (context.outputLatency || 0);
      window.probe.draws.push({frame: state.frame, seconds: state.frameTime / 1e9,
                               heard: context.currentTime - base / context.sampleRate - delay});
    }
    return put.apply(this, args);
  };
  const OriginalWorker = window.Worker;
  window.Worker = class extends OriginalWorker {
    set onmessage(handler) {
      super.onmessage = (event) => {
        const time = event.data?.time;
        if (typeof time === 'number') window.probe.sentNanos = Math.max(window.probe.sentNanos, time);
        handler(event);
      };
    }
    get onmessage() {
      return super.onmessage;
    }
  };
}

async function startedPage() {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(probe);
  const cdp = await page.createCDPSession();
  await page.goto(session.server.url);
  assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  await page.mouse.click(300, 300);
  assert.ok(await peekUntil(cdp, 'window.tovel.state.sound?.played > 0', kLoadedMs), 'sound plays');
  return {page, cdp, errors};
}

test('each frame is drawn when its sound is heard, not before and not long after',
     {timeout: 120000}, async (t) => {
  const {page, cdp, errors} = await startedPage();
  await sleep(kWatchedMs);
  const draws = await peek(cdp, 'window.probe.draws');
  assert.ok(draws.length >= kLeastDraws, `${draws.length} frames drawn`);
  const lateMs = draws.map(({seconds, heard}) => (heard - seconds) * 1000);
  const earliest = lateMs.reduce((a, b) => Math.min(a, b));
  const at = lateMs.indexOf(earliest);
  assert.ok(earliest >= kEarliestMs,
            `frame ${draws[at].frame} drawn ${-earliest.toFixed(1)} ms before its sound is heard`);
  const median = [...lateMs].sort((a, b) => a - b)[lateMs.length >> 1];
  assert.ok(median < kMedianLateMs, `frames drawn ${median.toFixed(1)} ms after their sound`);
  t.diagnostic(`${draws.length} frames: ${earliest.toFixed(1)} ms at the earliest, ` +
               `${median.toFixed(1)} ms the median after their sound`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a stalled sound holds the machine back; the run goes on with it', {timeout: 120000},
     async (t) => {
  const {page, cdp, errors} = await startedPage();
  await sleep(500);  // the loading screen, whose dots and cursor change it steadily
  await peek(cdp, 'void window.probe.context.suspend()');
  assert.ok(await peekUntil(cdp, `window.probe.context.state === 'suspended'`, kLoadedMs), 'stalled');
  const stalledAt = await peek(cdp, 'window.probe.sentNanos');
  await sleep(kStallMs);
  const ranOnMs = ((await peek(cdp, 'window.probe.sentNanos')) - stalledAt) / 1e6;
  assert.ok(ranOnMs < kRunOnAtMostMs,
            `the machine ran ${ranOnMs.toFixed(0)} ms on while the sound stood still`);
  t.diagnostic(`the machine ran ${ranOnMs.toFixed(0)} ms on while the sound stood still`);
  const frame = await peek(cdp, 'window.tovel.state.frame');
  await peek(cdp, 'void window.probe.context.resume()');
  assert.ok(await peekUntil(cdp, `window.tovel.state.frame > ${frame} + 20`, kLoadedMs),
            'the run goes on with the sound');
  assert.equal(await peek(cdp, 'window.tovel.state.phase'), 'running');
  assert.deepEqual(errors, []);
  await page.close();
});
