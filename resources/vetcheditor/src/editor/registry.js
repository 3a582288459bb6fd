// The live editors, for refreshing each other and resolving item references across
// documents. Destroyed editors leave at once; Vetch.cleanUp() drops any left over.

import { addCleanUpHook } from '../outline/registry.js';

const editors = new Set();

export function addEditor(editor) {
  if (editor && !editor.isDestroyed) editors.add(editor);
}

export function removeEditor(editor) {
  editors.delete(editor);
}

export function liveEditors() {
  return [...editors];
}

addCleanUpHook(() => {
  for (const editor of editors) if (editor.isDestroyed) editors.delete(editor);
});
