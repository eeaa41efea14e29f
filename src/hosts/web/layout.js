// The screen's size and place, in device pixels: each screen (a picture, a text screen, of
// whatever size the machine sends) at the monitor's 4:3, the largest whole number of device
// pixels per column of it that fits, so that every column is as wide as the next; where not
// even one fits, the largest 4:3 area, each column then as wide as the next or one device
// pixel narrower. Placed on whole device pixels through a transform (a box's size in CSS
// pixels would be rounded to 1/64 of one, and its device pixels then be one or two short).
// Again whenever the screen's size, the page's or its device pixels change. The controls
// sit beside the screen where there is room, else over it.
import {kPixelAspectWidth, kPixelAspectHeight, kScreenWidth, kScreenHeight} from './constants.js';
import {stage, canvas, controls} from './elements.js';

// The monitor's shape, as the picture fills it: its columns, and its rows as tall as shown.
const kShownWidth = kScreenWidth;
const kShownHeight = kScreenHeight * kPixelAspectHeight / kPixelAspectWidth;
const kControlsMarginPx = 6;  // page.css: #controls' distance from the corner
const kControlsShownMs = 2000;

// The box of a screen `columns` wide in width x height device pixels.
export function screenBox(columns, width, height) {
  const shownHeight = columns * kShownHeight / kShownWidth;
  const perColumn = Math.min(Math.floor(width / columns), Math.floor(height / shownHeight));
  if (perColumn >= 1)
    return {width: perColumn * columns, height: Math.round(perColumn * shownHeight)};
  if (width * kShownHeight > height * kShownWidth)
    return {width: Math.floor(height * kShownWidth / kShownHeight), height};
  return {width, height: Math.floor(width * kShownHeight / kShownWidth)};
}

let pixelRatioQuery = null;
export function layOut() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(stage.clientWidth * ratio);
  const height = Math.round(stage.clientHeight * ratio);
  const columns = canvas.width;
  const box = screenBox(columns, width, height);
  const left = Math.floor((width - box.width) / 2);
  const top = Math.floor((height - box.height) / 2);
  // The canvas is laid out at its own columns and the shown height of its rows, in CSS
  // pixels, and moved and scaled from there onto the device pixels of its box.
  const laidOutHeight = columns * kShownHeight / kShownWidth;
  stage.style.setProperty('--screen-width', `${columns}px`);
  stage.style.setProperty('--screen-height', `${laidOutHeight}px`);
  stage.style.setProperty('--screen-transform',
      `translate(${left / ratio}px, ${top / ratio}px) ` +
      `scale(${box.width / ratio / columns}, ${box.height / ratio / laidOutHeight})`);
  // A change of device pixels alone (another screen, the zoom) fires no resize everywhere.
  pixelRatioQuery?.removeEventListener('change', layOut);
  pixelRatioQuery = matchMedia(`(resolution: ${ratio}dppx)`);
  pixelRatioQuery.addEventListener('change', layOut);
  // The controls sit in the black border below or beside the screen where one is wide
  // enough; else they cover the screen and hide while the pointer rests.
  const below = (height - top - box.height) / ratio;
  const beside = (width - left - box.width) / ratio;
  const room = controls.getBoundingClientRect();
  const margin = 2 * kControlsMarginPx;
  document.body.classList.toggle('controls-over-picture',
      below < room.height + margin && beside < room.width + margin);
}

// Over the screen, the controls show while the pointer moves and a while after.
let restingTimer = null;
export function pointerMoved() {
  document.body.classList.remove('pointer-resting');
  clearTimeout(restingTimer);
  restingTimer = setTimeout(() => document.body.classList.add('pointer-resting'),
                            kControlsShownMs);
}
