// A run of the intro: the prompt once the machine is ready, the start on a user activation
// (sound may start only in one), the end with its exit code said, another run on the same
// page, and the reason where the page cannot start.
import {prompt, endButton, againButton, flashNote, exitLine} from './elements.js';
import {kModeText, state, clearRunState} from './state.js';
import {text} from './screen_reader.js';
import {showMode, showPoster, dropTaken} from './drawing.js';
import {clearSchedule} from './schedule.js';
import {startSound, connectSound, closeSound, forgetSound} from './sound.js';
import {playWithoutSound, forgetLateSound} from './late_sound.js';
import {startClock} from './clock.js';
import {machineReady, tellMachine, loadMachine, endMachine} from './machine.js';
import {layOut} from './layout.js';
import {takeLookAhead} from './player.js';
import {withTimeout} from './timeout.js';

const kPrompt = 'click, tap or press a key to start';
const kNoActivationPrompt = 'tap, click or press Enter to start with sound';
// How long the start waits for the sound; a sound that comes later joins the run.
const kSoundStartMs = 1500;
const kExitBreak = 255;

// What the other parts of the page forget of a run before another one.
const anotherRunResets = [];
export function onAnotherRun(reset) {
  anotherRunResets.push(reset);
}

// The machine is loaded: its title picture behind the prompt, or where the address names a
// moment, that moment's frame.
export function ready({poster, ahead}) {
  takeLookAhead(ahead);
  const picture = state.startAt > 0 && ahead.frame ? ahead.frame : poster;
  if (picture) showPoster(picture);
  state.posterFrame = state.startAt > 0 && ahead.frame ? ahead.frameNumber : -1;
  state.phase = 'ready';
  state.readyMs = performance.now();
  prompt.textContent = kPrompt;
}

export function showLoadError(error) {
  state.phase = 'failed';
  state.loadError = error.message;
  prompt.hidden = false;
  prompt.classList.add('error');
  flashNote.hidden = true;
  prompt.textContent = `cannot start: ${error.message}`;
}

async function start() {
  state.phase = 'starting';
  ++state.runs;
  prompt.hidden = true;
  flashNote.hidden = true;
  showMode(kModeText);  // the poster goes
  const sound = startSound();
  const context = await withTimeout(sound, kSoundStartMs, 'starting the sound')
      .catch(() => null);
  const clock = startClock(context, (change) => tellMachine({kind: 'clock', clock: change}));
  const startAt = Math.round(state.startAt);
  if (context) {
    // The samples go from the machine's worker to the worklet directly, and the clock back.
    const {port1, port2} = new MessageChannel();
    connectSound(port1);
    tellMachine({kind: 'start', clock, soundPort: port2, startAt, input: state.startInput},
                [port2]);
    state.phase = 'running';
  } else {
    tellMachine({kind: 'start', clock, startAt, input: state.startInput});
    state.phase = 'running';
    playWithoutSound(sound);
  }
  endButton.hidden = false;
  document.body.classList.add('running');
  layOut();  // the controls are wider now
}

// Said where the start was asked for without an activation: what does start it.
export function askForActivation() {
  prompt.textContent = kNoActivationPrompt;
}

// Sound may start only in a user activation: a click, a touch's lift, a key other than
// Escape and the modifiers. Where the browser tells, it decides (a touch held long is no
// activation in some); anything else leaves the prompt up, saying what does start it.
function hasActivation() {
  return navigator.userActivation ? navigator.userActivation.isActive : true;
}

export function startOnActivation() {
  if (state.phase !== 'ready') return;
  if (hasActivation()) {
    start();
  } else {
    askForActivation();
  }
}

// What the end's line says of the exit code.
function exitWords(code, message) {
  if (code === 0) return 'the intro ran to its end: exit code 0';
  if (code === kExitBreak) return `ended by Ctrl-Break: exit code ${code}`;
  return `${message || 'ended'}: exit code ${code}`;
}

// The closing text stays; the exit code is said in a line (a live region, so that screen
// readers tell it) and goes to the document (for scripts and tests), and a fresh machine
// for the next run loads behind "play again".
export function finish(code, message) {
  state.phase = 'ended';
  state.exitCode = code;
  document.body.dataset.exitCode = code;
  exitLine.textContent = exitWords(code, message);
  showMode(kModeText);  // the canvas keeps the screen the program left
  if (message) text.write(new TextEncoder().encode(message + '\n'));
  endButton.hidden = true;
  document.body.classList.remove('running');
  forgetLateSound();
  layOut();
  closeSound();
  endMachine();
  loadMachine().then(({ahead}) => {
    takeLookAhead(ahead);
    againButton.hidden = false;
    flashNote.hidden = false;
  }, showLoadError);
}

// A second run on the same page: a new machine, so that it starts from the same state.
export function playAgain() {
  if (state.phase !== 'ended' || !machineReady()) return;
  againButton.hidden = true;
  forgetSound();
  clearSchedule();
  dropTaken();
  for (const reset of anotherRunResets) reset();
  clearRunState();
  delete document.body.dataset.exitCode;
  exitLine.textContent = '';
  text.clear();
  showMode(kModeText);
  start();
}
