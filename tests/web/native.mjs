// What the page's tests compare: the frame on show in the page, taken with its number, and
// the native program's headless run for the same frame numbers (tests/web/reference.cpp:
// the frames, each at its own size, the hash of every sound block, the console).
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {root} from './browser.mjs';

const nativeBuild = process.env.TOVEL_BUILD ?? path.join(root, 'build');
// Run in the page: the frame on show with its number, in one task, so that both belong
// together.
export function takeSnapshot() {
  const {state} = window.tovel;
  const shot = {frame: state.frame, frameTime: state.frameTime, mode: state.mode,
                phase: state.phase};
  if (state.frame < 0) return shot;
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < pixels.length; i += 0x8000)
    binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
  return {...shot, pixels: btoa(binary)};
}

export function nativeRun(frameNumbers) {
  const work = mkdtempSync(path.join(tmpdir(), 'tovel-reference-'));
  try {
    const frames = path.join(work, 'frames.rgba');
    const sound = path.join(work, 'sound.txt');
    const console = execFileSync(path.join(nativeBuild, 'tests/web_reference'),
        [frames, sound, ...frameNumbers.map(String)], {encoding: 'latin1'});
    const blocks = new Map(readFileSync(sound, 'utf8').trim().split('\n')
        .map((line) => line.split(' ').map(Number)));
    return {console, frames: readFileSync(frames), blocks};
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// The native frames, one per snapshot: each as large as the snapshot's (a picture's 320 x
// 200, a text screen's scanned 720 x 400), in the order taken.
export function nativeFrames(frames, snapshots) {
  let offset = 0;
  return snapshots.map((shot) => {
    const bytes = Buffer.from(shot.pixels, 'base64').length;
    offset += bytes;
    return frames.subarray(offset - bytes, offset);
  });
}

export function firstDifference(a, b) {
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return i;
  return -1;
}
