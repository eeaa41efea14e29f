// The page's size, start and CPU, in the system's Chromium, against floors measured beside it:
//   - the bytes a static server sends (gzip) for the page, its scripts, WebAssembly and data;
//   - page time until the text screen with the start prompt shows (target under 1 s), and
//     from the start to the intro's first line;
//   - the page's CPU against its floor, side by side: the page in a Chromium window of its
//     own X server (Xvfb), 1280 x 960 CSS pixels (the picture at 4x), and beside it, in
//     another Chromium and X server started together, the replay (bench/web_replay): the
//     draws the page made in a run recorded first (same canvas sizes, boxes and times) made
//     again with no machine, a tone in an AudioWorklet, and the chip alone in WebAssembly
//     (build-web/wasm/chip_paced.js) paced in a worker over the same stretch of the run,
//     as the page's machine renders its sound. Both read over the same SECONDS of wall time
//     from 1.5 s after their start, or once the page's run ahead (its second worker, the
//     chip's states along the run) has ended, from /proc: all of each Chromium's processes
//     (browser, renderer, GPU, audio service), and by thread the page's machine worker and
//     the replay's chip worker; after it the chip alone renders the page's stretch again
//     flat out, timed by its thread's CPU. RUNS times; the ranges of the ratios, each with
//     its goal.
//
//   node bench/web_run.mjs [SECONDS]      (default 40; RUNS=3; needs build-web/site,
//                                           build-web/wasm/chip_paced.js, build/tovel, Xvfb)
// TOVEL_BENCH_PROCESSES=1 shows both sides' CPU by thread.
import {spawn, execFileSync} from 'node:child_process';
import {copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {root, siteDir, startServer, launchBrowser, waitForState, peek, peekUntil, sleep}
  from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] ?? 40);
const runs = Number(process.env.RUNS ?? 3);
const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const webBuild = path.join(path.dirname(siteDir), 'wasm');
const replaySource = path.join(root, 'bench/web_replay');
const kSizeTarget = 250 * 1024;
const kClockTicksPerSecond = 100;  // /proc's unit of CPU time
const kSettleMs = 1500;            // from the start to the first reading: both are running
// The recorded run goes on this much past the stretch measured, so the replay never runs
// out of draws (the run ahead may end later in a measured run than in the recorded one).
const kRecordBeyondMs = 10000;
// The stretch measured begins once the page's run ahead (a second worker that renders the
// chip's states along the whole run, for the seeks) has ended, or this long after the start.
const kRunAheadMs = 30000;
const kRunAheadDone = '(tovel.state.aheadUntil ?? -1) === -1';
// The page's picture at 4x: its viewport the window's size at --scale 4, in a window that
// has room for the browser's own bar above it.
const kViewport = {width: 1280, height: 960};
const kBrowserWindow = {width: 1280, height: 1100};
const kScreen = '1600x1200x24';
// The goals: all of Chromium's CPU with the page against its floor (the replay with the
// chip), and the page's machine worker against the chip alone.
const kPageGoal = 1.15;
const kWorkerGoal = 1.5;
// Chromium as a user starts it: no --disable-gpu (TOVEL_BENCH_GPU=0 adds it). Where there
// is no GPU it finds Mesa's llvmpipe, which is on its software list, and composites and
// draws canvases in software in the GPU process, as --disable-gpu would have it do. Its
// sound goes where a user's would: the bench machine has no sound device, so Chromium
// falls back to its fake output, which takes the samples on a timer at the stream's buffer
// size.
const kUserGpu = process.env.TOVEL_BENCH_GPU !== '0';
// The thread of a dedicated worker (its name as /proc gives it): the page's machine, the
// replay's chip.
const kWorkerThread = 'renderer: DedicatedWorker';
const chipRate = siteConstant('constants.js', 'kChipRate');

function sizes() {
  let raw = 0;
  let compressed = 0;
  // The gzip twins beside the files are what a server sends for them, not more files.
  for (const name of readdirSync(siteDir).filter((file) => !file.endsWith('.gz'))) {
    const bytes = readFileSync(path.join(siteDir, name));
    const gzipped = gzipSync(bytes).length;
    raw += bytes.length;
    compressed += gzipped;
    console.log(`  ${name.padEnd(20)} ${String(bytes.length).padStart(8)} B, gzip ${String(gzipped).padStart(7)} B`);
  }
  console.log(`size: ${raw} B, gzip ${compressed} B = ${(compressed / 1024).toFixed(1)} KB ` +
              `(target under ${kSizeTarget / 1024} KB)`);
}

const cpuOfStat = (stat) => {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / kClockTicksPerSecond;
};

// CPU seconds of a process (all its threads), 0 where it has ended.
function processCpu(pid) {
  try {
    return cpuOfStat(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return 0;
  }
}

// CPU seconds by thread name, "process kind: thread".
function threadCpu(pid, kind, into) {
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    return;
  }
  for (const tid of tids) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = `${kind}: ${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`;
      into[name] = (into[name] ?? 0) + cpuOfStat(stat);
      // Each worker on its own too: the page has two (its machine's and the run ahead's).
      if (name === kWorkerThread) into[`${name} ${tid}`] = cpuOfStat(stat);
    } catch {
      // the thread ended
    }
  }
}

// A process and all its descendants, each with its kind (Chromium's --type, its audio
// service named).
function family(rootPid) {
  const out = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,args='], {encoding: 'utf8'});
  const processes = out.trim().split('\n').map((line) => {
    const [pid, ppid, ...args] = line.trim().split(/\s+/);
    const type = args.find((arg) => arg.startsWith('--type='))?.slice(7) ?? 'browser';
    const sub = args.find((arg) => arg.startsWith('--utility-sub-type='))?.split('.').at(-2);
    return {pid: Number(pid), ppid: Number(ppid), kind: sub ? `${type} ${sub}` : type};
  });
  const members = new Set([rootPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of processes)
      if (members.has(p.ppid) && !members.has(p.pid)) {
        members.add(p.pid);
        grown = true;
      }
  }
  return processes.filter((p) => members.has(p.pid));
}

// CPU by process kind of a browser's processes now (processes started later count from 0).
function browserCpu(browserPid, threads) {
  const byKind = {};
  for (const {pid, kind} of family(browserPid)) {
    byKind[kind] = (byKind[kind] ?? 0) + processCpu(pid);
    if (threads) threadCpu(pid, kind, threads);
  }
  return byKind;
}

function difference(after, before) {
  return Object.fromEntries(Object.entries(after).map(([k, v]) => [k, v - (before[k] ?? 0)]));
}
const total = (byKind) => Object.values(byKind).reduce((sum, cpu) => sum + cpu, 0);

// An X server of its own (scripts/lib/with-xvfb): {display, pid, close}. It ends when
// closed, and with this script however that ends (its standard input then ends).
async function startX() {
  const helper = spawn(path.join(root, 'scripts/lib/with-xvfb'), ['--screen', kScreen, '--serve'],
                       {stdio: ['pipe', 'pipe', 'inherit']});
  let line = '';
  for await (const chunk of helper.stdout) line += chunk;  // the one line, then its end
  const [display, pid] = line.trim().split(' ');
  if (!pid) throw new Error('Xvfb did not start');
  return {display, pid: Number(pid), close: () => helper.stdin.end()};
}

// The page, loaded in a Chromium window and ready: started by a click.
async function openPage(server, x, beforeScripts = null) {
  const chromium = await launchBrowser({display: x.display, windowSize: kBrowserWindow,
                                        viewport: kViewport, gpu: kUserGpu});
  try {
    const tab = await chromium.browser.newPage();
    if (beforeScripts) await tab.evaluateOnNewDocument(beforeScripts);
    await tab.goto(server.url);
    await waitForState(tab, () => window.tovel.state.phase === 'ready', 10000);
    const cdp = await tab.createCDPSession();
    const box = await peek(cdp, `(() => { const r = document.getElementById('screen')
        .getBoundingClientRect(); return [r.width, r.height]; })()`);
    return {chromium, tab, cdp, box, pid: chromium.browser.process().pid};
  } catch (error) {
    await chromium.close();  // a page that never got ready leaves no browser behind
    throw error;
  }
}


// Each putImageData of the page, kept in window.drawsMade: its time after the start's
// pointerdown (null before it), the canvas's size, the CSS box it is shown in and the part
// drawn. Installed before the page's scripts run; only the recorded run has it.
const kRecordDraws = `(() => {
  const made = window.drawsMade = [];
  let start = null;
  addEventListener('pointerdown', () => { start ??= performance.now(); }, {capture: true});
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const {width, height} = this.canvas;
    const r = this.canvas.getBoundingClientRect();
    const box = rest.length > 2 ? rest.slice(2) : [0, 0, image.width, image.height];
    made.push({at: start === null ? null : performance.now() - start, width, height, box,
               css: {left: r.left, top: r.top, width: r.width, height: r.height}});
    return put.call(this, image, ...rest);
  };
})()`;

// The constant a script of the site declares (`const NAME = VALUE;`).
function siteConstant(file, name) {
  const found = readFileSync(path.join(siteDir, file), 'utf8')
      .match(new RegExp(`const ${name} = (\\d+)`));
  if (!found) throw new Error(`${name} not found in ${file}`);
  return Number(found[1]);
}

// The replay's folder: its page and scripts, the chip, the run's writes and the draws of a
// run of the page recorded now.
async function makeReplay(server, work) {
  const dir = mkdtempSync(path.join(work, 'replay-'));
  for (const name of readdirSync(replaySource)) copyFileSync(path.join(replaySource, name),
                                                             path.join(dir, name));
  for (const name of ['chip_paced.js', 'chip_paced.wasm'])
    copyFileSync(path.join(webBuild, name), path.join(dir, name));
  execFileSync(path.join(nativeBuild, 'tovel'), ['--headless', '--data',
    path.join(nativeBuild, 'data'), '--record-opl', path.join(dir, 'run.vgm')], {stdio: 'ignore'});
  const x = await startX();
  let page = null;
  try {
    page = await openPage(server, x, kRecordDraws);
    await page.tab.click('#stage');
    const start = Date.now();
    await sleep(kSettleMs);
    await peekUntil(page.cdp, kRunAheadDone, kRunAheadMs);
    await sleep(seconds * 1000 + kRecordBeyondMs);
    const recordedMs = Date.now() - start;
    const draws = await peek(page.cdp, 'window.drawsMade');
    const timed = draws.filter((d) => d.at !== null).length;
    console.log(`the page's draws, recorded over ${(recordedMs / 1000).toFixed(1)} s: ` +
                `${timed} after the start, ${draws.length - timed} before`);
    writeFileSync(path.join(dir, 'draws.json'), JSON.stringify({draws,
      chipRate,
      soundBufferPairs: siteConstant('sound.js', 'kSoundBufferPairs')}));
  } finally {
    await page?.chromium.close();
    x.close();
  }
  return dir;
}

// The replay, loaded in a Chromium window and ready: started by a click.
async function openReplay(server, x) {
  const chromium = await launchBrowser({display: x.display, windowSize: kBrowserWindow,
                                        viewport: kViewport, gpu: kUserGpu});
  try {
    const tab = await chromium.browser.newPage();
    await tab.goto(server.url);
    await waitForState(tab, () => window.floor?.ready, 10000);
    const cdp = await tab.createCDPSession();
    return {chromium, tab, cdp, pid: chromium.browser.process().pid};
  } catch (error) {
    await chromium.close();
    throw error;
  }
}

// The page's two workers over the stretch: its machine's is the busy one (the run ahead's
// has ended); the run ahead's CPU in all, to the stretch's end.
function machineAndAhead(stretch, atEnd) {
  const workers = Object.keys(stretch).filter((name) => name.startsWith(`${kWorkerThread} `))
      .sort((a, b) => stretch[b] - stretch[a]);
  return {worker: stretch[workers[0]] ?? 0,
          ahead: workers.slice(1).reduce((sum, name) => sum + atEnd[name], 0)};
}

// What the replay's chip worker answers to message (floor.ask), without a user gesture.
async function askChip(cdp, message) {
  const {result, exceptionDetails} = await cdp.send('Runtime.evaluate', {awaitPromise: true,
    expression: `floor.ask(${JSON.stringify(message)})`, returnByValue: true, userGesture: false});
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description);
  return result.value;
}

// The CPU of a browser's worker thread so far.
function workerCpu(browserPid) {
  const threads = {};
  browserCpu(browserPid, threads);
  return threads[kWorkerThread] ?? 0;
}

// The chip alone flat out over the stretch the page's machine ran (machine times in
// seconds), once the paced chip has stopped: a chip of its own renders to the stretch's
// start, then, timed by the worker thread's CPU, to its end.
async function flatChip(replay, from, to) {
  await askChip(replay.cdp, {stop: true});
  await askChip(replay.cdp, {flatUntil: from * chipRate});
  const before = workerCpu(replay.pid);
  await askChip(replay.cdp, {flatUntil: to * chipRate});
  return workerCpu(replay.pid) - before;
}

// One run: the page and the replay started together, read over the same stretch.
async function sideBySide(server, replayServer) {
  const pageX = await startX();
  const replayX = await startX().catch((error) => {
    pageX.close();
    throw error;
  });
  let page = null;
  let replay = null;
  try {
    [page, replay] = await Promise.all([openPage(server, pageX), openReplay(replayServer, replayX)]);
    await Promise.all([page.tab.click('#stage'), replay.tab.click('#stage')]);
    const start = Date.now();
    await sleep(kSettleMs);
    await peekUntil(page.cdp, kRunAheadDone, kRunAheadMs);
    const aheadMs = Date.now() - start;
    const threads = {page: [{}, {}], replay: [{}, {}]};
    const read = async (n) => ({
      page: browserCpu(page.pid, threads.page[n]), pageX: processCpu(pageX.pid),
      replay: browserCpu(replay.pid, threads.replay[n]), replayX: processCpu(replayX.pid),
      machineTime: await peek(page.cdp, 'tovel.state.frameTime') / 1e9,
      drawn: await peek(replay.cdp, 'floor.drawn'),
    });
    const before = await read(0);
    await sleep(seconds * 1000);
    const after = await read(1);
    const sound = await peek(page.cdp, 'tovel.state.sound');
    const pageThreads = difference(threads.page[1], threads.page[0]);
    const replayThreads = difference(threads.replay[1], threads.replay[0]);
    const used = {
      page: total(difference(after.page, before.page)), pageX: after.pageX - before.pageX,
      replay: total(difference(after.replay, before.replay)),
      replayX: after.replayX - before.replayX,
      ...machineAndAhead(pageThreads, threads.page[1]),
      chip: replayThreads[kWorkerThread] ?? 0,
      flatChip: await flatChip(replay, before.machineTime, after.machineTime),
    };
    console.log(`  from ${(aheadMs / 1000).toFixed(1)} s after the start (the run ahead's worker ` +
                `${used.ahead.toFixed(2)} s in all): ` +
                `page ${used.page.toFixed(2)} s (its machine's worker ${used.worker.toFixed(2)} s), ` +
                `its X ${used.pageX.toFixed(2)} s; replay ${used.replay.toFixed(2)} s (the chip ` +
                `alone paced ${used.chip.toFixed(2)} s, flat out ${used.flatChip.toFixed(2)} s), its X ${used.replayX.toFixed(2)} s; the page's ` +
                `machine time ${before.machineTime.toFixed(1)}-${after.machineTime.toFixed(1)} s, ` +
                `${after.drawn - before.drawn} draws replayed; sound ${sound?.missing ?? '-'} ` +
                `frames missing, ${sound?.late ?? '-'} late`);
    if (process.env.TOVEL_BENCH_PROCESSES) {
      for (const [side, byThread] of [['page', pageThreads], ['replay', replayThreads]]) {
        const spent = Object.entries(byThread)
            .filter(([name, cpu]) => cpu >= 0.05 && !name.startsWith(`${kWorkerThread} `))
            .sort((a, b) => b[1] - a[1]);
        for (const [name, cpu] of spent) console.log(`    ${side} ${cpu.toFixed(2)} s  ${name}`);
      }
    }
    return used;
  } finally {
    await page?.chromium.close();
    await replay?.chromium.close();
    pageX.close();
    replayX.close();
  }
}

function range(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `${sorted[0].toFixed(2)}-${sorted.at(-1).toFixed(2)}`;
}

async function startFigures(server) {
  const chromium = await launchBrowser();
  try {
    const tab = await chromium.browser.newPage();
    await tab.goto(server.url);
    await waitForState(tab, () => window.tovel.state.phase === 'ready', 10000);
    const readyMs = await tab.evaluate(() => tovel.state.readyMs);
    console.log(`start: the text screen with the prompt at ${readyMs.toFixed(0)} ms of page time ` +
                '(target under 1000 ms)');
    const clickMs = await tab.evaluate(() => performance.now());
    await tab.click('#stage');
    await waitForState(tab, () => window.tovel.state.firstTextMs !== null, 10000);
    const firstTextMs = await tab.evaluate(() => tovel.state.firstTextMs);
    console.log(`  from the start to the first line: ${(firstTextMs - clickMs).toFixed(0)} ms ` +
                '(the audio context starts, then 100 ms of lead)');
  } finally {
    await chromium.close();
  }
}


sizes();
const server = await startServer();
try {
  await startFigures(server);
  const missing = [path.join(nativeBuild, 'tovel'), '/usr/bin/Xvfb',
    path.join(webBuild, 'chip_paced.js')].filter((file) => !existsSync(file));
  if (missing.length) {
    console.log(`CPU: not measured (missing ${missing.join(', ')}; build the native program ` +
                'and the page with scripts/web --build-only)');
  } else {
    const work = mkdtempSync(path.join(tmpdir(), 'tovel-bench-'));
    let replayServer = null;
    try {
      replayServer = await startServer(await makeReplay(server, work));
      console.log(`CPU over ${seconds} s, the page at 1280 x 960 CSS px beside its replay, ` +
                  `${runs} runs:`);
      const results = [];
      // A browser lost under load (its X server or renderer gone) costs its run one more try.
      for (let run = 0; run < runs; ++run) {
        results.push(await sideBySide(server, replayServer).catch((error) => {
          console.log(`  run ${run + 1} failed (${error.message}), once more:`);
          return sideBySide(server, replayServer);
        }));
      }
      const floor = results.map((r) => r.page / r.replay);
      const withX = results.map((r) => (r.page + r.pageX) / (r.replay + r.replayX));
      const worker = results.map((r) => r.worker / r.flatChip);
      const paced = results.map((r) => r.worker / r.chip);
      console.log(`page, all of Chromium's CPU / its floor (its draws replayed, a tone, the chip ` +
                  `alone in WebAssembly): ${range(floor)}x (goal at most ${kPageGoal}x); ` +
                  `with their X servers ${range(withX)}x`);
      console.log(`page, its machine's worker thread CPU / the chip alone in WebAssembly flat ` +
                  `out over the same stretch: ${range(worker)}x (goal at most ${kWorkerGoal}x); ` +
                  `/ the chip alone paced ${range(paced)}x`);
    } finally {
      replayServer?.close();
      rmSync(work, {recursive: true, force: true});
    }
  }
} finally {
  server.close();
}
