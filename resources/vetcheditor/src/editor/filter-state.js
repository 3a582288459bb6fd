import { evaluatePositions } from '../itempath/itempath.js';
import { Positions } from './positions.js';

const CONTEXT = 1; // shown as an ancestor of a match
const MATCH = 2;

// Per position, whether the filter hid some of its children (FilterState#filtered).
const UNKNOWN = 0;
const FILTERED = 1;
const UNFILTERED = 2;

// The byte arrays of the last state released: a filter changed on a large outline at every
// keystroke would otherwise fill fresh memory with its two arrays each time.
let spares = [];

function zeroed(size) {
  const k = spares.findIndex((array) => array.length === size);
  if (k < 0) return new Uint8Array(size);
  const [array] = spares.splice(k, 1);
  return array.fill(0);
}

// What a filter showed and hid when it was set. An item is hidden when its parent then was the
// top of the display (or the focused item, unless that was shown) or a shown item, and the
// filter did not show the item itself; items made or moved in since keep the filter's verdict
// of that time (none: shown) until the search is refreshed.
//
// Kept by position in the outline as the query saw it (positions.js): a byte per position, so
// that setting a filter on a large outline builds no set keyed by item.
export class FilterState {
  constructor(outline, filter, top, focused) {
    const { positions, snapshot, error } = evaluatePositions(outline, filter, top);
    this.error = error;
    // Its items by position (and the display's lines walked there while they stay).
    this.positions = new Positions(outline, snapshot);
    this.parent = this.positions.parent;
    const size = snapshot.size;
    const parent = this.parent;
    const topAt = this.positionOf(top);
    const shown = zeroed(size);
    // By index: the engine iterates a typed array with for...of through an object per element
    // until the loop runs at its top tier, fresh memory at each of a session's first filters.
    for (let k = 0; k < positions.length; k++) {
      const match = positions[k];
      if (match === topAt) continue;
      shown[match] = MATCH;
      for (let p = parent[match]; p >= 0 && p !== topAt && shown[p] === 0; p = parent[p]) shown[p] = CONTEXT;
    }
    this.shown = shown;
    this.top = topAt;
    const focusedAt = focused ? this.positionOf(focused) : -1;
    this.focusedHiding = focusedAt >= 0 && shown[focusedAt] === 0 ? focusedAt : -1;
    // Whether the filter hid children of each position, worked out when first asked for
    // (hasFilteredChildren): the lines a screen shows ask, not the whole outline.
    this.filtered = zeroed(size);
    this.filteredSince = null; // items that got a hidden child since
    this.revealed = null; // hidden items shown since (reveal)
  }

  // The state is done with (the filter changed or went): its arrays serve the next one.
  release() {
    spares = [this.shown, this.filtered];
    this.shown = this.filtered = null;
  }

  // The item's position in the snapshot, or -1 for an item the filter never saw.
  positionOf(item) {
    return this.positions.positionOf(item);
  }

  hiddenAt(i) {
    if (this.shown[i] !== 0) return false;
    const p = this.parent[i];
    return p >= 0 && (p === this.top || p === this.focusedHiding || this.shown[p] !== 0);
  }

  isVisible(item) {
    if (this.revealed !== null && this.revealed.has(item)) return true;
    const i = this.positionOf(item);
    return i < 0 || !this.hiddenAt(i);
  }

  isContext(item) {
    const i = this.positionOf(item);
    return i >= 0 && this.shown[i] === CONTEXT;
  }

  hasFilteredChildren(item) {
    if (this.filteredSince !== null && this.filteredSince.has(item)) return true;
    const i = this.positionOf(item);
    if (i < 0) return false;
    const filtered = this.filtered;
    if (filtered[i] === UNKNOWN) {
      // The children as the filter saw them: each branch is passed in one step.
      const end = this.positions.end;
      let hid = false;
      for (let c = i + 1; c < end[i] && !hid; c = end[c]) hid = this.hiddenAt(c);
      filtered[i] = hid ? FILTERED : UNFILTERED;
    }
    return filtered[i] === FILTERED;
  }

  markFilteredChildren(item) {
    (this.filteredSince ??= new Set()).add(item);
  }

  // Lifts the filter off a hidden item; answers whether it was hidden.
  reveal(item) {
    if (this.isVisible(item)) return false;
    (this.revealed ??= new Set()).add(item);
    return true;
  }
}
