// The page in another site's frame, with the one line of docs/page.md: it starts on a
// click in the frame, fits the frame, plays with sound and takes its keys, and the page
// around it does not scroll with them.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {createServer} from 'node:http';
import {startServer, launchBrowser, peek, peekUntil, kLoadedMs} from './browser.mjs';

const kFrameWidth = 640;
const kFrameHeight = 480;

let site;
let host;
let chromium;
before(async () => {
  site = await startServer();
  // Another origin (localhost, not 127.0.0.1): a tall page with the snippet at its top.
  // At /plain, a frame that does not allow fullscreen.
  const embedding = (allow) => `<!DOCTYPE html><body style="margin:0; height:3000px">
<iframe src="${site.url}" width="${kFrameWidth}" height="${kFrameHeight}" allow="${allow}" style="border:0"></iframe>`;
  host = createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html'});
    response.end(embedding(request.url === '/plain' ? 'autoplay' : 'autoplay; fullscreen'));
  });
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
  host?.close();
  site?.close();
});

const kFullscreenShown = `!document.getElementById('fullscreen').hidden`;

test('embedded on another origin: starts, fits its frame, plays and keeps its keys', async () => {
  const page = await chromium.browser.newPage();
  await page.goto(`http://localhost:${host.address().port}/`);
  // Its state is read in its own process (another origin), through its own session.
  const frame = page.frames().find((candidate) => candidate.url() === site.url);
  assert.ok(frame, 'the frame');
  assert.ok(await peekUntil(frame.client, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  assert.equal(await peek(frame.client, 'tovel.state.framed'), true);
  assert.equal(await peek(frame.client, kFullscreenShown), true);

  await page.mouse.click(kFrameWidth / 2, kFrameHeight / 2);
  assert.ok(await peekUntil(frame.client,
      `tovel.state.phase === 'running' && tovel.state.sound?.played > 0`, kLoadedMs),
      'running with sound');
  const box = await peek(frame.client, `(() => {
    const {left, top, width, height} = document.getElementById('screen').getBoundingClientRect();
    return {left, top, width, height};
  })()`);
  assert.deepEqual(box, {left: 0, top: 0, width: kFrameWidth, height: kFrameHeight});

  await page.keyboard.press('Space');  // the scroller's key; the page around stays put
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await page.keyboard.press('Escape');
  assert.ok(await peekUntil(frame.client, `tovel.state.phase === 'ended'`, kLoadedMs),
            'ended by Escape');
  assert.equal(await peek(frame.client, 'document.body.dataset.exitCode'), '255');
  await page.close();
});

test('in a frame that does not allow fullscreen, no fullscreen button', async () => {
  const page = await chromium.browser.newPage();
  await page.goto(`http://localhost:${host.address().port}/plain`);
  const frame = page.frames().find((candidate) => candidate.url() === site.url);
  assert.ok(await peekUntil(frame.client, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
  assert.equal(await peek(frame.client, kFullscreenShown), false);
  await page.close();
});
