// The page in Firefox (Debian's firefox-esr, headless, over WebDriver BiDi): it starts on a
// click, its sampled frames are the native program's, and the end button ends it. Where
// Firefox has no sound output (its audio context never starts), the wall clock keeps time.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {root, startServer, findFirefox, launchFirefox, waitForState} from './browser.mjs';

const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const kFrameBytes = 320 * 200 * 4;
const kUntilNanos = 8e9;
const firefox = findFirefox();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
let browser;
before(async () => {
  if (!firefox) return;
  server = await startServer();
  browser = await launchFirefox(firefox);
});
after(async () => {
  await browser?.close();
  server?.close();
});

function takeSnapshot() {
  const {state} = window.tovel;
  const shot = {frame: state.frame, frameTime: state.frameTime, mode: state.mode};
  if (state.mode !== 0x13 || state.frame < 0) return shot;
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < pixels.length; i += 0x8000)
    binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
  return {...shot, pixels: btoa(binary)};
}

function nativeFrames(numbers) {
  const work = mkdtempSync(path.join(tmpdir(), 'tovel-reference-'));
  try {
    const frames = path.join(work, 'frames.rgba');
    execFileSync(path.join(nativeBuild, 'tests/web_reference'),
                 [frames, path.join(work, 'sound.txt'), ...numbers.map(String)]);
    return readFileSync(frames);
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

test('Firefox: starts, shows the native frames, ends', {skip: !firefox && 'no Firefox',
                                                      timeout: 60000}, async (t) => {
  const page = await browser.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', 20000);
  await page.mouse.click(200, 200);
  await waitForState(page, () => window.tovel.state.phase === 'running', 5000);
  const snapshots = [];
  for (;;) {
    const shot = await page.evaluate(takeSnapshot);
    if (shot.frameTime >= kUntilNanos) break;
    if (shot.pixels && shot.frame !== snapshots.at(-1)?.frame) snapshots.push(shot);
    await sleep(300);
  }
  const {soundError, sound} = await page.evaluate(() => window.tovel.state);
  t.diagnostic(soundError ? `no sound (${soundError}): the wall clock kept time`
                          : `with sound: ${sound?.played} sample pairs played`);
  await page.click('#end');
  await waitForState(page, () => window.tovel.state.phase === 'ended', 5000);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');

  assert.ok(snapshots.length >= 3, `${snapshots.length} frames taken`);
  const native = nativeFrames(snapshots.map((shot) => shot.frame));
  snapshots.forEach((shot, i) => {
    const ours = Buffer.from(shot.pixels, 'base64');
    assert.ok(ours.equals(native.subarray(i * kFrameBytes, (i + 1) * kFrameBytes)),
              `frame ${shot.frame}`);
  });
  assert.deepEqual(errors, []);
  await page.close();
});
