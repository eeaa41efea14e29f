// The system's Chromium, headless, and a static server for the built page on a free port
// of 127.0.0.1: what the page's tests and its benchmark drive.
import {spawn, execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {before, after} from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const siteDir = process.env.TOVEL_WEB_SITE ?? path.join(root, 'build-web/site');
// The longest a state the tests wait for may take on a loaded machine (two busy processors
// starting a browser's sound took over 1.5 s): each wait ends as soon as its state holds,
// so only a fault costs the time.
export const kLoadedMs = 30000;

// TOVEL_CHROMIUM, else the first Chromium on the PATH.
export function findChromium() {
  if (process.env.TOVEL_CHROMIUM) return process.env.TOVEL_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set TOVEL_CHROMIUM');
}

// The page's own server (scripts/lib/serve_site.py, as scripts/web serves it: gzip where
// accepted) on a port the system picks; options: its further arguments. log() is what it
// has written to its standard error (the request log).
export async function startServer(directory = siteDir, {options = []} = {}) {
  const server = spawn('python3',
                       [path.join(root, 'scripts/lib/serve_site.py'), ...options, directory, '0'],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`no server: ${seen}`)), kLoadedMs);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /127\.0\.0\.1:(\d+)\//.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}: ${seen}`)));
  });
  let log = '';
  server.stderr.on('data', (chunk) => {
    log += chunk;
  });
  return {url: `http://127.0.0.1:${port}/`, port, log: () => log, close: () => server.kill()};
}

// TOVEL_FIREFOX, else Debian's firefox-esr or firefox on the PATH; null where there is none.
export function findFirefox() {
  if (process.env.TOVEL_FIREFOX) return process.env.TOVEL_FIREFOX;
  for (const name of ['firefox-esr', 'firefox']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// Firefox, headless, driven over WebDriver BiDi by the same puppeteer-core.
export async function launchFirefox(executablePath) {
  const profile = mkdtempSync(path.join(tmpdir(), 'tovel-firefox-'));
  const browser = await puppeteer.launch({browser: 'firefox', executablePath, headless: true,
    userDataDir: profile, protocol: 'webDriverBiDi'});
  return {browser, close: async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }};
}

// Headless; or, given an X display (as DISPLAY's value), in a window of windowSize there;
// viewport: its pages' size in CSS pixels (puppeteer's 800 x 600 where not given); gpu:
// Chromium looks for a GPU as it does for its users (where it finds only a software one,
// as under Xvfb, it composites in software), else it is told not to (--disable-gpu).
export async function launchBrowser({display = null, windowSize = null, viewport, gpu = false} = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'tovel-chromium-'));
  const args = ['--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (!gpu) args.push('--disable-gpu');
  if (!display) args.push('--headless');
  if (windowSize) args.push(`--window-size=${windowSize.width},${windowSize.height}`);
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({executablePath: findChromium(), args,
    headless: !display, userDataDir: profile, defaultViewport: viewport,
    env: display ? {...process.env, DISPLAY: display} : process.env});
  return {browser, close: async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }};
}

// Waits for a condition on window.tovel.state, polled in the page.
export function waitForState(page, predicate, timeout, ...args) {
  return page.waitForFunction(predicate, {timeout, polling: 50}, ...args);
}

// The value of an expression in the page of a DevTools session, evaluated without a user
// gesture (puppeteer's evaluate grants one, which would start the page's sound).
export async function peek(session, expression) {
  const {result, exceptionDetails} = await session.send('Runtime.evaluate',
      {expression, returnByValue: true, userGesture: false});
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description);
  return result.value;
}

// The same, polled until it is true or the time is up; its last value.
export async function peekUntil(session, expression, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await peek(session, expression);
    if (value || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's server and a Chromium for the tests of one file: started before them and
// closed after them, read as session.server and session.chromium.
export function chromiumSession() {
  const session = {server: undefined, chromium: undefined};
  before(async () => {
    session.server = await startServer();
    session.chromium = await launchBrowser();
  });
  after(async () => {
    await session.chromium?.close();
    session.server?.close();
  });
  return session;
}
