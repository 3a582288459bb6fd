import { reportError } from '../app/report.js';
// Outlines by id, so that an item reference ({outline, items}) dragged from one document
// resolves in another. An outline enters when it first writes a reference. Outlines are held
// weakly where the engine allows it, so a closed document's outline can be collected;
// cleanUp() drops the entries of collected ones.

const hasWeakRef = typeof WeakRef === 'function';
const outlines = new Map();
const cleanUpHooks = new Set();

export function registerOutline(outline) {
  if (outlines.get(outline.id)?.deref() === outline) return;
  outlines.set(outline.id, hasWeakRef ? new WeakRef(outline) : { deref: () => outline });
}

export function outlineForID(id) {
  return outlines.get(id)?.deref();
}

// Other registries (editors, for example) prune themselves from here.
export function addCleanUpHook(fn) {
  cleanUpHooks.add(fn);
  return () => cleanUpHooks.delete(fn);
}

export function cleanUp() {
  for (const [id, ref] of outlines) {
    if (!ref.deref()) outlines.delete(id);
  }
  for (const fn of [...cleanUpHooks]) {
    try {
      fn();
    } catch (error) {
      reportError('cleanUp', error);
    }
  }
}

const ID_CHARACTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

// A short random id. Ids are made per load and never written to the file.
export function randomID(length = 6) {
  let id = '';
  for (let i = 0; i < length; i++) id += ID_CHARACTERS[Math.floor(Math.random() * ID_CHARACTERS.length)];
  return id;
}
