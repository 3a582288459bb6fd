import { Disposable } from './disposable.js';
import { reportError } from './report.js';

// The registry of named commands. A command is a (target, name) pair with a callback; the
// command palette lists them with findCommands and the host or the palette runs them by name.
export class Commands {
  #entries = [];

  // displayName reads "Group: Title". A name that holds ":" is its own display name;
  // any other goes under "Commands".
  add(target, commandName, callback, displayName) {
    if (typeof target !== 'string' || typeof commandName !== 'string') {
      throw new TypeError('commands.add needs a target and a command name');
    }
    if (typeof callback !== 'function') {
      throw new TypeError(`commands.add("${commandName}") needs a callback`);
    }
    const entry = {
      target,
      command: commandName,
      displayName: displayName ?? (commandName.includes(':') ? commandName : `Commands: ${commandName}`),
      callback,
    };
    this.#entries.push(entry);
    return new Disposable(() => {
      const index = this.#entries.indexOf(entry);
      if (index >= 0) this.#entries.splice(index, 1);
    });
  }

  // "*" lists every target. Registry order; duplicate names are kept.
  findCommands(target) {
    return this.#entries
      .filter((e) => target === '*' || e.target === target)
      .map((e) => ({ command: e.command, displayName: e.displayName }));
  }

  // Runs every command registered under (target, name), in registry order: two user scripts
  // of one name both run. Unknown names do nothing. A failing command is reported, never
  // thrown into the caller, and does not stop the others.
  dispatch(target, commandName, details) {
    const entries = this.#entries.filter((e) => e.target === target && e.command === commandName);
    for (const entry of entries) {
      try {
        entry.callback(details);
      } catch (error) {
        reportError(`command "${commandName}" failed`, error);
      }
    }
    return entries.length > 0;
  }
}
