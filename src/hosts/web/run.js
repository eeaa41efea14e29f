// A run of the intro: the prompt once the machine is ready, the start on a user activation
// (sound may start only in one), the end with its exit code, another run on the same page,
// and the reason where the page cannot start.
import {prompt, endButton, againButton, flashNote, soundNote} from './elements.js';
import {kModeText, state, clearRunState} from './state.js';
import {text} from './screen_reader.js';
import {showMode, showPoster, dropTaken} from './drawing.js';
import {clearSchedule} from './schedule.js';
import {openSound, connectSound, closeSound, forgetSound} from './sound.js';
import {startClock, machineClock} from './clock.js';
import {machineReady, tellMachine, loadMachine, endMachine} from './machine.js';
import {layOut} from './layout.js';
import {takeLookAhead} from './player.js';

const kPrompt = 'click, tap or press a key to start';
const kNoActivationPrompt = 'tap, click or press Enter to start with sound';
// How long the note that the sound did not start stays up.
const kSoundNoteMs = 6000;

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
  const sound = await openSound();
  // Said for a while, so that the silence is not taken for the intro's own.
  soundNote.hidden = sound;
  if (!sound) setTimeout(() => { soundNote.hidden = true; }, kSoundNoteMs);
  startClock((clock) => tellMachine({kind: 'clock', clock}));
  const startAt = Math.round(state.startAt);
  if (sound) {
    // The samples go from the machine's worker to the worklet directly, and the clock back.
    const {port1, port2} = new MessageChannel();
    connectSound(port1);
    tellMachine({kind: 'start', clock: machineClock(), soundPort: port2, startAt}, [port2]);
  } else {
    tellMachine({kind: 'start', clock: machineClock(), startAt});
  }
  state.phase = 'running';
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

// The closing text stays; the exit code goes to the document (for scripts and tests), and
// a fresh machine for the next run loads behind "play again".
export function finish(code, message) {
  state.phase = 'ended';
  state.exitCode = code;
  document.body.dataset.exitCode = code;
  showMode(kModeText);  // the canvas keeps the screen the program left
  if (message) text.write(new TextEncoder().encode(message + '\n'));
  endButton.hidden = true;
  document.body.classList.remove('running');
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
  text.clear();
  showMode(kModeText);
  start();
}
