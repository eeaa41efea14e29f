// The site's files that the page fetches besides its modules: the machine's worker, the
// module's loader and the module, and the sound worklet. index.html asks for each at once,
// as the page itself arrives (preload hints, as="fetch" with crossorigin, which is what
// fetch() asks for, so that the preloads are the ones used); they are fetched here once for
// every run of the page, the module compiled on its way in, and the scripts kept as blob
// URLs that the worker and the worklet then load without another round trip. A missing
// file is named.
const kWorkerFile = 'machine_worker.js';
const kLoaderFile = 'tovel_intro.js';
const kModuleFile = 'tovel_intro.wasm';
const kWorkletFile = 'sound_worklet.js';
const kWasmType = 'application/wasm';

async function fetched(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    throw new Error(`${name} cannot be fetched (${error.message})`);
  }
  if (!response.ok) throw new Error(`${name} is missing (HTTP ${response.status})`);
  return response;
}

async function scriptUrl(name) {
  return URL.createObjectURL(await (await fetched(name)).blob());
}

// Compiled while it arrives where it is served as WebAssembly (a host that serves it as
// another type gets it compiled once whole).
async function compiled(name) {
  const response = await fetched(name);
  if (response.headers.get('Content-Type')?.startsWith(kWasmType))
    return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

let files = null;  // the promise of them all; another try after a failure fetches anew

// {worker, loader, worklet: blob URLs, module: a WebAssembly.Module}.
export function siteFiles() {
  files ??= Promise.all([scriptUrl(kWorkerFile), scriptUrl(kLoaderFile), compiled(kModuleFile),
                         scriptUrl(kWorkletFile)])
      .then(([worker, loader, module, worklet]) => ({worker, loader, module, worklet}));
  files.catch(() => { files = null; });
  return files;
}
