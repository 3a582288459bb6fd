// Date: start and due dates on the selected lines, and inserting a date at the caret.
// The dates come from the native date picker, whose answer may come much later.

import { registerCommand } from './registry.js';
import { answerOnce, proxyMember, selectedLines, stillThere } from './targets.js';
import { changeTags } from './tagging.js';
import { planTextEdit, applyTextEdit } from '../edit.js';
import { Vetch } from '../../app/vetch.js';

// The outline's text for a picked date, or null when the answer is not a date.
function dateText(date) {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return null;
  const text = Vetch.DateTime.format(date, 0, false);
  return typeof text === 'string' && text !== '' ? text : null;
}

// Every selected line has the date: remove it. Else pick a date for all of them.
function toggleDate(editor, name, placeholder, template) {
  const items = selectedLines(editor);
  if (items.length === 0) return;
  if (items.every((item) => item.hasAttribute(name))) {
    changeTags(editor, () => items.forEach((item) => item.removeAttribute(name)));
    return;
  }
  const ask = proxyMember(editor, 'getDateFromUserDateStringTemplateCallback');
  if (!ask) return;
  ask(placeholder, template, answerOnce(editor, name, (date) => {
    const text = dateText(date);
    const targets = stillThere(editor, items);
    if (text === null || targets.length === 0) return;
    changeTags(editor, () => targets.forEach((item) => item.setAttribute(name, text)));
  }));
}

registerCommand('outline-editor:toggle-start', (editor) => {
  toggleDate(editor, 'data-start', 'Start Date', '@start(%@)');
}, { palette: 'Date' });

registerCommand('outline-editor:toggle-due', (editor) => {
  toggleDate(editor, 'data-due', 'Due Date', '@due(%@)');
}, { palette: 'Date' });

// The date replaces the selection as it is when the picker answers; the caret follows it.
registerCommand('outline-editor:insert-date', (editor) => {
  const ask = proxyMember(editor, 'getDateFromUserDateStringTemplateCallback');
  if (!ask) return;
  ask('Insert Date', undefined, answerOnce(editor, 'outline-editor:insert-date', (date) => {
    const text = dateText(date);
    if (text === null) return;
    const { location, length } = editor.selectionModel.range;
    editor.typing = null;
    editor.performChange(() => {
      const plan = planTextEdit(editor, location, length, text, false);
      if (plan) applyTextEdit(editor, plan);
      editor.setSelectedRange(location + text.length);
    });
  }));
}, { palette: 'Date' });
