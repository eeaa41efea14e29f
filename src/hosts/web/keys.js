// Keys: while the intro runs, the PC's keyboard (scan codes and BIOS characters, Ctrl-Break
// on Escape and Ctrl+C); before, a key that browsers count as a user activation starts it
// when let go; F11, Alt+Enter and F12 are the page's own, and Pause (and while paused the
// step and seek keys) the player's (player.js). The browser's own keys stay the
// browser's.
import {kScanCodes, kShiftScanCodes} from './constants.js';
import {pressKey, pressShiftKey, releaseKey, pressBreak} from './machine.js';
import {startOnActivation, askForActivation} from './run.js';
import {toggleFullscreen} from './fullscreen.js';
import {saveScreenshot} from './png.js';
import {state} from './state.js';
import {playerKey} from './player.js';

const kScanBreak = kScanCodes.Pause;  // Ctrl+Break's code
const kNamedCharacters = {Enter: 0x0d, NumpadEnter: 0x0d, Backspace: 0x08, Tab: 0x09, Escape: 0x1b};

function character(event) {
  if (event.altKey) return 0;
  const key = event.key;
  if (event.ctrlKey) {
    if (/^[a-z]$/i.test(key)) return key.toLowerCase().charCodeAt(0) - 0x60;
    return key === 'Enter' ? 0x0a : 0;
  }
  if (event.code in kNamedCharacters) return kNamedCharacters[event.code];
  return key.length === 1 && key.charCodeAt(0) < 0x80 ? key.charCodeAt(0) : 0;
}

const isBreak = (event) =>
  event.code === 'Escape' || (event.ctrlKey && (event.code === 'KeyC' || event.code === 'Pause'));
const isPageKey = (event) =>
  event.code === 'F11' || event.code === 'F12' ||
  (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'));
// The browser's own keys (reload, back, focus, its shortcuts) stay the browser's: the
// machine sees them too, but their default is kept.
const isBrowserKey = (event) =>
  !isBreak(event) && (event.code === 'Tab' || /^F([1-9]|10)$/.test(event.code) ||
                      event.altKey || event.ctrlKey || event.metaKey);
// Keys that browsers count as a user activation: not Escape, not a modifier or lock key.
const keyActivates = (event) =>
  !(event.code in kShiftScanCodes) && event.code !== 'Escape' && !isBrowserKey(event) &&
  !isPageKey(event);

function pageKey(event) {
  if (event.repeat) return;
  if (event.code === 'F12') saveScreenshot();
  else toggleFullscreen();
}

// Keys held down, released when the page loses the focus (their key-up goes elsewhere).
const held = new Set();

const isButton = (target) => target instanceof HTMLButtonElement;
// Enter and Space on a focused control are the control's.
const pressesButton = (event) =>
  isButton(event.target) && ['Enter', 'NumpadEnter', 'Space'].includes(event.code);

export function keyDown(event) {
  if (isPageKey(event)) {
    event.preventDefault();
    pageKey(event);
    return;
  }
  if (pressesButton(event)) return;
  if (!isBreak(event) && playerKey(event)) {
    event.preventDefault();
    return;
  }
  if (state.phase !== 'running') {
    // The intro starts when the key is let go (see keyUp); in a frame, no key of the
    // intro's scrolls the page around it.
    const ours =
        state.phase === 'ready' ? keyActivates(event) : state.framed && !isBrowserKey(event);
    if (ours && !isButton(event.target)) event.preventDefault();
    return;
  }
  const shift = kShiftScanCodes[event.code];
  const scan = kScanCodes[event.code];
  // A held key repeats as the PC's keyboard repeats it, in the machine; the browser's
  // repeat is the user's setting, not input.
  if (event.repeat) {
    if (!isBrowserKey(event)) event.preventDefault();
    return;
  }
  if (isBreak(event)) {
    pressBreak(scan === undefined ? kScanBreak : scan);
  } else if (shift !== undefined) {
    pressShiftKey(shift);
    held.add(shift);
  } else if (scan !== undefined) {
    pressKey(scan, character(event));
    held.add(scan);
  } else {
    return;
  }
  if (!isBrowserKey(event)) event.preventDefault();
}

export function keyUp(event) {
  if (state.phase === 'ready') {
    if (isButton(event.target) || isPageKey(event) || isBrowserKey(event)) return;
    if (keyActivates(event)) startOnActivation();
    else askForActivation();
    return;
  }
  if (state.phase !== 'running' || isPageKey(event) || pressesButton(event)) return;
  const scan = kShiftScanCodes[event.code] ?? kScanCodes[event.code];
  if (!held.has(scan)) return;
  releaseKey(scan);
  held.delete(scan);
}

export function releaseAll() {
  if (state.phase === 'running') for (const scan of held) releaseKey(scan);
  held.clear();
}

// Ends at once on the Ctrl-Break path, as a second Ctrl-Break does (the end button).
export function endAtOnce() {
  if (state.phase !== 'running') return;
  pressBreak(kScanBreak);
  pressBreak(kScanBreak);
}

// Another run starts with no key held.
export function forgetHeldKeys() {
  held.clear();
}
