// Style elements for the outline editor's lines and runs (see element.js and the comment at
// the top of base-stylesheet.less for the vocabulary sheets are written against).
//
//   const line = itemStyleElement(attributesOfItem, { parent: lineOfParent, depth: 2 });
//   const tag = runStyleElement(line, 'tag', { 'data-tag': 'due', 'data-value': '2024-05-01' });
//   sheet.getComputedStyleKeyPathForElement(line);   // the record's styleKeyPath
//
// An item's element can serve as the parent of its children's elements; build it once per
// item and display change, since the sheet caches its answers per element object.

import { StyleElement, OWNED, addAttributes } from './element.js';

export const EDITOR_ELEMENT = StyleElement.named('editor');

export const RUN_KINDS = Object.freeze(['tag', 'tag-value', 'link', 'bold', 'italic', 'markup', 'syntax']);

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$/;

function startOfDay(date, plusDays = 0) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + plusDays);
}

// {moment: Date, dateOnly: boolean} or null. Values other than "YYYY-MM-DD[ HH:MM[:SS]]"
// go to parseDate (the editor passes its date parser); a result at local midnight counts
// as a whole day.
function parseDue(value, parseDate) {
  const iso = ISO_DATE.exec(value.trim());
  if (iso) {
    const [, y, m, d, hh, mm, ss] = iso;
    const moment = new Date(+y, m - 1, +d, +(hh ?? 0), +(mm ?? 0), +(ss ?? 0));
    const real = moment.getMonth() === m - 1 && moment.getDate() === +d && +(hh ?? 0) < 24 && +(mm ?? 0) < 60;
    return real ? { moment, dateOnly: hh === undefined } : null;
  }
  if (typeof parseDate !== 'function') return null;
  let moment;
  try {
    moment = parseDate(value);
  } catch {
    return null;
  }
  if (!(moment instanceof Date) || Number.isNaN(moment.getTime())) return null;
  return { moment, dateOnly: moment.getTime() === startOfDay(moment).getTime() };
}

// "overdue", "due-soon" or null for an item's attributes. An item that is done is neither.
// Overdue: the due day has passed (a due time: that moment has passed). Due soon: otherwise
// due before the end of the `dueSoonDays`-th day from today (2: today or tomorrow).
export function dueState(attributes, { now = new Date(), parseDate = null, dueSoonDays = 2 } = {}) {
  const get = (name) => (attributes instanceof Map ? attributes.get(name) : attributes?.[name]);
  const done = get('data-done');
  const value = get('data-due');
  if ((done !== undefined && done !== null && done !== false) || typeof value !== 'string' || !value) return null;
  const due = parseDue(value, parseDate);
  if (!due) return null;
  const today = startOfDay(now);
  if (due.dateOnly ? due.moment < today : due.moment < now) return 'overdue';
  return due.moment < startOfDay(now, dueSoonDays) ? 'due-soon' : null;
}

// The element of an item line. attributes: the item's attributes ("data-type", "data-<tag>"),
// an object or a Map. options: parent (the parent item's element; the editor for a top-level
// item), depth (displayed indent level), collapsed (children folded away), context (shown only
// as an ancestor of a search match), and now, parseDate, dueSoonDays for dueState.
export function itemStyleElement(attributes, options = {}) {
  const attrs = addAttributes(new Map(), attributes);
  if (options.depth !== undefined && options.depth !== null) attrs.set('depth', String(options.depth));
  if (options.collapsed) attrs.set('collapsed', '');
  if (options.context) attrs.set('context', '');
  const due = dueState(attributes, options);
  if (due) attrs.set(due, '');
  return new StyleElement('item', attrs, options.parent ?? EDITOR_ELEMENT, OWNED);
}

// The element of a run inside a line. kinds: one of RUN_KINDS, several as an array or a
// space-separated string, or none for plain text. Tag runs carry "data-tag" and "data-value",
// links "data-link" (the target).
export function runStyleElement(line, kinds = [], attributes = null) {
  const list = Array.isArray(kinds) ? kinds : String(kinds ?? '').split(/\s+/);
  const attrs = new Map(attributes instanceof Map ? attributes : Object.entries(attributes ?? {}));
  const classes = list.filter(Boolean).join(' ');
  if (classes) attrs.set('class', classes);
  return new StyleElement('run', attrs, line);
}
