// The page's size, start and CPU time, in the system's Chromium (headless):
//   - the bytes a static server sends (gzip) for the page, its scripts, WebAssembly and data;
//   - page time until the text screen with the start prompt shows (target under 1 s), and
//     from the start to the intro's first line;
//   - CPU time over the first SECONDS of the intro: the intro's own (the machine's worker
//     thread, the page's script as DevTools counts script time, and the sound worklet's
//     thread), against
//     the native window (build/tovel --scale 1 under Xvfb, sound to SDL's disk driver, whole
//     process) over the same time; what the browser spends besides is shown too.
//
//   node bench/web_run.mjs [SECONDS]      (default 30; needs build-web/site and build/tovel)
import {spawn, spawnSync, execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, openSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {root, siteDir, startServer, launchBrowser, waitForState} from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] ?? 30);
const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
const kSizeTarget = 250 * 1024;
const kClockTicksPerSecond = 100;  // /proc's unit of CPU time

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

// CPU seconds of a process's threads, by thread name; its main thread is "main".
function threadTimes(pid) {
  const times = {};
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = tid === String(pid) ? 'main' : stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cpu = (Number(fields[11]) + Number(fields[12])) / kClockTicksPerSecond;
      times[name] = (times[name] ?? 0) + cpu;
    } catch {
      // the thread ended
    }
  }
  return times;
}

// The renderer processes among the browser's descendants (they start from its zygote).
function rendererPids(browserPid) {
  const out = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,args='], {encoding: 'utf8'});
  const processes = out.trim().split('\n').map((line) => {
    const [pid, ppid, ...args] = line.trim().split(/\s+/);
    return {pid: Number(pid), ppid: Number(ppid), renderer: args.includes('--type=renderer')};
  });
  const family = new Set([browserPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of processes)
      if (family.has(p.ppid) && !family.has(p.pid)) {
        family.add(p.pid);
        grown = true;
      }
  }
  return processes.filter((p) => p.renderer && family.has(p.pid)).map((p) => p.pid);
}

async function page() {
  const server = await startServer();
  const chromium = await launchBrowser();
  try {
    const tab = await chromium.browser.newPage();
    await tab.goto(server.url);
    await waitForState(tab, () => window.tovel.state.phase === 'ready', 10000);
    const readyMs = await tab.evaluate(() => tovel.state.readyMs);
    console.log(`start: the text screen with the prompt at ${readyMs.toFixed(0)} ms of page time ` +
                '(target under 1000 ms)');
    const cdp = await tab.createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map(({name, value}) => [name, value]));
    const pids = rendererPids(chromium.browser.process().pid);
    const before = pids.map(threadTimes);
    const metricsBefore = await metrics();
    const clickMs = await tab.evaluate(() => performance.now());
    await tab.click('#stage');
    await waitForState(tab, (ns) => window.tovel.state.frameTime >= ns, (seconds + 30) * 1000,
                       seconds * 1e9);
    const after = pids.map(threadTimes);
    const metricsAfter = await metrics();
    const script = metricsAfter.ScriptDuration - metricsBefore.ScriptDuration;
    const tasks = metricsAfter.TaskDuration - metricsBefore.TaskDuration;
    const state = await tab.evaluate(() => tovel.state);
    console.log(`  from the start to the first line: ${(state.firstTextMs - clickMs).toFixed(0)} ms ` +
                '(the audio context starts, then 100 ms of lead)');
    const used = {};
    after.forEach((threads, i) => {
      for (const [name, cpu] of Object.entries(threads))
        used[name] = (used[name] ?? 0) + cpu - (before[i][name] ?? 0);
    });
    if (process.env.TOVEL_BENCH_THREADS) console.log(used);
    const main = used.main ?? 0;
    const threadsNamed = (pattern) => Object.entries(used).filter(([name]) => pattern.test(name))
        .reduce((sum, [, cpu]) => sum + cpu, 0);
    const audio = threadsNamed(/Audio|Worklet/i);
    const machine = threadsNamed(/DedicatedWorker/i);  // machine_worker.js
    const total = Object.values(used).reduce((sum, cpu) => sum + cpu, 0);
    console.log(`page, first ${seconds} s: the machine's worker (WebAssembly) ` +
                `${machine.toFixed(2)} s, page.js ${script.toFixed(2)} s, sound worklet's ` +
                `thread ${audio.toFixed(2)} s`);
    console.log(`  the browser besides: main thread's tasks ${tasks.toFixed(2)} s (CPU ` +
                `${main.toFixed(2)} s), renderer process ${total.toFixed(2)} s; sound ` +
                `${state.sound?.missing ?? '-'} frames missing, ${state.sound?.late ?? '-'} late`);
    return machine + script + audio;
  } finally {
    await chromium.close();
    server.close();
  }
}

// The native window over the same stretch, ended by SIGTERM (an end at once).
async function nativeWindow() {
  const tovel = path.join(nativeBuild, 'tovel');
  if (!existsSync(tovel) || !existsSync('/usr/bin/Xvfb')) {
    console.log('native: no build/tovel or Xvfb, skipped');
    return null;
  }
  const work = mkdtempSync(path.join(tmpdir(), 'tovel-bench-'));
  const display = openSync(path.join(work, 'display'), 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', display]});
  try {
    let number = '';
    for (let i = 0; i < 100 && !number; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      number = readFileSync(path.join(work, 'display'), 'utf8').trim();
    }
    const env = {...process.env, DISPLAY: `:${number}`, SDL_AUDIODRIVER: 'disk',
                 SDL_DISKAUDIOFILE: path.join(work, 'sound.raw')};
    const run = spawnSync('bash', ['-c',
      `TIMEFORMAT='%U %S'; time (timeout -s TERM ${seconds} "$0" --scale 1 --exit-at-end --data "$1" ` +
      '>/dev/null 2>&1 || true)', tovel, path.join(nativeBuild, 'data')], {env, encoding: 'utf8'});
    const [user, system] = run.stderr.trim().split('\n').at(-1).split(' ').map(Number);
    console.log(`native window, first ${seconds} s: ${(user + system).toFixed(2)} s ` +
                `(user ${user}, system ${system})`);
    return user + system;
  } finally {
    xvfb.kill();
    rmSync(work, {recursive: true, force: true});
  }
}

sizes();
const pageCpu = await page();
const nativeCpu = await nativeWindow();
if (nativeCpu !== null)
  console.log(`CPU: page ${pageCpu.toFixed(2)} s, native window ${nativeCpu.toFixed(2)} s, ` +
              `ratio ${(pageCpu / nativeCpu).toFixed(2)} (target at most 2)`);
