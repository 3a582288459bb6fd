// The display model of one editor: which items are shown, as which lines.
//
//   hoisted    its children are the top-level lines (the root: nothing hoisted)
//   focused    when set, only its branch is shown, itself as the first line
//   collapsed  items whose children are folded away
//   filter     an item path; its matches are shown with their ancestors
//
// An item is shown when its parent shows its children (the hoisted item, or a shown item
// that is not collapsed) and the filter does not hide it. The filter is evaluated when it
// is set: `filterState` (filter-state.js) keeps what it hid then, so items made or edited
// since stay in view until the search is refreshed.
//
// Outline changes are applied to the lines where they happen (applyChanges); only a change
// of hoist, focus or filter rebuilds the whole list, and even then the native side gets
// only the lines that differ.

import { LineNode } from './line-node.js';
import { FilterState } from './filter-state.js';
import { LineWalk, rowPositions } from './positions.js';
import { today } from '../dates/today.js';

export class Display {
  // Two walks by position (LineWalk): the one that made the lines, and one for the next.
  #walks = [new LineWalk(), new LineWalk()];

  constructor(editor) {
    this.editor = editor;
    this.outline = editor.outline;
    this.lines = editor.lines;
    this.hoisted = this.outline.root;
    this.focused = null;
    this.collapsed = new Set();
    this.filter = '';
    this.filterError = null;
    this.filterState = null; // what the filter showed and hid when set, or null without one
    // The items by position, as the last filter saw them or, for a document still as read, its
    // rows' (positions.js): while the outline's structure stays, a rebuild walks the lines
    // there, the filter cleared or not.
    this.positions = null;
    // Raised by every change of what a line's style element is made of (lines, folds, the
    // filter, the outline): style elements checked at the same version are current. Text
    // changes of shown lines raise it only when they change the attributes of an item with
    // children (whose elements nest in its element); else the elements they change are
    // forgotten one by one (applyChanges), so that a keystroke does not have every ancestor
    // of the lines asked for checked again, however deep they nest.
    this.version = 0;
  }

  // ---- Questions

  isShown(item) {
    return this.lines.nodeOf(item) !== undefined;
  }

  isVisible(item) {
    return this.filterState === null || this.filterState.isVisible(item);
  }

  // Whether the filter hid some of the item's children.
  hasFilteredChildren(item) {
    return this.filterState !== null && this.filterState.hasFilteredChildren(item);
  }

  isCollapsed(item) {
    return this.collapsed.has(item) && item._first !== null;
  }

  showsChildrenOf(item) {
    if (item === this.hoisted && !this.focused) return true;
    return this.lines.nodeOf(item) !== undefined && !this.collapsed.has(item);
  }

  // The last shown item of a shown item's branch (the item itself when none shows).
  lastShownDescendant(item) {
    let current = item;
    for (;;) {
      if (!this.showsChildrenOf(current)) return current;
      let child = current._last;
      while (child && !this.lines.nodeOf(child)) child = child._prev;
      if (!child) return current;
      current = child;
    }
  }

  // Index after the last line of a node's displayed branch, read from the levels.
  branchEndIndex(node, index = this.lines.indexOf(node)) {
    let end = index + 1;
    this.lines.forEach(index + 1, this.lines.count, (other) => {
      if (other.level <= node.level) return false;
      end++;
      return true;
    });
    return end;
  }

  // Character offset after the "\n" of the last line of a node's displayed branch.
  branchEndOffset(node, start = this.lines.offsetOf(node)) {
    const last = this.lines.nodeOf(this.lastShownDescendant(node.item));
    if (!last || last === node) return start + node.length;
    return this.lines.offsetOf(last) + last.length;
  }

  // "collapsed", "filtered" or "".
  trailingGapType(item) {
    if (!item._first) return '';
    if (this.collapsed.has(item)) return 'collapsed';
    if (this.hasFilteredChildren(item)) return 'filtered';
    return '';
  }

  // ---- Building lines

  // Lines of the shown children of `parent` (and their branches) at `level`, pushed on `out`.
  childLines(parent, level, out = []) {
    walkChildLines(parent, level, this.filterState, this.#folded(), pushingOn(out));
    return out;
  }

  #folded() {
    return this.collapsed.size > 0 ? this.collapsed : null;
  }

  branchLines(item, level, out = []) {
    out.push(new LineNode(item, level, item._text));
    if (item._first && !this.collapsed.has(item)) this.childLines(item, level + 1, out);
    return out;
  }

  // Every line as a fresh build makes it.
  allLines(out = []) {
    eachLine(this.focused, this.hoisted, this.filterState, this.#folded(), pushingOn(out));
    return out;
  }

  // Replaces the lines with a fresh build. Lines that stay are not touched: only the lines
  // that appear or disappear reach the native side, one replacement per stretch of them.
  rebuild() {
    this.version++;
    const lines = this.lines;
    const rebuilding = lines.rebuild();
    let positions = this.positions;
    if (positions !== null && !positions.isCurrent()) positions = this.positions = null;
    // A document as read walks its rows' positions from its first screen on.
    positions ??= this.positions = rowPositions(this.outline);
    let walk = null;
    if (positions !== null && positions.positionOf(this.focused ?? this.hoisted) >= 0) {
      // The walk that made the lines, while they and the outline stay as it made them.
      let previous = lines.walked;
      if (previous !== null && (previous.version !== this.outline.version || previous.focused !== this.focused ||
        previous.hoisted !== this.hoisted || previous.count !== lines.count)) previous = null;
      walk = this.#walks[0] === lines.walked ? this.#walks[1] : this.#walks[0];
      walk.reset(positions.size);
      walkLinesAt(positions, this.focused, this.hoisted, this.filterState, this.#folded(), walk);
      rebuilding.walked(positions, walk, previous);
    } else eachLine(this.focused, this.hoisted, this.filterState, this.#folded(), (item, depth) => rebuilding.line(item, depth, item._text));
    const kept = rebuilding.finish();
    lines.walked = walk;
    if (walk !== null) {
      walk.version = this.outline.version;
      walk.focused = this.focused;
      walk.hoisted = this.hoisted;
    }
    // Kept lines keep their native attributes: restyle those whose answers have changed
    // (folded or unfolded, filter gap or context, an ancestor's context).
    const styles = this.editor.styles;
    const day = today();
    for (const node of kept) {
      if (styles.answerChanged(node, day) ||
        (node.answeredGap !== undefined && node.answeredGap !== this.trailingGapType(node.item))) {
        node.answered = node.answeredGap = undefined;
        this.editor.mirror.invalidate(node.item);
      }
    }
  }

  // ---- Filter

  evaluateFilter() {
    this.version++;
    this.filterState?.release();
    this.filterState = null;
    this.filterError = null;
    if (!this.filter) return;
    const state = new FilterState(this.outline, this.filter, this.hoisted, this.focused);
    if (state.error) this.filterError = state.error;
    this.filterState = state;
    this.positions = state.positions;
  }

  // Shown only as an ancestor of a match.
  isContext(item) {
    return this.filterState !== null && this.filterState.isContext(item);
  }

  // Lifts the filter off an item it hid; answers whether it had.
  unhide(item) {
    return this.filterState !== null && this.filterState.reveal(item);
  }

  // ---- Folding

  // Folds are part of the restorable state: each change of them tells the window.
  // Folding or unfolding a shown line changes the style elements of that line and of the
  // lines it hides or shows, no other: those are forgotten, and the version stays, so that
  // the next records do not check every ancestor of every line again (in an outline nested
  // ever so deep, a walk of all of it).
  collapse(item) {
    if (this.collapsed.has(item)) return;
    this.collapsed.add(item);
    this.editor.invalidateRestorableState();
    const node = this.lines.nodeOf(item);
    if (!node) {
      this.version++;
      return;
    }
    const styles = this.editor.styles;
    styles.forget(item);
    const index = this.lines.indexOf(node);
    const end = this.branchEndIndex(node, index);
    if (end > index + 1) {
      this.lines.forEach(index + 1, end, (line) => styles.forget(line.item));
      this.lines.splice(index + 1, end - index - 1);
    }
    this.editor.mirror.invalidate(item);
  }

  expand(item) {
    if (!this.collapsed.delete(item)) return;
    this.editor.invalidateRestorableState();
    const node = this.lines.nodeOf(item);
    if (!node) {
      this.version++;
      return;
    }
    // The lines it shows have no elements kept: collapse forgot them, or a rebuild since
    // raised the version.
    this.editor.styles.forget(item);
    const index = this.lines.indexOf(node);
    const lines = this.childLines(item, node.level + 1);
    if (lines.length > 0) this.lines.splice(index + 1, 0, lines);
    this.editor.mirror.invalidate(item);
  }

  // ---- Outline changes

  // Takes out the shown branches of the removed items, one splice per stretch of lines that go
  // (deleting everything is one splice, not one per top-level item). Branches nest or lie
  // apart, so in line order a branch that starts inside the one before is part of it.
  #removeBranches(changes) {
    const lines = this.lines;
    const starts = [];
    for (const change of changes) {
      if (change.type !== 'remove') continue;
      for (const item of change.items) {
        const node = lines.nodeOf(item);
        if (node) starts.push(lines.indexOf(node));
      }
    }
    if (starts.length === 0) return;
    const sorted = Int32Array.from(starts).sort();
    const stretches = [];
    let end = -1;
    for (const index of sorted) {
      if (index < end) continue; // inside the branch before (or the same line again)
      const branchEnd = this.branchEndIndex(lines.nodeAt(index), index);
      if (index === end) stretches[stretches.length - 1] = branchEnd;
      else stretches.push(index, branchEnd);
      end = branchEnd;
    }
    let gone = 0; // lines the stretches before took out
    for (let k = 0; k < stretches.length; k += 2) {
      lines.splice(stretches[k] - gone, stretches[k + 1] - stretches[k]);
      gone += stretches[k + 1] - stretches[k];
    }
  }

  // Brings the lines in step with a change group (the outline already holds its result).
  // Removals go first, by the lines they had; insertions then place each inserted branch
  // after the shown branch of its nearest shown previous sibling; text changes last.
  applyChanges(changes) {
    // Positions the outline has left hold no memory past the filter that used them.
    if (this.filterState === null && this.positions !== null && !this.positions.isCurrent()) this.positions = null;
    if (changes.every(isTextChange)) {
      this.#applyTextChanges(changes);
      return;
    }
    const lines = this.lines;
    if (this.#restyles(changes)) this.version++;
    const mirror = this.editor.mirror;
    this.#removeBranches(changes);
    for (const change of changes) {
      if (change.type !== 'remove') continue;
      const parent = change.parent;
      if (lines.nodeOf(parent) && (this.collapsed.has(parent) || this.hasFilteredChildren(parent))) {
        mirror.invalidate(parent);
      }
    }
    const focused = this.focused;
    for (const change of changes) {
      if (change.type !== 'insert') continue;
      // The focused item moved elsewhere: it is still this editor's whole display.
      if (focused && change.items.includes(focused) && focused.isInOutline && !lines.nodeOf(focused)) {
        lines.splice(0, 0, this.branchLines(focused, 1));
        continue;
      }
      const parent = change.parent;
      if (!this.showsChildrenOf(parent) || !parent.isInOutline) {
        if (lines.nodeOf(parent)) mirror.invalidate(parent);
        continue;
      }
      const parentNode = lines.nodeOf(parent);
      const level = parentNode ? parentNode.level + 1 : 1;
      // A parent the filter left children out of shows its gap again once it has children.
      if (parentNode && this.hasFilteredChildren(parent)) mirror.invalidate(parent);
      for (const item of change.items) {
        if (item._parent !== parent || lines.nodeOf(item)) continue;
        if (this.isVisible(item)) {
          lines.splice(this.#insertionIndex(item, parentNode), 0, this.branchLines(item, level));
        } else if (!this.hasFilteredChildren(parent)) {
          // A filtered-away item moved here (a join keeps it): its new parent has the gap now.
          this.filterState.markFilteredChildren(parent);
          if (parentNode) mirror.invalidate(parent);
        }
      }
    }
    this.#applyTextChanges(changes);
  }

  // Whether a group that inserts or removes items may change what the style elements of
  // items it leaves in place are made of. Items that stay keep their levels, and what the
  // filter showed them as; the fold of a parent that gains or loses children may show or
  // not. An inserted branch may have been styled where it was: its elements are forgotten,
  // or when there are many, all are checked again. Otherwise the elements already checked
  // stay current, so that Return or a move in a line nested ever so deep does not have each
  // of its ancestors checked again.
  #restyles(changes) {
    const styles = this.editor.styles;
    let budget = FORGET_BUDGET;
    for (const change of changes) {
      const type = change.type;
      if (type === 'text') continue;
      if ((type !== 'insert' && type !== 'remove') || this.collapsed.has(change.parent)) return true;
      if (type !== 'insert') continue;
      for (const item of change.items) if ((budget = styles.forgetBranch(item, budget)) < 0) return true;
    }
    return false;
  }

  // The text changes of a group (after its removals and insertions): one pass over them that
  // finds each shown line once and gives those lines their texts. A command over every line of
  // a large outline makes a group of text changes only.
  #applyTextChanges(changes) {
    const lines = this.lines;
    const mirror = this.editor.mirror;
    const styles = this.editor.styles;
    const edited = [];
    let unshown = false;
    let budget = FORGET_BUDGET;
    for (let k = 0; k < changes.length; k++) {
      const change = changes[k];
      if (change.type !== 'text') continue;
      const item = change.item;
      const node = lines.nodeOf(item);
      if (node === undefined) {
        unshown = true;
        continue;
      }
      if (node.text === item._text) continue;
      edited.push(node);
      if (styles.forgetIfAttributesChanged(item) && item._first) {
        // The elements of its shown branch nest in its element: they are forgotten, or when
        // there are many, all are checked again.
        if (budget >= 0) budget = this.#forgetShownBranch(node, budget);
        mirror.invalidate(item, true);
      }
    }
    // A line not shown may be an ancestor's or a filtered one's: style elements are checked again.
    if (unshown || budget < 0) this.version++;
    lines.setTexts(edited);
    if (this.#aboveChanged(changes)) mirror.invalidateAll();
  }

  // Forgets the style elements of the lines of a shown line's branch, at most `budget` of
  // them; answers the budget left, below 0 when it ran out. The lines it hides hold none
  // checked since the version last rose (collapse forgets them).
  #forgetShownBranch(node, budget) {
    const walk = { styles: this.editor.styles, level: node.level, budget };
    this.lines.forEach(this.lines.indexOf(node) + 1, this.lines.count, forgetNested, walk);
    return walk.budget;
  }

  // Whether the items above the lines (the hoisted item, or the focused item's parent, and
  // their ancestors) changed text or place: every line's style element nests in them.
  #aboveChanged(changes) {
    const top = this.focused ? this.focused._parent : this.hoisted;
    if (!top || top === this.outline.root) return false;
    const above = new Set();
    for (let p = top; p && p._parent; p = p._parent) above.add(p);
    for (const change of changes) {
      if (change.type === 'text' ? above.has(change.item) : holdsAny(above, change.items)) return true;
    }
    return false;
  }

  // After the shown branch of the nearest shown previous sibling. Its last line is found
  // through the outline, not by walking its lines: a line typed after a long branch costs
  // no more than one after a short one. (Removals have left the lines of every kept item's
  // branch in outline order, and insertions are placed in order, so the two agree here.)
  #insertionIndex(item, parentNode) {
    for (let sibling = item._prev; sibling; sibling = sibling._prev) {
      if (!this.lines.nodeOf(sibling)) continue;
      return this.lines.indexOf(this.lines.nodeOf(this.lastShownDescendant(sibling))) + 1;
    }
    return parentNode ? this.lines.indexOf(parentNode) + 1 : 0;
  }
}

// Items whose style elements a group of changes forgets before it has them all checked
// again instead.
const FORGET_BUDGET = 4096;

// Module-level, so that #applyTextChanges and what it calls make no function (see toggleTag in
// commands/tagging.js).

function forgetNested(other, index, walk) {
  if (other.level <= walk.level || --walk.budget < 0) return false;
  walk.styles.forget(other.item);
  return true;
}

function holdsAny(set, items) {
  for (let k = 0; k < items.length; k++) if (set.has(items[k])) return true;
  return false;
}

function isTextChange(change) {
  return change.type === 'text';
}

// add(item, depth) for the walks below that pushes a new line on `out`.
function pushingOn(out) {
  return (item, depth) => out.push(new LineNode(item, depth, item._text));
}

// Calls add(item, depth) for each shown child of `parent` and its shown descendants, in order,
// at `level` and below: the items the filter shows, below items not folded (`collapsed`).
// The walk reads nothing but its arguments: one that asked the display at each line whether a
// rebuild was under way was compiled again and again as a filter was set and cleared.
function walkChildLines(parent, level, filter, collapsed, add) {
  const stack = [];
  let item = parent._first;
  let depth = level;
  for (;;) {
    if (filter !== null) while (item && !filter.isVisible(item)) item = item._next;
    if (item) {
      add(item, depth);
      const first = item._first;
      if (first && (collapsed === null || !collapsed.has(item))) {
        stack.push(item);
        item = first;
        depth++;
      } else item = item._next;
      continue;
    }
    if (stack.length === 0) return;
    item = stack.pop()._next;
    depth--;
  }
}

// Calls add(item, depth) for every line in order: the focused item's branch, or the hoisted
// item's children and their branches.
function eachLine(focused, hoisted, filter, collapsed, add) {
  if (focused) {
    add(focused, 1);
    if (focused._first && (collapsed === null || !collapsed.has(focused))) walkChildLines(focused, 2, filter, collapsed, add);
  } else walkChildLines(hoisted, 1, filter, collapsed, add);
}

// eachLine by position (positions.js), while the positions are current: the lines into
// `walk` (a LineWalk).
function walkLinesAt(positions, focused, hoisted, filter, collapsed, walk) {
  const below = (item, level) => {
    if (filter === null) positions.walkLines(item, level, collapsed, walk);
    else positions.walkVisibleLines(item, level, collapsed, filter, walk);
  };
  if (focused) {
    walk.push(positions.positionOf(focused), 1);
    if (focused._first && (collapsed === null || !collapsed.has(focused))) below(focused, 2);
  } else below(hoisted, 1);
}
