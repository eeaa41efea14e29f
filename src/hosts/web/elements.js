// The page's elements (index.html) that its modules work on.
const element = (id) => document.getElementById(id);

export const stage = element('stage');
export const canvas = element('screen');
export const textElement = element('text');
export const spoken = element('spoken');
export const prompt = element('prompt');
export const endButton = element('end');
export const againButton = element('again');
export const fullscreenButton = element('fullscreen');
export const controls = element('controls');
export const flashNote = element('flash-note');
export const soundNote = element('sound-note');
export const soundButton = element('sound');
export const exitLine = element('exit-line');
