// What the machine sent, in machine-time order, each applied when the sound being heard
// reaches its time (clock.js); of several frames due at once only the last is drawn.
import {heardNanos} from './clock.js';
import {drawTaken} from './drawing.js';

const kNanosPerMs = 1e6;
const kLeastWaitMs = 2;  // the sound's clock moves in steps: a wait never spins
// How often a page without animation frames looks whether the end is due.
const kEndPollMs = 100;

const pending = [];  // {time, apply}, in machine-time order
let ending = null;   // what the run's end does, once all before it is shown
let animationFrame = 0;  // the animation frame asked for to present what is due
let presentTimer = 0;    // the timer until the next thing waiting is due

export function later(time, apply) {
  pending.push({time, apply});
  presentSoon();
}

// Everything due by the sound being heard.
function presentDue() {
  const heard = heardNanos();
  while (pending.length && pending[0].time <= heard) pending.shift().apply();
  drawTaken();
  if (ending && !pending.length) {
    const end = ending;
    ending = null;
    end();
  }
}

export const somethingWaits = () => pending.length > 0 || ending !== null;

// Presents at the animation frame after the first thing waiting is due: a timer waits
// for its time, so that nothing runs at the display's rate while the next change is still
// ahead (the machine sends its frames about 80 ms early). A hidden page gets no animation
// frames: what is due is presented at once, keeping no backlog.
export function presentSoon() {
  if (document.hidden) {
    presentDue();
    return;
  }
  if (animationFrame || presentTimer) return;
  const dueInMs = pending.length ? (pending[0].time - heardNanos()) / kNanosPerMs : 0;
  if (dueInMs <= 0) {
    animationFrame = requestAnimationFrame(animate);
  } else {
    presentTimer = setTimeout(() => {
      presentTimer = 0;
      presentSoon();
    }, Math.max(dueInMs, kLeastWaitMs));
  }
}

// The clock jumped (a seek reached its moment, a pause ended): what waits is due anew.
export function presentAgain() {
  clearTimeout(presentTimer);
  presentTimer = 0;
  presentSoon();
}

function animate() {
  animationFrame = 0;
  presentDue();
  if (somethingWaits()) presentSoon();
}

// The run ends (end()) once everything the machine sent before its end is shown.
export function endWhenShown(end) {
  ending = end;
  presentSoon();
  // A hidden page gets no animation frames: it still ends when the sound reaches the end.
  const poll = setInterval(() => {
    if (ending) presentDue();
    else clearInterval(poll);
  }, kEndPollMs);
}

// Another run starts with nothing waiting.
export function clearSchedule() {
  pending.length = 0;
}
