// The page in the system's Chromium, headless, on its own clock (its audio stream), against
// the native program's headless run: canvas frames taken at known machine times (the
// page's frame counter), pictures and text screens, and the final screen, must equal the
// native frames of the same numbers to the byte, the sound worklet's samples the native
// chip's, the text screens' characters the native console.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromiumSession, sleep, waitForState, kLoadedMs} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames, firstDifference} from './native.mjs';

const kModeGraphics = 0x13;
const kNanosPerSecond = 1e9;
// Frames are taken up to this machine time (inside the scroller); then a key is held.
// TOVEL_WEB_FULL_RUN=1 holds none and compares the whole run (105 s instead of 45).
const kHoldKeyAt = process.env.TOVEL_WEB_FULL_RUN ? Infinity : 32 * kNanosPerSecond;
// A still picture gives one snapshot however long it stands: the page's frame number moves
// only when the picture changes.
const kSnapshotEveryMs = 400;
// The held key takes the scroller to its end in a few seconds; the rest is the finale.
const kEndAfterHoldMs = 30000;
const kLoadingDots = 20;

const session = chromiumSession();

async function openPage() {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  return {page, errors};
}

const padded = (line) => line.padEnd(80, ' ');

test('the whole intro: frames, sound and text screens as the native program, a held key, ' +
     'exit 0', {timeout: 180000}, async (t) => {
  const {page, errors} = await openPage();
  assert.match(await page.$eval('#prompt', (e) => e.textContent),
               /click, tap or press a key to start/);
  await page.click('#stage');

  const snapshots = [];
  let loading = null;
  for (;;) {
    const shot = await page.evaluate(takeSnapshot);
    if (shot.frameTime >= kHoldKeyAt || shot.phase === 'ended') break;
    if (shot.pixels && shot.frame !== snapshots.at(-1)?.frame) snapshots.push(shot);
    if (shot.mode === kModeGraphics && !loading) loading = await page.evaluate(() => tovel.text());
    await sleep(kSnapshotEveryMs);
  }
  const comparedUntil = await page.evaluate(() => tovel.state.frameTime);
  await page.keyboard.down('Space');
  await waitForState(page, () => window.tovel.state.phase === 'ended', kEndAfterHoldMs);
  await page.keyboard.up('Space');
  const end = await page.evaluate(() => ({...tovel.state, text: tovel.text()}));
  const finalScreen = await page.evaluate(takeSnapshot);  // the closing text, on the canvas

  // The final screen as the native one shown as the same frame number (the held key
  // brought the page's end earlier than the native run's).
  const compared = [...snapshots, finalScreen];
  const native = nativeRun([...snapshots.map((shot) => shot.frame), `F${finalScreen.frame}`]);
  assert.ok(snapshots.length >= 30, `${snapshots.length} frames taken`);
  assert.ok(snapshots.some((shot) => shot.mode !== kModeGraphics), 'a loading screen taken');
  const theirs = nativeFrames(native.frames, compared);
  compared.forEach((shot, i) => {
    const at = firstDifference(Buffer.from(shot.pixels, 'base64'), theirs[i]);
    assert.equal(at, -1, `frame ${shot.frame}: first difference at pixel ${at >> 2}`);
  });

  // Sound: every whole block the worklet played before the key equals the native one, and
  // nearly all of them were played (a clock not paced by the stream leaves gaps).
  const {chipRate, blockPairs} = await page.evaluate(() => tovel.sound);
  const blocksBeforeHold = Math.floor(comparedUntil / kNanosPerSecond * chipRate / blockPairs);
  let played = 0;
  for (let block = 0; block < blocksBeforeHold; ++block) {
    const hash = end.soundBlocks[block];
    if (hash === undefined) continue;
    ++played;
    assert.equal(hash, native.blocks.get(block), `sound block ${block}`);
  }
  assert.ok(played >= blocksBeforeHold * 0.95, `${played} of ${blocksBeforeHold} blocks played`);
  t.diagnostic(`${snapshots.length} frames up to ${snapshots.at(-1).frame} equal, ` +
               `${played} of ${blocksBeforeHold} sound blocks played and equal`);
  assert.ok(end.sound.peak > 1000, `the music is heard (peak ${end.sound.peak})`);

  // Text screens: the loading line and the closing text at the console's positions.
  const [banner] = native.console.split('\n');
  assert.deepEqual(loading.slice(0, 3),
                   [padded(banner), padded('Loading' + '.'.repeat(kLoadingDots)), padded('')]);
  const closing = native.console.slice(native.console.indexOf('.'.repeat(kLoadingDots)) +
                                       kLoadingDots).split('\n');
  assert.equal(closing.length, 21);  // 20 rows and the cursor on row 21
  assert.deepEqual(end.text, [...closing, '', '', '', ''].map(padded));
  assert.equal(end.exitCode, 0);
  assert.equal(end.mode, 0x03);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Escape on the loading screen is Ctrl-Break: "^C" at the next dot, exit 255',
     async () => {
  const {page, errors} = await openPage();
  await page.keyboard.press('Enter');  // a key starts it, as a click does
  await waitForState(page, () => /^Loading\.\.\./.test(window.tovel.text()[1]), kLoadedMs);
  await page.keyboard.press('Escape');
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  const end = await page.evaluate(() => ({
    ...tovel.state, text: tovel.text(), canvasWidth: document.getElementById('screen').width,
  }));
  assert.equal(end.exitCode, 255);
  assert.match(end.text[1], /^Loading\.{3,19}\^C +$/);
  assert.equal(end.mode, 0x03, 'no picture was shown');
  assert.equal(end.canvasWidth, 720, 'the text screen is drawn on the canvas, 9 dots a cell');
  // The screen the program left goes on blinking, as the window's and the recordings' do:
  // over half a second (35 frames) its cursor shows and hides.
  const looks = new Set();
  const frames = [];
  for (let i = 0; i < 10; ++i) {
    const shot = await page.evaluate(takeSnapshot);
    looks.add(shot.pixels);
    frames.push(shot.frame);
    await sleep(50);
  }
  assert.ok(looks.size >= 2, `the final screen stands still (frames ${frames.join(' ')})`);
  assert.ok(frames.every((frame, i) => i === 0 || frame >= frames[i - 1]), 'frames go back');
  assert.deepEqual(errors, []);
  await page.close();
});

// The PNG's width, height and pixels per unit across and down (pHYs).
function pngGeometry(png) {
  const geometry = {width: png.readUInt32BE(16), height: png.readUInt32BE(20)};
  for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at)) {
    if (png.toString('latin1', at + 4, at + 8) !== 'pHYs') continue;
    geometry.across = png.readUInt32BE(at + 8);
    geometry.down = png.readUInt32BE(at + 12);
  }
  return geometry;
}

test('F12 saves the canvas as a 4:3 PNG; the end button ends at once on the Ctrl-Break path',
     async () => {
  const {page, errors} = await openPage();
  const downloads = mkdtempSync(path.join(tmpdir(), 'tovel-downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const saved = async (name) => {
    const screenshot = path.join(downloads, name);
    const downloadedBy = Date.now() + kLoadedMs;
    while (!existsSync(screenshot) && Date.now() < downloadedBy) await sleep(50);
    return pngGeometry(readFileSync(screenshot));
  };
  await page.click('#stage');
  // The loading screen: 720 x 400, each dot 20:27.
  await waitForState(page, () => window.tovel.state.frame >= 0 &&
                                 document.getElementById('screen').width === 720, kLoadedMs);
  await page.keyboard.press('F12');
  assert.deepEqual(await saved('tovel-0001.png'), {width: 720, height: 400, across: 27, down: 20});
  await waitForState(page, () => window.tovel.state.mode === 0x13 &&
                                 document.getElementById('screen').width === 320, kLoadedMs);
  await page.keyboard.press('F12');
  assert.deepEqual(await saved('tovel-0002.png'), {width: 320, height: 200, across: 6, down: 5});
  rmSync(downloads, {recursive: true, force: true});
  await page.click('#end');
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  const end = await page.evaluate(() => ({
    ...tovel.state, text: tovel.text(), canvasWidth: document.getElementById('screen').width,
  }));
  assert.equal(end.exitCode, 255);
  assert.equal(end.canvasWidth, 320, 'the canvas keeps the picture the program left');
  assert.match(end.text[1], /\^C/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('without sound the wall clock keeps time and the intro plays on', async () => {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(() => { delete window.AudioContext; });
  await page.goto(session.server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.frame > 70, kLoadedMs);
  const state = await page.evaluate(() => tovel.state);
  assert.match(state.soundError, /AudioContext/);
  assert.equal(state.sound, null);
  assert.match(await page.$eval('#sound-note', (note) => (note.hidden ? '' : note.textContent)),
               /^no sound/);
  assert.deepEqual(errors, []);
  await page.close();
});

// Frames taken while the intro runs, up to a machine time, then the end button.
async function runUntil(page, untilNanos) {
  const snapshots = [];
  for (;;) {
    const shot = await page.evaluate(takeSnapshot);
    if (shot.frameTime >= untilNanos) break;
    if (shot.pixels && shot.frame !== snapshots.at(-1)?.frame) snapshots.push(shot);
    await sleep(kSnapshotEveryMs / 2);
  }
  await page.click('#end');
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  const end = await page.evaluate(() => ({
    ...tovel.state, text: tovel.text(), exitCode: document.body.dataset.exitCode,
  }));
  return {snapshots, end};
}

test('play again: a second run on the same page shows the same frames and plays the same ' +
     'sound as the native program', {timeout: 60000}, async () => {
  const kUntil = 7 * kNanosPerSecond;
  const {page, errors} = await openPage();
  await page.click('#stage');
  const first = await runUntil(page, kUntil);
  assert.equal(first.end.exitCode, '255');
  await page.waitForSelector('#again', {visible: true, timeout: kLoadedMs});
  await page.click('#again');
  const second = await runUntil(page, kUntil);
  assert.equal(second.end.runs, 2);
  assert.equal(second.end.exitCode, '255');

  const runs = [first, second];
  const frames = runs.flatMap((run) => run.snapshots.map((shot) => shot.frame));
  const native = nativeRun(frames);
  const theirs = nativeFrames(native.frames, runs.flatMap((run) => run.snapshots));
  let at = 0;
  for (const [run, {snapshots, end}] of runs.entries()) {
    assert.ok(snapshots.length >= 3, `run ${run + 1}: ${snapshots.length} frames taken`);
    for (const shot of snapshots) {
      const differs = firstDifference(Buffer.from(shot.pixels, 'base64'), theirs[at++]);
      assert.equal(differs, -1, `run ${run + 1}, frame ${shot.frame}: pixel ${differs >> 2}`);
    }
    const blocks = Object.entries(end.soundBlocks);
    assert.ok(blocks.length >= 50, `run ${run + 1}: ${blocks.length} sound blocks`);
    for (const [block, hash] of blocks)
      if (native.blocks.has(Number(block)))
        assert.equal(hash, native.blocks.get(Number(block)), `run ${run + 1}, block ${block}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// Keys pressed while the intro runs, and whether the page took them from the browser.
const kKeyCases = [
  {fault: 'F5 (reload) swallowed', keys: ['F5'], browsers: true},
  {fault: 'Ctrl+R (reload) swallowed', keys: ['Control', 'KeyR'], browsers: true},
  {fault: 'Alt+Left (back) swallowed', keys: ['Alt', 'ArrowLeft'], browsers: true},
  {fault: 'Tab (focus) swallowed', keys: ['Tab'], browsers: true},
  {fault: 'Space scrolls the page instead of reaching the intro', keys: ['Space'],
   browsers: false},
  {fault: 'a letter left to the browser', keys: ['KeyA'], browsers: false},
  {fault: 'Ctrl+C left to the browser (copy) instead of the break', keys: ['Control', 'KeyC'],
   browsers: false},
];

test('the browser keeps its own keys; the intro takes Space, letters and Ctrl+C', async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.phase === 'running', kLoadedMs);
  // After the page's own handler: what it left to the browser. Nothing is then done here.
  await page.evaluate(() => {
    window.keysLeft = [];
    window.addEventListener('keydown', (event) => {
      window.keysLeft.push([event.code, !event.defaultPrevented]);
      event.preventDefault();
    });
  });
  for (const {fault, keys, browsers} of kKeyCases) {
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    const [code, left] = (await page.evaluate(() => window.keysLeft)).at(-1);
    assert.equal(code, keys.at(-1), fault);
    assert.equal(left, browsers, fault);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a hidden page still ends, on the sound\'s clock', async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.frame > 70, kLoadedMs);
  const other = await session.chromium.browser.newPage();
  await other.bringToFront();  // the intro's page is hidden now: no animation frames
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  await page.evaluate(() => document.getElementById('end').click());
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');
  assert.deepEqual(errors, []);
  await other.close();
  await page.close();
});
