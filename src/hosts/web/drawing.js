// The canvas, which shows both modes as the machine draws them: a picture at 320x200, a
// text screen as the VGA scans it at 720x400; before the start the title picture, dimmed,
// behind the prompt (the poster). The canvas is written once per frame that changed (the
// machine sends no other), and only where it changed (changed: {left, top, width,
// height}): the compositor then scales and copies only that part to the screen, whose
// size and place follow the frame's size (layout.js).
import {kScreenWidth, kScreenHeight, kTextScanWidth, kScanHeight} from './constants.js';
import {canvas} from './elements.js';
import {giveBack} from './machine.js';
import {layOut} from './layout.js';
import {state} from './state.js';

const picture = canvas.getContext('2d', {alpha: false});
// The frame's size from its bytes: a picture is 320x200, a text screen 720x400.
const kPictureSize = [kScreenWidth, kScreenHeight];
const kScannedSize = [kTextScanWidth, kScanHeight];
const kRgbaBytes = 4;

let takenImage = null;    // the latest frame due, drawn when all that is due is applied
let takenChanged = null;  // where the frames since the one drawn changed
let posterShown = false;  // the canvas shows the poster, not the run's last frame

const sizeOf = (rgba) =>
  rgba.length === kPictureSize[0] * kPictureSize[1] * kRgbaBytes ? kPictureSize : kScannedSize;
const whole = (rgba) => {
  const [width, height] = sizeOf(rgba);
  return {left: 0, top: 0, width, height};
};

// The canvas from rgba, where it changed; rgba stays the caller's.
function paint(rgba, changed) {
  const [width, height] = sizeOf(rgba);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    changed = whole(rgba);
    layOut();
  }
  if (!(changed.width > 0 && changed.height > 0)) return;
  // An image over rgba's own bytes, not a copy: putImageData copies only the part changed.
  const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length),
                              width, height);
  picture.putImageData(image, 0, 0, changed.left, changed.top, changed.width, changed.height);
}

// A frame from the machine, whose buffer then goes back to it.
function draw(rgba, changed) {
  paint(rgba, changed);
  giveBack(rgba);
}

// A look of the screen the program left (final_screen.js), whole; it keeps its buffer.
export function showLook(rgba) {
  paint(rgba, whole(rgba));
}

// The box around two boxes of changed pixels; null is none.
function around(a, b) {
  if (!a) return b;
  const left = Math.min(a.left, b.left);
  const top = Math.min(a.top, b.top);
  return {left, top, width: Math.max(a.left + a.width, b.left + b.width) - left,
          height: Math.max(a.top + a.height, b.top + b.height) - top};
}

export function showMode(mode) {
  state.mode = mode;
  canvas.classList.remove('poster');
}

// The run's first frame is drawn whole over the poster.
export function showPoster(rgba) {
  draw(rgba, whole(rgba));
  canvas.classList.add('poster');
  takenChanged = null;
  posterShown = true;
}

// Of several frames due at once only the last is drawn, where any of them changed; the
// others go back unseen. Each frame's change is against the frame before it.
export function takeFrame(rgba, changed) {
  if (takenImage) giveBack(takenImage);
  takenImage = rgba;
  takenChanged = around(takenChanged, posterShown ? whole(rgba) : changed);
  posterShown = false;
}

export function drawTaken() {
  if (!takenImage) return;
  draw(takenImage, takenChanged);
  takenImage = null;
  takenChanged = null;
}

// A moment before the run's first frame: the screen as the monitor shows it then, black.
export function showNoFrame() {
  picture.fillStyle = 'black';
  picture.fillRect(0, 0, canvas.width, canvas.height);
  canvas.classList.remove('poster');
  state.frame = -1;
}

// Another run starts with none.
export function dropTaken() {
  takenImage = null;
  takenChanged = null;
}
