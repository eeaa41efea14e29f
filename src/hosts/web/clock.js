// The run's clock: the machine time being heard, which is when what the machine sent is
// shown (schedule.js). The sound's stream where it plays (less the delay to the ear), else
// the wall clock; the machine's time 0 is heard kStartDelaySeconds after the start.
import {kChipRate} from './constants.js';
import {soundContext} from './sound.js';
import {state} from './state.js';

const kNanosPerMs = 1e6;
const kNanosPerSecond = 1e9;
// The machine's time 0 is heard this long after the start, so that the machine is ahead
// of the sound from its first sample on.
const kStartDelaySeconds = 0.1;

let audioStart = 0;
let wallStart = 0;

// What is heard lags what the context plays by its own delay and the output's (tens of
// milliseconds here, a wireless headset's more): the picture waits for it too.
function outputDelaySeconds(audio) {
  return (audio.baseLatency || 0) + (audio.outputLatency || 0);
}

export function heardNanos() {
  if (state.phase !== 'running' && state.phase !== 'ended') return 0;
  const audio = soundContext();
  if (audio) {
    state.outputDelayMs = outputDelaySeconds(audio) * 1000;
    return (audio.currentTime - audioStart - outputDelaySeconds(audio)) * kNanosPerSecond;
  }
  return (performance.now() - wallStart) * kNanosPerMs;
}

// The run's time 0 set, a little ahead; with sound, the context's sample pair that is
// heard as machine time 0 (where the worklet begins), else null.
export function startClock() {
  wallStart = performance.now() + kStartDelaySeconds * 1000;
  const audio = soundContext();
  if (!audio) return null;
  audioStart = audio.currentTime + kStartDelaySeconds;
  return Math.round(audioStart * kChipRate);
}

// The clock as the machine's worker keeps it (machine_worker.js): the sound's sample pair
// now, or, without sound, the wall clock's time 0.
export function machineClock() {
  if (!soundContext()) return {wallStart: performance.timeOrigin + wallStart};
  return {pair: -Math.round(kStartDelaySeconds * kChipRate),
          at: performance.timeOrigin + performance.now()};
}
