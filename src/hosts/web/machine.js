// The intro's machine, in a worker of its own (machine_worker.js, which runs the module):
// loaded from the files of site_files.js, with a reason where it cannot be; told the keys,
// the start, the sound when it joins later and the frames' buffers it may fill again; what
// it sends goes to the handlers given to listenToMachine.
import {siteFiles} from './site_files.js';

const kWorkerName = 'machine_worker.js';

let machine = null;  // the machine's worker, its module ready
let fromMachine = {};
let stopped = () => {};
let lookAheadMoment = () => 0;
let poster = null;

// The handlers of what the machine sends, by its kind (page.cpp through machine_worker.js),
// and what a machine that stops after it was ready reports its reason to.
export function listenToMachine(messages, onStopped) {
  fromMachine = messages;
  stopped = onStopped;
}

// The moment whose frame the run ahead keeps (the address's).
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

// A worker whose module is ready to run; a failure later on stops the page with its reason.
function startWorker({worker: workerUrl, loader, module}) {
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
        poster = data.poster;
        // A quiet run ahead first: the scenes, and the moment's frame of a link.
        worker.postMessage({kind: 'lookAhead', moment: lookAheadMoment()});
      } else if (data.kind === 'lookedAhead') {
        ready = true;
        resolve({worker, poster, ahead: data});
      } else if (data.kind === 'failed') {
        fail(data.message);
      } else {
        fromMachine[data.kind](data);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail(event.message || `${kWorkerName} failed`);
    };
    worker.postMessage({kind: 'load', loader, module});
  });
}

// A machine for the next run, ready to start: its title picture (the poster) or null, and
// what the run ahead found ({scenes, frame, width}).
export async function loadMachine() {
  const loaded = await startWorker(await siteFiles());
  machine = loaded.worker;
  return {poster: loaded.poster, ahead: loaded.ahead};
}

// The run's machine ends; loadMachine makes the next.
export function endMachine() {
  machine.terminate();
  machine = null;
}
