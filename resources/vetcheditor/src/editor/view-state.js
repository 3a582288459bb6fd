// Hoist, focus and filter changes, and the restorable state that carries them (with the
// folds) from one session to the next.
//
// Restorable state: { version: 1, hoistedPath, focusedPath, itemPathFilter, collapsedPaths,
// selection: {location, length}, scrollPoint }. Items are named by child-index paths from
// the root, since ids are made anew at every load. Anything unusable is ignored.

import { Vetch } from '../app/vetch.js';
import { reportError } from '../app/report.js';

export function preference(key, fallback) {
  let value;
  try {
    value = Vetch.preferences.get(key);
  } catch {
    value = undefined;
  }
  return value === undefined || value === null ? fallback : Boolean(value);
}

// A usable hoisted item: an item of this outline that is in it; else the root.
export function validHoist(editor, item) {
  const outline = editor.outline;
  return item && item.outline === outline && item.isInOutline ? item : outline.root;
}

// A usable focused item inside the hoisted one, or null.
export function validFocus(editor, item, hoisted) {
  if (!item || item.outline !== editor.outline || item === hoisted || !item.isInOutline) return null;
  return hoisted.isAncestorOf(item) ? item : null;
}

// Applies a new view { hoisted, focused, filter } (missing parts keep their values) in one
// display update; answers which parts changed. `collapsed` (a Set) replaces the folds.
export function changeView(editor, view, collapsed = null) {
  const display = editor.display;
  const hoisted = 'hoisted' in view ? validHoist(editor, view.hoisted) : display.hoisted;
  const focused = validFocus(editor, 'focused' in view ? view.focused : display.focused, hoisted);
  const filter = 'filter' in view ? (typeof view.filter === 'string' ? view.filter : String(view.filter ?? '')) : display.filter;
  const changed = {
    hoisted: hoisted !== display.hoisted,
    focused: focused !== display.focused,
    filter: filter !== display.filter,
  };
  if (!changed.hoisted && !changed.focused && !changed.filter && !collapsed && !view.refresh) return changed;
  display.hoisted = hoisted;
  display.focused = focused;
  display.filter = filter;
  if (collapsed) display.collapsed = collapsed;
  editor.mirror.batch(() => {
    display.evaluateFilter();
    display.rebuild();
  });
  editor.selectionDidChangeDisplay();
  if (changed.hoisted || changed.focused || changed.filter || collapsed) editor.invalidateRestorableState();
  editor.notifyViewChanges(changed);
  return changed;
}

// Hoisting and focusing clear the filter unless the user keeps it.
export function viewForHoist(view) {
  if (!preference('BMaintainItemPathFilterWhenHoisting', false)) view.filter = '';
  return view;
}

// A new non-empty filter unhoists unless the user keeps the hoisted item.
export function viewForFilter(editor, view) {
  const filter = view.filter;
  if (filter && filter !== editor.display.filter && !preference('BMaintainHoistedItemWhenFiltering', false)) {
    view.hoisted = editor.outline.root;
    view.focused = null;
  }
  return view;
}

// ---- Restorable state

// Child-index paths of many items at once. Each parent's children are counted once for
// all the items below it: 40k folded projects at the top level cost one walk over the top
// level, not one each.
function pathsOf(items) {
  const indexes = new Map(); // parent → Map of child → index
  const indexOf = (item) => {
    const parent = item._parent;
    let children = indexes.get(parent);
    if (!children) {
      children = new Map();
      let index = 0;
      for (let child = parent._first; child; child = child._next) children.set(child, index++);
      indexes.set(parent, children);
    }
    return children.get(item);
  };
  return items.map((item) => {
    const path = [];
    for (let current = item; current._parent; current = current._parent) path.push(indexOf(current));
    return path.reverse();
  });
}

// Items at child-index paths (undefined where a path leads nowhere). Each parent's children
// are listed once for all the paths through it.
function itemsAtPaths(outline, paths) {
  const lists = new Map(); // parent → its children
  const childAt = (parent, step) => {
    let children = lists.get(parent);
    if (!children) {
      children = [];
      for (let child = parent._first; child; child = child._next) children.push(child);
      lists.set(parent, children);
    }
    return children[step];
  };
  return paths.map((path) => {
    if (!Array.isArray(path)) return undefined;
    let item = outline.root;
    for (const step of path) {
      if (!Number.isInteger(step) || step < 0) return undefined;
      item = childAt(item, step);
      if (!item) return undefined;
    }
    return item;
  });
}

export function readRestorableState(editor) {
  const display = editor.display;
  const root = editor.outline.root;
  const folded = [];
  for (const item of display.collapsed) if (item._first && item.isInOutline) folded.push(item);
  const [hoistedPath, focusedPath, ...collapsedPaths] = pathsOf([display.hoisted, display.focused ?? root, ...folded]);
  collapsedPaths.sort((a, b) => {
    for (let i = 0; i < Math.min(a.length, b.length); i++) if (a[i] !== b[i]) return a[i] - b[i];
    return a.length - b.length;
  });
  const { location, length } = editor.selectionModel.range;
  let scrollPoint = null;
  try {
    const point = editor.proxy?.scrollPoint;
    if (point && Number.isFinite(point.x) && Number.isFinite(point.y)) scrollPoint = { x: point.x, y: point.y };
  } catch {
    scrollPoint = null;
  }
  return {
    version: 1,
    hoistedPath,
    focusedPath: display.focused ? focusedPath : null,
    itemPathFilter: display.filter,
    collapsedPaths,
    selection: { location, length },
    scrollPoint,
  };
}

export function writeRestorableState(editor, state) {
  if (!state || typeof state !== 'object' || state.version !== 1) return;
  const outline = editor.outline;
  const paths = Array.isArray(state.collapsedPaths) ? state.collapsedPaths : [];
  const [hoistedItem, focusedItem, ...folded] = itemsAtPaths(outline, [state.hoistedPath, state.focusedPath, ...paths]);
  const collapsed = new Set();
  for (const item of folded) if (item && item !== outline.root) collapsed.add(item);
  const hoisted = hoistedItem ?? outline.root;
  const focused = state.focusedPath ? focusedItem ?? null : null;
  const filter = typeof state.itemPathFilter === 'string' ? state.itemPathFilter : '';
  changeView(editor, { hoisted, focused, filter, refresh: true }, collapsed);
  const selection = state.selection;
  if (selection && Number.isFinite(selection.location)) {
    const length = Number.isFinite(selection.length) ? selection.length : 0;
    editor.setSelectedRange(selection.location, length);
  }
  const point = state.scrollPoint;
  if (point && Number.isFinite(point.x) && Number.isFinite(point.y) && editor.proxy) {
    try {
      editor.proxy.scrollPoint = { x: point.x, y: point.y };
    } catch (error) {
      reportError('restoring the scroll point failed', error);
    }
  }
}
