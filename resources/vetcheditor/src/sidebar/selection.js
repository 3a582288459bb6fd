import { reportError } from '../app/report.js';
// How sidebar entries and the editor's view state correspond.
//
// Home and projects stand for a place (the editor's focused item, else its hoisted item);
// saved searches and tags stand for a filter. Choosing an entry puts the editor in its state;
// when the editor's state changes some other way, the sidebar selects the entry that matches
// it. The kind of change decides which kind of entry is looked for first: a new place prefers
// a project, a new filter prefers a search or tag. The current entry stays while it still
// matches, so that of two searches with the same query the chosen one stays selected.

export const PLACE = 'place';
export const FILTER = 'filter';

export function kindOf(entry) {
  return entry.type === 'search' || entry.type === 'tag' ? FILTER : PLACE;
}

// The editor's state as the sidebar reads it. `editor` may be gone or half-made: reads never
// throw.
export function readEditorState(editor, root) {
  let place;
  let filter = '';
  try {
    place = editor?.focusedItem ?? editor?.hoistedItem;
    const value = editor?.itemPathFilter;
    if (typeof value === 'string') filter = value;
  } catch (error) {
    reportError('sidebar: cannot read the editor state', error);
  }
  if (!place || place === root) place = root;
  return { place, filter };
}

export function matches(entry, state, root) {
  switch (entry.type) {
    case 'home': return state.place === root && state.filter === '';
    case 'project': return state.place === entry._item;
    case 'search': return state.filter !== '' && state.filter === entry.representedObject;
    case 'tag': return state.filter === entry.title;
    default: return false;
  }
}

// The entry for the editor's state, given the current entry and what changed (PLACE, FILTER,
// or undefined when the sidebar's own tree changed; then the kind of the entry selected
// before, `previousKind`, is looked for first). `sidebar` answers home, the project entry of
// an item, and the search and tag entries in group order.
export function chooseEntry(current, state, cause, sidebar, previousKind = PLACE) {
  const { root } = sidebar;
  if (current && matches(current, state, root) && (cause === undefined || kindOf(current) === cause)) return current;

  const placeMatch = () => {
    if (state.place === root) return state.filter === '' ? sidebar.home : undefined;
    return sidebar.projectEntryFor(state.place);
  };
  const filterMatch = () => {
    if (state.filter === '') return undefined;
    if (current && kindOf(current) === FILTER && matches(current, state, root)) return current;
    return sidebar.searchEntries().find((entry) => matches(entry, state, root))
      ?? sidebar.tagEntries().find((entry) => matches(entry, state, root));
  };
  const first = (cause ?? previousKind) === FILTER ? filterMatch() ?? placeMatch() : placeMatch() ?? filterMatch();
  return first ?? sidebar.home;
}

// Type-select: the first of `ids` whose entry's title begins with `text`, ignoring case; a
// tag also matches without its "@".
export function matchTitle(entries, text) {
  const wanted = String(text ?? '').toLowerCase();
  for (const entry of entries) {
    if (!entry) continue;
    const title = String(entry.title).toLowerCase();
    if (title.startsWith(wanted)) return entry;
    if (entry.type === 'tag' && title.slice(1).startsWith(wanted)) return entry;
  }
  return null;
}
