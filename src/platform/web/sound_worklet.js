// The page's sound: the chip's samples, rendered by the machine ahead of time, played at
// the audio context frame that their machine time falls on. The context runs at the
// chip's own rate, so machine frame f is context frame f + base.
const kReportFrames = 12429;  // about a quarter of a second at 49,716 Hz
// Every whole block of this many machine frames played is reported with a 32-bit FNV-1a
// hash of its samples, so that a test can compare them with the native program's.
const kBlockFrames = 4096;
const kFnvBasis = 2166136261;
const kFnvPrime = 16777619;

function hashSample(hash, sample) {
  const value = sample & 0xffff;
  hash = Math.imul(hash ^ (value & 0xff), kFnvPrime);
  return Math.imul(hash ^ (value >>> 8), kFnvPrime);
}

class TovelSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.base = null;
    this.pieces = [];  // {firstFrame, samples: Int16Array of interleaved stereo}
    this.stats = {played: 0, missing: 0, late: 0, peak: 0, windowPeak: 0, windowEnd: 0};
    this.block = {index: -1, hash: kFnvBasis, played: 0};
    this.blocks = [];  // [index, hash] of whole blocks not yet reported
    this.port.onmessage = (event) => {
      const message = event.data;
      if ('base' in message) this.base = message.base;
      else this.pieces.push(message);
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.base === null) return true;
    const stats = this.stats;
    let frame = currentFrame - this.base;
    for (let i = 0; i < left.length; ++i, ++frame) {
      while (this.pieces.length) {
        const piece = this.pieces[0];
        const end = piece.firstFrame + piece.samples.length / 2;
        if (end > frame) break;
        if (!piece.started) stats.late += piece.samples.length / 2;
        this.pieces.shift();
      }
      const piece = this.pieces[0];
      if (piece && piece.firstFrame <= frame) {
        piece.started = true;
        const at = (frame - piece.firstFrame) * 2;
        const l = piece.samples[at];
        const r = piece.samples[at + 1];
        left[i] = l / 32768;
        if (right) right[i] = r / 32768;
        stats.played++;
        stats.windowPeak = Math.max(stats.windowPeak, Math.abs(l), Math.abs(r));
        this.hashFrame(frame, l, r);
      } else {
        left[i] = 0;
        if (right) right[i] = 0;
        if (frame >= 0) stats.missing++;
      }
    }
    if (frame >= stats.windowEnd) {
      stats.peak = Math.max(stats.peak, stats.windowPeak);
      this.port.postMessage({frame, ...stats, blocks: this.blocks});
      this.blocks = [];
      stats.windowPeak = 0;
      stats.windowEnd = frame + kReportFrames;
    }
    return true;
  }

  hashFrame(frame, left, right) {
    const block = this.block;
    const index = Math.floor(frame / kBlockFrames);
    if (index !== block.index) {
      block.index = index;
      block.hash = kFnvBasis;
      block.played = 0;
    }
    block.hash = hashSample(hashSample(block.hash, left), right);
    if (++block.played === kBlockFrames) this.blocks.push([index, block.hash >>> 0]);
  }
}

registerProcessor('tovel-sound', TovelSound);
