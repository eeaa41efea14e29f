// The page's size, start and CPU time, in the system's Chromium:
//   - the bytes a static server sends (gzip) for the page, its scripts, WebAssembly and data;
//   - page time until the text screen with the start prompt shows (target under 1 s), and
//     from the start to the intro's first line;
//   - the page's CPU against the native window's at the same size, side by side: Chromium
//     in a window of its own X server (Xvfb), its page 1280 x 960 CSS pixels (the picture
//     at 4x), and build/tovel --scale 4 under another Xvfb (sound to SDL's disk driver),
//     started together and measured over the same SECONDS of wall time from 1.5 s after
//     their start on. The page's CPU is that of all of Chromium's processes (the browser,
//     the renderer with the machine's worker and the sound worklet, the GPU process that
//     composites and draws the window, the audio service), read from /proc; each side's X
//     server is counted with it; and the page's own threads alone (the machine's worker,
//     the renderer's main thread, the sound worklet's) against the window's process alone.
//     RUNS times; the ranges of the ratios;
//   - the chip emulator alone flat out in the browser (build-web/wasm/chip_alone.js, the
//     bench's chip_alone built for the page) against the native bench/chip_alone, the two
//     side by side, RUNS times: what the page's chip alone costs in WebAssembly, which no
//     drawing or sound economy of the page can take away.
//
//   node bench/web_run.mjs [SECONDS]      (default 40; RUNS=3; needs build-web/site,
//                                           build/tovel and Xvfb)
// TOVEL_BENCH_PROCESSES=1 shows the page's CPU by process and thread.
import {spawn, execFile, execFileSync} from 'node:child_process';
import {copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {root, siteDir, startServer, launchBrowser, waitForState, peek, sleep}
  from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] ?? 40);
const runs = Number(process.env.RUNS ?? 3);
const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const webChipAlone = path.join(path.dirname(siteDir), 'wasm');
const kSizeTarget = 250 * 1024;
const kClockTicksPerSecond = 100;  // /proc's unit of CPU time
const kSettleMs = 1500;            // from the start to the first reading: both are running
// The page's picture at 4x: its viewport the window's size at --scale 4, in a window that
// has room for the browser's own bar above it.
const kViewport = {width: 1280, height: 960};
const kBrowserWindow = {width: 1280, height: 1100};
const kScreen = '1600x1200x24';
const kRatioGoal = 1.2;
// Chromium as a user starts it: no --disable-gpu (TOVEL_BENCH_GPU=0 adds it). Where there
// is no GPU it finds Mesa's llvmpipe, which is on its software list, and composites and
// draws canvases in software in the GPU process, as --disable-gpu would have it do. Its
// sound goes where a user's would: the bench machine has no sound device, so Chromium
// falls back to its fake output, which takes the samples on a timer at the stream's buffer
// size, as SDL's disk driver to /dev/null does for the window.
const kUserGpu = process.env.TOVEL_BENCH_GPU !== '0';
// The threads that run the page's own code: the machine's worker, the page's script (the
// renderer's main thread, with the style, layout and painting it causes) and the sound
// worklet's.
const kOwnThreads = ['renderer: DedicatedWorker', 'renderer: chromium', 'renderer: Realtime AudioW'];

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
async function openPage(server, x) {
  const chromium = await launchBrowser({display: x.display, windowSize: kBrowserWindow,
                                        viewport: kViewport, gpu: kUserGpu});
  try {
    const tab = await chromium.browser.newPage();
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

// One run: the page and the window started together, read over the same stretch.
async function sideBySide(server, tovel) {
  const pageX = await startX();
  const windowX = await startX().catch((error) => {
    pageX.close();
    throw error;
  });
  let page = null;
  let window = null;
  try {
    page = await openPage(server, pageX);
    const env = {...process.env, DISPLAY: windowX.display, SDL_AUDIODRIVER: 'disk',
                 SDL_DISKAUDIOFILE: '/dev/null'};
    await page.tab.click('#stage');
    window = spawn(tovel, ['--scale', '4', '--data', path.join(nativeBuild, 'data')],
                   {env, stdio: 'ignore'});
    await sleep(kSettleMs);
    const threads = [{}, {}];
    const read = async (n) => ({
      page: browserCpu(page.pid, threads[n]), pageX: processCpu(pageX.pid),
      window: processCpu(window.pid), windowX: processCpu(windowX.pid),
      machineTime: await peek(page.cdp, 'tovel.state.frameTime') / 1e9,
    });
    const before = await read(0);
    await sleep(seconds * 1000);
    const after = await read(1);
    const sound = await peek(page.cdp, 'tovel.state.sound');
    const byKind = difference(after.page, before.page);
    const byThread = difference(threads[1], threads[0]);
    const used = {
      page: total(byKind), pageX: after.pageX - before.pageX,
      window: after.window - before.window, windowX: after.windowX - before.windowX,
      own: kOwnThreads.reduce((sum, name) => sum + (byThread[name] ?? 0), 0),
    };
    const kinds = Object.entries(byKind).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ');
    console.log(`  page ${used.page.toFixed(2)} s (${kinds}), its X ${used.pageX.toFixed(2)} s; ` +
                `window ${used.window.toFixed(2)} s, its X ${used.windowX.toFixed(2)} s; ` +
                `the page's machine time ${before.machineTime.toFixed(1)}-` +
                `${after.machineTime.toFixed(1)} s, its picture ${page.box.join(' x ')} CSS px, ` +
                `sound ${sound?.missing ?? '-'} frames missing, ${sound?.late ?? '-'} late`);
    if (process.env.TOVEL_BENCH_PROCESSES) {
      const spent = Object.entries(byThread).filter(([, cpu]) => cpu >= 0.05)
          .sort((a, b) => b[1] - a[1]);
      for (const [name, cpu] of spent) console.log(`    ${cpu.toFixed(2)} s  ${name}`);
    }
    return used;
  } finally {
    window?.kill('SIGTERM');
    await page?.chromium.close();
    pageX.close();
    windowX.close();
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

// A page that runs the chip alone flat out on the run's register writes when asked
// (runChipAlone()) and answers with what it printed ("CPU_SECONDS WALL_SECONDS").
const kChipAlonePage = `<!doctype html><meta charset="utf-8"><script src="chip_alone.js"></script>
<script>
const writes = fetch('run.vgm').then((response) => response.arrayBuffer());
async function runChipAlone() {
  let printed = '';
  const chip = await createChipAlone({print: (line) => { printed += line; }});
  chip.FS.writeFile('/run.vgm', new Uint8Array(await writes));
  chip.callMain(['--flat', '/run.vgm']);
  return printed;
}
</script>`;

const secondsPrinted = (printed) => Number(printed.trim().split(' ')[0]);

// The chip alone in WebAssembly against the native one, flat out, the two at the same time
// so that they meet the same load.
async function chipInWebAssembly(work) {
  const chip = path.join(nativeBuild, 'bench/chip_alone');
  if (!existsSync(path.join(webChipAlone, 'chip_alone.js')) || !existsSync(chip)) {
    console.log('the chip alone in WebAssembly: not measured (build bench/chip_alone natively ' +
                'and the page with scripts/web --build-only)');
    return;
  }
  const dir = mkdtempSync(path.join(work, 'chip-'));
  for (const name of ['chip_alone.js', 'chip_alone.wasm'])
    copyFileSync(path.join(webChipAlone, name), path.join(dir, name));
  writeFileSync(path.join(dir, 'index.html'), kChipAlonePage);
  const writes = path.join(dir, 'run.vgm');
  execFileSync(path.join(nativeBuild, 'tovel'), ['--headless', '--data',
    path.join(nativeBuild, 'data'), '--record-opl', writes], {stdio: 'ignore'});
  const chipServer = await startServer(dir);
  const chromium = await launchBrowser();
  try {
    const ratios = [];
    for (let run = 0; run < runs; ++run) {
      const tab = await chromium.browser.newPage();
      await tab.goto(chipServer.url);
      const inBrowser = tab.evaluate(() => runChipAlone());
      const native = new Promise((resolve, reject) => execFile(chip, ['--flat', writes],
          (error, stdout) => (error ? reject(error) : resolve(stdout))));
      const [web, alone] = (await Promise.all([inBrowser, native])).map(secondsPrinted);
      await tab.close();
      console.log(`  the chip alone flat out: WebAssembly ${web.toFixed(3)} s, native ` +
                  `${alone.toFixed(3)} s`);
      ratios.push(web / alone);
    }
    const median = [...ratios].sort((a, b) => a - b)[Math.floor((ratios.length - 1) / 2)];
    console.log(`the chip alone in WebAssembly / natively, flat out side by side: ` +
                `${range(ratios)}x, median ${median.toFixed(2)}x (the page's machine runs this chip)`);
  } finally {
    await chromium.close();
    chipServer.close();
  }
}

sizes();
const server = await startServer();
try {
  await startFigures(server);
  const tovel = path.join(nativeBuild, 'tovel');
  if (!existsSync(tovel) || !existsSync('/usr/bin/Xvfb')) {
    console.log('CPU: no build/tovel or Xvfb, not measured');
  } else {
    const work = mkdtempSync(path.join(tmpdir(), 'tovel-bench-'));
    try {
      console.log(`CPU over ${seconds} s, the page at 1280 x 960 CSS px beside the window at ` +
                  `--scale 4, ${runs} runs:`);
      const results = [];
      // A browser lost under load (its X server or renderer gone) costs its run one more try.
      for (let run = 0; run < runs; ++run) {
        results.push(await sideBySide(server, tovel).catch((error) => {
          console.log(`  run ${run + 1} failed (${error.message}), once more:`);
          return sideBySide(server, tovel);
        }));
      }
      const ratios = results.map((r) => (r.page + r.pageX) / (r.window + r.windowX));
      const alone = results.map((r) => r.page / r.window);
      const own = results.map((r) => r.own / r.window);
      console.log(`page CPU / window CPU at 4x, each with its X server: ${range(ratios)}x ` +
                  `(goal at most ${kRatioGoal}x); without the X servers ${range(alone)}x; ` +
                  `the page's own threads alone ${range(own)}x`);
      await chipInWebAssembly(work);
    } finally {
      rmSync(work, {recursive: true, force: true});
    }
  }
} finally {
  server.close();
}
