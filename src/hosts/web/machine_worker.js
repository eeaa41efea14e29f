// The intro's module in a worker of its own, so that the machine, and the sound it renders
// ahead, go on while the page's main thread is busy (its own drawing, a host page's scripts,
// a slow phone). The samples go straight to the sound worklet through a port of their own;
// the worklet tells the worker through it how far the sound has played, which is the
// machine's clock. Frames, text and the end go to the page (page.js) with their machine
// times; keys come from it. The page hands it the module's loader and the compiled module
// (site_files.js), so that it fetches nothing itself. A run that starts without sound plays
// on the wall clock, and the sound joins it later (the 'sound' message).
//
// The same script is the page's run ahead too (machine.js starts a second worker of it,
// which never runs the intro's main): a quiet run of the whole intro for the scenes' starts
// and a moment's frame, then the chip's sound of that run rendered a stretch at a time,
// unheard, whose states go to the page as plain bytes, for the machine's seeks forward.
'use strict';

const kChipRate = @TOVEL_CHIP_RATE@;  // sound/chip_renderer.h
const kNanosPerMs = 1e6;
const kMsPerSecond = 1000;
// Between two of the worklet's reports the clock runs on by the wall clock, but no further
// than this (a few of the worklet's reports): a sound thread that stalls holds the machine
// back with it.
const kLongestGuessMs = 250;
const kPosterBytes = @TOVEL_SCREEN_WIDTH@ * @TOVEL_SCREEN_HEIGHT@ * 4;  // RGBA
// Without sound, the latest samples are kept this long, for a sound that joins later: it
// begins a little ahead of the machine time heard, which the machine may have rendered.
const kKeptPairs = kChipRate;

const now = () => performance.timeOrigin + performance.now();  // the same in every thread

// {pair, at, playing}: the sound's sample pair at a time, told by the worklet; or
// {wallStart, machine, playing}: no sound, the wall clock, told by the page. Paused, the
// clock stands at its pair (or machine time).
let clock = null;
let soundPort = null;
let module = null;
// The run ahead: each lookAhead starts a new one, and the renders of the one before stop.
let aheadRun = 0;
// Machine time rendered by each stretch of the run ahead: some 60 ms of the
// worker's, so that a new lookAhead waits little.
const kAheadStretchNanos = 2e9;

function heardNanos() {
  if (!clock) return 0;
  if ('wallStart' in clock) {
    return clock.playing ? (now() - clock.wallStart) * kNanosPerMs : clock.machine;
  }
  if (!clock.playing) return clock.pair / kChipRate * kMsPerSecond * kNanosPerMs;
  const guessedMs = Math.min(now() - clock.at, kLongestGuessMs);
  return (clock.pair / kChipRate * kMsPerSecond + guessedMs) * kNanosPerMs;
}

// The frames' buffers the page has given back, by their length in bytes, to be filled
// again: a run allocates a few, not one per frame.
const spareFrames = new Map();
const kMostSpareFrames = 12;

function spareFrame(bytes) {
  return spareFrames.get(bytes)?.pop() ?? new ArrayBuffer(bytes);
}

function takeBack(buffer) {
  const spare = spareFrames.get(buffer.byteLength) ?? [];
  spareFrames.set(buffer.byteLength, spare);
  if (spare.length < kMostSpareFrames) spare.push(buffer);
}

// What the module calls (page.cpp), sent on; the buffers are the module's copies, a frame's
// in a spare buffer (rgba is a view of the module's memory).
const page = {
  heardNanos,
  consoleWrite(time, bytes) {
    postMessage({kind: 'consoleWrite', time, bytes}, [bytes.buffer]);
  },
  consoleClear(time) {
    postMessage({kind: 'consoleClear', time});
  },
  videoMode(time, mode) {
    postMessage({kind: 'videoMode', time, mode});
  },
  frame(time, number, rgba, changed) {
    const copy = new Uint8Array(spareFrame(rgba.length));
    copy.set(rgba);
    postMessage({kind: 'frame', time, number, rgba: copy, changed}, [copy.buffer]);
  },
  finalLook(number, rgba) {
    const copy = rgba.slice();  // kept by the page: not one of the spare buffers
    postMessage({kind: 'finalLook', number, rgba: copy}, [copy.buffer]);
  },
  sound(firstPair, samples) {
    if (soundPort) soundPort.postMessage({firstPair, samples}, [samples.buffer]);
    else keep({firstPair, samples});
  },
  scene(time, name) {
    postMessage({kind: 'scene', time, name});
  },
  // A seek's run starts: the page and the worklet drop what came of the run before (the
  // worklet through the samples' own port, so that nothing of that run follows).
  seeking(moment) {
    soundPort?.postMessage({flush: true});
    dropKept();
    postMessage({kind: 'seeking', moment});
  },
  arrived(moment) {
    const pair = Math.ceil(moment * kChipRate / (kMsPerSecond * kNanosPerMs) - 1e-6);
    if (clock && !('wallStart' in clock)) clock = {pair, at: now(), playing: false};
    else if (clock) clock = {...clock, machine: moment, playing: false};
    postMessage({kind: 'arrived', moment, frame: module._tovel_frame_at(moment)});
  },
  ended(code, message) {
    postMessage({kind: 'ended', code, message});
  },
  // A clip's run (clip.js): how far it has come, told a few times a second.
  clipProgress(fraction) {
    if (now() - clipToldAt < kClipProgressMs) return;
    clipToldAt = now();
    postMessage({kind: 'clipProgress', fraction});
  },
};

const kClipProgressMs = 100;
let clipToldAt = 0;

// The sound not yet heard by a worklet, the latest kKeptPairs of it.
const kept = [];
let keptPairs = 0;
const pairsOf = (piece) => piece.samples.length / 2;

function keep(piece) {
  kept.push(piece);
  keptPairs += pairsOf(piece);
  while (keptPairs - pairsOf(kept[0]) >= kKeptPairs) keptPairs -= pairsOf(kept.shift());
}

function dropKept() {
  kept.length = 0;
  keptPairs = 0;
}

// The worklet's port: the samples go there, and its reports of the sample pair playing are
// the clock.
function listenToSound(port) {
  soundPort = port;
  port.onmessage = ({data: {pair, playing}}) => { clock = {pair, at: now(), playing}; };
}

// The sound joins from sample pair `from` on: what is kept of it goes first. The worker's
// clock stays the wall clock's until the worklet's first report.
function joinSound(port, from) {
  listenToSound(port);
  for (const piece of kept)
    if (piece.firstPair + pairsOf(piece) > from) port.postMessage(piece, [piece.samples.buffer]);
  dropKept();
}

// The module, from the loader and the compiled module that the page hands over.
function load({loader, module: compiled}) {
  importScripts(loader);
  const instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled),
                                                    failed);
    return {};
  };
  createTovel({page, instantiateWasm}).then((instance) => {
    module = instance;
    const picture = poster();
    postMessage({kind: 'ready', poster: picture}, picture ? [picture.buffer] : []);
  }, failed);
}

function failed(error) {
  postMessage({kind: 'failed', message: String(error?.message ?? error)});
}

const keys = {
  press: ({scan, character}) => module._tovel_key_press(scan, character),
  shift: ({scan}) => module._tovel_key_shift(scan),
  release: ({scan}) => module._tovel_key_release(scan),
  break: ({scan}) => module._tovel_break(scan),
};

onmessage = ({data}) => {
  if (data.kind === 'key') {
    keys[data.call](data);
  } else if (data.kind === 'framesDone') {
    for (const buffer of data.buffers) takeBack(buffer);
  } else if (data.kind === 'seek') {
    module._tovel_seek(data.moment);
  } else if (data.kind === 'step') {
    module._tovel_step(data.from, data.frames);
  } else if (data.kind === 'clock') {
    if (!soundPort) clock = data.clock;
  } else if (data.kind === 'inputLog') {
    postMessage({kind: 'inputLog', text: module.UTF8ToString(module._tovel_input_log())});
  } else if (data.kind === 'clip') {
    postMessage(clip(data));
  } else if (data.kind === 'lookAhead') {
    postMessage(lookAhead(data.moment, data.input ?? ''));
    renderAhead(++aheadRun);
  } else if (data.kind === 'chipStates') {
    module.HEAPU8.set(data.bytes, module._tovel_buffer(data.bytes.length));
    if (!module._tovel_keep_states()) failed(new Error('the chip\'s states handed over are not states'));
  } else if (data.kind === 'runUntil') {
    // bench/web_seek.mjs: a seek's machine run alone, timed here.
    const start = performance.now();
    module._tovel_run_until(data.moment);
    postMessage({kind: 'ranUntil', moment: data.moment, ms: performance.now() - start});
  } else if (data.kind === 'inputUntil') {
    const input = module.UTF8ToString(module._tovel_input_until(data.moment));
    postMessage({kind: 'inputUntil', moment: data.moment, input});
  } else if (data.kind === 'start') {
    clock = data.clock;
    if (data.soundPort) listenToSound(data.soundPort);
    module.callMain([String(data.startAt ?? 0), data.input ?? '']);
  } else if (data.kind === 'sound') {
    joinSound(data.soundPort, data.from);
  } else if (data.kind === 'load') {
    try {
      load(data);
    } catch (error) {
      failed(error);
    }
  }
};

// The title picture, for the page's poster before the start.
function poster() {
  const at = module._tovel_poster();
  return at ? module.HEAPU8.slice(at, at + kPosterBytes) : null;
}

// A string in the module's memory for the length of a call.
function withString(text, call) {
  const bytes = new TextEncoder().encode(text + '\0');
  const at = module._tovel_buffer(bytes.length);
  module.HEAPU8.set(bytes, at);
  return call(at);
}

// A quiet run ahead with input (an input log's text, or empty): the scenes' starts, and the
// frame that stands at moment (RGBA, or null).
function lookAhead(moment, input) {
  const list = withString(input, (text) => module._tovel_look_ahead(moment, text));
  const scenes = module.UTF8ToString(list).trim().split('\n')
      .filter(Boolean).map((line) => {
        const [time, name] = line.split(' ');
        return {time: Number(time), name};
      });
  const pixels = module._tovel_moment_pixels();
  const at = module._tovel_moment_frame();
  const frame = pixels ? module.HEAPU8.slice(at, at + pixels * 4) : null;
  return {kind: 'lookedAhead', scenes, frame, width: module._tovel_moment_width(),
          frameNumber: module._tovel_frame_at(moment)};
}

// A scene's .gif, run quietly with the input given (an input log's text): its bytes, or
// null where the run shows nothing of it. Its own worker's run: the machine's goes on.
function clip({scene, input}) {
  const text = new TextEncoder().encode(`${scene}\n${input}`);
  module.HEAPU8.set(text, module._tovel_clip_text(text.length));
  const size = module._tovel_clip_scene();
  const at = module._tovel_clip_bytes();
  const bytes = size ? module.HEAPU8.slice(at, at + size) : null;
  return {kind: 'clipped', bytes};
}

// The chip's states of the run ahead, a stretch at a time, each stretch's to the page with
// the machine time it reaches ('until', -1 at the end).
function renderAhead(run) {
  if (run !== aheadRun) return;
  const until = module._tovel_render_ahead(kAheadStretchNanos);
  const at = module._tovel_ahead_bytes();
  const bytes = module.HEAPU8.slice(at, at + module._tovel_ahead_byte_count());
  postMessage({kind: 'chipStates', run, bytes, until}, [bytes.buffer]);
  if (until >= 0) setTimeout(() => renderAhead(run), 0);
}
