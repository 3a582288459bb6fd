// Reminders: the native side does the exchange. An import inserts and selects the new
// items itself, an export reads the selection and (export-to) removes the exported
// branches as one undo group; the outline changes reach this editor like any others.
// The answer (true: done, false: no editor, refused or cancelled) needs nothing more here.

import { registerCommand } from './registry.js';
import { answerOnce, proxyMember } from './targets.js';

function exchange(editor, member, name) {
  const call = proxyMember(editor, member);
  if (call) call(answerOnce(editor, name, () => {}));
}

for (const [name, member] of [
  ['outline-editor:import-reminders', 'importRemindersWithCallback'],
  ['outline-editor:export-to-reminders', 'exportToRemindersWithCallback'],
  ['outline-editor:export-copy-to-reminders', 'exportCopyToRemindersWithCallback'],
]) {
  registerCommand(name, (editor) => exchange(editor, member, name), { palette: 'Reminders' });
}
