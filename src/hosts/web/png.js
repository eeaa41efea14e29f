// Screenshots (F12): the canvas as a PNG file, with the PC's pixel aspect in a pHYs chunk
// as in the window's screenshots.
import {kPixelAspectWidth, kPixelAspectHeight, kTextPixelAspectWidth, kTextPixelAspectHeight,
        kScreenWidth} from './constants.js';
import {canvas} from './elements.js';
import {state} from './state.js';

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A pHYs chunk as in the window's screenshots, pixels per unit the other way round to a
// pixel's width to its height: a picture's 6 across and 5 down (each pixel 1.2 times as
// tall), a text screen's 27 and 20; viewers then draw either at 4:3.
async function withPixelAspect(blob, picture) {
  const aspectWidth = picture ? kPixelAspectWidth : kTextPixelAspectWidth;
  const aspectHeight = picture ? kPixelAspectHeight : kTextPixelAspectHeight;
  const png = new Uint8Array(await blob.arrayBuffer());
  const kAfterHeader = 33;  // the signature and the IHDR chunk
  const chunk = new Uint8Array(21);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
  view.setUint32(8, aspectHeight);
  view.setUint32(12, aspectWidth);
  view.setUint32(17, crc32(chunk.subarray(4, 17)));
  return new Blob([png.subarray(0, kAfterHeader), chunk, png.subarray(kAfterHeader)],
                  {type: 'image/png'});
}

export function saveScreenshot() {
  if (state.frame < 0) return;
  const name = `tovel-${String(++state.screenshots).padStart(4, '0')}.png`;
  const picture = canvas.width === kScreenWidth;  // as the canvas is now, not when encoded
  canvas.toBlob(async (blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(await withPixelAspect(blob, picture));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
}
