// The sound: an AudioWorklet (sound_worklet.js) at the chip's rate, which plays the samples
// the machine's worker sends it straight, and whose stream is the run's clock (clock.js).
// Made in the user's activation that starts the run, as browsers require for sound; where
// it does not start, the run goes on without it.
import {kChipRate} from './constants.js';
import {state} from './state.js';
import {withTimeout} from './timeout.js';

export const kWorkletFile = 'sound_worklet.js';
// How long the audio context may take to start running before the page goes without.
const kAudioStartMs = 1500;
// The audio device's buffer, about 21 ms: the browser's own sound threads wake half as
// often as at its 'interactive' latency (10 ms), and the picture waits for it as for the
// rest of the output delay.
const kSoundBufferPairs = 1024;
// The sound of a run that ended plays out before its context closes.
const kCloseSoundAfterMs = 1000;

let audio = null;
let soundNode = null;
let volumeNode = null;
let gain = 1;  // the player's volume, 0 when muted

// The run's audio context, null where it has none.
export const soundContext = () => audio;

// Made and resumed in the gesture that starts the intro, as browsers require for sound.
// Whether the sound plays.
export async function openSound() {
  let context = null;
  try {
    context = new AudioContext({sampleRate: kChipRate,
                                latencyHint: kSoundBufferPairs / kChipRate});
    const resumed = context.resume();
    const deadline = performance.now() + kAudioStartMs;
    const left = () => Math.max(0, deadline - performance.now());
    await withTimeout(context.audioWorklet.addModule(kWorkletFile), left(),
                      `loading ${kWorkletFile}`);
    soundNode = new AudioWorkletNode(context, 'tovel-sound',
                                     {numberOfInputs: 0, outputChannelCount: [2]});
    soundNode.port.onmessage = (event) => {
      const {blocks, ...report} = event.data;
      state.sound = report;
      for (const [index, hash] of blocks) state.soundBlocks[index] = hash;
    };
    volumeNode = new GainNode(context, {gain});
    soundNode.connect(volumeNode).connect(context.destination);
    await withTimeout(resumed, left(), 'starting the audio context');
    while (context.currentTime === 0 && performance.now() < deadline)
      await new Promise((resolve) => setTimeout(resolve, 10));
    if (context.currentTime === 0) throw new Error('the audio context does not run');
    audio = context;
    return true;
  } catch (error) {
    state.soundError = String(error);
    console.warn(`tovel: no sound (${error}); the wall clock keeps time`);
    soundNode = null;
    context?.close().catch(() => {});
    return false;
  }
}

// The worklet plays what the machine sends it through machinePort.
export function connectSound(machinePort) {
  soundNode.port.postMessage({machinePort}, [machinePort]);
}

// The clock's change (clock.js): from the context's frame atFrame on, the worklet plays
// from sample pair pair on, or holds it.
export function changeSound(change) {
  soundNode?.port.postMessage({change});
}

// The volume, after the worklet (its hashes are of the machine's samples).
export function setGain(value) {
  gain = value;
  if (volumeNode) volumeNode.gain.value = value;
}

// The run's sound plays out, and its context closes.
export function closeSound() {
  const finished = audio;
  if (finished) setTimeout(() => finished.close(), kCloseSoundAfterMs);
}

// Another run opens its own.
export function forgetSound() {
  audio = null;
  soundNode = null;
  volumeNode = null;
}
