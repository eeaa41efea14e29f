// The page around the intro's machine (the module in machine_worker.js): the canvas that
// shows both modes as the machine draws them (a picture at 320x200, a text screen as the
// VGA scans it, 640x400), the text screen's characters for screen readers, the sound (an
// AudioWorklet at the chip's rate, whose stream is the machine's clock), keys, touch,
// fullscreen and screenshots. What the machine sends is shown when the sound being heard
// reaches its machine time. window.tovel is the state that tests read.
'use strict';
(() => {
  const kChipRate = @TOVEL_CHIP_RATE@;  // the sound chip's own rate (sound/chip_renderer.h)
  const kColumns = 80;
  const kRows = 25;
  const kModeText = 0x03;
  const kNanosPerMs = 1e6;
  const kNanosPerSecond = 1e9;
  // How long the audio context may take to start running before the page goes without.
  const kAudioStartMs = 1500;
  // The audio device's buffer, about 21 ms: the browser's own sound threads wake half as
  // often as at its 'interactive' latency (10 ms), and the picture waits for it as for the
  // rest of the output delay.
  const kSoundBufferPairs = 1024;
  const kPrompt = 'click, tap or press a key to start';
  const kNoActivationPrompt = 'tap, click or press Enter to start with sound';
  // The files that the page fetches (the worker fetches the loader, which fetches the module).
  const kWorkerFile = 'machine_worker.js';
  const kLoaderFile = 'tovel_intro.js';
  const kModuleFile = 'tovel_intro.wasm';
  const kWorkletFile = 'sound_worklet.js';
  const kFileCheckMs = 3000;
  // How long the note that the sound did not start stays up.
  const kSoundNoteMs = 6000;
  // The sound of a run that ended plays out before its context closes.
  const kCloseSoundAfterMs = 1000;
  // How often a page without animation frames looks whether the end is due.
  const kEndPollMs = 100;
  // The machine's time 0 is heard this long after the start, so that the machine is ahead
  // of the sound from its first sample on.
  const kStartDelaySeconds = 0.1;

  const kCp437High =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
    '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  // KeyboardEvent.code to the PC's scan codes (set 1), from machine/keyboard_layout.h;
  // extended keys leave their last byte.
  const kScanCodes = {@TOVEL_SCAN_CODES@};
  // Keys the BIOS only notes in its shift state: no keystroke.
  const kShiftScanCodes = {@TOVEL_SHIFT_SCAN_CODES@};
  // Scan codes of set 1 that the page itself uses.
  const kScanSpace = kScanCodes.Space;
  const kScanBreak = kScanCodes.Pause;  // Ctrl+Break's code
  const kSpokenLines = 25;  // the live region keeps a screen's worth
  const kNamedCharacters = {Enter: 0x0d, NumpadEnter: 0x0d, Backspace: 0x08, Tab: 0x09, Escape: 0x1b};

  const element = (id) => document.getElementById(id);
  const stage = element('stage');
  const canvas = element('screen');
  const textElement = element('text');
  const prompt = element('prompt');
  const endButton = element('end');
  const againButton = element('again');
  const fullscreenButton = element('fullscreen');
  const controls = element('controls');
  const flashNote = element('flash-note');
  const soundNote = element('sound-note');

  // --- the 80x25 text screen ---------------------------------------------------------
  // Each row written is also told, once, to a screen reader (the live region), as it is
  // finished: not the whole screen again at every change.
  class TextScreen {
    constructor(target, spoken) {
      this.target = target;
      this.spoken = spoken;
      this.clear();
    }
    clear() {
      this.cells = Array.from({length: kRows}, () => new Array(kColumns).fill(' '));
      this.row = 0;
      this.column = 0;
      this.render();
    }
    newLine() {
      this.speak(this.cells[this.row].join('').trimEnd());
      this.column = 0;
      if (++this.row < kRows) return;
      this.cells.shift();
      this.cells.push(new Array(kColumns).fill(' '));
      this.row = kRows - 1;
    }
    write(bytes) {
      for (const byte of bytes) {
        if (byte === 0x0a) {
          this.newLine();
        } else if (byte === 0x0d) {
          this.column = 0;
        } else {
          this.cells[this.row][this.column] =
              byte < 0x80 ? String.fromCharCode(byte < 0x20 ? 0x20 : byte) : kCp437High[byte - 0x80];
          if (++this.column === kColumns) this.newLine();
        }
      }
      this.render();
    }
    lines() {
      return this.cells.map((row) => row.join(''));
    }
    speak(line) {
      if (!line) return;
      const said = document.createElement('p');
      said.textContent = line;
      this.spoken.append(said);
      while (this.spoken.childElementCount > kSpokenLines) this.spoken.firstElementChild.remove();
    }
    render() {
      this.target.textContent = this.lines().join('\n');
    }
  }

  const text = new TextScreen(textElement, element('spoken'));
  const picture = canvas.getContext('2d', {alpha: false});
  // The frame's size from its bytes: a picture is 320x200, a text screen 640x400.
  const kPictureSize = [320, 200];
  const kScannedSize = [640, 400];
  const kRgbaBytes = 4;
  // One image of each size, made once, that every frame of that size is copied into.
  const images = new Map();

  // --- state, for the page and its tests -------------------------------------------------
  const state = {
    phase: 'loading',  // loading, ready, starting, running, ended; failed (loadError says why)
    runs: 0,           // runs started on this page
    mode: kModeText,
    frame: -1,         // the VGA frame on show
    frameTime: 0,      // its machine time in nanoseconds
    exitCode: null,
    sound: null,       // the worklet's latest report
    soundBlocks: {},   // block index: hash of each whole block of sample pairs played
    soundError: null,
    outputDelayMs: 0,  // the sound's delay from the context to the ear, which frames wait for
    readyMs: null,     // page time when the prompt appeared
    firstTextMs: null, // page time when the intro's first text was shown
    screenshots: 0,
    loadError: null,   // why the page cannot start
    framed: false,     // shown in another page's frame
  };

  let machine = null;  // the machine's worker, its module ready
  let audio = null;
  let soundNode = null;
  let audioStart = 0;
  let wallStart = 0;
  const pending = [];  // what the machine sent, in machine-time order
  let pendingImage = null;
  let pendingChanged = null;  // where the frames since the one drawn changed
  let posterShown = false;    // the canvas shows the poster, not the run's last frame
  let ending = null;
  let animationFrame = 0;  // the animation frame asked for to present what is due
  let presentTimer = 0;    // the timer until the next thing waiting is due

  // Input for the machine, between its steps.
  const machineCall = (call) => (scan, character = 0) =>
    machine.postMessage({kind: 'key', call, scan, character});
  const pressKey = machineCall('press');
  const pressShiftKey = machineCall('shift');
  const releaseKey = machineCall('release');
  const pressBreak = machineCall('break');

  // What is heard lags what the context plays by its own delay and the output's (tens of
  // milliseconds here, a wireless headset's more): the picture waits for it too.
  function outputDelaySeconds() {
    return (audio.baseLatency || 0) + (audio.outputLatency || 0);
  }

  function heardNanos() {
    if (state.phase !== 'running' && state.phase !== 'ended') return 0;
    if (audio) {
      state.outputDelayMs = outputDelaySeconds() * 1000;
      return (audio.currentTime - audioStart - outputDelaySeconds()) * kNanosPerSecond;
    }
    return (performance.now() - wallStart) * kNanosPerMs;
  }

  function showMode(mode) {
    state.mode = mode;
    canvas.classList.remove('poster');
  }

  // The frames' buffers go back to the machine's worker, which fills them again, a few at a
  // time: each message wakes the worker.
  const kGiveBackAtOnce = 4;
  const givenBack = [];
  function giveBack(rgba) {
    givenBack.push(rgba.buffer);
    if (givenBack.length < kGiveBackAtOnce) return;
    machine?.postMessage({kind: 'framesDone', buffers: givenBack}, givenBack);
    givenBack.length = 0;
  }

  // The canvas is written once per frame that changed (the machine sends no other), and
  // only where it changed (changed: {left, top, width, height}): the compositor then
  // scales and copies only that part to the screen.
  const sizeOf = (rgba) =>
    rgba.length === kPictureSize[0] * kPictureSize[1] * kRgbaBytes ? kPictureSize : kScannedSize;
  const whole = (rgba) => {
    const [width, height] = sizeOf(rgba);
    return {left: 0, top: 0, width, height};
  };

  function draw(rgba, changed) {
    const [width, height] = sizeOf(rgba);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      changed = whole(rgba);
    }
    let image = images.get(width);
    if (!image) images.set(width, image = picture.createImageData(width, height));
    image.data.set(rgba);
    if (changed.width > 0 && changed.height > 0)
      picture.putImageData(image, 0, 0, changed.left, changed.top, changed.width, changed.height);
    giveBack(rgba);
  }

  // The box around two boxes of changed pixels; null is none.
  function around(a, b) {
    if (!a) return b;
    const left = Math.min(a.left, b.left);
    const top = Math.min(a.top, b.top);
    return {left, top, width: Math.max(a.left + a.width, b.left + b.width) - left,
            height: Math.max(a.top + a.height, b.top + b.height) - top};
  }

  // Before the start: the title picture, dimmed, behind the prompt; the run's first frame
  // is drawn whole over it.
  function showPoster(rgba) {
    draw(rgba, whole(rgba));
    canvas.classList.add('poster');
    pendingChanged = null;
    posterShown = true;
  }

  // Everything due by the sound being heard; of several frames only the last is drawn.
  function presentDue() {
    const heard = heardNanos();
    while (pending.length && pending[0].time <= heard) pending.shift().apply();
    if (pendingImage) {
      draw(pendingImage, pendingChanged);
      pendingImage = null;
      pendingChanged = null;
    }
    if (ending && !pending.length) finish();
  }

  // Presents at the animation frame after the first thing waiting is due: a timer waits
  // for its time, so that nothing runs at the display's rate while the next change is still
  // ahead (the machine sends its frames about 80 ms early). A hidden page gets no animation
  // frames: what is due is presented at once, keeping no backlog.
  const kLeastWaitMs = 2;  // the sound's clock moves in steps: a wait never spins
  function presentSoon() {
    if (document.hidden) {
      presentDue();
      return;
    }
    if (animationFrame || presentTimer) return;
    const dueInMs = pending.length ? (pending[0].time - heardNanos()) / kNanosPerMs : 0;
    if (dueInMs <= 0) {
      animationFrame = requestAnimationFrame(animate);
    } else {
      presentTimer = setTimeout(() => {
        presentTimer = 0;
        presentSoon();
      }, Math.max(dueInMs, kLeastWaitMs));
    }
  }

  function animate() {
    animationFrame = 0;
    presentDue();
    if (pending.length || ending) presentSoon();
  }

  // The closing text stays; the exit code goes to the document (for scripts and tests), and
  // a fresh machine for the next run loads behind "play again".
  function finish() {
    const {code, message} = ending;
    ending = null;
    state.phase = 'ended';
    state.exitCode = code;
    document.body.dataset.exitCode = code;
    showMode(kModeText);  // the canvas keeps the screen the program left
    if (message) text.write(new TextEncoder().encode(message + '\n'));
    endButton.hidden = true;
    layOut();
    const finished = audio;
    if (finished) setTimeout(() => finished.close(), kCloseSoundAfterMs);
    machine.terminate();
    machine = null;
    loadMachine().then(({worker}) => {
      machine = worker;
      againButton.hidden = false;
      flashNote.hidden = false;
    }, showLoadError);
  }

  // A second run on the same page: a new machine, so that it starts from the same state.
  function playAgain() {
    if (state.phase !== 'ended' || !machine) return;
    againButton.hidden = true;
    audio = null;
    soundNode = null;
    pending.length = 0;
    pendingImage = null;
    pendingChanged = null;
    held.clear();
    touchHeld = false;
    Object.assign(state, {mode: kModeText, frame: -1, frameTime: 0, exitCode: null,
                          sound: null, soundBlocks: {}, soundError: null, firstTextMs: null});
    delete document.body.dataset.exitCode;
    text.clear();
    showMode(kModeText);
    start();
  }

  function later(time, apply) {
    pending.push({time, apply});
    presentSoon();
  }

  // What the machine sends (page.cpp through machine_worker.js).
  const fromMachine = {
    consoleWrite({time, bytes}) {
      later(time, () => {
        if (state.firstTextMs === null) state.firstTextMs = performance.now();
        text.write(bytes);
      });
    },
    consoleClear({time}) {
      later(time, () => text.clear());
    },
    videoMode({time, mode}) {
      later(time, () => showMode(mode));
    },
    // Of several frames due at once only the last is drawn, where any of them changed; the
    // others go back unseen. Each frame's change is against the frame before it.
    frame({time, number, rgba, changed}) {
      later(time, () => {
        state.frame = number;
        state.frameTime = time;
        if (pendingImage) giveBack(pendingImage);
        pendingImage = rgba;
        pendingChanged = around(pendingChanged, posterShown ? whole(rgba) : changed);
        posterShown = false;
      });
    },
    ended({code, message}) {
      ending = {code, message};
      presentSoon();
      // A hidden page gets no animation frames: it still ends when the sound reaches the end.
      const poll = setInterval(() => {
        if (ending) presentDue();
        else clearInterval(poll);
      }, kEndPollMs);
    },
  };

  // --- sound -----------------------------------------------------------------------------
  // A promise that gives up after ms: a browser may leave the audio context's never settled.
  function withTimeout(promise, ms, what) {
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} did not settle in ${ms} ms`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
  }

  // Made and resumed in the gesture that starts the intro, as browsers require for sound.
  async function openSound() {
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
      soundNode.connect(context.destination);
      await withTimeout(resumed, left(), 'starting the audio context');
      while (context.currentTime === 0 && performance.now() < deadline)
        await new Promise((resolve) => setTimeout(resolve, 10));
      if (context.currentTime === 0) throw new Error('the audio context does not run');
      return context;
    } catch (error) {
      state.soundError = String(error);
      console.warn(`tovel: no sound (${error}); the wall clock keeps time`);
      soundNode = null;
      context?.close().catch(() => {});
      return null;
    }
  }

  async function start() {
    state.phase = 'starting';
    ++state.runs;
    prompt.hidden = true;
    flashNote.hidden = true;
    showMode(kModeText);  // the poster goes
    audio = await openSound();
    // Said for a while, so that the silence is not taken for the intro's own.
    soundNote.hidden = audio !== null;
    if (!audio) setTimeout(() => { soundNote.hidden = true; }, kSoundNoteMs);
    wallStart = performance.now() + kStartDelaySeconds * 1000;
    if (audio) {
      // The samples go from the machine's worker to the worklet directly, and the clock back.
      audioStart = audio.currentTime + kStartDelaySeconds;
      const {port1, port2} = new MessageChannel();
      soundNode.port.postMessage({base: Math.round(audioStart * kChipRate), machinePort: port1},
                                 [port1]);
      const clock = {pair: -Math.round(kStartDelaySeconds * kChipRate),
                     at: performance.timeOrigin + performance.now()};
      machine.postMessage({kind: 'start', clock, soundPort: port2}, [port2]);
    } else {
      machine.postMessage({kind: 'start', clock: {wallStart: performance.timeOrigin + wallStart}});
    }
    state.phase = 'running';
    endButton.hidden = false;
    layOut();  // the controls are wider now
  }

  // Sound may start only in a user activation: a click, a touch's lift, a key other than
  // Escape and the modifiers. Where the browser tells, it decides (a touch held long is no
  // activation in some); anything else leaves the prompt up, saying what does start it.
  function hasActivation() {
    return navigator.userActivation ? navigator.userActivation.isActive : true;
  }

  function startOnActivation() {
    if (state.phase !== 'ready') return;
    if (hasActivation()) {
      start();
    } else {
      prompt.textContent = kNoActivationPrompt;
    }
  }

  // --- keys and touch --------------------------------------------------------------------
  function character(event) {
    if (event.altKey) return 0;
    const key = event.key;
    if (event.ctrlKey) {
      if (/^[a-z]$/i.test(key)) return key.toLowerCase().charCodeAt(0) - 0x60;
      return key === 'Enter' ? 0x0a : 0;
    }
    if (event.code in kNamedCharacters) return kNamedCharacters[event.code];
    return key.length === 1 && key.charCodeAt(0) < 0x80 ? key.charCodeAt(0) : 0;
  }

  const isBreak = (event) =>
    event.code === 'Escape' || (event.ctrlKey && (event.code === 'KeyC' || event.code === 'Pause'));
  const isPageKey = (event) =>
    event.code === 'F11' || event.code === 'F12' ||
    (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'));
  // The browser's own keys (reload, back, focus, its shortcuts) stay the browser's: the
  // machine sees them too, but their default is kept.
  const isBrowserKey = (event) =>
    !isBreak(event) && (event.code === 'Tab' || /^F([1-9]|10)$/.test(event.code) ||
                        event.altKey || event.ctrlKey || event.metaKey);
  // Keys that browsers count as a user activation: not Escape, not a modifier or lock key.
  const keyActivates = (event) =>
    !(event.code in kShiftScanCodes) && event.code !== 'Escape' && !isBrowserKey(event) &&
    !isPageKey(event);

  function pageKey(event) {
    if (event.repeat) return;
    if (event.code === 'F12') saveScreenshot();
    else toggleFullscreen();
  }

  // Keys held down, released when the page loses the focus (their key-up goes elsewhere).
  const held = new Set();

  // Enter and Space on a focused control are the control's.
  const pressesButton = (event) =>
    isButton(event.target) && ['Enter', 'NumpadEnter', 'Space'].includes(event.code);

  function keyDown(event) {
    if (isPageKey(event)) {
      event.preventDefault();
      pageKey(event);
      return;
    }
    if (pressesButton(event)) return;
    if (state.phase !== 'running') {
      // The intro starts when the key is let go (see keyUp); in a frame, no key of the
      // intro's scrolls the page around it.
      const ours =
          state.phase === 'ready' ? keyActivates(event) : state.framed && !isBrowserKey(event);
      if (ours && !isButton(event.target)) event.preventDefault();
      return;
    }
    const shift = kShiftScanCodes[event.code];
    const scan = kScanCodes[event.code];
    if (isBreak(event)) {
      pressBreak(scan === undefined ? kScanBreak : scan);  // a repeat is one more
    } else if (shift !== undefined) {
      pressShiftKey(shift);
      held.add(shift);
    } else if (scan !== undefined) {
      pressKey(scan, character(event));
      held.add(scan);
    } else {
      return;
    }
    if (!isBrowserKey(event)) event.preventDefault();
  }

  function keyUp(event) {
    if (state.phase === 'ready') {
      if (isButton(event.target) || isPageKey(event) || isBrowserKey(event)) return;
      if (keyActivates(event)) startOnActivation();
      else prompt.textContent = kNoActivationPrompt;
      return;
    }
    if (state.phase !== 'running' || isPageKey(event) || pressesButton(event)) return;
    const scan = kShiftScanCodes[event.code] ?? kScanCodes[event.code];
    if (!held.has(scan)) return;
    releaseKey(scan);
    held.delete(scan);
  }

  function releaseAll() {
    if (state.phase === 'running') for (const scan of held) releaseKey(scan);
    held.clear();
  }

  const isButton = (target) => target instanceof HTMLButtonElement;

  // A click or a lifted touch starts the intro; while it runs, a held touch is a held key.
  let touchHeld = false;
  function pointerDown(event) {
    if (state.phase === 'running' && event.pointerType === 'touch' && !touchHeld) {
      touchHeld = true;
      pressKey(kScanSpace, 0x20);
    }
  }
  function pointerUp() {
    if (!touchHeld) return;
    touchHeld = false;
    if (state.phase === 'running') releaseKey(kScanSpace);
  }

  // --- the picture's size ------------------------------------------------------------------
  // As in the window: the largest whole multiple of 320 x 240 device pixels that fits, so
  // that every column of the picture is as wide as the next; where none fits, the largest
  // 4:3 area. Again whenever the page's size or its device pixels change.
  const kPixelAspectWidth = @TOVEL_PIXEL_ASPECT_WIDTH@;  // machine/frames.h
  const kPixelAspectHeight = @TOVEL_PIXEL_ASPECT_HEIGHT@;
  const kUnitWidth = @TOVEL_SCREEN_WIDTH@;
  const kUnitHeight = @TOVEL_SCREEN_HEIGHT@ * kPixelAspectHeight / kPixelAspectWidth;
  const kControlsMarginPx = 6;  // page.css: #controls' distance from the corner
  const kControlsShownMs = 2000;

  function pictureBox(width, height) {
    const whole = Math.min(Math.floor(width / kUnitWidth), Math.floor(height / kUnitHeight));
    if (whole >= 1) return {width: whole * kUnitWidth, height: whole * kUnitHeight};
    if (width * kUnitHeight > height * kUnitWidth)
      return {width: Math.floor(height * kUnitWidth / kUnitHeight), height};
    return {width, height: Math.floor(width * kUnitHeight / kUnitWidth)};
  }

  let pixelRatioQuery = null;
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(stage.clientWidth * ratio);
    const height = Math.round(stage.clientHeight * ratio);
    const box = pictureBox(width, height);
    const px = (devicePixels) => `${devicePixels / ratio}px`;
    stage.style.setProperty('--picture-left', px(Math.floor((width - box.width) / 2)));
    stage.style.setProperty('--picture-top', px(Math.floor((height - box.height) / 2)));
    stage.style.setProperty('--picture-width', px(box.width));
    stage.style.setProperty('--picture-height', px(box.height));
    // A change of device pixels alone (another screen, the zoom) fires no resize everywhere.
    pixelRatioQuery?.removeEventListener('change', layOut);
    pixelRatioQuery = matchMedia(`(resolution: ${ratio}dppx)`);
    pixelRatioQuery.addEventListener('change', layOut);
    // The controls sit in the black border below or beside the picture where one is wide
    // enough; else they cover the picture and hide while the pointer rests.
    const below = (height - Math.floor((height - box.height) / 2) - box.height) / ratio;
    const beside = (width - Math.floor((width - box.width) / 2) - box.width) / ratio;
    const room = controls.getBoundingClientRect();
    const margin = 2 * kControlsMarginPx;
    document.body.classList.toggle('controls-over-picture',
        below < room.height + margin && beside < room.width + margin);
  }

  // Over the picture, the controls show while the pointer moves and a while after.
  let restingTimer = null;
  function pointerMoved() {
    document.body.classList.remove('pointer-resting');
    clearTimeout(restingTimer);
    restingTimer = setTimeout(() => document.body.classList.add('pointer-resting'),
                              kControlsShownMs);
  }

  // --- fullscreen and screenshots --------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }

  function crc32(bytes) {
    let crc = ~0;
    for (const byte of bytes) {
      crc ^= byte;
      for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc >>> 0;
  }

  // A pHYs chunk of 6 pixels per unit across and 5 down, as in the window's screenshots:
  // viewers then draw each pixel 1.2 times as tall, at 4:3.
  async function withPixelAspect(blob) {
    const png = new Uint8Array(await blob.arrayBuffer());
    const kAfterHeader = 33;  // the signature and the IHDR chunk
    const chunk = new Uint8Array(21);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, 9);
    chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
    view.setUint32(8, kPixelAspectHeight);
    view.setUint32(12, kPixelAspectWidth);
    view.setUint32(17, crc32(chunk.subarray(4, 17)));
    return new Blob([png.subarray(0, kAfterHeader), chunk, png.subarray(kAfterHeader)],
                    {type: 'image/png'});
  }

  function saveScreenshot() {
    if (state.frame < 0) return;
    const name = `tovel-${String(++state.screenshots).padStart(4, '0')}.png`;
    canvas.toBlob(async (blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(await withPixelAspect(blob));
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }

  layOut();
  pointerMoved();
  window.addEventListener('resize', layOut);
  window.addEventListener('pointermove', pointerMoved);
  window.addEventListener('pointerdown', pointerMoved);
  window.addEventListener('keydown', keyDown);
  window.addEventListener('keyup', keyUp);
  window.addEventListener('blur', releaseAll);
  // What came while the page was hidden and is not due yet.
  document.addEventListener('visibilitychange', () => {
    if (pending.length || ending) presentSoon();
  });
  stage.addEventListener('pointerdown', pointerDown);
  stage.addEventListener('click', startOnActivation);
  // A touch's own click may come late or not at all (a held touch).
  stage.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'mouse') startOnActivation();
  });
  window.addEventListener('pointerup', pointerUp);
  window.addEventListener('pointercancel', pointerUp);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  // Ends at once on the Ctrl-Break path, as a second Ctrl-Break does.
  endButton.addEventListener('click', () => {
    if (state.phase !== 'running') return;
    pressBreak(kScanBreak);
    pressBreak(kScanBreak);
  });

  window.tovel = {
    state,
    text: () => text.lines(),
    sound: {chipRate: kChipRate, blockPairs: @TOVEL_SOUND_BLOCK_PAIRS@},
  };

  againButton.addEventListener('click', playAgain);

  // --- loading ---------------------------------------------------------------------------
  const kServeHint = 'serve its folder over HTTP, e.g. with scripts/web or ' +
                     '"python3 -m http.server" in that folder, and open the http:// address';

  // The files the page fetches besides itself; a missing one is named.
  async function missingFile() {
    for (const name of [kWorkerFile, kLoaderFile, kModuleFile, kWorkletFile]) {
      try {
        const response = await withTimeout(fetch(name, {method: 'HEAD', cache: 'no-store'}),
                                           kFileCheckMs, `asking for ${name}`);
        if (!response.ok) return `${name} is missing (HTTP ${response.status})`;
      } catch (error) {
        return `${name} cannot be fetched (${error.message})`;
      }
    }
    return null;
  }

  // A worker whose module is ready to run; a failure later on stops the page with its reason.
  function startWorker() {
    return new Promise((resolve, reject) => {
      const worker = new Worker(kWorkerFile);
      let ready = false;
      const fail = (reason) => {
        worker.terminate();
        if (ready) showLoadError(new Error(`the intro stopped: ${reason}`));
        else reject(new Error(reason));
      };
      worker.onmessage = ({data}) => {
        if (data.kind === 'ready') {
          ready = true;
          resolve({worker, poster: data.poster});
        } else if (data.kind === 'failed') {
          fail(data.message);
        } else {
          fromMachine[data.kind](data);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        fail(event.message || `${kWorkerFile} failed`);
      };
    });
  }

  async function loadMachine() {
    if (location.protocol === 'file:')
      throw new Error(`the page does not run from a file: ${kServeHint}`);
    try {
      // The worklet is fetched now, into the cache, so that the start need not wait for it.
      const [machine, worklet] = await Promise.all([startWorker(), fetch(kWorkletFile)]);
      if (!worklet.ok) throw new Error(`${kWorkletFile}: HTTP ${worklet.status}`);
      return machine;
    } catch (error) {
      throw new Error((await missingFile()) ?? error.message ?? String(error));
    }
  }

  function showLoadError(error) {
    state.phase = 'failed';
    state.loadError = error.message;
    prompt.hidden = false;
    prompt.classList.add('error');
    flashNote.hidden = true;
    prompt.textContent = `cannot start: ${error.message}`;
  }

  // In another site's frame: the page fills the frame (its size is the frame's) and keeps
  // its keys (their defaults, like Space's scrolling, would move the page around it).
  state.framed = window.self !== window.top;
  document.body.classList.toggle('framed', state.framed);
  // Only where the browser allows it (a frame needs allow="fullscreen").
  fullscreenButton.hidden = !document.fullscreenEnabled;
  loadMachine().then(({worker, poster}) => {
    machine = worker;
    if (poster) showPoster(poster);
    state.phase = 'ready';
    state.readyMs = performance.now();
    prompt.textContent = kPrompt;
  }, showLoadError);
})();
