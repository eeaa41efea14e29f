// Fullscreen, where the browser allows it (a frame needs allow="fullscreen"): the button,
// F11 and Alt+Enter.
export function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen?.().catch(() => {});
}
