// Undo and redo: the outline's undo steps, with the selection each step saved.

import { registerCommand } from './registry.js';
import { topUndoEntry, topRedoEntry, selectionsOf } from '../undo-selection.js';

function step(editor, entryOf, apply, pick) {
  const outline = editor.outline;
  const saved = selectionsOf(entryOf(outline));
  editor.typing = null;
  let done = false;
  editor.mirror.batch(() => {
    done = apply(outline);
  });
  if (done && saved) editor.restoreSelection(pick(saved));
}

registerCommand('outline-editor:undo', (editor) => {
  step(editor, topUndoEntry, (outline) => outline.undo(), (saved) => saved.before);
}, { palette: 'Edit' });

registerCommand('outline-editor:redo', (editor) => {
  step(editor, topRedoEntry, (outline) => outline.redo(), (saved) => saved.after);
}, { palette: 'Edit' });
