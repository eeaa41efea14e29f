// The intro's machine, in a worker of its own (machine_worker.js, which runs the module):
// loaded from the files of site_files.js, with a reason where it cannot be; told the keys,
// the start, the sound when it joins later and the frames' buffers it may fill again; what
// it sends goes to the handlers given to listenToMachine. A second worker of the same
// script runs ahead, once for a page's input: the scenes' starts, a moment's frame and the
// chip's states along the run, which every machine of the page is handed as they come.
import {siteFiles} from './site_files.js';
import {state} from './state.js';

const kWorkerName = 'machine_worker.js';

let machine = null;  // the machine's worker, its module ready
let fromMachine = {};
let stopped = () => {};
let lookAheadMoment = () => ({moment: 0, input: ''});
let poster = null;

// The run ahead: its worker, the input its run is of, what it found and the bytes of the
// chip's states it has rendered so far (each a message's, handed to every machine).
const ahead = {worker: null, input: null, found: null, result: null, run: 0, states: []};
let answerInput = null;

// The handlers of what the machine sends, by its kind (page.cpp through machine_worker.js),
// and what a machine that stops after it was ready reports its reason to.
export function listenToMachine(messages, onStopped) {
  fromMachine = messages;
  stopped = onStopped;
}

// The moment whose frame the run ahead keeps and the input of its run (the address's), as
// {moment, input}.
export function lookAheadTo(moment) {
  lookAheadMoment = moment;
}

export const machineReady = () => machine !== null;

export function tellMachine(message, transfer = []) {
  machine?.postMessage(message, transfer);
}

// Input for the machine, between its steps.
const machineCall = (call) => (scan, character = 0) =>
  tellMachine({kind: 'key', call, scan, character});
export const pressKey = machineCall('press');
export const pressShiftKey = machineCall('shift');
export const releaseKey = machineCall('release');
export const pressBreak = machineCall('break');
export const seekMachine = (moment) => tellMachine({kind: 'seek', moment});
export const stepMachine = (from, frames) => tellMachine({kind: 'step', from, frames});

// The input of the run on show up to a moment, as an input log's text ('' for none).
export function inputUntil(moment) {
  return new Promise((resolve) => {
    answerInput = resolve;
    tellMachine({kind: 'inputUntil', moment});
  });
}

// The frames' buffers go back to the machine's worker, which fills them again, a few at a
// time: each message wakes the worker.
const kGiveBackAtOnce = 4;
const givenBack = [];
export function giveBack(rgba) {
  givenBack.push(rgba.buffer);
  if (givenBack.length < kGiveBackAtOnce) return;
  tellMachine({kind: 'framesDone', buffers: givenBack}, givenBack);
  givenBack.length = 0;
}

// A worker of the module, ready: a failure later on stops the page with its reason.
function startWorker({worker: workerUrl, loader, module}, onMessage) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerUrl);
    let ready = false;
    const fail = (reason) => {
      worker.terminate();
      if (ready) stopped(new Error(`the intro stopped: ${reason}`));
      else reject(new Error(reason));
    };
    worker.onmessage = ({data}) => {
      if (data.kind === 'ready') {
        ready = true;
        resolve({worker, poster: data.poster});
      } else if (data.kind === 'failed') {
        fail(data.message);
      } else {
        onMessage(data);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail(event.message || `${kWorkerName} failed`);
    };
    worker.postMessage({kind: 'load', loader, module});
  });
}

function fromRunningMachine(data) {
  if (data.kind === 'inputUntil') answerInput?.(data.input);
  else fromMachine[data.kind](data);
}

// How long a quiet run from power-on to a moment takes in the run ahead's worker, in ms: a
// seek's machine run alone, for bench/web_seek.mjs.
let ranUntil = null;
export function timeRunUntil(moment) {
  return new Promise((resolve) => {
    ranUntil = resolve;
    ahead.worker.postMessage({kind: 'runUntil', moment});
  });
}

// The run ahead's states, kept as they come and handed on to the machine.
function fromRunAhead(data) {
  if (data.kind === 'ranUntil') {
    ranUntil?.(data.ms);
  } else if (data.kind === 'lookedAhead') {
    ahead.found?.(data);
  } else if (data.kind === 'chipStates' && data.run === ahead.run) {
    ahead.states.push(data.bytes);
    tellMachine({kind: 'chipStates', bytes: data.bytes});
    state.aheadUntil = data.until;
  }
}

// What the run ahead finds for {moment, input}; its states follow. A run of the same input
// is not run again: its scenes and states hold (another run starts at 0, needing no frame).
async function lookAhead(files, {moment, input}) {
  ahead.worker ??= (await startWorker(files, fromRunAhead)).worker;
  if (ahead.input === input && ahead.result) return ahead.result;
  ahead.input = input;
  ahead.states = [];
  state.aheadUntil = 0;
  ++ahead.run;
  ahead.result = await new Promise((resolve) => {
    ahead.found = resolve;
    ahead.worker.postMessage({kind: 'lookAhead', moment, input});
  });
  return ahead.result;
}

// A machine for the next run, ready to start: its title picture (the poster) or null, and
// what the run ahead found ({scenes, frame, width}); the chip's states rendered ahead so far
// go to it at once, the others as they come.
export async function loadMachine() {
  const files = await siteFiles();
  const [loaded, found] = await Promise.all([startWorker(files, fromRunningMachine),
                                             lookAhead(files, lookAheadMoment())]);
  machine = loaded.worker;
  poster ??= loaded.poster;
  for (const bytes of ahead.states) tellMachine({kind: 'chipStates', bytes});
  return {poster, ahead: found};
}

// The run's machine ends; loadMachine makes the next.
export function endMachine() {
  machine.terminate();
  machine = null;
}
