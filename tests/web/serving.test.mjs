// The page as a site: served compressed by its own server (scripts/web), from a
// subdirectory too, every script of the page in it and served as JavaScript, and clear
// about what is wrong where it cannot start: opened as a file, a file of the site missing,
// the server's port taken. The server as it faces the open internet: nothing from outside
// the site, no listings, malformed and oversized requests answered, Accept-Encoding's
// weights honoured, slow or idle connections closed, many clients at once served whole,
// and a site rebuilt under it never sent half old.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, utimesSync,
        writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gunzipSync, gzipSync} from 'node:zlib';
import {root, siteDir, startServer, launchBrowser, waitForState, kLoadedMs} from './browser.mjs';
import {exchange, getDigest, getHead, idleConnection, sha256} from './raw_http.mjs';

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

// A copy of the site beside a secret, with links, a pipe and folders set as traps.
const kSecret = 'the secret beside the site';
function trapSite() {
  const top = mkdtempSync(path.join(tmpdir(), 'tovel-traps-'));
  const site = path.join(top, 'site');
  cpSync(siteDir, site, {recursive: true});
  writeFileSync(path.join(top, 'secret.txt'), kSecret);
  writeFileSync(path.join(top, 'secret.txt.gz'), gzipSync(kSecret));
  symlinkSync('/etc/passwd', path.join(site, 'passwd'));
  symlinkSync('/etc', path.join(site, 'etc'));
  symlinkSync('../secret.txt', path.join(site, 'outside.txt'));
  symlinkSync('..', path.join(site, 'up'));
  symlinkSync('index.html', path.join(site, 'alias.html'));
  // A twin that leads out of the site, newer than its file so that it is not taken as stale.
  rmSync(path.join(site, 'page.css.gz'));
  symlinkSync('../secret.txt.gz', path.join(site, 'page.css.gz'));
  const future = new Date(Date.now() + 3600e3);
  utimesSync(path.join(top, 'secret.txt.gz'), future, future);
  mkdirSync(path.join(site, 'empty'));
  mkdirSync(path.join(site, 'sub'));
  cpSync(path.join(siteDir, 'index.html'), path.join(site, 'sub/index.html'));
  assert.equal(spawnSync('mkfifo', [path.join(site, 'pipe.js')]).status, 0);
  return {top, site};
}

const kLong = 'a'.repeat(9000);  // over the server's bound of a line
const kFaultCases = [
  {fault: 'a symlink in the site serves /etc/passwd', head: getHead('/passwd'), status: 404},
  {fault: 'a symlinked folder serves /etc', head: getHead('/etc/passwd'), status: 404},
  {fault: 'a symlink in the site serves the file beside it', head: getHead('/outside.txt'),
   status: 404},
  {fault: 'a symlink to the site\'s parent serves its files', head: getHead('/up/secret.txt'),
   status: 404},
  {fault: 'a twin linked out of the site is sent for its file',
   head: getHead('/page.css', 'Accept-Encoding: gzip'), status: 200},
  {fault: '.. climbs out of the site', head: getHead('/../secret.txt'), status: 400},
  {fault: 'encoded dots climb out of the site', head: getHead('/%2e%2e/secret.txt'), status: 400},
  {fault: 'encoded dots in capitals climb out', head: getHead('/%2E%2e/secret.txt'), status: 400},
  {fault: 'an encoded slash joins .. to a name', head: getHead('/..%2fsecret.txt'), status: 400},
  {fault: 'an encoded absolute path replaces the site\'s', head: getHead('/%2fetc%2fpasswd'),
   status: 400},
  {fault: 'a doubled slash starts an absolute path', head: getHead('//secret.txt'), status: 404},
  {fault: 'a backslash is taken as a separator', head: getHead('/..\\secret.txt'), status: 400},
  {fault: 'an encoded backslash is taken as a separator', head: getHead('/..%5csecret.txt'),
   status: 400},
  {fault: 'an absolute-form target climbs out', head: getHead('http://localhost/../secret.txt'),
   status: 400},
  {fault: 'a folder without an index is listed', head: getHead('/empty/'), status: 404},
  {fault: 'an encoded NUL cuts the name short', head: getHead('/index.html%00.png'), status: 400},
  {fault: 'a NUL in the request line ends in a traceback', head: getHead('/index\0.html'),
   status: 400},
  {fault: 'bad percent-encoding ends in a traceback', head: getHead('/%zz'), status: 400},
  {fault: 'a truncated percent-escape ends in a traceback', head: getHead('/index.html%4'),
   status: 400},
  {fault: 'a path that is not UTF-8 ends in a traceback', head: getHead('/%ff.html'), status: 400},
  {fault: 'a garbled request line gets no status', head: 'HELLO\r\n\r\n', status: 400},
  {fault: 'an overlong request line is read whole', head: getHead('/' + kLong), status: 414},
  {fault: 'an overlong header is read whole', head: getHead('/', `X-Long: ${kLong}`),
   status: 431},
  {fault: 'a head of a hundred headers is read whole',
   head: getHead('/', ...Array.from({length: 100}, (_, i) => `X-${i}: y`)), status: 431},
  {fault: 'a head of forty kilobytes in short lines is read whole',
   head: getHead('/', ...Array.from({length: 40}, (_, i) => `X-${i}: ${'y'.repeat(1000)}`)),
   status: 431},
  {fault: 'a pipe in the site holds a server thread for good', head: getHead('/pipe.js'),
   status: 404},
  {fault: 'a symlink to a file of the site is refused', head: getHead('/alias.html'),
   status: 200, same: 'index.html'},
  {fault: 'a folder asked without its slash breaks its page\'s relative addresses',
   head: getHead('/sub'), status: 301, location: '/sub/'},
];

// One row of kFaultCases against the server of trapSite().
async function faultCase(server, site, {fault, head, status, same, location}) {
  const {answer} = await exchange(server.port, head);
  assert.equal(answer?.status, status, fault);
  const body = answer.body.toString('latin1');
  assert.ok(!body.includes(kSecret) && !body.includes('root:') &&
            !/Directory listing/i.test(body), fault);
  if (status === 200) {
    assert.equal(answer.headers.get('content-encoding'), undefined, fault);
    assert.equal(Number(answer.headers.get('content-length')), answer.body.length, fault);
  }
  if (same) assert.ok(answer.body.equals(readFileSync(path.join(site, same))), fault);
  if (location) assert.equal(answer.headers.get('location'), location, fault);
}

test('the server sends nothing from outside the site, lists no folder and answers a ' +
     'malformed request with its status, without a traceback', async (t) => {
  const {top, site} = trapSite();
  const server = await startServer(site);
  try {
    for (const row of kFaultCases) await t.test(row.fault, () => faultCase(server, site, row));
    assert.doesNotMatch(server.log(), /Traceback/);
  } finally {
    server.close();
    rmSync(top, {recursive: true, force: true});
  }
});

const kEncodingCases = [
  {fault: 'gzip;q=0 still gets gzip', accept: 'gzip;q=0', gzip: false},
  {fault: 'a weight of 0.000 still gets gzip', accept: 'gzip;q=0.000', gzip: false},
  {fault: '*;q=0 still gets gzip', accept: '*;q=0', gzip: false},
  {fault: 'gzip refused by name is taken by *', accept: 'gzip;q=0, *', gzip: false},
  {fault: 'spaces around the weight hide it', accept: 'br , gzip ; q=0', gzip: false},
  {fault: 'a weight in capitals is missed', accept: 'gzip;Q=0', gzip: false},
  {fault: 'GZIP in capitals is not taken', accept: 'GZIP', gzip: true},
  {fault: 'gzip named after *;q=0 is not taken', accept: '*;q=0, gzip', gzip: true},
  {fault: 'a weight below 1 is taken as a refusal', accept: 'deflate, gzip;q=0.5', gzip: true},
  {fault: '* alone is not taken for gzip', accept: '*', gzip: true},
  {fault: 'x-gzip is not taken for gzip', accept: 'x-gzip', gzip: true},
  {fault: 'a browser\'s list is not read', accept: 'gzip, deflate, br, zstd', gzip: true},
  {fault: 'a client that prefers the file as it is gets gzip',
   accept: 'gzip;q=0.5, identity', gzip: false},
  {fault: 'a client without Accept-Encoding gets gzip', accept: null, gzip: false},
  {fault: 'gzip as a part of another coding\'s name is taken', accept: 'gzipper', gzip: false},
  {fault: 'a malformed weight is taken as full', accept: 'gzip;q=high', gzip: false},
];

test('the server sends the gzip twin exactly where Accept-Encoding takes gzip, with ' +
     'Content-Encoding, Vary and the file\'s own type', async (t) => {
  const server = await startServer();
  try {
    const plain = readFileSync(path.join(siteDir, 'page.js'));
    const twin = readFileSync(path.join(siteDir, 'page.js.gz'));
    for (const {fault, accept, gzip} of kEncodingCases) await t.test(fault, async () => {
      const {answer} = await exchange(server.port, accept === null ? getHead('/page.js')
                                      : getHead('/page.js', `Accept-Encoding: ${accept}`));
      assert.equal(answer?.status, 200, fault);
      assert.equal(answer.headers.get('content-encoding'), gzip ? 'gzip' : undefined, fault);
      assert.equal(answer.headers.get('vary'), 'Accept-Encoding', fault);
      assert.match(answer.headers.get('content-type'), /^text\/javascript/, fault);
      assert.ok(answer.body.equals(gzip ? twin : plain), fault);
      assert.equal(Number(answer.headers.get('content-length')), answer.body.length, fault);
    });
  } finally {
    server.close();
  }
});

// The server's timeout, in seconds, for the cases that wait for it; the bound of each
// case leaves a loaded machine ample time and is below the default timeout (20 s).
const kTimeoutSeconds = 2;
const kClosedWithinMs = 12000;
const kTimeCases = [
  {fault: 'a connection that sends nothing is held for good', head: '', trickleMs: 0,
   status: undefined},
  {fault: 'a head trickled a byte at a time holds its connection past the timeout',
   head: getHead('/', ...Array.from({length: 60}, (_, i) => `X-${i}: y`)), trickleMs: 200,
   status: 408},
];

test('the server closes a connection whose request does not come whole in time', async (t) => {
  const server = await startServer(siteDir, {options: ['--timeout', String(kTimeoutSeconds)]});
  try {
    for (const {fault, head, trickleMs, status} of kTimeCases) await t.test(fault, async () => {
      // exchange fails where the server has not closed within kClosedWithinMs.
      const {answer} = await exchange(server.port, head,
                                      {keepOpen: true, trickleMs, timeoutMs: kClosedWithinMs});
      assert.equal(answer?.status, status, fault);
    });
  } finally {
    server.close();
  }
});

// More connections than the server serves at once (MAX_CONNECTIONS in site_server.py, 64).
const kIdleConnections = 150;
const kAnsweredWithinMs = 10000;  // half the default timeout, ample on a loaded machine

test('idle connections beyond the server\'s bound lock a new client out until they time ' +
     'out', async () => {
  const server = await startServer();
  const idle = [];
  try {
    for (let i = 0; i < kIdleConnections; ++i) idle.push(await idleConnection(server.port));
    const answered = await getDigest(server.url + 'index.html', {}, kAnsweredWithinMs);
    assert.equal(answered.status, 200);
    assert.equal(answered.sha256, sha256(readFileSync(path.join(siteDir, 'index.html'))));
  } finally {
    for (const socket of idle) socket.destroy();
    server.close();
  }
});

const kClients = 200;
const kLoadFiles = ['tovel_intro.wasm', 'tovel_intro.js', 'page.js', 'index.html'];

test(`${kClients} clients at once each get their file whole, plain or compressed`, async () => {
  const server = await startServer();
  try {
    const expected = new Map(kLoadFiles.flatMap((name) => [
      [`${name} plain`, sha256(readFileSync(path.join(siteDir, name)))],
      [`${name} gzip`, sha256(readFileSync(path.join(siteDir, `${name}.gz`)))]]));
    const answers = await Promise.all(Array.from({length: kClients}, (_, i) => {
      const name = kLoadFiles[i % kLoadFiles.length];
      const form = i % 2 ? 'gzip' : 'plain';
      const accept = form === 'gzip' ? 'gzip' : 'identity';
      return getDigest(server.url + name, {'Accept-Encoding': accept})
          .then((answer) => ({key: `${name} ${form}`, answer}));
    }));
    for (const {key, answer} of answers) {
      assert.equal(answer.status, 200, key);
      assert.equal(answer.length, Number(answer.headers['content-length']), key);
      assert.equal(answer.sha256, expected.get(key), key);
    }
    assert.doesNotMatch(server.log(), /Traceback/);
  } finally {
    server.close();
  }
});

// A site of its own, published again and again as the page's build publishes it
// (scripts/lib/web.sh publish_site) while clients keep reading it.
const kGenerations = 6;
const kLargeBytes = 4 << 20;  // written in many pieces: a file copied in place is read half
const kReaders = 8;

function publish(built, site) {
  const script = `source "${root}/scripts/lib/common.sh"; source "${root}/scripts/lib/web.sh"; ` +
                 'publish_site "$1" "$2"';
  const run = spawnSync('bash', ['-c', script, 'publish', built, site],
                        {encoding: 'utf8', timeout: 60000});
  assert.equal(run.status, 0, run.stderr);
}

test('a site rebuilt while it is served is sent whole, each answer from one build, and ' +
     'the new build from when it is published', async () => {
  const top = mkdtempSync(path.join(tmpdir(), 'tovel-rebuilt-'));
  const built = path.join(top, 'built');
  const site = path.join(top, 'site');
  const contents = (generation) => Buffer.alloc(kLargeBytes, String(generation));
  const generationOf = (body) => {
    const generation = body.length === kLargeBytes ? body[0] - '0'.charCodeAt(0) : -1;
    return body.equals(contents(generation)) ? generation : -1;
  };
  mkdirSync(built);
  const build = (generation) => {
    writeFileSync(path.join(built, 'large.js'), contents(generation));
    publish(built, site);
  };
  build(0);
  const server = await startServer(site);
  let published = 0;
  let reading = true;
  const torn = [];
  const reader = async (index) => {
    while (reading) {
      const form = index % 2 ? 'gzip' : 'identity';
      const before = published;
      const response = await fetch(server.url + 'large.js', {headers: {'Accept-Encoding': form}});
      const generation = generationOf(Buffer.from(await response.arrayBuffer()));
      if (generation < before) torn.push({form, before, generation});
    }
  };
  try {
    const readers = Array.from({length: kReaders}, (_, index) => reader(index));
    for (let generation = 1; generation < kGenerations; ++generation) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      build(generation);
      published = generation;
    }
    reading = false;
    await Promise.all(readers);
    assert.deepEqual(torn, []);
    const last = await fetch(server.url + 'large.js');
    assert.equal(generationOf(Buffer.from(await last.arrayBuffer())), kGenerations - 1);
  } finally {
    server.close();
    rmSync(top, {recursive: true, force: true});
  }
});
