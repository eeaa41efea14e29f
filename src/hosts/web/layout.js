// The picture's size, as in the window: the largest whole multiple of 320 x 240 device
// pixels that fits, so that every column of the picture is as wide as the next; where none
// fits, the largest 4:3 area. Again whenever the page's size or its device pixels change.
// The controls sit beside the picture where there is room, else over it.
import {kPixelAspectWidth, kPixelAspectHeight, kScreenWidth, kScreenHeight} from './constants.js';
import {stage, controls} from './elements.js';

const kUnitWidth = kScreenWidth;
const kUnitHeight = kScreenHeight * kPixelAspectHeight / kPixelAspectWidth;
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
export function layOut() {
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
export function pointerMoved() {
  document.body.classList.remove('pointer-resting');
  clearTimeout(restingTimer);
  restingTimer = setTimeout(() => document.body.classList.add('pointer-resting'),
                            kControlsShownMs);
}
