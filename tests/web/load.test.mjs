// The page on a slow line (Chromium's own network emulation: 400 ms round trips at 400 kb/s,
// as slow 3G): every file the page needs is asked for at once, as the page arrives, so that
// the dimmed poster and the prompt come within three round trips and the bytes' own time on
// the line. A module that only its importer names, or a file that the worker fetches after
// the worker itself, would add a round trip each.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, peek, peekUntil} from './browser.mjs';

const kRoundTripMs = 400;
const kBytesPerSecond = 400000 / 8;
const kRoundTrips = 3;
// Measured against 3 round trips and the bytes' time: about 1.0 here, 1.45 when the scripts
// came one level of imports after another and the worker fetched its loader and module.
// The rest is the browser's own work (the module compiled, the poster drawn) on a loaded
// machine.
const kMostRatio = 1.3;
const kReadyWithinMs = 60000;

const session = chromiumSession();

test('on slow 3G the prompt comes within 3 round trips and the bytes\' time; every fetch ' +
     'starts as the page arrives', {timeout: 90000}, async (t) => {
  const page = await session.chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: kRoundTripMs,
    downloadThroughput: kBytesPerSecond, uploadThroughput: kBytesPerSecond});
  const requests = new Map();
  cdp.on('Network.requestWillBeSent', ({requestId, request, timestamp}) => {
    if (request.url.startsWith('http')) requests.set(requestId, {url: request.url, sent: timestamp});
  });
  cdp.on('Network.responseReceived', ({requestId, timestamp}) => {
    const request = requests.get(requestId);
    if (request) request.answered = timestamp;
  });
  cdp.on('Network.loadingFinished', ({requestId, encodedDataLength}) => {
    const request = requests.get(requestId);
    if (request) request.bytes = encodedDataLength;
  });
  await page.goto(session.server.url, {waitUntil: 'domcontentloaded', timeout: kReadyWithinMs});
  assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kReadyWithinMs), 'ready');
  // The prompt's time since the navigation started (the page's time origin).
  const readyMs = await peek(cdp, 'tovel.state.readyMs');
  const loaded = [...requests.values()];
  const bytes = loaded.reduce((sum, request) => sum + (request.bytes ?? 0), 0);
  const expectedMs = kRoundTrips * kRoundTripMs + bytes / kBytesPerSecond * 1000;
  const ratio = readyMs / expectedMs;
  t.diagnostic(`prompt at ${readyMs.toFixed(0)} ms: ${ratio.toFixed(2)} x ` +
               `${kRoundTrips} round trips and ${bytes} bytes (${expectedMs.toFixed(0)} ms)`);

  // The page's own answer first; every other request sent before a round trip has passed
  // since (a request that waits for another file's answer comes a round trip later).
  const [first, ...rest] = loaded.sort((a, b) => a.sent - b.sent);
  assert.equal(new URL(first.url).pathname, '/');
  const late = rest.filter((request) => (request.sent - first.answered) * 1000 >= kRoundTripMs)
      .map((request) => new URL(request.url).pathname);
  assert.deepEqual(late, [], 'asked for only after another file came');
  assert.ok(rest.length >= 20, `${rest.length} files fetched besides the page`);
  assert.ok(ratio <= kMostRatio, `the prompt ${ratio.toFixed(2)} x the time it needs`);
  assert.deepEqual(errors, []);
  await page.close();
});
