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
export const playButton = element('play');
export const timeline = element('timeline');
export const timeLabel = element('time');
export const sceneMarks = element('scene-marks');
export const stepBackButton = element('step-back');
export const stepForwardButton = element('step-forward');
export const volumeSlider = element('volume');
export const muteButton = element('mute');
export const linkButton = element('link');
export const saveButton = element('save');
export const helpButton = element('help');
export const keysHelp = element('keys-help');
export const soundButton = element('sound');
export const exitLine = element('exit-line');
