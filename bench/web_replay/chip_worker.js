// The chip alone in WebAssembly (chip_paced.js, built by scripts/web), paced from this
// worker as the page's machine renders its sound: from the start on, every kPieceMs, up to
// the sample pair the wall clock has reached and kLeadMs beyond, as the page's machine
// runs ahead of what is heard; stopped, a second chip renders the stretch the bench names
// flat out, in two steps: to its start, then to its end. Its thread's CPU is what the bench
// reads.
const kPieceMs = 20;  // the page sends its sound in pieces of 1024 pairs, about 20 ms
const kLeadMs = 80;
importScripts('chip_paced.js');

let chip = null;
let rate = 0;
let timer = 0;

onmessage = async ({data}) => {
  if (data.writes) {
    rate = data.chipRate;
    chip = await createChip();
    chip.FS.writeFile('/run.vgm', new Uint8Array(data.writes));
    if (!chip.ccall('chip_open', 'number', ['string'], ['/run.vgm'])) throw new Error('no run.vgm');
    postMessage('ready');
  } else if (data.start) {
    const start = performance.now();
    const step = () => {
      chip._chip_render_until((performance.now() - start + kLeadMs) * rate / 1000);
      timer = setTimeout(step, kPieceMs);
    };
    step();
  } else if (data.stop) {
    clearTimeout(timer);
    postMessage('stopped');
  } else if ('flatUntil' in data) {
    postMessage(chip._chip_flat_until(data.flatUntil));
  }
};
