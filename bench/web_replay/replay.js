// The replay (index.html): the draws the page made (draws.json: each at its time after the
// start, its canvas size, CSS box and changed part) made again on a canvas of the same size
// and box, at the same times, each in the animation frame after it is due as the page
// draws; a tone in an AudioWorklet at the page's rate and buffer; the chip alone paced in a
// worker (chip_worker.js). Started by a click, as the page is; window.floor tells the
// bench its state and asks the chip worker (floor.ask: stop, or a flat stretch's step).
const {draws, chipRate, soundBufferPairs} = await (await fetch('draws.json')).json();
const writes = await (await fetch('run.vgm')).arrayBuffer();
const canvas = document.getElementById('screen');
const picture = canvas.getContext('2d', {alpha: false});
const images = new Map();
window.floor = {ready: false, started: false, drawn: 0};

function place({width, height, css}) {
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  Object.assign(canvas.style, {left: `${css.left}px`, top: `${css.top}px`,
                               width: `${css.width}px`, height: `${css.height}px`});
}

function draw(entry) {
  place(entry);
  let image = images.get(entry.width);
  if (!image) {
    image = picture.createImageData(entry.width, entry.height);
    image.data.fill(0x80);
    images.set(entry.width, image);
  }
  const [left, top, width, height] = entry.box;
  picture.putImageData(image, 0, 0, left, top, width, height);
  ++window.floor.drawn;
}

// The poster, drawn before the start as the page's is.
for (const entry of draws.filter((d) => d.at === null)) draw(entry);

const worker = new Worker('chip_worker.js');
await new Promise((resolve) => {
  worker.onmessage = resolve;
  worker.postMessage({writes, chipRate}, [writes]);
});
window.floor.ready = true;
window.floor.ask = (message) => new Promise((resolve) => {
  worker.onmessage = ({data}) => resolve(data);
  worker.postMessage(message);
});

async function startTone() {
  const context = new AudioContext({sampleRate: chipRate, latencyHint: soundBufferPairs / chipRate});
  await context.audioWorklet.addModule('tone_worklet.js');
  const node = new AudioWorkletNode(context, 'tone', {numberOfInputs: 0, outputChannelCount: [2]});
  node.connect(new GainNode(context)).connect(context.destination);
  await context.resume();
}

function replay(start) {
  const timed = draws.filter((d) => d.at !== null);
  let next = 0;
  const drawDue = () => {
    const now = performance.now() - start;
    while (next < timed.length && timed[next].at <= now) draw(timed[next++]);
    if (next < timed.length) setTimeout(() => requestAnimationFrame(drawDue), timed[next].at - now);
  };
  drawDue();
}

document.getElementById('stage').addEventListener('pointerdown', () => {
  if (window.floor.started) return;
  window.floor.started = true;
  const start = performance.now();
  worker.postMessage({start: true});
  startTone();
  replay(start);
});
