// The run's clock: the machine time being heard, which is when what the machine sent is
// shown (schedule.js). The sound's stream where it plays (less the delay to the ear), else
// the wall clock; the machine's time 0 is heard kSoundLeadSeconds after the start. The
// player (player.js) pauses it, plays it on and sets it to a moment: each change is a
// segment from a time of the stream on, told to the worklet (at a render quantum's start,
// so that both change at the same sample pair) or, without sound, to the machine's worker.
// A sound that joins later takes the clock over where the wall clock has it, as one more
// segment, so that the picture goes on without a jump and the sound plays in step with it.
import {kChipRate} from './constants.js';
import {changeSound} from './sound.js';
import {state} from './state.js';

const kNanosPerMs = 1e6;
const kMsPerSecond = 1000;
const kNanosPerSecond = 1e9;
// The sound begins this far ahead of the machine time heard (at the start, its time 0), so
// that the machine is ahead of the sound from its first sample on.
const kSoundLeadSeconds = 0.1;
// A pause or a play on takes effect this much after it is asked for: the sound before it
// may already be rendered.
const kChangeLeadSeconds = 0.03;
const kQuantumFrames = 128;  // the audio worklet's render quantum

let audio = null;  // the context whose stream is the clock, or null: the wall clock
// {at: seconds of the source, machine: nanoseconds heard then, pair, playing}, in order.
let segments = [];
let tellWorker = () => {};

const now = () => performance.timeOrigin + performance.now();  // the same in every thread

// What is heard lags what the context plays by its own delay and the output's (tens of
// milliseconds here, a wireless headset's more): the picture waits for it too.
function outputDelaySeconds(context) {
  return (context.baseLatency || 0) + (context.outputLatency || 0);
}

const wallSeconds = () => performance.now() / kMsPerSecond;
// The stream's time now, in seconds: the context's frames played, or the wall clock.
const streamSeconds = () => (audio ? audio.currentTime : wallSeconds());

// The stream's time heard now, in seconds: the context's frames heard, or the wall clock.
function sourceSeconds() {
  if (!audio) return wallSeconds();
  state.outputDelayMs = outputDelaySeconds(audio) * kMsPerSecond;
  return audio.currentTime - outputDelaySeconds(audio);
}

// Before the first segment, its line back (the run's start: below 0, as the time before
// machine time 0 is).
function heardAt(seconds) {
  let segment = segments[0];
  for (const s of segments) if (s.at <= seconds) segment = s;
  if (!segment) return 0;
  return segment.playing ? segment.machine + (seconds - segment.at) * kNanosPerSecond
                         : segment.machine;
}

export function heardNanos() {
  if (state.phase !== 'running' && state.phase !== 'ended') return 0;
  return heardAt(sourceSeconds());
}

// Whether the clock runs (the last change asked for).
export const clockPlaying = () => segments.length === 0 || segments.at(-1).playing;

const pairOf = (nanos) => Math.ceil(nanos * kChipRate / kNanosPerSecond - 1e-6);

function addSegment(at, machine, pair, playing) {
  segments = segments.filter((s) => s.at < at);
  segments.push({at, machine, pair, playing});
  if (segments.length > 2) segments.splice(0, segments.length - 2);
  if (audio) {
    // The frame heard at `at`, which the context plays the output delay before.
    changeSound({atFrame: Math.round(at * kChipRate), pair, playing});
  } else {
    tellWorker({wallStart: performance.timeOrigin + at * kMsPerSecond - machine / kNanosPerMs,
                machine, playing});
  }
}

// The first render quantum's start at least `lead` ahead of the one played now, in the
// stream's seconds: heard the output delay later.
function changeTime(lead = kChangeLeadSeconds) {
  const earliest = streamSeconds() + lead;
  if (!audio) return earliest;
  return Math.ceil(earliest * kChipRate / kQuantumFrames) * kQuantumFrames / kChipRate;
}

// A pause or a play on takes effect a little from now, and never before the latest change
// (the run's start, a seek's play on, each a little ahead too): a pause just after the start
// stands at the run's first moment, not before it.
function nextChangeTime() {
  return Math.max(changeTime(), segments.at(-1)?.at ?? -Infinity);
}

// The clock stops at the moment heard a little from now; where it is.
export function pauseClock() {
  const at = nextChangeTime();
  const heard = heardAt(at);
  const last = segments.at(-1);
  if (!audio) {
    addSegment(at, heard, 0, false);
    return heard;
  }
  // In whole sample pairs from the segment's own, as the worklet counts them.
  const pair = last.playing ? last.pair + Math.round((at - last.at) * kChipRate) : last.pair;
  const machine = last.machine + (pair - last.pair) * kNanosPerSecond / kChipRate;
  addSegment(at, machine, pair, false);
  return machine;
}

// The clock runs on from where it stands, a little from now.
export function playClock() {
  const at = nextChangeTime();
  const last = segments.at(-1);
  addSegment(at, last.machine, last.pair, true);
}

// A seek reached its moment: the clock stands there, or plays from it.
export function clockAt(moment, playing) {
  addSegment(sourceSeconds(), moment, pairOf(moment), false);
  if (playing) playClock();
}

// The run's time 0 set, a little ahead, on the context's stream (null: on the wall clock),
// and where the worker hears of the clock without sound (machine.js). The clock as the
// machine's worker starts with it (machine_worker.js): with sound, held at 0 until the
// worklet says otherwise; else the wall clock's segment.
export function startClock(context, toWorker) {
  audio = context;
  tellWorker = toWorker;
  segments = [];
  addSegment(changeTime(kSoundLeadSeconds), 0, 0, true);
  if (!audio) {
    return {wallStart: performance.timeOrigin + segments[0].at * kMsPerSecond, machine: 0,
            playing: true};
  }
  return {pair: 0, at: now(), playing: false};
}

// The sound joins on the context's stream: the segments so far move onto it, and one more
// begins kSoundLeadSeconds from now, at a render quantum's start, where the wall clock has
// the machine then; the changes asked for after it follow on the worklet. The machine's
// sample pair the worklet begins at.
export function joinClock(context) {
  const shift = context.currentTime - outputDelaySeconds(context) - wallSeconds();
  segments = segments.map((s) => ({...s, at: s.at + shift}));
  audio = context;
  const at = changeTime(kSoundLeadSeconds);
  const later = segments.filter((s) => s.at >= at);
  const playing = segments.filter((s) => s.at < at).at(-1)?.playing ?? true;
  const from = pairOf(heardAt(at));
  addSegment(at, from * kNanosPerSecond / kChipRate, from, playing);
  for (const s of later) addSegment(s.at, s.machine, pairOf(s.machine), s.playing);
  return from;
}

export {kNanosPerMs};
