// The page's sound: the chip's samples, rendered by the machine ahead of time, played at
// the audio context frame that their machine time falls on. The context runs at the
// chip's own rate, so while it plays the machine's sample pair p is context frame p + base;
// the page's player changes that at a render quantum's start it names (clock.js): plays
// from a pair, or holds one (paused), the sound fading out and in over kRampPairs. A sound
// that joins a run under way begins at sample pair `from`, whatever was before it not
// missed by anyone. The samples come from the machine's worker through a port of their
// own, and the worklet tells the worker through it, this often, which sample pair is
// playing: the machine's clock.
// Each report wakes the worker, which costs more than the report: the worker runs on by
// the wall clock between them (machine_worker.js), which keeps to the sound's clock within
// a sample pair or two over a report's time: ten a second keep it close.
const kClockReportPairs = Math.round(@TOVEL_CHIP_RATE@ / 10);  // 100 ms
const kReportPairs = Math.round(@TOVEL_CHIP_RATE@ / 4);  // a quarter of a second
// Every whole block of this many sample pairs played is reported with a 32-bit FNV-1a
// hash of its samples, so that a test can compare them with the native program's
// (hosts/web/page.h).
const kBlockPairs = @TOVEL_SOUND_BLOCK_PAIRS@;
const kRampPairs = Math.round(@TOVEL_CHIP_RATE@ / 200);  // 5 ms
const kFnvBasis = 2166136261;
const kFnvPrime = 16777619;

const kSampleScale = 1 / 32768;  // a power of two: the same floats as a division
const kByteMask = 0xff;
const kBitsPerByte = 8;

// The hash on a 16-bit sample's two bytes, the low one first.
function hashSample(hash, sample) {
  hash = Math.imul(hash ^ (sample & kByteMask), kFnvPrime);
  return Math.imul(hash ^ ((sample >> kBitsPerByte) & kByteMask), kFnvPrime);
}

class TovelSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.base = null;
    this.from = 0;  // the first sample pair that it must play
    this.pieces = [];  // {firstPair, samples: Int16Array of interleaved stereo}
    // jumps: render quanta whose frame was not the one after the last (a loaded audio
    // thread may render a frame twice and skip the next).
    this.stats = {played: 0, missing: 0, late: 0, jumps: 0, peak: 0, windowPeak: 0, windowEnd: 0};
    this.nextPair = null;
    this.block = {index: -1, hash: kFnvBasis, played: 0};
    this.blocks = [];  // [index, hash] of whole blocks not yet reported
    this.machinePort = null;
    this.clockReportAt = -Infinity;
    this.changes = [];  // {atFrame, pair, playing}, in order
    this.playing = true;
    this.heldPair = 0;
    this.fadeOut = 0;  // pairs of the fade out still to play after heldPair
    // Pairs played of the fade in, up to kRampPairs; the run's start does not fade. The
    // block hashes are of the samples before the fade, as before the page's volume.
    this.fadeIn = kRampPairs;
    this.port.onmessage = (event) => {
      const {change, machinePort, from} = event.data;
      if (change) {
        this.changes.push(change);
        return;
      }
      this.from = from ?? 0;
      this.machinePort = machinePort;
      machinePort.onmessage = (message) => {
        // A seek: what was sent is the run before's.
        if (message.data.flush) this.pieces.length = 0;
        else this.pieces.push(message.data);
      };
    };
  }

  // The player's changes due by this render quantum: its base, or the pair it holds.
  applyChanges() {
    let changed = false;
    while (this.changes.length && this.changes[0].atFrame <= currentFrame) {
      const {atFrame, pair, playing} = this.changes.shift();
      changed = true;
      const position = this.playing ? currentFrame - this.base : this.heldPair;
      if (this.base !== null && pair !== position) this.block.index = -1;  // a seek: anew
      if (playing) {
        this.base = atFrame - pair;
        if (!this.playing) this.fadeIn = 0;
        this.nextPair = null;
      } else {
        // Playing, what follows the pair held fades out; paused already, nothing sounds.
        this.fadeOut = this.playing && this.base !== null ? kRampPairs : 0;
        this.heldPair = pair;
      }
      this.playing = playing;
    }
    if (changed) this.machinePort?.postMessage({pair: this.playing ? currentFrame - this.base :
                                                 this.heldPair, playing: this.playing});
  }

  // Paused: the pairs after the one held fade out once; machine time stands still.
  processHeld(left, right) {
    left.fill(0);
    right.fill(0);
    const piece = this.pieces.find((p) => p.firstPair + p.samples.length / 2 > this.heldPair &&
                                          p.firstPair <= this.heldPair);
    if (!piece) {
      this.fadeOut = 0;
      return;
    }
    const first = kRampPairs - this.fadeOut;
    for (let i = 0; i < left.length && this.fadeOut > 0; ++i, --this.fadeOut) {
      const at = (this.heldPair + first + i - piece.firstPair) * 2;
      if (at + 1 >= piece.samples.length) break;
      const gain = this.fadeOut / kRampPairs / 32768;
      left[i] = piece.samples[at] * gain;
      right[i] = piece.samples[at + 1] * gain;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    this.applyChanges();
    if (this.base === null) return true;
    if (!this.playing) {
      this.processHeld(left, right);
      return true;
    }
    const stats = this.stats;
    const pieces = this.pieces;
    let pair = currentFrame - this.base;
    const fadeFrom = this.fadeIn < kRampPairs ? 0 : left.length;
    if (this.nextPair !== null && pair !== this.nextPair) {
      ++stats.jumps;
      this.block.played = -Infinity;  // what it plays is not the block's sequence
    }
    if (pair >= this.clockReportAt || pair < this.clockReportAt - kClockReportPairs) {
      this.machinePort.postMessage({pair, playing: true});
      this.clockReportAt = pair + kClockReportPairs;
    }
    for (let i = 0; i < left.length;) {
      while (pieces.length && pieces[0].firstPair + pieces[0].samples.length / 2 <= pair) {
        const over = pieces.shift();
        const end = over.firstPair + over.samples.length / 2;
        if (!over.started) stats.late += Math.max(0, end - Math.max(over.firstPair, this.from));
      }
      const piece = pieces[0];
      if (!piece || piece.firstPair > pair) {
        // Nothing for these sample pairs (yet): silence until the next piece starts.
        const until = piece ? Math.min(left.length, i + piece.firstPair - pair) : left.length;
        for (; i < until; ++i, ++pair) {
          left[i] = 0;
          right[i] = 0;
          if (pair >= this.from) stats.missing++;
        }
        continue;
      }
      piece.started = true;
      const samples = piece.samples;
      const count = Math.min(left.length - i, piece.firstPair + samples.length / 2 - pair);
      let peak = stats.windowPeak;
      let at = (pair - piece.firstPair) * 2;
      // One pass over the samples: each is read once, played, measured and hashed, in runs
      // that end at a block's end.
      for (const end = i + count; i < end;) {
        this.startBlock(pair);
        const block = this.block;
        const until = Math.min(end, i + (block.index + 1) * kBlockPairs - pair);
        block.played += until - i;
        let hash = block.hash;
        for (; i < until; ++i, ++pair, at += 2) {
          const l = samples[at];
          const r = samples[at + 1];
          left[i] = l * kSampleScale;
          right[i] = r * kSampleScale;
          const loudest = Math.max(Math.abs(l), Math.abs(r));
          if (loudest > peak) peak = loudest;
          hash = hashSample(hashSample(hash, l), r);
        }
        block.hash = hash;
        if (pair % kBlockPairs === 0) this.endBlock();
      }
      stats.windowPeak = peak;
      stats.played += count;
    }
    // Playing on: the first pairs fade in, and their block is not the run's sequence.
    for (let i = fadeFrom; i < left.length && this.fadeIn < kRampPairs; ++i, ++this.fadeIn) {
      left[i] *= this.fadeIn / kRampPairs;
      right[i] *= this.fadeIn / kRampPairs;
    }
    this.nextPair = pair;
    if (pair >= stats.windowEnd) {
      stats.peak = Math.max(stats.peak, stats.windowPeak);
      // The context's frame with the pair, for a test that what plays is what is shown.
      this.port.postMessage({pair, frame: currentFrame + left.length, ...stats,
                             blocks: this.blocks});
      this.blocks = [];
      stats.windowPeak = 0;
      stats.windowEnd = pair + kReportPairs;
    }
    return true;
  }

  startBlock(pair) {
    const index = Math.floor(pair / kBlockPairs);
    if (index === this.block.index) return;
    this.block = {index, hash: kFnvBasis, played: 0};
  }

  // The block's last pair played: a whole block played in sequence is reported.
  endBlock() {
    const block = this.block;
    if (block.played === kBlockPairs) this.blocks.push([block.index, block.hash >>> 0]);
    this.block = {index: block.index + 1, hash: kFnvBasis, played: 0};
  }
}

registerProcessor('tovel-sound', TovelSound);
