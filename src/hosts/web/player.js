// The page's player: play and pause, the timeline with the scenes' marks and the time, a
// seek by it or by keys, a frame step while paused, the volume (remembered for the next
// visit), a link to the moment on show and the keys' help. Every seek is the machine's:
// it runs again from power-on to the moment (the program's player), so the moment is
// exact; the clock stands while it does (clock.js), and the schedule drops what came of
// the run before.
import {playButton, timeline, timeLabel, sceneMarks, stepBackButton, stepForwardButton,
        volumeSlider, muteButton, linkButton, helpButton, keysHelp, controls}
  from './elements.js';
import {state} from './state.js';
import {heardNanos, pauseClock, playClock, clockAt} from './clock.js';
import {clearSchedule, presentAgain} from './schedule.js';
import {dropTaken, showNoFrame} from './drawing.js';
import {seekMachine, stepMachine, lookAheadTo, inputUntil} from './machine.js';
import {setGain} from './sound.js';
import {momentOfHash, hashOfMoment, linkMoment} from './moment_link.js';

const kNanosPerSecond = 1e9;
const kSeekStepNanos = 5 * kNanosPerSecond;  // as the window's Right and Left
const kSceneRestartGraceNanos = kNanosPerSecond;  // PageUp this near a start: the one before
const kTimeShownMs = 250;
const kVolumeKey = 'tovel.volume';
const kMutedKey = 'tovel.muted';
const kSliderKeys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp',
                     'PageDown'];

const seconds = (nanos) => (nanos / kNanosPerSecond).toFixed(2);

// The scene a moment is in: the last whose start is at or before it, so that a moment on a
// scene's very start is that scene's (the native player's rule, pc::SceneAt).
export function sceneAt(nanos) {
  let name = '';
  for (const scene of state.scenes) if (scene.time <= nanos && scene.name !== 'end') name = scene.name;
  return name;
}

const runLength = () => state.scenes.find((s) => s.name === 'end')?.time ?? 0;

// The moment on show: the one heard while playing, never before the one the run started at
// or a pause or a seek stood at last (the sound's clock may read a hair before it); else the
// one a pause or a seek stands at. Its time and its scene are what the player shows.
export const momentOnShow = () => (state.phase === 'running' && !state.seeking ?
    Math.max(state.shownMoment, heardNanos()) : state.shownMoment);

function showTime() {
  const now = momentOnShow();
  if (!state.dragging) timeline.value = String(Math.round(now / 1e6));
  const scene = sceneAt(now);
  timeLabel.textContent = `${seconds(now)} s${scene ? ', ' + scene : ''}`;
  timeline.setAttribute('aria-valuetext', timeLabel.textContent);
}

// What the player shows that moves as the run plays (the time, the timeline, what a save
// would take) is written this often while the player is in sight, and not at all while it
// is not (over the picture with the pointer resting, page.css; the page hidden): each
// write costs the browser a style and layout pass. It is written at once when it shows.
const movingParts = [showTime];
let movingShown = 0;  // the interval that writes them, while in sight
const playerInSight = () => !document.hidden && getComputedStyle(controls).opacity !== '0';
const showMovingParts = () => { for (const show of movingParts) show(); };

function showWhileInSight() {
  if (playerInSight()) {
    showMovingParts();
  } else {
    clearInterval(movingShown);
    movingShown = 0;
  }
}

function showIfInSight() {
  if (movingShown || !playerInSight()) return;
  showMovingParts();
  movingShown = setInterval(showWhileInSight, kTimeShownMs);
}

// One more part of the player that moves as the run plays, written as the time is.
export function showWhilePlaying(show) {
  movingParts.push(show);
  show();
}

// What can bring the player into sight: the page's classes (the pointer moved, the layout
// put the controls beside the picture), a focus in the controls, the page shown again.
function watchPlayerInSight() {
  new MutationObserver(showIfInSight).observe(document.body, {attributeFilter: ['class']});
  controls.addEventListener('focusin', showIfInSight);
  document.addEventListener('visibilitychange', showIfInSight);
  showIfInSight();
}

function showPlaying() {
  playButton.textContent = state.playing ? 'pause' : 'play';
  playButton.setAttribute('aria-pressed', String(!state.playing));
  stepBackButton.disabled = stepForwardButton.disabled = state.playing;
  document.body.classList.toggle('paused', !state.playing);
}

export function togglePause() {
  if (state.phase !== 'running') return;
  state.playing = !state.playing;
  if (!state.seeking) {
    if (state.playing) playClock();
    else state.shownMoment = pauseClock();
    presentAgain();
  }
  showPlaying();
}

// An exact seek to a machine time; it plays on or stays paused there.
export function seekTo(moment) {
  if (state.phase !== 'running') return;
  if (!state.seeking && state.playing) pauseClock();
  state.seeking = true;
  state.seekAskedMs = performance.now();
  seekMachine(Math.max(0, Math.round(moment)));
}

function step(frames) {
  if (state.phase !== 'running' || state.playing || state.seeking) return;
  state.seeking = true;
  state.seekAskedMs = performance.now();
  stepMachine(state.shownMoment, frames);
}

// The next scene's start, or this one's (the one before within a second of its start).
function sceneStart(next) {
  const now = state.shownMoment;
  const starts = state.scenes.filter((s) => s.name !== 'end').map((s) => s.time);
  if (next) return starts.find((t) => t > now);
  let start = 0;
  for (const t of starts) if (t + kSceneRestartGraceNanos <= now) start = t;
  return start;
}

// The player's keys, as the window's: Pause (and the media key) at any time; while paused
// the keys of a paused machine, which takes none. True where the key was the player's.
export function playerKey(event) {
  if (state.phase !== 'running') return false;
  if ((event.code === 'Pause' && !event.ctrlKey) || event.code === 'MediaPlayPause') {
    if (!event.repeat) togglePause();
    return true;
  }
  if (state.playing) return false;
  const now = state.shownMoment;
  const moves = {
    Period: () => step(1),
    Comma: () => step(-1),
    ArrowRight: () => seekTo(now + kSeekStepNanos),
    ArrowLeft: () => seekTo(now - kSeekStepNanos),
    PageDown: () => { const t = sceneStart(true); if (t !== undefined) seekTo(t); },
    PageUp: () => seekTo(sceneStart(false)),
    Home: () => seekTo(0),
  };
  if (!event.repeat) moves[event.code]?.();
  return !event.altKey && !event.ctrlKey && !event.metaKey;  // a paused machine takes none
}

// What the machine says of a seek: it started (what came before is the run before's), and
// it reached its moment, the frame there on its way.
export function onSeeking() {
  clearSchedule();
  dropTaken();
}

export function onArrived({moment, frame}) {
  state.seeking = false;
  state.seekMs = performance.now() - state.seekAskedMs;
  state.shownMoment = moment;
  state.momentFrame = frame;
  ++state.seeks;
  clockAt(moment, state.playing);
  if (frame < 0) showNoFrame();
  presentAgain();
  showTime();
}

// A scene starts in this run: where a held key moved it, the mark moves too.
export function onScene({time, name}) {
  const scene = state.scenes.find((s) => s.name === name);
  if (scene && scene.time !== time) {
    scene.time = time;
    showScenes();
  }
}

function showScenes() {
  const length = runLength();
  timeline.max = String(Math.round(length / 1e6));
  sceneMarks.replaceChildren(...state.scenes.filter((s) => s.name !== 'end').map((scene) => {
    const mark = document.createElement('span');
    mark.className = 'scene-mark';
    mark.title = scene.name;
    mark.style.left = `${length ? scene.time / length * 100 : 0}%`;
    return mark;
  }));
}

// What the run ahead found at load: the scenes and the run's length.
export function takeLookAhead(ahead) {
  state.scenes = ahead.scenes;
  showScenes();
}

// The moment on show and the input before it.
async function linkToMoment() {
  const moment = linkMoment(momentOnShow());
  const url = new URL(location.href);
  url.hash = hashOfMoment(moment, await inputUntil(moment));
  return url.href;
}

async function copyLink() {
  state.link = await linkToMoment();
  history.replaceState(null, '', state.link);
  try {
    await navigator.clipboard.writeText(state.link);
    linkButton.textContent = 'link copied';
  } catch {
    linkButton.textContent = 'link in the address';
  }
  setTimeout(() => { linkButton.textContent = 'link'; }, 2000);
}

function applyVolume() {
  setGain(state.muted ? 0 : state.volume);
  volumeSlider.value = String(Math.round(state.volume * 100));
  muteButton.textContent = state.muted ? 'unmute' : 'mute';
  muteButton.setAttribute('aria-pressed', String(state.muted));
  try {
    localStorage.setItem(kVolumeKey, String(state.volume));
    localStorage.setItem(kMutedKey, String(state.muted));
  } catch {
    // Storage refused (a private window, a frame's settings): remembered for this visit.
  }
}

function rememberedVolume() {
  try {
    const volume = Number(localStorage.getItem(kVolumeKey) ?? '1');
    state.volume = Number.isFinite(volume) ? Math.min(Math.max(volume, 0), 1) : 1;
    state.muted = localStorage.getItem(kMutedKey) === 'true';
  } catch {
    // as above
  }
}

// The run starts: at a moment (a link's), it seeks there first, and until it arrives a pause
// only says so, as during any seek; the clock then stands at the moment or plays from it.
export function startRun() {
  state.seeking = state.startAt > 0;
  state.seekAskedMs = performance.now();
  state.shownMoment = state.startAt;
}

// The run ended: a seek asked as it ended has no run to land in.
export function endRun() {
  state.seeking = false;
}

// Another run plays from the start, not paused.
export function forgetPlayer() {
  Object.assign(state, {playing: true, seeking: false, shownMoment: 0, startAt: 0,
                        startInput: ''});
  showPlaying();
}

export function startPlayer() {
  ({moment: state.startAt, input: state.startInput} = momentOfHash(location.hash));
  state.shownMoment = state.startAt;
  lookAheadTo(() => ({moment: state.startAt, input: state.startInput}));
  rememberedVolume();
  applyVolume();
  showPlaying();
  playButton.addEventListener('click', togglePause);
  stepBackButton.addEventListener('click', () => step(-1));
  stepForwardButton.addEventListener('click', () => step(1));
  timeline.addEventListener('input', () => {
    state.dragging = true;
    timeLabel.textContent = `${seconds(Number(timeline.value) * 1e6)} s`;
  });
  timeline.addEventListener('change', () => {
    state.dragging = false;
    seekTo(Number(timeline.value) * 1e6);
  });
  // A slider's own keys (arrows, Home, End, the pages) move it, not the machine.
  const sliderKeys = (event) => {
    if (kSliderKeys.includes(event.code)) event.stopPropagation();
  };
  timeline.addEventListener('keydown', sliderKeys);
  volumeSlider.addEventListener('input', () => {
    state.volume = Number(volumeSlider.value) / 100;
    state.muted = false;
    applyVolume();
  });
  volumeSlider.addEventListener('keydown', sliderKeys);
  muteButton.addEventListener('click', () => {
    state.muted = !state.muted;
    applyVolume();
  });
  linkButton.addEventListener('click', copyLink);
  helpButton.addEventListener('click', () => {
    if (keysHelp.open) keysHelp.close();
    else keysHelp.show();
  });
  watchPlayerInSight();
}
