// The page's chip emulator (the five adplug files built with Emscripten) renders exactly
// the native program's samples for a fixed register sequence: a different source, a patch
// the native library has and the page lacks, or arithmetic that differs in WebAssembly
// would change a block.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {root} from './browser.mjs';

const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const webBuild = process.env.TOVEL_WEB_BUILD ?? path.join(root, 'build-web');

test('the web build of the chip renders the native samples', () => {
  const native = execFileSync(path.join(nativeBuild, 'tests/web_chip_samples'), {encoding: 'utf8'});
  // Emscripten's Node output predates Node's own fetch, which would take the .wasm path
  // for a URL.
  const web = execFileSync(process.execPath,
      ['--no-experimental-fetch', path.join(webBuild, 'wasm/chip_samples.js')],
      {encoding: 'utf8'});
  const nativeLines = native.trim().split('\n');
  const webLines = web.trim().split('\n');
  assert.ok(Number(/peak (\d+)/.exec(nativeLines[0])[1]) > 1000, 'the sequence makes sound');
  for (let i = 0; i < nativeLines.length; ++i)
    assert.equal(webLines[i], nativeLines[i], `line ${i + 1} ("first-frame frames hash")`);
  assert.equal(webLines.length, nativeLines.length);
});
