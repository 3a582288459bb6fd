// The editor commands ("outline-editor:…" names) and performCommand's dispatch.
//
// A command is a function (editor, options) registered under its name, with the palette
// group it is listed under (null: not listed). Each command module registers its commands
// when imported (index.js imports them all). See ../README.md for what a command may use.

import { Vetch } from '../../app/vetch.js';
import { reportError } from '../../app/report.js';

const commands = new Map(); // name → { run, palette }

function titleOf(name) {
  return name.replace(/^outline-editor:/, '').split('-').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');
}

// Registers a command. palette: the group of its display name ("Fold" → "Fold: Expand All").
export function registerCommand(name, run, { palette = null } = {}) {
  if (typeof name !== 'string' || typeof run !== 'function') throw new TypeError('registerCommand needs a name and a function');
  const known = commands.has(name);
  commands.set(name, { run, palette });
  if (palette && !known) {
    // Listed for the palette, which sends the chosen name back to performCommand.
    Vetch.commands.add('outlineEditor', name, () => {}, `${palette}: ${titleOf(name)}`);
  }
}

export function commandNames() {
  return [...commands.keys()];
}

// Runs a command by name. Any other name goes to the command registry (user scripts,
// palette choices), where an unknown name does nothing. Never throws.
export function performCommand(editor, name, options) {
  const opts = options && typeof options === 'object' ? options : {};
  try {
    const command = commands.get(name);
    if (command) {
      command.run(editor, opts);
      return true;
    }
    if (typeof name === 'string') Vetch.commands.dispatch('outlineEditor', name, opts);
  } catch (error) {
    reportError(`command "${name}" failed`, error);
  }
  return false;
}
