// The page in Firefox (Debian's firefox-esr, headless, over WebDriver BiDi): it starts on a
// click, its sampled frames are the native program's, and the end button ends it. Where
// Firefox has no sound output (its audio context never starts), the wall clock keeps time.
// Opened as a file it says to serve it, as in Chromium (Firefox runs modules from a file).
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {siteDir, startServer, findFirefox, launchFirefox, sleep, waitForState, kLoadedMs} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames} from './native.mjs';

const kUntilNanos = 8e9;
const firefox = findFirefox();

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

test('Firefox: starts, shows the native frames, ends', {skip: !firefox && 'no Firefox',
                                                      timeout: 60000}, async (t) => {
  const page = await browser.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
  await page.mouse.click(200, 200);
  await waitForState(page, () => window.tovel.state.phase === 'running', kLoadedMs);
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
  await waitForState(page, () => window.tovel.state.phase === 'ended', kLoadedMs);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');

  assert.ok(snapshots.length >= 3, `${snapshots.length} frames taken`);
  const native = nativeFrames(nativeRun(snapshots.map((shot) => shot.frame)).frames, snapshots);
  snapshots.forEach((shot, i) => {
    const ours = Buffer.from(shot.pixels, 'base64');
    assert.ok(ours.equals(native[i]), `frame ${shot.frame}`);
  });
  assert.deepEqual(errors, []);
  await page.close();
});

test('Firefox: opened as a file, the page says to serve it', {skip: !firefox && 'no Firefox'},
     async () => {
  const page = await browser.browser.newPage();
  await page.goto(`file://${siteDir}/index.html`);
  // The page's modules, which run from a file here, would have replaced window.tovel by the
  // load event, and failed later with another reason.
  await waitForState(page, () => window.tovel.state.phase === 'failed', kLoadedMs);
  assert.match(await page.$eval('#prompt', (element) => element.textContent),
               /^cannot start: the page does not run from a file: serve its folder /);
  await page.close();
});
