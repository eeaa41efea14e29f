// The run's clock: the machine time being heard, which is when what the machine sent is
// shown (schedule.js). The sound's stream where it plays (less the delay to the ear), else
// the wall clock; the machine's time 0 is heard kSoundLeadSeconds after the start. A sound
// that joins later takes the clock over where the wall clock has it, so that the picture
// goes on without a jump and the sound plays in step with it.
import {kChipRate} from './constants.js';
import {state} from './state.js';

const kNanosPerMs = 1e6;
const kNanosPerSecond = 1e9;
const kMsPerSecond = 1000;
// The sound begins this far ahead of the machine time heard (at the start, its time 0), so
// that the machine is ahead of the sound from its first sample on.
const kSoundLeadSeconds = 0.1;

let audio = null;  // the context whose stream is the clock, or null: the wall clock
let audioStart = 0;
let wallStart = 0;

const now = () => performance.timeOrigin + performance.now();  // the same in every thread

// What is heard lags what the context plays by its own delay and the output's (tens of
// milliseconds here, a wireless headset's more): the picture waits for it too.
function outputDelaySeconds(context) {
  return (context.baseLatency || 0) + (context.outputLatency || 0);
}

export function heardNanos() {
  if (state.phase !== 'running' && state.phase !== 'ended') return 0;
  if (audio) {
    state.outputDelayMs = outputDelaySeconds(audio) * kMsPerSecond;
    return (audio.currentTime - audioStart - outputDelaySeconds(audio)) * kNanosPerSecond;
  }
  return (performance.now() - wallStart) * kNanosPerMs;
}

// The context's sample pair that plays machine time 0.
const basePair = () => Math.round(audioStart * kChipRate);
// The machine's sample pair that the context plays now.
const pairPlaying = () => Math.round(audio.currentTime * kChipRate) - basePair();

// The run's time 0 set, a little ahead, on the context's stream (null: on the wall clock).
// The context's sample pair where the worklet begins, and the clock as the machine's worker
// keeps it (machine_worker.js): the sound's sample pair now, or the wall clock's time 0.
export function startClock(context) {
  wallStart = performance.now() + kSoundLeadSeconds * kMsPerSecond;
  audio = context;
  if (!audio) return {base: null, clock: {wallStart: performance.timeOrigin + wallStart}};
  audioStart = audio.currentTime + kSoundLeadSeconds;
  return {base: basePair(), clock: {pair: pairPlaying(), at: now()}};
}

// The sound joins on the context's stream, whose clock goes on from the wall clock's
// machine time now: the context's sample pair of machine time 0, the machine's sample pair
// the worklet plays from (kSoundLeadSeconds ahead of the one playing now), and the clock
// for the machine's worker.
export function joinClock(context) {
  const heardSeconds = (performance.now() - wallStart) / kMsPerSecond;
  audio = context;
  audioStart = audio.currentTime - outputDelaySeconds(audio) - heardSeconds;
  const playing = pairPlaying();
  return {base: basePair(), from: playing + Math.round(kSoundLeadSeconds * kChipRate),
          clock: {pair: playing, at: now()}};
}
