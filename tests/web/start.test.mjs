// How the page starts, as a user meets it: every gesture is an input event and nothing
// grants a user activation beforehand (puppeteer's evaluate would: the page's state is
// read here through the DevTools protocol with userGesture false). A gesture that is an
// activation starts the intro with sound (within kLoadedMs, however loaded the machine); one
// that is not leaves the prompt up, saying what starts it, for kStaysAtPromptMs; none leaves
// the page stuck.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {chromiumSession, sleep, peek, peekUntil, kLoadedMs} from './browser.mjs';

// A page that starts without an activation would have done so by then.
const kStaysAtPromptMs = 2000;

const session = chromiumSession();

// Running with sound heard, or back at the prompt with what starts it; anything else is stuck.
const kStartState = `(() => {
  const {phase, sound} = window.tovel.state;
  const prompt = document.getElementById('prompt');
  return {phase, heard: sound !== null && sound.played > 0,
          prompt: prompt.hidden ? null : prompt.textContent};
})()`;
const kRunningWithSound = {phase: 'running', heard: true, prompt: null};
const kBackAtPrompt = {phase: 'ready', heard: false,
                       prompt: 'tap, click or press Enter to start with sound'};

async function touchHold(cdp, ms) {
  const point = {x: 200, y: 200};
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  if (ms) await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

// outcome: the one state the gesture must end in, or null where either is right (a browser
// may take a touch held long for no activation).
const cases = [
  {fault: 'Escape (no activation) leaves the page starting for good',
   gesture: (page) => page.keyboard.press('Escape'), outcome: kBackAtPrompt},
  {fault: 'Shift (no activation) leaves the page starting for good',
   gesture: (page) => page.keyboard.press('Shift'), outcome: kBackAtPrompt},
  {fault: 'Ctrl (no activation) leaves the page starting for good',
   gesture: (page) => page.keyboard.press('Control'), outcome: kBackAtPrompt},
  {fault: 'Enter does not start it with sound',
   gesture: (page) => page.keyboard.press('Enter'), outcome: kRunningWithSound},
  {fault: 'a letter held 600 ms does not start it with sound',
   gesture: (page) => holdKey(page, 'KeyA', 600), outcome: kRunningWithSound},
  {fault: 'a click does not start it with sound',
   gesture: (page) => page.mouse.click(200, 200), outcome: kRunningWithSound},
  ...[0, 100, 150, 400, 2500].map((ms) => ({
    fault: `a touch held ${ms} ms leaves the page stuck`,
    gesture: (page, cdp) => touchHold(cdp, ms), outcome: null})),
];

for (const {fault, gesture, outcome} of cases) {
  test(fault, async () => {
    const page = await session.chromium.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const cdp = await page.createCDPSession();
    await page.goto(session.server.url);
    assert.ok(await peekUntil(cdp, `window.tovel?.state.phase === 'ready'`, kLoadedMs), 'ready');
    await gesture(page, cdp);
    // A start shows within the time; staying at the prompt is known once it has stayed.
    const deadline = Date.now() + kLoadedMs;
    let atPromptSince = null;
    let state;
    do {
      state = await peek(cdp, kStartState);
      if (state.phase === 'running' && state.heard) break;
      const atPrompt = JSON.stringify(state) === JSON.stringify(kBackAtPrompt);
      atPromptSince = atPrompt ? (atPromptSince ?? Date.now()) : null;
      if (atPrompt && Date.now() - atPromptSince >= kStaysAtPromptMs) break;
      await sleep(50);
    } while (Date.now() < deadline);
    if (outcome) assert.deepEqual(state, outcome);
    else assert.ok([kRunningWithSound, kBackAtPrompt].some((end) =>
        JSON.stringify(end) === JSON.stringify(state)), JSON.stringify(state));
    assert.deepEqual(errors, []);
    await page.close();
  });
}
