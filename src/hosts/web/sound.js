// The sound: an AudioWorklet (sound_worklet.js) at the chip's rate, which plays the samples
// the machine's worker sends it straight, and whose stream is the run's clock (clock.js).
// Started in a user activation (the one that starts the run, or the sound button's), as
// browsers require for sound. A start may take long, or never come: the run does not wait
// for it beyond its time limit (run.js), and a start that comes later joins the run
// (late_sound.js).
import {kChipRate} from './constants.js';
import {state} from './state.js';
import {siteFiles} from './site_files.js';

// The audio device's buffer, about 21 ms: the browser's own sound threads wake half as
// often as at its 'interactive' latency (10 ms), and the picture waits for it as for the
// rest of the output delay.
const kSoundBufferPairs = 1024;
// The sound of a run that ended plays out before its context closes.
const kCloseSoundAfterMs = 1000;
// A context that has resumed may take a render quantum or two to move its clock.
const kRunningPollMs = 10;

let playing = null;  // {context, node, volume}: the sound that plays
let starting = null;  // {context, dropped, volume}: the start not yet done
let gain = 1;  // the player's volume, 0 when muted

export const soundPlays = () => playing !== null;
export const soundCanStart = () => typeof AudioContext !== 'undefined';

function report(event) {
  const {blocks, ...rest} = event.data;
  state.sound = rest;
  for (const [index, hash] of blocks) state.soundBlocks[index] = hash;
}

async function untilRunning(context, start) {
  while (context.currentTime === 0 && !start.dropped)
    await new Promise((resolve) => setTimeout(resolve, kRunningPollMs));
}

// A new start of the sound, made in a user activation; a start still under way is dropped.
// Resolves with the audio context once it plays, its worklet ready; rejects where the sound
// cannot start; stays pending while the context does not start.
export function startSound() {
  dropStart();
  ++state.soundStarts;
  let context;
  try {
    context = new AudioContext({sampleRate: kChipRate,
                                latencyHint: kSoundBufferPairs / kChipRate});
  } catch (error) {
    return Promise.reject(failure(error));
  }
  const start = {context, dropped: false};
  starting = start;
  const resumed = context.resume();
  return (async () => {
    await context.audioWorklet.addModule((await siteFiles()).worklet);
    const node = new AudioWorkletNode(context, 'tovel-sound',
                                      {numberOfInputs: 0, outputChannelCount: [2]});
    node.port.onmessage = report;
    start.volume = new GainNode(context, {gain});
    node.connect(start.volume).connect(context.destination);
    await resumed;
    await untilRunning(context, start);
    if (start.dropped) throw new Error('another start replaced it');
    starting = null;
    playing = {context, node, volume: start.volume};
    return context;
  })().catch((error) => {
    if (start.dropped) throw error;
    dropStart();
    throw failure(error);
  });
}

function failure(error) {
  state.soundError = String(error);
  console.warn(`tovel: no sound (${error}); the wall clock keeps time`);
  return error;
}

function dropStart() {
  if (!starting) return;
  starting.dropped = true;
  starting.context.close().catch(() => {});
  starting = null;
}

// The worklet plays what the machine sends it through machinePort, counting as missing only
// what it lacks from sample pair `from` on; where, the clock's changes say (changeSound).
export function connectSound(machinePort, from = 0) {
  playing.node.port.postMessage({machinePort, from}, [machinePort]);
}

// The clock's change (clock.js): from the context's frame atFrame on, the worklet plays
// from sample pair pair on, or holds it.
export function changeSound(change) {
  playing?.node.port.postMessage({change});
}

// The volume, after the worklet (its hashes are of the machine's samples).
export function setGain(value) {
  gain = value;
  const volume = (playing ?? starting)?.volume;
  if (volume) volume.gain.value = value;
}

// The run's sound plays out, and its context closes; a start under way is dropped.
export function closeSound() {
  dropStart();
  const finished = playing?.context;
  if (finished) setTimeout(() => finished.close(), kCloseSoundAfterMs);
}

// Another run opens its own.
export function forgetSound() {
  dropStart();
  playing = null;
}
