// Where the page's machine worker spends its time: a CPU profile of the worker (V8's
// sampling profiler through DevTools) over SECONDS of a run in headless Chromium, from
// SKIP seconds after the start, its self time summed by function, the largest first; and
// how often over it the worker was woken (its timers, the messages it got) and posted.
// Build the page with function names to see the WebAssembly's own (scripts/web with
// TOVEL_WEB_LINK_FLAGS=--profiling-funcs, or a build of src/hosts/web of its own).
//
//   node bench/web_profile.mjs [SECONDS] [SKIP]     (default 30 and 2; TOVEL_WEB_SITE=DIR;
//                                                    TOVEL_PROFILE=page: the page's main thread)
import {launchBrowser, startServer, waitForState, sleep} from '../tests/web/browser.mjs';

const seconds = Number(process.argv[2] ?? 30);
const skip = Number(process.argv[3] ?? 2);
const kShown = 40;
const kSamplingMicros = 200;

// Counts the worker's timers, the messages it posts (to the page and on ports) and those it
// gets, from now on.
const kCount = `(() => {
  const counted = self.counted = {timers: 0, posted: 0, portPosted: 0, got: 0, portGot: 0};
  const wrap = (owner, name, key) => {
    const real = owner[name];
    owner[name] = function (...args) { ++counted[key]; return real.apply(this, args); };
  };
  wrap(self, 'setTimeout', 'timers');
  wrap(self, 'postMessage', 'posted');
  wrap(MessagePort.prototype, 'postMessage', 'portPosted');
  const onmessage = self.onmessage;
  self.onmessage = (event) => { ++counted.got; onmessage(event); };
  const port = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    set(handler) { port.set.call(this, (event) => { ++counted.portGot; handler(event); }); },
    get() { return port.get.call(this); }});
})()`;

const server = await startServer();
const chromium = await launchBrowser();
try {
  const tab = await chromium.browser.newPage();
  const workerMade = new Promise((resolve) => tab.once('workercreated', resolve));
  await tab.goto(server.url);
  await waitForState(tab, () => window.tovel.state.phase === 'ready', 30000);
  const worker = process.env.TOVEL_PROFILE === 'page' ? await tab.createCDPSession()
                                                      : (await workerMade).client;
  await tab.click('#stage');
  await sleep(skip * 1000);
  await worker.send('Profiler.enable');
  await worker.send('Profiler.setSamplingInterval', {interval: kSamplingMicros});
  await worker.send('Runtime.evaluate', {expression: kCount});
  await worker.send('Profiler.start');
  await sleep(seconds * 1000);
  const {profile} = await worker.send('Profiler.stop');
  const {result: {value: counted}} = await worker.send('Runtime.evaluate',
      {expression: 'JSON.stringify(self.counted)', returnByValue: true});
  console.log(`worker over ${seconds} s, calls: ${counted}`);
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const {callFrame: {functionName, url}} = byId.get(id);
    const name = `${functionName || '(anonymous)'} ${url.split('/').at(-1)}`;
    self.set(name, (self.get(name) ?? 0) + (deltas[i + 1] ?? 0));
  });
  const all = [...self.values()].reduce((a, b) => a + b, 0);
  const busy = [...self].filter(([name]) => !name.startsWith('(idle)'))
      .reduce((sum, [, us]) => sum + us, 0);
  console.log(`worker over ${seconds} s: ${(busy / 1e6).toFixed(2)} s busy of ${(all / 1e6).toFixed(2)} s sampled`);
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, kShown))
    console.log(`${(us / 1e3).toFixed(0).padStart(7)} ms ${(100 * us / busy).toFixed(1).padStart(5)} %  ${name}`);
} finally {
  await chromium.close();
  server.close();
}
