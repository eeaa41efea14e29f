// The page opened as a file, not served: it says so, and how to serve it. A classic script,
// since Chromium runs no module from a file (each file is a site of its own to it), so the
// page's modules cannot say it there; where they do run from a file, they do not start.
'use strict';
(() => {
  if (location.protocol !== 'file:') return;
  const reason = 'the page does not run from a file: serve its folder over HTTP, e.g. with ' +
                 'scripts/web or "python3 -m http.server" in that folder, and open the ' +
                 'http:// address';
  window.tovel = {state: {phase: 'failed', loadError: reason}};
  const prompt = document.getElementById('prompt');
  prompt.hidden = false;
  prompt.classList.add('error');
  document.getElementById('flash-note').hidden = true;
  prompt.textContent = `cannot start: ${reason}`;
})();
