// The screen the program left, after the end: as a PC's monitor goes on showing it once
// the program has exited, a text screen's cursor (and any blinking character) goes on
// blinking at the VGA's rate until another run. The machine sends the screen's looks over
// one blink cycle, each with the frame it first shows in; the first is the screen's own
// frame, shown at the end, and the others follow in turn by the page's clock.
import {kDotClockHz, kDotsPerFrame, kTextBlinkCycleFrames} from './constants.js';
import {showLook} from './drawing.js';
import {state} from './state.js';

const kFrameMs = 1000 * kDotsPerFrame / kDotClockHz;

let looks = [];  // {number, rgba}, by number
let timer = 0;

export function keepLook(number, rgba) {
  looks.push({number, rgba});
}

// The look at frame offset (0 .. kTextBlinkCycleFrames - 1) of the cycle, and where the
// next one starts.
function lookAt(offset) {
  const first = looks[0].number;
  let at = 0;
  while (at + 1 < looks.length && looks[at + 1].number - first <= offset) ++at;
  const next = at + 1 < looks.length ? looks[at + 1].number - first : kTextBlinkCycleFrames;
  return {look: looks[at], next};
}

// From now on, as frame looks[0].number and those after it.
export function blinkFinalScreen() {
  if (!looks.length) return;
  const first = looks[0].number;
  const start = performance.now();
  let shown = null;
  const step = () => {
    const frame = first + Math.floor((performance.now() - start) / kFrameMs);
    const offset = (frame - first) % kTextBlinkCycleFrames;
    const {look, next} = lookAt(offset);
    if (look !== shown) {
      showLook(look.rgba);
      state.frame = frame;
      shown = look;
    }
    const nextFrame = frame - offset + next;
    timer = setTimeout(step, Math.max(1, start + (nextFrame - first) * kFrameMs -
                                          performance.now()));
  };
  step();
}

// Another run starts with none.
export function forgetFinalScreen() {
  clearTimeout(timer);
  timer = 0;
  looks = [];
}
