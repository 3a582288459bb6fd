// Hoist, unhoist, focus in and out, and refreshing the search.

import { registerCommand } from './registry.js';
import { changeView, viewForHoist } from '../view-state.js';

function headItem(editor) {
  return editor.selectionModel.head.item ?? editor.lines.nodeAt(editor.lines.count - 1)?.item ?? null;
}

registerCommand('outline-editor:hoist', (editor) => {
  const item = headItem(editor);
  if (!item) return;
  changeView(editor, viewForHoist({ hoisted: item, focused: null }));
  editor.setSelectedRange(0, 0);
}, { palette: 'Outline' });

registerCommand('outline-editor:unhoist', (editor) => {
  const hoisted = editor.display.hoisted;
  if (hoisted === editor.outline.root) return;
  changeView(editor, viewForHoist({ hoisted: hoisted._parent ?? editor.outline.root, focused: null }));
  editor.selectItems(hoisted, -1, hoisted, 0);
}, { palette: 'Outline' });

registerCommand('outline-editor:focus-in', (editor, options) => {
  const item = options.item && options.item.outline === editor.outline ? options.item : headItem(editor);
  if (!item) return;
  changeView(editor, viewForHoist({ focused: item }));
  editor.selectItems(item, 0);
}, { palette: 'Outline' });

registerCommand('outline-editor:focus-out', (editor) => {
  const focused = editor.display.focused;
  if (!focused) return;
  const parent = focused._parent;
  changeView(editor, viewForHoist({ focused: parent === editor.display.hoisted ? null : parent }));
  editor.selectItems(focused, 0);
}, { palette: 'Outline' });

registerCommand('outline-editor:refresh-search', (editor) => {
  if (editor.display.filter) changeView(editor, { refresh: true });
}, { palette: 'Outline' });
