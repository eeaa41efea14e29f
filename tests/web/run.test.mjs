// A run as a user goes through it, with input events only and the page read without a user
// gesture (peek): the prompt and buttons before, during and after a run and a second one
// ("play again"); a click on the picture mid-run neither restarts nor breaks the run (its
// frames stay the native program's); and a touch that no click follows still starts the
// intro with sound (a browser may send none after a touch).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, kLoadedMs, peek, peekUntil, sleep} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames, firstDifference} from './native.mjs';

const session = chromiumSession();

// What a user sees of the page around the picture.
const kControls = `(() => {
  const shown = (id) => !document.getElementById(id).hidden;
  const {phase, runs, exitCode} = window.tovel.state;
  return {phase, runs, exitCode, prompt: shown('prompt'), end: shown('end'),
          again: shown('again'), flashNote: shown('flash-note')};
})()`;

async function openPage({withoutClicks = false} = {}) {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A browser that sends no click after a touch: the picture never gets one.
  if (withoutClicks)
    await page.evaluateOnNewDocument(() => window.addEventListener('click', (event) => {
      if (event.target.closest?.('#stage')) event.stopImmediatePropagation();
    }, true));
  const cdp = await page.createCDPSession();
  await page.goto(session.server.url);
  assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  return {page, cdp, errors};
}

const snapshot = (cdp) => peek(cdp, `(${takeSnapshot})()`);

async function expectControls(cdp, expected, what) {
  const wanted = JSON.stringify(expected);
  await peekUntil(cdp, `JSON.stringify(${kControls}) === ${JSON.stringify(wanted)}`, kLoadedMs);
  assert.deepEqual(await peek(cdp, kControls), expected, what);
}

const kReady = {phase: 'ready', runs: 0, exitCode: null, prompt: true, end: false,
                again: false, flashNote: true};
const running = (runs) => ({phase: 'running', runs, exitCode: null, prompt: false, end: true,
                            again: false, flashNote: false});
const ended = (runs) => ({phase: 'ended', runs, exitCode: 255, prompt: false, end: false,
                          again: true, flashNote: true});

test('the buttons through a run and a second one; a click on the picture mid-run',
     {timeout: 180000}, async () => {
  const {page, cdp, errors} = await openPage();
  await expectControls(cdp, kReady, 'before the start');
  await page.mouse.click(300, 300);
  await expectControls(cdp, running(1), 'the first run');

  // Mid-run (on the loading screen and into the first pictures), a click on the picture.
  assert.ok(await peekUntil(cdp, 'window.tovel.state.frame > 40', kLoadedMs));
  const soundBefore = (await peek(cdp, 'window.tovel.state.sound')).played;
  await page.mouse.click(300, 300);
  await page.mouse.click(500, 200);
  await sleep(1000);
  await expectControls(cdp, running(1), 'after a click on the picture mid-run');
  const after = await peek(cdp, 'window.tovel.state');
  assert.ok(after.sound.played > soundBefore, 'the sound plays on');
  assert.equal(after.soundError, null);
  const shots = [await snapshot(cdp)];
  assert.ok(await peekUntil(cdp, `window.tovel.state.frame > ${shots[0].frame} + 30`, kLoadedMs));
  shots.push(await snapshot(cdp));
  const theirs = nativeFrames(nativeRun(shots.map((shot) => shot.frame)).frames, shots);
  for (const [i, shot] of shots.entries()) {
    const differs = firstDifference(Buffer.from(shot.pixels, 'base64'), theirs[i]);
    assert.equal(differs, -1, `frame ${shot.frame} after the click: pixel ${differs >> 2}`);
  }

  await page.click('#end');
  await expectControls(cdp, ended(1), 'after the first run');
  await page.click('#again');
  await expectControls(cdp, running(2), 'the second run');
  assert.ok(await peekUntil(cdp, 'window.tovel.state.frame > 20', kLoadedMs), 'it shows frames');
  await page.click('#end');
  await expectControls(cdp, ended(2), 'after the second run');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a touch that no click follows starts the intro with sound', async () => {
  const {page, cdp, errors} = await openPage({withoutClicks: true});
  const point = {x: 300, y: 300};
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  assert.ok(await peekUntil(cdp, 'window.tovel.state.sound?.played > 0', kLoadedMs),
            JSON.stringify(await peek(cdp, kControls)));
  await expectControls(cdp, running(1), 'started by the touch');
  assert.deepEqual(errors, []);
  await page.close();
});
