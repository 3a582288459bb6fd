// OutlineEditor: the script editor behind one native outline editor.
//
// It shows an outline as lines (display.js over line-list.js), keeps the native text
// storage equal to them through the native proxy (mirror.js), turns native text edits into
// outline changes (edit.js), keeps the selection (selection.js), answers style records and
// layout queries (styles.js, queries.js) and runs commands (commands/).
//
// Every member the host calls catches its own errors: nothing is thrown into the host.

import { Disposable } from '../app/disposable.js';
import { LineList } from './line-list.js';
import { Display } from './display.js';
import { NativeMirror } from './mirror.js';
import { Selection, Position } from './selection.js';
import { StyleRecords } from './styles.js';
import { planTextEdit, applyTextEdit, typingKey } from './edit.js';
import { topUndoEntry, rememberSelections } from './undo-selection.js';
import { addEditor, removeEditor } from './registry.js';
import * as view from './view-state.js';
import * as queries from './queries.js';
import * as transfer from './transfer.js';
import { evaluateScript } from './evaluate.js';
import { performCommand } from './commands/index.js';
import { reportError } from '../app/report.js';

let serials = 0;

function guard(name, fn, fallback) {
  try {
    return fn();
  } catch (error) {
    reportError(`OutlineEditor.${name} failed`, error);
    return fallback;
  }
}

function isRemoval(change) {
  return change.type === 'remove';
}

export class OutlineEditor {
  constructor(outline, styleSheet, nativeProxy) {
    this.outline = outline;
    this.proxy = nativeProxy ?? null;
    this.serial = ++serials;
    this.isDestroyed = false;
    this.isUpdatingNativeBuffer = false;
    this.isForwardingNativeEdit = false;
    this.typing = null; // the typing run undo steps coalesce in (edit.js)
    this.typingRuns = 0;
    this.lines = new LineList();
    this.mirror = new NativeMirror(this);
    this.lines.onSplice = (start, removed, inserted) => this.mirror.record(start, removed, inserted);
    this.lines.onStretches = (stretches) => this.mirror.recordStretches(stretches);
    this.display = new Display(this);
    this.styles = new StyleRecords(this);
    this.styles.setSheet(styleSheet);
    this.selectionModel = new Selection(this);
    this.nativeRange = { location: 0, length: 0 };
    this.changeDepth = 0;
    this.afterChangeQueue = [];
    this.runningAfterChange = false;
    this.selectionSet = false;
    this.hover = { item: null, handle: null };
    this.listeners = { hoisted: [], focused: [], filter: [] };
    this.outlineSubscription = outline.onDidChange((event) => this.outlineDidChange(event));
    guard('constructor', () => {
      this.mirror.batch(() => this.display.rebuild());
      // The caret starts at the first line's start (the end of the text only when empty).
      this.selectionModel.refresh();
    });
  }

  static addOutlineEditor(editor) {
    addEditor(editor);
  }

  destroy() {
    if (this.isDestroyed) return;
    this.isDestroyed = true;
    this.outlineSubscription?.dispose();
    this.styles.release();
    this.lines.release();
    this.listeners = { hoisted: [], focused: [], filter: [] };
    this.proxy = null;
    removeEditor(this);
  }

  // ---- Pushing to the native side

  // Runs fn(proxy) inside one editing bracket, with isUpdatingNativeBuffer true throughout.
  pushToNative(fn) {
    const proxy = this.proxy;
    if (!proxy || this.isDestroyed) return;
    const was = this.isUpdatingNativeBuffer;
    this.isUpdatingNativeBuffer = true;
    try {
      proxy.beginEditing();
      try {
        fn(proxy);
      } finally {
        proxy.endEditing();
      }
    } catch (error) {
      reportError('native buffer update failed', error);
    } finally {
      this.isUpdatingNativeBuffer = was;
    }
  }

  pushSelection() {
    const { location, length } = this.selectionModel.range;
    this.nativeRange = { location, length };
    if (!this.proxy || this.isDestroyed) return;
    try {
      this.proxy.selectedRange = { location, length };
    } catch (error) {
      reportError('selection update failed', error);
    }
  }

  invalidateRestorableState() {
    try {
      this.proxy?.invalidateRestorableState();
    } catch {
      // The window's restoration is best effort.
    }
  }

  // ---- Outline changes

  outlineDidChange(event) {
    if (this.isDestroyed) return;
    const changes = Array.isArray(event?.changes) ? event.changes : [];
    let viewChanged = null;
    try {
      this.mirror.batch(() => {
        if (changes.some(isRemoval) && !this.viewIsValid()) {
          viewChanged = this.repairView(changes);
          this.display.evaluateFilter();
          this.display.rebuild();
        } else this.display.applyChanges(changes);
      });
    } catch (error) {
      reportError('display update failed', error);
      this.mirror.batch(() => this.display.rebuild());
    }
    this.selectionDidChangeDisplay();
    if (viewChanged) this.notifyViewChanges(viewChanged);
  }

  viewIsValid() {
    const { hoisted, focused } = this.display;
    if (hoisted !== this.outline.root && !hoisted.isInOutline) return false;
    return !focused || (focused.isInOutline && hoisted.isAncestorOf(focused));
  }

  // The hoisted or focused item left the outline: show the nearest place still in it.
  repairView(changes) {
    const display = this.display;
    const attached = (item) => {
      for (let guard = 0; item && guard < 10000; guard++) {
        if (item === this.outline.root || item.isInOutline) return item;
        let top = item;
        while (top._parent) top = top._parent;
        const removal = changes.find((c) => c.type === 'remove' && c.items.includes(top));
        item = removal?.parent;
      }
      return this.outline.root;
    };
    const hoisted = attached(display.hoisted);
    let focused = display.focused ? attached(display.focused) : null;
    if (focused === hoisted || (focused && !hoisted.isAncestorOf(focused))) focused = null;
    const changed = { hoisted: hoisted !== display.hoisted, focused: focused !== display.focused, filter: false };
    display.hoisted = hoisted;
    display.focused = focused;
    return changed;
  }

  // After the lines changed: re-resolve the selection and tell the native side if it moved.
  // In the middle of a change the lines may hide an item only for a moment (a line indented
  // under a folded parent that unfolds afterwards): the change re-resolves at its end.
  selectionDidChangeDisplay() {
    if (this.changeDepth > 0) return;
    this.selectionModel.refresh();
    if (this.isForwardingNativeEdit) return;
    const { location, length } = this.selectionModel.range;
    if (location !== this.nativeRange.location || length !== this.nativeRange.length) this.pushSelection();
  }

  // ---- The internal API for commands (see README.md)

  // Runs fn as one user action: one undo step (coalesced by key when given), one change
  // group, one native batch; the selection before and after is kept with the undo step.
  performChange(fn, { coalesceKey } = {}) {
    const outermost = this.changeDepth === 0;
    let before;
    let previous;
    if (outermost) {
      before = this.selectionModel.snapshot();
      previous = topUndoEntry(this.outline);
      this.selectionSet = false;
    }
    this.changeDepth++;
    let result;
    this.mirror.hold();
    try {
      result = this.outline.groupUndo(() => this.outline.groupChanges(fn), coalesceKey);
      // Work that needs the lines to show the change goes into the same native batch.
      if (outermost) {
        this.runningAfterChange = true;
        const queue = this.afterChangeQueue;
        this.afterChangeQueue = [];
        for (const after of queue) guard('afterChange', after);
      }
    } finally {
      this.runningAfterChange = false;
      this.changeDepth--;
      this.mirror.release();
    }
    if (outermost) {
      this.selectionModel.refresh();
      rememberSelections(this.outline, previous, before, this.selectionModel.snapshot());
      if (!this.isForwardingNativeEdit) {
        if (this.selectionSet) this.pushSelection();
        else this.selectionDidChangeDisplay();
      }
    }
    return result;
  }

  // Runs fn once the lines show the change under way (at once outside a change).
  afterChange(fn) {
    if (this.changeDepth > 0 && !this.runningAfterChange) this.afterChangeQueue.push(fn);
    else fn();
  }

  // Selects from (anchorItem, anchorOffset) to (headItem, headOffset) in their lines;
  // offset -1 = end of line; no anchor = a caret. Items not shown are left alone.
  selectItems(headItem, headOffset, anchorItem, anchorOffset) {
    if (this.changeDepth > 0 && !this.runningAfterChange) {
      this.selectionSet = true;
      this.afterChange(() => this.selectItems(headItem, headOffset, anchorItem, anchorOffset));
      return true;
    }
    const head = this.selectionModel.positionIn(headItem, headOffset);
    if (!head) return false;
    const anchor = anchorItem ? this.selectionModel.positionIn(anchorItem, anchorOffset) ?? head : head;
    this.setSelectionPositions(head, anchor);
    return true;
  }

  setSelectedRange(location, length = 0) {
    if (this.changeDepth > 0 && !this.runningAfterChange) {
      this.selectionSet = true;
      this.afterChange(() => this.setSelectedRange(location, length));
      return;
    }
    const head = this.selectionModel.positionAt(location);
    const anchor = length ? this.selectionModel.positionAt(location + length) : head;
    this.setSelectionPositions(head, anchor);
  }

  setSelectionPositions(head, anchor = head) {
    this.selectionModel.set(head, anchor);
    this.typing = null;
    if (this.changeDepth > 0) this.selectionSet = true;
    else this.pushSelection();
  }

  // Restores a selection saved with an undo step.
  restoreSelection(saved) {
    if (!saved) return;
    const make = (p) => new Position(p.item, p.offset, p.location);
    const head = make(saved.head);
    const anchor = make(saved.anchor);
    for (const p of [head, anchor]) if (p.item && !this.lines.nodeOf(p.item)) this.reveal(p.item);
    this.selectionModel.set(head, anchor);
    this.selectionModel.refresh();
    this.typing = null;
    if (this.changeDepth > 0) this.selectionSet = true;
    else this.pushSelection();
  }

  // Shows an item: unfolds its ancestors, lifts the filter off it, and leaves a hoist or
  // focus that does not contain it.
  reveal(item) {
    if (!item || item.outline !== this.outline || !item.isInOutline || this.lines.nodeOf(item)) return;
    const display = this.display;
    const top = display.focused ?? display.hoisted;
    if (!(top.isAncestorOf(item) || item === display.focused)) {
      view.changeView(this, { hoisted: this.outline.root, focused: null });
    }
    this.mirror.batch(() => {
      let hidden = false;
      for (let p = item; p && p !== display.hoisted; p = p._parent) {
        if (display.unhide(p)) hidden = true;
      }
      const ancestors = item.ancestors.filter((a) => display.collapsed.has(a));
      if (hidden) {
        for (const a of ancestors) display.collapsed.delete(a);
        display.rebuild();
        if (ancestors.length > 0) this.invalidateRestorableState();
      } else for (const a of ancestors) display.expand(a);
    });
    this.selectionModel.refresh();
  }

  notifyViewChanges(changed) {
    const call = (list) => {
      for (const fn of [...list]) {
        if (!list.includes(fn)) continue;
        try {
          fn();
        } catch (error) {
          reportError('editor subscriber failed', error);
        }
      }
    };
    if (changed.hoisted) call(this.listeners.hoisted);
    if (changed.focused) call(this.listeners.focused);
    if (changed.filter) call(this.listeners.filter);
  }

  // ---- Text edits

  replaceRangeWithString(location, length, text, fromNative) {
    // Once destroyed the lines no longer follow the outline: offsets mean nothing.
    if (this.isDestroyed) return;
    guard('replaceRangeWithString', () => {
      if (fromNative === true) this.nativeEdit(location, length, text);
      else this.programmaticEdit(location, length, text);
    });
  }

  nativeEdit(location, length, text) {
    const plan = planTextEdit(this, location, length, text, true);
    if (!plan) return;
    const key = typingKey(this, plan);
    this.isForwardingNativeEdit = true;
    this.mirror.hold();
    try {
      this.mirror.expectNative(plan.location, plan.length, plan.text);
      this.performChange(() => {
        applyTextEdit(this, plan);
        this.afterChange(() => this.selectionModel.set(this.selectionModel.positionAt(plan.location + plan.typed.length)));
      }, { coalesceKey: key });
    } finally {
      try {
        this.mirror.release();
      } finally {
        this.isForwardingNativeEdit = false;
      }
    }
  }

  programmaticEdit(location, length, text) {
    const plan = planTextEdit(this, location, length, text, false);
    if (!plan) return;
    this.typing = null;
    this.performChange(() => {
      applyTextEdit(this, plan);
      const end = plan.location + plan.typed.length;
      this.afterChange(() => this.setSelectionPositions(this.selectionModel.positionAt(end)));
    });
  }

  // ---- Selection (host)

  // { location, length, selectedItems, displayedSelectedItems }; the item lists are
  // computed when read.
  get selection() {
    return guard('selection', () => {
      const model = this.selectionModel;
      const { location, length } = model.range;
      let selected;
      let displayed;
      return {
        location,
        length,
        get selectedItems() {
          return (selected ??= model.selectedItems());
        },
        get displayedSelectedItems() {
          return (displayed ??= model.displayedItems());
        },
      };
    }, { location: 0, length: 0, selectedItems: [], displayedSelectedItems: [] });
  }

  moveSelectionToRange(head, anchor) {
    guard('moveSelectionToRange', () => {
      this.mirror.sendQueued();
      const total = this.lines.chars;
      const clamp = (v) => Math.max(0, Math.min(Number.isFinite(v) ? Math.trunc(v) : 0, total));
      const h = clamp(head);
      const a = anchor === undefined || anchor === null ? h : clamp(anchor);
      const location = Math.min(h, a);
      const length = Math.abs(h - a);
      this.nativeRange = { location, length };
      const current = this.selectionModel.range;
      if (current.location === location && current.length === length) return;
      if (this.typing && (length > 0 || this.typing.end !== h)) this.typing = null;
      const headPosition = this.selectionModel.positionAt(h);
      this.selectionModel.set(headPosition, a === h ? headPosition : this.selectionModel.positionAt(a));
    });
  }

  moveSelectionToItems(headItem, headOffset, anchorItem, anchorOffset) {
    guard('moveSelectionToItems', () => {
      if (!headItem || headItem.outline !== this.outline) return;
      this.reveal(headItem);
      if (anchorItem) this.reveal(anchorItem);
      this.selectItems(headItem, headOffset ?? 0, anchorItem, anchorOffset ?? 0);
    });
  }

  // ---- View state (host)

  get hoistedItem() {
    return this.display.hoisted;
  }

  set hoistedItem(item) {
    guard('hoistedItem', () => view.changeView(this, view.viewForHoist({ hoisted: item ?? this.outline.root, focused: null })));
  }

  get focusedItem() {
    return this.display.focused ?? undefined;
  }

  set focusedItem(item) {
    guard('focusedItem', () => view.changeView(this, view.viewForHoist({ focused: item ?? null })));
  }

  get itemPathFilter() {
    return this.display.filter;
  }

  set itemPathFilter(text) {
    guard('itemPathFilter', () => view.changeView(this, view.viewForFilter(this, { filter: typeof text === 'string' ? text : '' })));
  }

  get editorState() {
    return { hoistedItem: this.hoistedItem, focusedItem: this.focusedItem, itemPathFilter: this.itemPathFilter };
  }

  // A full write: undefined parts are the root, no focus and no filter.
  set editorState(state) {
    guard('editorState', () => {
      const next = {
        hoisted: state?.hoistedItem ?? this.outline.root,
        focused: state?.focusedItem ?? null,
        filter: typeof state?.itemPathFilter === 'string' ? state.itemPathFilter : '',
      };
      view.changeView(this, view.viewForFilter(this, next));
    });
  }

  get firstDisplayedItem() {
    return this.lines.nodeAt(0)?.item;
  }

  get lastDisplayedItem() {
    return this.lines.nodeAt(this.lines.count - 1)?.item;
  }

  get restorableState() {
    return guard('restorableState', () => view.readRestorableState(this), null);
  }

  set restorableState(state) {
    guard('restorableState', () => view.writeRestorableState(this, state));
  }

  get serializedRestorableState() {
    return guard('serializedRestorableState', () => JSON.stringify(view.readRestorableState(this)), '');
  }

  set serializedRestorableState(text) {
    if (typeof text !== 'string' || text === '') return;
    let state;
    try {
      state = JSON.parse(text);
    } catch {
      return;
    }
    this.restorableState = state;
  }

  onDidChangeHoistedItem(fn) {
    return this.#subscribe('hoisted', fn);
  }

  onDidChangeFocusedItem(fn) {
    return this.#subscribe('focused', fn);
  }

  onDidChangeItemPathFilter(fn) {
    return this.#subscribe('filter', fn);
  }

  #subscribe(kind, fn) {
    if (typeof fn !== 'function' || this.isDestroyed) return new Disposable(null);
    this.listeners[kind].push(fn);
    return new Disposable(() => {
      const list = this.listeners[kind];
      const index = list.indexOf(fn);
      if (index >= 0) list.splice(index, 1);
    });
  }

  // ---- Style (host)

  set styleSheet(sheet) {
    guard('styleSheet', () => this.styles.setSheet(sheet));
  }

  get styleSheet() {
    return this.styles.sheet ?? undefined;
  }

  get editorStyleElement() {
    return 'editor';
  }

  get mouseOverItem() {
    return this.hover.item;
  }

  set mouseOverItem(item) {
    this.#setHover('item', item);
  }

  get mouseOverItemHandle() {
    return this.hover.handle;
  }

  set mouseOverItemHandle(item) {
    this.#setHover('handle', item);
  }

  #setHover(kind, item) {
    guard('mouseOver', () => {
      const next = item && typeof item === 'object' && item.outline === this.outline ? item : null;
      const previous = this.hover[kind];
      if (previous === next) return;
      this.hover[kind] = next;
      this.mirror.batch(() => {
        if (previous) this.mirror.invalidate(previous);
        if (next) this.mirror.invalidate(next);
      });
    });
  }

  getItemIDsInRange(location, length) {
    return guard('getItemIDsInRange', () => queries.itemIDsInRange(this, location, length), []);
  }

  getComputedStyleMetadataForItemIDs(ids) {
    return guard('getComputedStyleMetadataForItemIDs', () => this.styles.recordsFor(ids), []);
  }

  getTrailingGapType(id) {
    return guard('getTrailingGapType', () => queries.trailingGapType(this, id), '');
  }

  getDisplayedBodyCharacterRange(id) {
    return guard('getDisplayedBodyCharacterRange', () => queries.bodyRange(this, id), { location: 0, length: 0 });
  }

  getDisplayedBranchCharacterRange(id) {
    return guard('getDisplayedBranchCharacterRange', () => queries.branchRange(this, id), { location: 0, length: 0 });
  }

  getGuideRangesInRange(location, length) {
    return guard('getGuideRangesInRange', () => queries.guideRanges(this, location, length), []);
  }

  // ---- Items, commands and scripts (host)

  serializeItems(items, options) {
    return guard('serializeItems', () => transfer.serializeItems(this, items, options), '');
  }

  serializeRange(location, length, options) {
    return guard('serializeRange', () => transfer.serializeRange(this, location, length, options), '');
  }

  deserializeItems(text, options) {
    return guard('deserializeItems', () => transfer.deserializeItems(this, text, options), []);
  }

  replaceRangeWithItems(location, length, items) {
    if (this.isDestroyed) return;
    guard('replaceRangeWithItems', () => transfer.replaceRangeWithItems(this, location, length, items));
  }

  moveBranches(items, parent, nextSibling, options) {
    if (this.isDestroyed) return;
    guard('moveBranches', () => transfer.moveBranches(this, items, parent, nextSibling, options));
  }

  performCommand(name, options) {
    if (this.isDestroyed) return;
    performCommand(this, name, options ?? {});
  }

  evaluateScript(scriptText, optionsJSON) {
    return evaluateScript(this, scriptText, optionsJSON);
  }

  clickedOnItemLink(item, link) {
    return false;
  }

  focus() {
    guard('focus', () => this.proxy?.focus());
  }

  // Every selected item has the attribute: remove it; else add it with value "".
  toggleAttribute(name) {
    guard('toggleAttribute', () => {
      if (this.isDestroyed || typeof name !== 'string' || !name.startsWith('data-')) return;
      const items = this.selectionModel.selectedItems();
      if (items.length === 0) return;
      const all = items.every((item) => item.hasAttribute(name));
      this.performChange(() => {
        for (const item of items) {
          if (all) item.removeAttribute(name);
          else if (!item.hasAttribute(name)) item.setAttribute(name, '');
        }
      });
    });
  }
}
