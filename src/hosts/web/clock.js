// The run's clock: the machine time being heard, which is when what the machine sent is
// shown (schedule.js). The sound's stream where it plays (less the delay to the ear), else
// the wall clock; the machine's time 0 is heard kStartDelaySeconds after the start. The
// player (player.js) pauses it, plays it on and sets it to a moment: each change is a
// segment from a time of the stream on, told to the worklet (at a render quantum's start,
// so that both change at the same sample pair) or, without sound, to the machine's worker.
import {kChipRate} from './constants.js';
import {soundContext, changeSound} from './sound.js';
import {state} from './state.js';

const kNanosPerMs = 1e6;
const kNanosPerSecond = 1e9;
// The machine's time 0 is heard this long after the start, so that the machine is ahead
// of the sound from its first sample on.
const kStartDelaySeconds = 0.1;
// A pause or a play on takes effect this much after it is asked for: the sound before it
// may already be rendered.
const kChangeLeadSeconds = 0.03;
const kQuantumFrames = 128;  // the audio worklet's render quantum

// {at: seconds of the source, machine: nanoseconds heard then, pair, playing}, in order.
let segments = [];
let tellWorker = () => {};

// What is heard lags what the context plays by its own delay and the output's (tens of
// milliseconds here, a wireless headset's more): the picture waits for it too.
function outputDelaySeconds(audio) {
  return (audio.baseLatency || 0) + (audio.outputLatency || 0);
}

// The stream's time now, in seconds: the context's frames heard, or the wall clock.
function sourceSeconds() {
  const audio = soundContext();
  if (!audio) return performance.now() / 1000;
  state.outputDelayMs = outputDelaySeconds(audio) * 1000;
  return audio.currentTime - outputDelaySeconds(audio);
}

function heardAt(seconds) {
  let segment = null;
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
  const audio = soundContext();
  segments = segments.filter((s) => s.at < at);
  segments.push({at, machine, pair, playing});
  if (segments.length > 2) segments.splice(0, segments.length - 2);
  if (audio) {
    // The stream's seconds include the delay to the ear; the worklet's frames do not.
    const frame = Math.round((at + outputDelaySeconds(audio)) * kChipRate);
    changeSound({atFrame: frame, pair, playing});
  } else {
    tellWorker({wallStart: performance.timeOrigin + at * 1000 - machine / kNanosPerMs,
                machine, playing});
  }
}

// The first render quantum's start at least the lead from now, in the stream's seconds.
function changeTime() {
  const audio = soundContext();
  const earliest = sourceSeconds() + kChangeLeadSeconds;
  if (!audio) return earliest;
  const delay = outputDelaySeconds(audio);
  const frame = Math.ceil((earliest + delay) * kChipRate / kQuantumFrames) * kQuantumFrames;
  return frame / kChipRate - delay;
}

// The clock stops at the moment heard a little from now; where it is.
export function pauseClock() {
  const at = changeTime();
  const heard = heardAt(at);
  const last = segments.at(-1);
  if (!soundContext()) {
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
  const at = changeTime();
  const last = segments.at(-1);
  addSegment(at, last.machine, last.pair, true);
}

// A seek reached its moment: the clock stands there, or plays from it.
export function clockAt(moment, playing) {
  addSegment(sourceSeconds(), moment, pairOf(moment), false);
  if (playing) playClock();
}

// The run's time 0 set, a little ahead, and where the worker hears of the clock without
// sound (machine.js).
export function startClock(toWorker) {
  tellWorker = toWorker;
  segments = [];
  addSegment(sourceSeconds() + kStartDelaySeconds, 0, 0, true);
}

// The clock as the machine's worker starts with it (machine_worker.js): held at 0 until
// the worklet, or the wall clock's segment, says otherwise.
export function machineClock() {
  if (!soundContext()) return segments.at(-1) && {
    wallStart: performance.timeOrigin + segments.at(-1).at * 1000, machine: 0, playing: true};
  return {pair: 0, at: performance.timeOrigin + performance.now(), playing: false};
}

export {kNanosPerMs};
