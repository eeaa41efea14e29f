// A run whose sound did not start in time plays on the wall clock: a note says so for a
// while, the sound button (in the controls) tries again in its click, which is a user
// activation, and the sound joins the run as soon as it plays, in step with the picture
// (clock.js), from the machine's sample pair it begins at on exact.
import {soundNote, soundButton} from './elements.js';
import {state} from './state.js';
import {startSound, connectSound, soundPlays, soundCanStart} from './sound.js';
import {joinClock} from './clock.js';
import {tellMachine} from './machine.js';
import {layOut} from './layout.js';

const kWaitingNote = 'no sound yet: the browser\'s audio has not started; the intro plays ' +
                     'on, and the sound joins when it starts';
const kFailedNote = 'no sound: the browser\'s audio did not start; the intro plays on ' +
                    'without it';
const kRetryNote = 'the sound button tries again';
// How long the note stays up, so that the silence is not taken for the intro's own.
const kSoundNoteMs = 6000;

let noteTimer = 0;

// The note is a live region that is always there, so that a screen reader tells each thing
// it says; empty, it shows nothing.
function say(text) {
  soundNote.textContent = soundCanStart() ? `${text}; ${kRetryNote}` : text;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(unsay, kSoundNoteMs);
}

function unsay() {
  clearTimeout(noteTimer);
  soundNote.textContent = '';
}

function showButton(shown) {
  if (soundButton.hidden === !shown) return;
  soundButton.hidden = !shown;
  layOut();  // the controls' width changed
}

// The sound plays: it joins the run on show.
function join(context) {
  const {port1, port2} = new MessageChannel();
  state.soundJoinedPair = joinClock(context);
  connectSound(port1, state.soundJoinedPair);
  tellMachine({kind: 'sound', soundPort: port2, from: state.soundJoinedPair}, [port2]);
  unsay();
  showButton(false);
}

// Waits for a start of the sound (startSound's promise) in the run under way.
function awaitSound(sound) {
  const run = state.runs;
  const current = () => state.runs === run && state.phase === 'running' && !soundPlays();
  sound.then((context) => {
    if (state.runs === run && state.phase === 'running') join(context);
  }, () => {
    if (current()) say(kFailedNote);
  });
}

// The run started without sound: sound (startSound's promise) may still come.
export function playWithoutSound(sound) {
  say(state.soundError ? kFailedNote : kWaitingNote);
  showButton(soundCanStart());
  awaitSound(sound);
}

// The sound button: another start, in its click.
export function startSoundAgain() {
  if (state.phase !== 'running' || soundPlays()) return;
  say(kWaitingNote);
  awaitSound(startSound());
}

// Another run starts with neither note nor button.
export function forgetLateSound() {
  unsay();
  showButton(false);
}
