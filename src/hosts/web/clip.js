// The player's "save this scene": the scene on show as a .gif, the very file that
// `tovel --headless --input LOG --record tovel-SCENE.gif --from SCENE --to NEXT` makes with
// the input of the run on show (the keys held so far). A worker of its own runs the module
// quietly (machine_worker.js, on the compiled module the page has already), so the run on
// show goes on; the button tells the progress; the file is downloaded as tovel-SCENE.gif.
import {saveButton} from './elements.js';
import {state} from './state.js';
import {siteFiles} from './site_files.js';
import {tellMachine} from './machine.js';
import {sceneAt, momentOnShow, showWhilePlaying} from './player.js';

const kLabel = 'save scene';
const kGifType = 'image/gif';
let working = null;  // {scene, startedMs, worker} while a clip is made

const fileName = (scene) => `tovel-${scene}.gif`;

function showSave() {
  const scene = sceneAt(momentOnShow());
  saveButton.disabled = !working && !scene;  // before the first scene's start
  if (!working && saveButton.textContent !== kLabel) saveButton.textContent = kLabel;
}

function finished(bytes) {
  const {scene, input, startedMs, worker} = working;
  worker?.terminate();
  working = null;
  saveButton.removeAttribute('aria-busy');
  showSave();
  if (!bytes) {
    state.clip = {scene, input, error: 'the run shows nothing of it'};
    return;
  }
  const url = URL.createObjectURL(new Blob([bytes], {type: kGifType}));
  if (state.clip?.url) URL.revokeObjectURL(state.clip.url);
  state.clip = {scene, input, name: fileName(scene), bytes: bytes.length, url,
                ms: Math.round(performance.now() - startedMs)};
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName(scene);
  link.click();
}

function progress(fraction) {
  saveButton.textContent = `saving ${Math.floor(fraction * 100)} %`;
}

async function startClip(scene, input) {
  const {worker: workerUrl, loader, module} = await siteFiles();
  const worker = new Worker(workerUrl);
  working.worker = worker;
  worker.onmessage = ({data}) => {
    if (data.kind === 'ready') worker.postMessage({kind: 'clip', scene, input});
    else if (data.kind === 'clipProgress') progress(data.fraction);
    else if (data.kind === 'clipped') finished(data.bytes);
    else if (data.kind === 'failed') finished(null);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    finished(null);
  };
  worker.postMessage({kind: 'load', loader, module});
}

// The run's input so far comes from the machine's worker (the 'inputLog' message).
export function onInputLog({text}) {
  if (!working || working.input !== null) return;
  working.input = text;
  startClip(working.scene, text).catch(() => finished(null));
}

function saveScene() {
  if (working || state.phase !== 'running') return;
  const scene = sceneAt(momentOnShow());
  if (!scene) return;
  working = {scene, input: null, startedMs: performance.now(), worker: null};
  saveButton.setAttribute('aria-busy', 'true');
  progress(0);
  tellMachine({kind: 'inputLog'});
}

// A clip under way when another run starts goes on (with the input of the run before).
export function startClips() {
  saveButton.addEventListener('click', saveScene);
  showWhilePlaying(showSave);
}
