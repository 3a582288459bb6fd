// The selection steps of "expand selection": sentence, item and branch. Each changes the
// native selection before it returns, since the host compares right after the command.

import { registerCommand } from './registry.js';
import { selectedBranches } from './branches.js';

// The sentence is the text view's to find.
registerCommand('outline-editor:select-sentance', (editor) => {
  const proxy = editor.proxy;
  if (proxy && typeof proxy.selectSentance === 'function') proxy.selectSentance();
}, { palette: 'Select' });

// The selected lines, whole, without the last line's "\n".
registerCommand('outline-editor:select-item', (editor) => {
  const items = editor.selectionModel.displayedItems();
  if (items.length === 0) return;
  editor.selectItems(items[items.length - 1], -1, items[0], 0);
}, { palette: 'Select' });

// The selected lines with the shown lines of their branches, without the last "\n".
registerCommand('outline-editor:select-branch', (editor) => {
  const items = selectedBranches(editor);
  if (items.length === 0) return;
  const last = editor.display.lastShownDescendant(items[items.length - 1]);
  editor.selectItems(last, -1, items[0], 0);
}, { palette: 'Select' });
