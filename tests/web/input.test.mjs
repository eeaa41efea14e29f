// What the intro's machine is told of input held during the run, as the PC's keyboard: a
// touch held is Space held (the scroller's key) until the touch lifts, and a key held when
// the page loses the focus (another tab, another window) is let go, since its key-up goes
// elsewhere. Input events only; the page is read without a user gesture (peek).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, kLoadedMs, peek, peekUntil, sleep} from './browser.mjs';

const kScanSpace = 0x39;
const kScanA = 0x1e;
const kHeldMs = 300;

const session = chromiumSession();

// Installed before the page's scripts: every key message sent to the machine's worker.
function recordKeys() {
  window.keysTold = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.kind === 'key') window.keysTold.push([message.call, message.scan]);
    return post.call(this, message, ...rest);
  };
}

async function runningPage() {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(recordKeys);
  const cdp = await page.createCDPSession();
  await page.goto(session.server.url);
  assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  await page.keyboard.press('Enter');
  assert.ok(await peekUntil(cdp, `window.tovel.state.phase === 'running'`, kLoadedMs), 'running');
  return {page, cdp, errors};
}

const told = (cdp) => peek(cdp, 'window.keysTold.filter(([call]) => call !== "break")');

test('a touch held mid-run is Space held until it lifts', async () => {
  const {page, cdp, errors} = await runningPage();
  const before = (await told(cdp)).length;
  const point = {x: 300, y: 300};
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await sleep(kHeldMs);
  assert.deepEqual((await told(cdp)).slice(before), [['press', kScanSpace]], 'held');
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await peekUntil(cdp, `window.keysTold.length > ${before + 1}`, kLoadedMs);
  assert.deepEqual((await told(cdp)).slice(before),
                   [['press', kScanSpace], ['release', kScanSpace]], 'lifted');
  assert.deepEqual(errors, []);
  await page.close();
});

test('keys held when the page loses the focus are let go', async () => {
  const {page, cdp, errors} = await runningPage();
  const before = (await told(cdp)).length;
  await page.keyboard.down('KeyA');
  await page.keyboard.down('Space');
  await sleep(kHeldMs);
  const other = await session.chromium.browser.newPage();
  await other.bringToFront();  // the focus goes with it; the keys' release goes there
  await peekUntil(cdp, `window.keysTold.length >= ${before + 4}`, kLoadedMs);
  const keys = (await told(cdp)).slice(before);
  assert.deepEqual(keys.slice(0, 2), [['press', kScanA], ['press', kScanSpace]], 'held');
  assert.deepEqual(keys.slice(2).sort(), [['release', kScanA], ['release', kScanSpace]].sort(),
                   'let go with the focus');
  await other.close();
  assert.deepEqual(errors, []);
  await page.close();
});
