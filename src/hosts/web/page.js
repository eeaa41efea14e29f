// The page around the intro's machine, which runs in a worker (machine.js): this module
// wires the page's parts to the page's events and to what the machine sends, which is shown
// when the sound being heard reaches its machine time (schedule.js). The parts: the canvas
// (drawing.js) and the screen left blinking after the end (final_screen.js), the text
// screen for screen readers (screen_reader.js), the run's clock (clock.js) and sound
// (sound.js), the run itself (run.js), keys (keys.js), touch (touch.js), the screen's size
// (layout.js), fullscreen (fullscreen.js), screenshots (png.js), a sound that comes late
// (late_sound.js), the player (player.js) and its scenes saved as .gif (clip.js).
// window.tovel is the state that tests read, and the run's clock.
import {kChipRate, kSoundBlockPairs} from './constants.js';
import {stage, endButton, againButton, fullscreenButton, soundButton} from './elements.js';
import {state} from './state.js';
import {text} from './screen_reader.js';
import {showMode, takeFrame} from './drawing.js';
import {keepLook, blinkFinalScreen, forgetFinalScreen} from './final_screen.js';
import {later, presentSoon, somethingWaits, endWhenShown} from './schedule.js';
import {heardNanos} from './clock.js';
import {startSoundAgain} from './late_sound.js';
import {listenToMachine, loadMachine, timeRunUntil} from './machine.js';
import {ready, showLoadError, startOnActivation, finish, playAgain, onAnotherRun}
  from './run.js';
import {keyDown, keyUp, releaseAll, endAtOnce, forgetHeldKeys} from './keys.js';
import {pointerDown, pointerUp, forgetTouch} from './touch.js';
import {layOut, pointerMoved} from './layout.js';
import {toggleFullscreen} from './fullscreen.js';
import {startPlayer, onSeeking, onArrived, onScene, forgetPlayer} from './player.js';
import {startClips, onInputLog} from './clip.js';

// What the machine sends (page.cpp through machine_worker.js).
const fromMachine = {
  consoleWrite({time, bytes}) {
    // Written before a seek's moment, by its run from power-on: said before, or skipped.
    const spoken = time >= state.unspokenBefore;
    later(time, () => {
      if (state.firstTextMs === null) state.firstTextMs = performance.now();
      text.write(bytes, spoken);
    });
  },
  consoleClear({time}) {
    later(time, () => text.clear());
  },
  videoMode({time, mode}) {
    later(time, () => showMode(mode));
  },
  frame({time, number, rgba, changed}) {
    later(time, () => {
      state.frame = number;
      state.frameTime = time;
      takeFrame(rgba, changed);
    });
  },
  scene(message) {
    onScene(message);
  },
  seeking({moment}) {
    onSeeking();
    // The seek's run writes the text screen again from power-on.
    text.clear();
    state.unspokenBefore = moment;
  },
  arrived(message) {
    onArrived(message);
  },
  inputLog(message) {
    onInputLog(message);
  },
  finalLook({number, rgba}) {
    keepLook(number, rgba);
  },
  ended({code, message}) {
    endWhenShown(() => {
      finish(code, message);
      blinkFinalScreen();
    });
  },
};

function startPage() {
  layOut();
  pointerMoved();
  window.addEventListener('resize', layOut);
  window.addEventListener('pointermove', pointerMoved);
  window.addEventListener('pointerdown', pointerMoved);
  window.addEventListener('keydown', keyDown);
  window.addEventListener('keyup', keyUp);
  window.addEventListener('blur', releaseAll);
  // What came while the page was hidden and is not due yet.
  document.addEventListener('visibilitychange', () => {
    if (somethingWaits()) presentSoon();
  });
  stage.addEventListener('pointerdown', pointerDown);
  // A click or a lifted touch starts the intro; a touch's own click may come late or not at
  // all (a held touch).
  stage.addEventListener('click', startOnActivation);
  stage.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'mouse') startOnActivation();
  });
  window.addEventListener('pointerup', pointerUp);
  window.addEventListener('pointercancel', pointerUp);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  endButton.addEventListener('click', endAtOnce);
  soundButton.addEventListener('click', startSoundAgain);

  window.tovel = {
    state,
    text: () => text.lines(),
    heardNanos,
    sound: {chipRate: kChipRate, blockPairs: kSoundBlockPairs},
    timeRunUntil,
  };

  againButton.addEventListener('click', playAgain);
  onAnotherRun(forgetHeldKeys);
  onAnotherRun(forgetTouch);
  onAnotherRun(forgetPlayer);
  startPlayer();
  startClips();
  onAnotherRun(forgetFinalScreen);

  // In another site's frame: the page fills the frame (its size is the frame's) and keeps
  // its keys (their defaults, like Space's scrolling, would move the page around it).
  state.framed = window.self !== window.top;
  document.body.classList.toggle('framed', state.framed);
  // Only where the browser allows it (a frame needs allow="fullscreen").
  fullscreenButton.hidden = !document.fullscreenEnabled;
  listenToMachine(fromMachine, showLoadError);
  loadMachine().then(ready, showLoadError);
}

// Opened as a file, the page does not start (opened_as_file.js says why).
if (location.protocol !== 'file:') startPage();
