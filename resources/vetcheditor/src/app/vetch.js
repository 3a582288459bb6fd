import { Commands } from './commands.js';
import { Preferences } from './preferences.js';
import { Outline, ChangeKind, commonAncestors, cleanUp } from '../outline/index.js';
import { DateTime } from '../dates/datetime.js';

// The "Vetch" export: application-wide script objects, made once when the script loads.
export const Vetch = {
  preferences: new Preferences(),
  commands: new Commands(),
  ChangeKind,
  DateTime,

  // type: the document's runtime type name (kept as outline.type); text: initial contents.
  makeOutline(type, text) {
    const outline = new Outline(type);
    if (typeof text === 'string' && text.length > 0) outline.replaceContentsWithSerialization(text);
    return outline;
  },

  // The top-most of the items: none has an ancestor among the others. Input order.
  getCommonAncestors(items) {
    return commonAncestors(Array.isArray(items) ? items : []);
  },

  // After a document closes: forgets collected outlines and lets other registries prune.
  cleanUp() {
    cleanUp();
  },
};
