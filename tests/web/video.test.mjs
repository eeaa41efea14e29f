// A clip of the intro recorded as an .mp4 by the native program, played in the system's
// Chromium and Firefox through a <video> element, as a browser or a site's player meets it:
// it loads, tells its size and length, and plays to its end.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {root, startServer, launchBrowser, findFirefox, launchFirefox, kLoadedMs} from './browser.mjs';

const build = process.env.TOVEL_BUILD ?? path.join(root, 'build');
// A fade, then a picture held past the clip's end: frames that last differently, a key
// frame forced within the hold and a last frame that lasts to the end.
const clipFrom = 21;
const clipSeconds = 2.5;

const firefox = findFirefox();

let directory;
let server;
before(async () => {
  directory = mkdtempSync(path.join(tmpdir(), 'tovel-video-'));
  execFileSync(path.join(build, 'tovel'), ['--headless', '--data', path.join(build, 'data'),
    '--record', path.join(directory, 'clip.mp4'), '--from', String(clipFrom),
    '--to', String(clipFrom + clipSeconds)], {stdio: ['ignore', 'ignore', 'inherit']});
  // Muted, so that it may play without a user's gesture; the page notes what it tells.
  writeFileSync(path.join(directory, 'index.html'), `<!doctype html>
<video id="clip" src="clip.mp4" muted autoplay playsinline></video>
<script>
  const video = document.getElementById('clip');
  window.seen = {events: []};
  for (const name of ['loadedmetadata', 'playing', 'ended', 'error']) {
    video.addEventListener(name, () => {
      window.seen.events.push(name);
      window.seen[name] = {width: video.videoWidth, height: video.videoHeight,
                           duration: video.duration, time: video.currentTime,
                           error: video.error && video.error.message};
    });
  }
</script>`);
  server = await startServer(directory);
});
after(async () => {
  server?.close();
  if (directory) rmSync(directory, {recursive: true, force: true});
});

const browsers = [
  {name: 'Chromium', launch: launchBrowser},
  {name: 'Firefox', launch: () => launchFirefox(firefox), skip: !firefox && 'no Firefox'},
];

for (const {name, launch, skip} of browsers) {
  test(`${name}: the .mp4 loads at 1600 x 1200 with its length and plays to its end`, {skip},
       async () => {
    const browser = await launch();
    try {
      const page = await browser.browser.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.seen.ended || window.seen.error,
                                 {timeout: kLoadedMs, polling: 100});
      const seen = await page.evaluate(() => window.seen);
      assert.equal(seen.error, undefined, `the video failed: ${JSON.stringify(seen.error)}`);
      assert.equal(seen.loadedmetadata.width, 1600, 'the width');
      assert.equal(seen.loadedmetadata.height, 1200, 'the height');
      assert.ok(Math.abs(seen.loadedmetadata.duration - clipSeconds) < 0.05,
                `the length: ${seen.loadedmetadata.duration} s`);
      assert.deepEqual(seen.events, ['loadedmetadata', 'playing', 'ended'],
                       'played once through');
      assert.ok(Math.abs(seen.ended.time - seen.loadedmetadata.duration) < 0.05,
                `ended at ${seen.ended.time} s`);
    } finally {
      await browser.close();
    }
  });
}
