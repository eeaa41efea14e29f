// The page as a site: served compressed by its own server (scripts/web), from a
// subdirectory too, every script of the page in it and served as JavaScript, and clear
// about what is wrong where it cannot start: opened as a file, a file of the site missing,
// the server's port taken.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gunzipSync} from 'node:zlib';
import {root, siteDir, startServer, launchBrowser, waitForState, kLoadedMs} from './browser.mjs';

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// What the page says where it cannot start.
async function failure(url) {
  const page = await chromium.browser.newPage();
  await page.goto(url);
  await waitForState(page, () => window.tovel.state.phase === 'failed', kLoadedMs);
  const said = await page.$eval('#prompt', (element) => element.textContent);
  await page.close();
  return said;
}

test('opened as a file, the page says to serve it and how', async () => {
  assert.match(await failure(`file://${siteDir}/index.html`),
               /^cannot start: the page does not run from a file: serve its folder .*scripts\/web/);
});

const kMissingCases = [
  {fault: 'a missing module only reported as an abort', file: 'tovel_intro.wasm'},
  {fault: 'a missing worklet leaves the page silent without a word', file: 'sound_worklet.js'},
  {fault: 'a missing loader reported as a script error', file: 'tovel_intro.js'},
  {fault: 'a missing machine worker leaves the page loading for good', file: 'machine_worker.js'},
];

for (const {fault, file} of kMissingCases) {
  test(fault, async () => {
    const site = mkdtempSync(path.join(tmpdir(), 'tovel-site-'));
    // In a subdirectory: the page's addresses are relative to it.
    cpSync(siteDir, path.join(site, 'intro'), {recursive: true,
      filter: (name) => path.basename(name) !== file && path.basename(name) !== `${file}.gz`});
    const server = await startServer(site);
    try {
      const said = await failure(`${server.url}intro/`);
      assert.match(said, new RegExp(`^cannot start: ${file.replace('.', '\\.')} is missing`), said);
    } finally {
      server.close();
      rmSync(site, {recursive: true, force: true});
    }
  });
}

test('the server sends the precompressed twin to a browser that takes gzip, the file itself ' +
     'to one that does not', async () => {
  const server = await startServer();
  try {
    for (const [name, type] of [['tovel_intro.wasm', 'application/wasm'],
                                ['page.js', 'text/javascript'], ['index.html', 'text/html']]) {
      const original = readFileSync(path.join(siteDir, name));
      const zipped = await fetch(server.url + name, {headers: {'Accept-Encoding': 'gzip'}});
      assert.equal(zipped.headers.get('content-encoding'), 'gzip', name);
      assert.match(zipped.headers.get('content-type'), new RegExp(`^${type}`), name);
      // Node's fetch undoes the encoding itself: what arrives is the file.
      assert.ok(Buffer.from(await zipped.arrayBuffer()).equals(original), name);
      const plain = await fetch(server.url + name, {headers: {'Accept-Encoding': 'identity'}});
      assert.equal(plain.headers.get('content-encoding'), null, name);
      assert.ok(Buffer.from(await plain.arrayBuffer()).equals(original), name);
    }
    const twin = readFileSync(path.join(siteDir, 'tovel_intro.wasm.gz'));
    assert.ok(gunzipSync(twin).equals(readFileSync(path.join(siteDir, 'tovel_intro.wasm'))));
  } finally {
    server.close();
  }
});

// The scripts of index.html and every module they import, as the browser finds them.
async function pageScripts(url) {
  const html = await (await fetch(url)).text();
  const found = [...html.matchAll(/<script\b[^>]*\bsrc="([^"]+)"/g)].map((match) => match[1]);
  for (let i = 0; i < found.length; ++i) {
    const source = await (await fetch(url + found[i])).text();
    for (const [, name] of source.matchAll(/(?:\bfrom|^import)\s+'\.\/([^']+)'/gm))
      if (!found.includes(name)) found.push(name);
  }
  return found;
}

test('every script the page loads and every module they import is in the site, served as ' +
     'JavaScript (a module missing or of another type leaves the page blank)', async () => {
  const server = await startServer();
  try {
    const scripts = await pageScripts(server.url);
    assert.ok(scripts.includes('page.js') && scripts.length > 2, scripts.join(' '));
    for (const name of scripts) {
      for (const encoding of ['gzip', 'identity']) {
        const response = await fetch(server.url + name, {headers: {'Accept-Encoding': encoding}});
        assert.equal(response.status, 200, `${name} (${encoding})`);
        assert.match(response.headers.get('content-type'), /^text\/javascript/, `${name} (${encoding})`);
      }
    }
  } finally {
    server.close();
  }
});

test('the server on a port in use says so in one line, exit 69, and so does its check ' +
     '(scripts/web\'s, before the build)', async () => {
  const server = await startServer();
  try {
    for (const check of [[], ['--check']]) {
      const second = spawnSync('python3', [path.join(root, 'scripts/lib/serve_site.py'),
                                           ...check, siteDir, String(server.port)],
                               {encoding: 'utf8', timeout: 10000});
      assert.equal(second.status, 69, check.join(''));
      assert.equal(second.stderr, `web: port ${server.port} on 127.0.0.1 is in use; ` +
                                  'choose another with --port N\n');
    }
  } finally {
    server.close();
  }
});
