// The page's player, by the user's input alone: a seek (to a scene's start by its key, to
// moments by clicks on the timeline, a frame step each way) shows the frame of the native
// run at that moment; a pause and its play on leave the rest exact, frames and sound; a
// link opens at its moment; the volume is remembered for the next visit. (A held Space
// still speeds the scroller: page.test.mjs holds it to the end.)
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, waitForState, peek, peekUntil, kLoadedMs} from './browser.mjs';
import {takeSnapshot, nativeRun, nativeFrames, firstDifference} from './native.mjs';

const kSeekMs = 10000;  // a seek, drawn; far above what one takes
const kPlayedOnMs = 2500;
const kNanosPerSecond = 1e9;
// The time and the scene the player shows, read without a user gesture.
const kTimeShown = 'document.getElementById(\'time\').textContent';
// The shown frame's pixels, read in the page without a user gesture.
const kCanvasPixels = `(() => {
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < pixels.length; i += 0x8000)
    binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
  return {pixels: btoa(binary), expected: window.tovel.state.posterFrame};
})()`;

const session = chromiumSession();

async function openPage(address = session.server.url) {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  await waitForState(page, () => window.tovel.state.phase === 'ready', 20000);
  return {page, errors};
}

// The frame on show once the seek numbered `seeks` has reached its moment and is drawn.
async function afterSeek(page, seeks) {
  await waitForState(page, (n) => window.tovel.state.seeks >= n && !window.tovel.state.seeking &&
                     window.tovel.state.frame >= 0, kSeekMs, seeks);
  await sleep(200);  // the animation frame that draws it
  const shot = await page.evaluate(takeSnapshot);
  return {...shot, moment: await page.evaluate(() => window.tovel.state.shownMoment),
          expected: await page.evaluate(() => window.tovel.state.momentFrame)};
}

// Every whole sound block the page played ({block: hash}) is the native run's.
function assertNativeSound(soundBlocks, what) {
  const native = nativeRun([]);
  const blocks = Object.entries(soundBlocks);
  assert.ok(blocks.length > 0, `${what}: sound blocks played`);
  for (const [block, hash] of blocks)
    assert.equal(hash, native.blocks.get(Number(block)), `${what}: sound block ${block}`);
}

function assertNative(shots) {
  const native = nativeFrames(nativeRun(shots.map((shot) => shot.expected)).frames, shots);
  shots.forEach((shot, i) => {
    const at = firstDifference(Buffer.from(shot.pixels, 'base64'), native[i]);
    assert.equal(at, -1, `${shot.what}: at ${shot.moment / kNanosPerSecond} s (frame ` +
                 `${shot.expected}) first difference at pixel ${at >> 2}`);
  });
}

test('seeks to a scene, to moments on the timeline and frame steps show the native frames; ' +
     'a pause and play on leave the rest exact', {timeout: 120000}, async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.frameTime > 3e9, 10000);
  await page.keyboard.press('Pause');
  await waitForState(page, () => !window.tovel.state.playing, 2000);
  const shots = [];
  let seeks = 0;
  await page.keyboard.press('PageDown');  // the next scene's start
  shots.push({...(await afterSeek(page, ++seeks)), what: 'the next scene'});
  const scenes = await page.evaluate(() => window.tovel.state.scenes);
  const landed = scenes.find((s) => s.time === shots[0].moment);
  assert.ok(landed, 'at a scene\'s start');
  assert.match(await peek(await page.createCDPSession(), kTimeShown),
               new RegExp(`, ${landed.name}$`), 'the scene named on its very start');
  const box = await (await page.$('#timeline')).boundingBox();
  for (const fraction of [0.37, 0.12, 0.61, 0.83]) {
    await page.mouse.click(box.x + box.width * fraction, box.y + box.height / 2);
    shots.push({...(await afterSeek(page, ++seeks)), what: `the timeline at ${fraction}`});
  }
  await page.keyboard.press('Period');
  shots.push({...(await afterSeek(page, ++seeks)), what: 'a frame forward'});
  assert.equal(shots.at(-1).expected, shots.at(-2).expected + 1);
  await page.keyboard.press('Comma');
  shots.push({...(await afterSeek(page, ++seeks)), what: 'a frame back'});
  assert.equal(shots.at(-1).expected, shots.at(-2).expected - 1);
  assertNative(shots);

  // Played on from a moment, then paused and played on: the frames on show and every
  // whole sound block played after the seek are the native run's.
  await page.mouse.click(box.x + box.width * 0.2, box.y + box.height / 2);
  await afterSeek(page, ++seeks);
  await page.keyboard.press('Pause');
  await sleep(kPlayedOnMs / 2);
  await page.keyboard.press('Pause');
  await sleep(300);
  await page.keyboard.press('Pause');
  await sleep(kPlayedOnMs / 2);
  const later = await page.evaluate(takeSnapshot);
  const {soundBlocks} = await page.evaluate(() => window.tovel.state);
  assertNative([{...later, expected: later.frame, moment: later.frameTime, what: 'played on'}]);
  assertNativeSound(soundBlocks, 'played on');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a pause just after the start stands at the run\'s first moment, and a seek from there ' +
     'lands and names its scene', {timeout: 90000}, async () => {
  const cases = [
    {fault: 'a pause before the first sound heard stands before machine time 0', hash: '',
     from: 0},
    {fault: 'a pause before a link\'s run arrives stands before its moment', hash: '#t=21.50',
     from: 21.5 * kNanosPerSecond},
  ];
  for (const {fault, hash, from} of cases) {
    const {page, errors} = await openPage(`${session.server.url}${hash}`);
    const cdp = await page.createCDPSession();
    await page.click('#stage');
    // Paused as soon as the run starts, before its first sound: polled without a rest.
    const deadline = Date.now() + kSeekMs;
    while (!(await peek(cdp, 'tovel.state.phase === \'running\'')) && Date.now() < deadline) {}
    await page.keyboard.press('Pause');
    await page.keyboard.press('PageDown');
    const paused = await peek(cdp, 'tovel.state.shownMoment');
    assert.ok(paused >= from, `${fault}: paused at ${paused / kNanosPerSecond} s`);
    const arrived = await afterSeek(page, hash ? 2 : 1);
    const next = (await peek(cdp, 'tovel.state.scenes')).find((s) => s.time > from);
    assert.equal(arrived.moment, next.time, `${fault}: PageDown lands on the next scene`);
    assert.match(await peek(cdp, kTimeShown), new RegExp(`, ${next.name}$`), fault);
    // Played on from there: the frames and every whole sound block are the native run's.
    await page.keyboard.press('Pause');
    await sleep(kPlayedOnMs);
    const later = await page.evaluate(takeSnapshot);
    assertNative([{...arrived, what: `${fault}: the scene`},
                  {...later, expected: later.frame, moment: later.frameTime,
                   what: `${fault}: played on`}]);
    assertNativeSound(await peek(cdp, 'tovel.state.soundBlocks'), fault);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a link opens at its moment: its frame under the prompt, and plays from there',
     {timeout: 60000}, async () => {
  const {page, errors} = await openPage(`${session.server.url}#t=21.50`);
  const cdp = await page.createCDPSession();
  const poster = await peek(cdp, kCanvasPixels);
  assert.ok(poster.expected > 0, `the moment's frame ${poster.expected}`);
  await page.click('#stage');
  const started = await afterSeek(page, 1);
  assert.equal(started.moment, 21.5 * kNanosPerSecond);
  assert.equal(started.expected, poster.expected);
  // It plays on from the moment: the frame on show is the native one of its number.
  assertNative([{...poster, moment: started.moment, what: 'under the prompt'},
                {...started, expected: started.frame, what: 'playing from there'}]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a seek to the start, before the first frame, shows no frame of the moment left',
     {timeout: 60000}, async () => {
  const {page, errors} = await openPage();
  const cdp = await page.createCDPSession();
  await page.click('#stage');
  // Into the opening's picture, where most of the screen is lit.
  await waitForState(page, () => window.tovel.state.frameTime > 6e9, kLoadedMs);
  await page.keyboard.press('Pause');
  await page.keyboard.press('Home');
  await waitForState(page, () => window.tovel.state.seeks >= 1 && !window.tovel.state.seeking,
                     kSeekMs);
  await sleep(200);  // the animation frame that would draw it
  const {pixels} = await peek(cdp, kCanvasPixels);
  const rgba = Buffer.from(pixels, 'base64');
  let lit = 0;
  for (let i = 0; i < rgba.length; i += 4) lit += rgba[i] | rgba[i + 1] | rgba[i + 2] ? 1 : 0;
  assert.equal(lit, 0, 'the frame before the seek stays on show at the run\'s start');
  assert.equal(await peek(cdp, 'tovel.state.shownMoment'), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the volume and mute are remembered for the next visit', {timeout: 60000}, async () => {
  const {page} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.phase === 'running', 5000);
  await page.focus('#volume');
  for (let i = 0; i < 30; ++i) await page.keyboard.press('ArrowLeft');
  await page.click('#mute');
  const set = await page.evaluate(() => ({volume: tovel.state.volume, muted: tovel.state.muted}));
  assert.ok(set.volume < 1 && set.muted, JSON.stringify(set));
  await page.close();
  const {page: again} = await openPage();
  const cdp = await again.createCDPSession();
  const kept = await peekUntil(cdp, '({volume: tovel.state.volume, muted: tovel.state.muted})', 1000);
  assert.deepEqual(kept, set);
  await again.close();
});

test('a seek forward once the chip\'s states ahead are there plays the native frames and sound',
     {timeout: 90000}, async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.frameTime > 1e9, 10000);
  await page.keyboard.press('Pause');
  await waitForState(page, () => window.tovel.state.aheadUntil < 0, 60000);
  const box = await (await page.$('#timeline')).boundingBox();
  await page.mouse.click(box.x + box.width * 0.9, box.y + box.height / 2);
  const arrived = await afterSeek(page, 1);
  await page.keyboard.press('Pause');
  await sleep(kPlayedOnMs);
  const later = await page.evaluate(takeSnapshot);
  const {soundBlocks} = await page.evaluate(() => window.tovel.state);
  assertNative([{...arrived, what: 'the moment'},
                {...later, expected: later.frame, moment: later.frameTime, what: 'played on'}]);
  assertNativeSound(soundBlocks, 'played on');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a link holds the keys held before its moment: it opens at the sped scroller\'s frame',
     {timeout: 90000}, async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.state.frameTime > 1e9, 10000);
  await page.keyboard.press('Pause');
  await waitForState(page, () => !window.tovel.state.playing, 2000);
  const scroller = (await page.evaluate(() => window.tovel.state.scenes))
      .find((s) => s.name === 'scroller').time;
  let seeks = 0;
  while ((await page.evaluate(() => window.tovel.state.shownMoment)) < scroller) {
    await page.keyboard.press('PageDown');
    await afterSeek(page, ++seeks);
  }
  await page.keyboard.press('Pause');
  await sleep(3000);  // the text scrolls
  await page.keyboard.down('Space');
  await sleep(2000);
  await page.keyboard.up('Space');
  await page.keyboard.press('Pause');
  await waitForState(page, () => !window.tovel.state.playing, 2000);
  await page.keyboard.press('Period');  // a frame's own start
  const stepped = await afterSeek(page, ++seeks);
  await page.click('#link');
  await waitForState(page, () => window.tovel.state.link !== null, 5000);
  const link = await page.evaluate(() => window.tovel.state.link);
  assert.match(link, /#t=[0-9.]+&k=/, 'the held key in the link');
  const {page: opened, errors: openedErrors} = await openPage(link);
  const poster = await peek(await opened.createCDPSession(), kCanvasPixels);
  // The link's moment is rounded to the hundredth: its frame is the one stepped to or the
  // one before.
  let expected = stepped;
  if (poster.expected !== stepped.expected) {
    await page.keyboard.press('Comma');
    expected = await afterSeek(page, ++seeks);
  }
  assert.equal(poster.expected, expected.expected);
  assert.equal(firstDifference(Buffer.from(poster.pixels, 'base64'),
                               Buffer.from(expected.pixels, 'base64')), -1, 'the frame');
  const {page: keyless} = await openPage(link.replace(/&k=.*/, ''));
  const without = await peek(await keyless.createCDPSession(), kCanvasPixels);
  assert.notEqual(without.pixels, poster.pixels, 'the keys made no difference');
  assert.deepEqual([...errors, ...openedErrors], []);
  await Promise.all([page.close(), opened.close(), keyless.close()]);
});

test('after a seek the screen reader is told only what is new, not the text before it',
     {timeout: 60000}, async () => {
  const {page, errors} = await openPage();
  await page.click('#stage');
  await waitForState(page, () => window.tovel.text().some((row) => row.trim()), 10000);
  await sleep(1000);
  await page.keyboard.press('Pause');
  await waitForState(page, () => !window.tovel.state.playing, 2000);
  await sleep(300);
  const before = await page.evaluate(() => ({
    screen: window.tovel.text(), spoken: document.getElementById('spoken').textContent}));
  assert.ok(before.spoken.length > 0, 'lines told while playing');
  await page.keyboard.press('ArrowRight');
  await afterSeek(page, 1);
  await page.keyboard.press('ArrowLeft');
  await afterSeek(page, 2);
  const after = await page.evaluate(() => ({
    screen: window.tovel.text(), spoken: document.getElementById('spoken').textContent}));
  assert.equal(after.spoken, before.spoken, 'the text before the moment told again');
  assert.deepEqual(after.screen, before.screen, 'the text screen at the moment');
  assert.deepEqual(errors, []);
  await page.close();
});
