// The player's "save scene", by the user's input alone (a click, and Tab and Enter): the
// .gif the page downloads is byte for byte the native program's
// `--input LOG --record tovel-SCENE.gif --from SCENE --to NEXT` with the page's input.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromiumSession, sleep, waitForState, kLoadedMs} from './browser.mjs';
import {root} from './browser.mjs';

const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const kSceneOrder = ['loading', 'opening', 'static', 'pictures', 'scroller', 'finale', 'closing'];

const session = chromiumSession();

// The native .gif of a scene to the next one's start, with the page's input log.
function nativeClip(work, scene, input) {
  const log = path.join(work, `${scene}.input`);
  const gif = path.join(work, `native-${scene}.gif`);
  writeFileSync(log, input);
  const next = kSceneOrder[kSceneOrder.indexOf(scene) + 1];
  execFileSync(path.join(nativeBuild, 'tovel'),
               ['--headless', '--data', path.join(nativeBuild, 'data'), '--input', log,
                '--record', gif, '--from', scene, '--to', next], {stdio: 'ignore'});
  return readFileSync(gif);
}

// The file the page downloaded, once it is whole.
async function downloaded(file) {
  const deadline = Date.now() + kLoadedMs;
  while (!existsSync(file) && Date.now() < deadline) await sleep(100);
  return readFileSync(file);
}

test('a scene saved from the page is the native .gif of the scene, byte for byte',
     {timeout: 180000}, async () => {
  const work = mkdtempSync(path.join(tmpdir(), 'tovel-clip-'));
  try {
    const page = await session.chromium.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: work});
    await page.goto(session.server.url);
    await waitForState(page, () => window.tovel.state.phase === 'ready', kLoadedMs);
    await page.click('#stage');
    // In the opening, with keys pressed: they are the run's input, and the clip's.
    await waitForState(page, () => window.tovel.state.frameTime > 3e9, kLoadedMs);
    await page.keyboard.press('KeyX');
    await page.keyboard.press('Space');
    await page.click('#save');
    await waitForState(page, () => window.tovel.state.clip?.scene === 'opening', 120000);
    const opening = await page.evaluate(() => window.tovel.state.clip);
    assert.equal(opening.name, 'tovel-opening.gif');
    assert.match(opening.input, /\n.+/, 'the keys pressed are in its input');
    const page1 = await downloaded(path.join(work, opening.name));
    assert.ok(page1.equals(nativeClip(work, 'opening', opening.input)),
              `the opening: ${page1.length} bytes`);

    // Paused, two scenes on (PageDown), saved by the keyboard: Tab to the button, Enter.
    await page.keyboard.press('Pause');
    await waitForState(page, () => !window.tovel.state.playing, kLoadedMs);
    for (let seeks = 1; seeks <= 2; ++seeks) {
      await page.keyboard.press('PageDown');
      await waitForState(page, (n) => window.tovel.state.seeks >= n && !window.tovel.state.seeking,
                         kLoadedMs, seeks);
    }
    for (let tabs = 0; tabs < 20; ++tabs) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement.id) === 'save') break;
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'save');
    await page.keyboard.press('Enter');
    await waitForState(page, () => window.tovel.state.clip?.scene === 'pictures', 120000);
    const pictures = await page.evaluate(() => window.tovel.state.clip);
    const page2 = await downloaded(path.join(work, pictures.name));
    assert.ok(page2.equals(nativeClip(work, 'pictures', pictures.input)),
              `the pictures: ${page2.length} bytes`);
    console.log(`saved: opening ${opening.bytes} bytes in ${opening.ms} ms, ` +
                `pictures ${pictures.bytes} bytes in ${pictures.ms} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
});
