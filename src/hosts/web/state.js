// The page's state: what its modules share of the run on show, and what its tests read
// (window.tovel.state).
export const kModeText = 0x03;

export const state = {
  phase: 'loading',  // loading, ready, starting, running, ended; failed (loadError says why)
  runs: 0,           // runs started on this page
  mode: kModeText,
  frame: -1,         // the VGA frame on show
  frameTime: 0,      // its machine time in nanoseconds
  exitCode: null,
  sound: null,       // the worklet's latest report
  soundBlocks: {},   // block index: hash of each whole block of sample pairs played
  soundError: null,
  soundStarts: 0,    // starts of the sound tried in this run
  soundJoinedPair: null,  // the machine's sample pair a sound that came late joined at
  outputDelayMs: 0,  // the sound's delay from the context to the ear, which frames wait for
  readyMs: null,     // page time when the prompt appeared
  firstTextMs: null, // page time when the intro's first text was shown
  screenshots: 0,
  loadError: null,   // why the page cannot start
  framed: false,     // shown in another page's frame
  // The player (player.js):
  playing: true,     // not paused
  seeking: false,    // a seek's run is under way
  shownMoment: 0,    // the machine time the clock stands at, paused or after a seek
  momentFrame: -1,   // the VGA frame that stands at the moment of the latest seek
  seeks: 0,          // seeks that reached their moment
  seekAskedMs: 0,    // page time the latest seek was asked at
  seekMs: null,      // how long it took to reach its moment
  unspokenBefore: 0, // text written before this machine time is not told (a seek's run's)
  startAt: 0,        // the moment the run starts at (the address's), in nanoseconds
  startInput: '',    // the input before it (the address's), an input log's text
  aheadUntil: 0,     // machine time the chip's states rendered ahead reach (-1: all of it)
  scenes: [],        // {time, name} of each scene's start, the last the run's end
  volume: 1,
  muted: false,
  link: null,        // the latest link to a moment
  // The latest scene saved (clip.js): {scene, input, name, bytes, url, ms}, or {scene,
  // input, error} where the run showed nothing of it; input is the run's input log.
  clip: null,
  dragging: false,
};

// What a run leaves behind, cleared for another one on the same page.
export function clearRunState() {
  Object.assign(state, {mode: kModeText, frame: -1, frameTime: 0, exitCode: null,
                        sound: null, soundBlocks: {}, soundError: null, soundStarts: 0,
                        soundJoinedPair: null, firstTextMs: null, momentFrame: -1, seeks: 0,
                        unspokenBefore: 0});
}
