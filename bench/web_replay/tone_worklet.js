// A tone, the sound floor of the page's bench: a sine on both channels, computed in the
// audio thread as the page's worklet plays its samples.
const kToneHz = 440;
const kLevel = 0.1;

class Tone extends AudioWorkletProcessor {
  constructor() {
    super();
    this.phase = 0;
  }

  process(inputs, [[left, right]]) {
    const step = 2 * Math.PI * kToneHz / sampleRate;
    for (let i = 0; i < left.length; ++i) {
      left[i] = right[i] = kLevel * Math.sin(this.phase);
      this.phase += step;
    }
    this.phase %= 2 * Math.PI;
    return true;
  }
}
registerProcessor('tone', Tone);
