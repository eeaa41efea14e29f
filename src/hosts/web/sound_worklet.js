// The page's sound: the chip's samples, rendered by the machine ahead of time, played at
// the audio context frame that their machine time falls on. The context runs at the
// chip's own rate, so the machine's sample pair p is context frame p + base; a sound that
// joins a run under way begins at sample pair `from`, whatever was before it not missed by
// anyone. The samples
// come from the machine's worker through a port of their own, and the worklet tells the
// worker through it, this often, which sample pair is playing: the machine's clock.
// Each report wakes the worker, which costs more than the report: the worker runs on by
// the wall clock between them (machine_worker.js), so a few dozen a second keep it close.
const kClockReportPairs = Math.round(@TOVEL_CHIP_RATE@ / 25);  // 40 ms
const kReportPairs = Math.round(@TOVEL_CHIP_RATE@ / 4);  // a quarter of a second
// Every whole block of this many sample pairs played is reported with a 32-bit FNV-1a
// hash of its samples, so that a test can compare them with the native program's
// (hosts/web/page.h).
const kBlockPairs = @TOVEL_SOUND_BLOCK_PAIRS@;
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
    this.port.onmessage = (event) => {
      const {base, machinePort, from} = event.data;
      this.base = base;
      this.from = from;
      this.machinePort = machinePort;
      machinePort.onmessage = (message) => this.pieces.push(message.data);
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.base === null) return true;
    const stats = this.stats;
    const pieces = this.pieces;
    let pair = currentFrame - this.base;
    if (this.nextPair !== null && pair !== this.nextPair) {
      ++stats.jumps;
      this.block.played = -Infinity;  // what it plays is not the block's sequence
    }
    if (pair >= this.clockReportAt) {
      this.machinePort.postMessage(pair);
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
      this.startBlock(pair);
      let peak = stats.windowPeak;
      for (let at = (pair - piece.firstPair) * 2, end = i + count; i < end; ++i, ++pair, at += 2) {
        const l = samples[at];
        const r = samples[at + 1];
        left[i] = l / 32768;
        right[i] = r / 32768;
        peak = Math.max(peak, l, -l, r, -r);
        this.hashPair(pair, l, r);
      }
      stats.windowPeak = peak;
      stats.played += count;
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

  hashPair(pair, left, right) {
    const block = this.block;
    block.hash = hashSample(hashSample(block.hash, left), right);
    ++block.played;
    if ((pair + 1) % kBlockPairs !== 0) return;
    if (block.played === kBlockPairs) this.blocks.push([block.index, block.hash >>> 0]);
    this.block = {index: block.index + 1, hash: kFnvBasis, played: 0};
  }
}

registerProcessor('tovel-sound', TovelSound);
