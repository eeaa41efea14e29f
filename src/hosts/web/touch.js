// Touch: while the intro runs, a held touch is a held key (Space, the scroller's). A click
// or a lifted touch that starts the intro is the run's (run.js).
import {kScanCodes} from './constants.js';
import {pressKey, releaseKey} from './machine.js';
import {state} from './state.js';

const kScanSpace = kScanCodes.Space;

let touchHeld = false;

export function pointerDown(event) {
  if (state.phase === 'running' && event.pointerType === 'touch' && !touchHeld) {
    touchHeld = true;
    pressKey(kScanSpace, 0x20);
  }
}

export function pointerUp() {
  if (!touchHeld) return;
  touchHeld = false;
  if (state.phase === 'running') releaseKey(kScanSpace);
}

// Another run starts with no touch held.
export function forgetTouch() {
  touchHeld = false;
}
