// A sound that comes late, as a loaded browser's may: the audio context's resume held back
// by an init script (as a slow device or a slow worklet load holds it back), the start
// made with a click. The run starts on the wall clock within its time limit and plays on,
// saying so; the sound joins as soon as it plays, by itself where the context resumes late
// and through the sound button's click where it never does; from the moment it joins its
// samples are the native program's, nearly every block of them played, in step with the
// picture (the clock goes on without a jump, and what plays is what the clock says), and
// the frames are the native program's throughout.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, peek, peekUntil, kLoadedMs} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames, firstDifference} from './native.mjs';

const kNanosPerSecond = 1e9;
const kSnapshotEveryMs = 300;
// Where nothing comes by itself, the run plays this long without sound before the click.
const kWithoutSoundMs = 3000;
// The run is watched this long after the sound joined.
const kWatchedAfterJoinSeconds = 6;
// How far the clock may move against the wall clock, through the join: the audio clock moves
// in bursts of the device's buffer (21 ms), read a burst old or new. A join out of step is
// the output delay (85 ms here) or the sound's lead (100 ms) off.
const kClockSlackMs = 50;
// The clock's samples (20 ms apart) either side of the join whose middles are compared.
const kJoinSamples = 10;
// How far the clock may move against the wall over the whole watched run: a loaded machine's
// audio device may run behind it by itself.
const kRunSlackMs = 250;
// What the clock says against the sample pair playing, read together from the same context time.
const kInStepMs = 5;

const session = chromiumSession();

// In the page from its start (no user gesture): the context's resume held back, the first
// `hanging` of them for good, the others by delayMs; the contexts kept for the test; the
// run's clock against the page's time, sampled while it runs, with whether the sound has
// joined and the output delay that the clock then allows for.
function holdBackSound({delayMs, hanging}) {
  const resume = AudioContext.prototype.resume;
  window.contexts = [];
  let calls = 0;
  AudioContext.prototype.resume = function () {
    window.contexts.push(this);
    // A context made in an activation starts by itself: this one waits for its resume.
    this.suspend();
    if (++calls <= hanging) return new Promise(() => {});
    return new Promise((resolve) => setTimeout(resolve, delayMs)).then(() => resume.call(this));
  };
  window.clockSamples = [];
  setInterval(() => {
    if (window.tovel?.state.phase !== 'running') return;
    const {state, heardNanos} = window.tovel;
    window.clockSamples.push([performance.now(), heardNanos(), state.soundJoinedPair !== null,
                              state.outputDelayMs]);
  }, 20);
}

const kInStep = `(() => {
  const context = window.contexts.at(-1);
  const {sound, state} = window.tovel;
  const report = state.sound;
  const playing = report.pair + (context.currentTime * sound.chipRate - report.frame);
  const delay = (context.baseLatency || 0) + (context.outputLatency || 0);
  return {heardMs: window.tovel.heardNanos() / 1e6,
          playingMs: (playing / sound.chipRate - delay) * 1000};
})()`;

const kLooks = `(() => ({
  ...tovel.state,
  note: document.getElementById('sound-note').textContent,
  button: !document.getElementById('sound').hidden,
}))()`;

const cases = [
  {fault: 'a context that resumes 3 s late leaves the run silent, or joins it out of step',
   delayMs: 3000, hanging: 0, retry: false},
  {fault: 'a context that never resumes leaves the run silent for good: the sound button ' +
          'cannot start it again',
   delayMs: 0, hanging: 1, retry: true},
];

for (const {fault, delayMs, hanging, retry} of cases) {
  test(fault, {timeout: 90000}, async (t) => {
    const page = await session.chromium.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const cdp = await page.createCDPSession();
    await page.evaluateOnNewDocument(holdBackSound, {delayMs, hanging});
    await page.goto(session.server.url);
    assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
    await page.mouse.click(200, 200);
    assert.ok(await peekUntil(cdp, `tovel.state.phase === 'running'`, kLoadedMs),
              'the run starts without its sound');
    const waiting = await peek(cdp, kLooks);
    assert.equal(waiting.soundJoinedPair, null);
    assert.match(waiting.note, /^no sound yet: .*the sound button tries again$/);
    assert.equal(waiting.button, true, 'the sound button is shown');

    const snapshots = [];
    const snapshot = async () => {
      const shot = await peek(cdp, `(${takeSnapshot})()`);
      if (shot.pixels && shot.frame !== snapshots.at(-1)?.frame) snapshots.push(shot);
      return shot;
    };
    if (retry) {
      // Nothing comes by itself: a while on the wall clock, then the button, as a user would.
      const until = Date.now() + kWithoutSoundMs;
      while (Date.now() < until) {
        await snapshot();
        await sleep(kSnapshotEveryMs);
      }
      assert.equal((await peek(cdp, kLooks)).soundJoinedPair, null, 'no sound by itself');
      await page.click('#sound');
    }
    const joinedBy = Date.now() + kLoadedMs;
    let joined = null;
    while (joined === null && Date.now() < joinedBy) {
      await snapshot();
      joined = await peek(cdp, 'tovel.state.soundJoinedPair');
      await sleep(kSnapshotEveryMs);
    }
    assert.notEqual(joined, null, 'the sound joined');
    const {chipRate, blockPairs} = await peek(cdp, 'tovel.sound');
    const endNanos = (joined / chipRate + kWatchedAfterJoinSeconds) * kNanosPerSecond;
    let inStep = null;
    for (;;) {
      const shot = await snapshot();
      if (shot.frameTime >= endNanos) break;
      if (!inStep && (await peek(cdp, 'tovel.state.sound !== null'))) inStep = await peek(cdp, kInStep);
      await sleep(kSnapshotEveryMs);
    }
    const joinedLooks = await peek(cdp, kLooks);
    assert.equal(joinedLooks.note, '', 'the note goes once the sound plays');
    assert.equal(joinedLooks.button, false, 'the sound button goes once the sound plays');
    assert.equal(joinedLooks.soundStarts, retry ? 2 : 1);
    await page.click('#end');
    assert.ok(await peekUntil(cdp, `tovel.state.phase === 'ended'`, kLoadedMs), 'ended');
    const end = await peek(cdp, `({...tovel.state})`);
    const clock = await peek(cdp, 'window.clockSamples');

    // In step: what the clock says is what plays, and the clock went on without a jump, but
    // for the output delay's changes once the sound plays (the picture follows the ear).
    assert.ok(Math.abs(inStep.heardMs - inStep.playingMs) < kInStepMs, JSON.stringify(inStep));
    const delayAtJoin = clock.find(([, , withSound]) => withSound)[3];
    const offsets = clock.map(([pageMs, heardNanos, withSound, delayMs]) =>
      heardNanos / 1e6 - pageMs + (withSound ? delayMs : delayAtJoin));
    // The join itself: the clock just before it against just after it. Over the whole run a
    // loaded machine's audio device may fall behind the wall clock by itself; that is bounded
    // apart, more loosely.
    const joinAt = clock.findIndex(([, , withSound]) => withSound);
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const before = median(offsets.slice(Math.max(0, joinAt - kJoinSamples), joinAt));
    const after = median(offsets.slice(joinAt, joinAt + kJoinSamples));
    const jump = Math.abs(after - before);
    assert.ok(jump < kClockSlackMs, `the clock jumped ${jump.toFixed(1)} ms at the join`);
    const drift = Math.max(...offsets) - Math.min(...offsets);
    assert.ok(drift < kRunSlackMs, `the clock moved ${drift.toFixed(1)} ms against the wall`);

    // Exact from the join on: every block equal to the native one, nearly all played.
    const native = nativeRun(snapshots.map((shot) => shot.frame));
    const firstBlock = Math.ceil(joined / blockPairs);
    const lastBlock = Math.floor(end.sound.pair / blockPairs) - 1;
    let played = 0;
    for (let block = firstBlock; block <= lastBlock; ++block) {
      const hash = end.soundBlocks[block];
      if (hash === undefined) continue;
      ++played;
      assert.equal(hash, native.blocks.get(block), `sound block ${block}`);
    }
    const blocks = lastBlock - firstBlock + 1;
    assert.ok(played >= blocks * 0.95, `${played} of ${blocks} blocks after the join played`);
    for (const [block, hash] of Object.entries(end.soundBlocks))
      assert.equal(hash, native.blocks.get(Number(block)), `sound block ${block}`);

    assert.ok(snapshots.length >= 5, `${snapshots.length} frames taken`);
    const theirs = nativeFrames(native.frames, snapshots);
    snapshots.forEach((shot, i) => {
      const at = firstDifference(Buffer.from(shot.pixels, 'base64'), theirs[i]);
      assert.equal(at, -1, `frame ${shot.frame}: first difference at pixel ${at >> 2}`);
    });
    t.diagnostic(`joined at ${(joined / chipRate).toFixed(2)} s of machine time; ` +
                 `${played} of ${blocks} blocks; clock drift ${drift.toFixed(1)} ms; ` +
                 `heard ${inStep.heardMs.toFixed(1)} ms, playing ${inStep.playingMs.toFixed(1)} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}
