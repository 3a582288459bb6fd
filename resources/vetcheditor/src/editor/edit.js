// Text edits of the displayed text turned into outline changes.
//
// An edit replaces (location, length) with text. The lines it touches are read out, the
// edit is applied to them, and the resulting lines are matched to the old items:
//
//   the first lines keep their items and take their new texts;
//   extra lines become new items after the last kept one (its first children when its
//   children are shown, else its next siblings); leading tabs nest a line under the line
//   before it;
//   missing lines are merged away: their items go, and all their children (hidden ones
//   too) follow onto the line that absorbed them (the children of a leaf it is, else their
//   parent's place);
//   a line break typed at the very start of a line makes the new line before it, so the
//   item keeps its text, children and place.
//
// The edit must end on a line break: when it reaches the end of the text, the native
// side stores text + "\n" (a typed text always does; a programmatic one when it lacks it).

import { textRange } from './mirror.js';
import { topMost, walkDescendants } from './selection.js';
import { ItemSet } from '../outline/item-set.js';

export function planTextEdit(editor, location, length, text, native) {
  const lines = editor.lines;
  const total = lines.chars;
  const l = clampInt(location, 0, total);
  const n = clampInt(length, 0, total - l);
  const raw = typeof text === 'string' ? text : String(text ?? '');
  // Pasted text may break lines with "\r\n", "\r", U+2029 or U+0085: each is one line break
  // here. `text` stays as the native side holds it (a native edit is compared with it).
  const typed = /[\r\u2029\u0085]/.test(raw) ? raw.replace(/\r\n?|[\u2029\u0085]/g, '\n') : raw;
  let t = raw;
  if (!native && t === '' && n === 0) return null;
  if (l + n === total && (native || !typed.endsWith('\n'))) t += '\n';
  const inserted = t.length === raw.length ? typed : `${typed}\n`;
  const first = l < total ? lines.lineAtOffset(l) : null;
  const fromIndex = first ? first.index : lines.count;
  const lineStart = first ? first.start : total;
  let toIndex;
  let end;
  if (l + n < total) {
    const last = lines.lineAtOffset(l + n);
    toIndex = last.index + 1;
    end = last.start + last.node.length;
  } else {
    toIndex = lines.count;
    end = total;
  }
  const oldText = textRange(lines, lineStart, end);
  const newText = oldText.slice(0, l - lineStart) + inserted + oldText.slice(l + n - lineStart);
  const newLines = newText.split('\n');
  newLines.pop();
  const oldNodes = [];
  lines.forEach(fromIndex, toIndex, (node) => {
    oldNodes.push(node);
  });
  return { location: l, length: n, text: t, typed, lineStart, oldNodes, newLines, total };
}

// Applies a plan to the outline (inside the caller's change group).
export function applyTextEdit(editor, plan) {
  const { oldNodes, newLines } = plan;
  const items = oldNodes.map((node) => node.item);
  const m = items.length;
  const k = newLines.length;
  const display = editor.display;
  if (m === 1 && k >= 2 && plan.location === plan.lineStart && newLines[k - 1] === oldNodes[0].text &&
    items[0] !== display.focused) {
    insertLines(editor, newLines.slice(0, k - 1), { before: items[0] });
    return;
  }
  if (m > k) mergeAway(editor, items.slice(k), items[k - 1]);
  for (let i = 0; i < Math.min(m, k); i++) items[i].text = newLines[i];
  if (k > m) {
    const after = m > 0 ? items[m - 1] : editor.lines.nodeAt(editor.lines.count - 1)?.item ?? null;
    insertLines(editor, newLines.slice(m), { after });
  }
}

// New items for `texts`, placed before an item, after one, or at the end of the display.
export function insertLines(editor, texts, { before = null, after = null }) {
  const outline = editor.outline;
  const tops = [];
  const stack = [];
  for (const text of texts) {
    let tabs = 0;
    while (text.charCodeAt(tabs) === 9) tabs++;
    const item = outline.createItem(text);
    while (stack.length > 0 && stack[stack.length - 1].tabs >= tabs) stack.pop();
    if (stack.length > 0) stack[stack.length - 1].item.appendChildren([item]);
    else tops.push(item);
    stack.push({ item, tabs });
  }
  if (before) before._parent.insertChildren(tops, before);
  else insertAfterLine(editor, tops, after);
  return tops;
}

// Inserts items so that they show right after an item's line.
export function insertAfterLine(editor, items, after) {
  const display = editor.display;
  if (!after) {
    (display.focused ?? display.hoisted).appendChildren(items);
  } else if (after === display.focused || hasShownChild(editor, after)) {
    after.insertChildren(items, after._first ?? undefined);
  } else {
    after._parent.insertChildren(items, after._next ?? undefined);
  }
}

export function hasShownChild(editor, item) {
  if (!editor.display.showsChildrenOf(item)) return false;
  for (let child = item._first; child; child = child._next) if (editor.lines.nodeOf(child)) return true;
  return false;
}

// Removes the items of merged-away lines. Every child of theirs that is not merged away
// itself follows onto `target`, shown or not (folded away, or hidden by the filter): a join
// may only remove the lines whose text it deleted.
function mergeAway(editor, removed, target) {
  const removedSet = new ItemSet(removed);
  if (!target._first) {
    // All of them become the leaf's children, in outline order: the children of a merged-away
    // child take its place among its parent's.
    const survivors = [];
    for (const item of topMost(removed)) {
      walkDescendants(item, (child) => {
        if (removedSet.has(child)) return true;
        survivors.push(child);
        return false;
      });
    }
    if (survivors.length > 0) {
      editor.display.collapsed.delete(target);
      target.appendChildren(survivors);
    }
  } else {
    // Each merged-away item's children take its place; the last first, so that those of a
    // merged-away child move on with its parent's.
    for (let i = removed.length - 1; i >= 0; i--) {
      const item = removed[i];
      let lifted = null;
      for (let child = item._first; child; child = child._next) if (!removedSet.has(child)) (lifted ??= []).push(child);
      if (lifted !== null) item._parent.insertChildren(lifted, item);
    }
  }
  for (const item of topMost(removed)) item.removeFromParent();
}

// The undo coalescing key of a typing edit: characters typed one after another into one
// line join one undo step until a word ends; deletions likewise. Anything else ends the run.
export function typingKey(editor, plan) {
  const { oldNodes, newLines, location, length, typed } = plan;
  const state = editor.typing;
  editor.typing = null;
  // One line edited (or, at the end of the text, one line made), no line break typed.
  if (oldNodes.length > 1 || newLines.length !== 1 || typed.includes('\n')) return undefined;
  let run = state?.run;
  if (length === 0 && typed.length > 0) {
    const contiguous = state && state.kind === 'insert' && state.end === location;
    if (!contiguous || (state.endsWithSpace && /^\S/u.test(typed))) run = ++editor.typingRuns;
    editor.typing = { kind: 'insert', run, end: location + typed.length, endsWithSpace: /\s$/u.test(typed) };
  } else if (typed === '' && length > 0) {
    const contiguous = state && state.kind === 'delete' && (state.end === location + length || state.end === location);
    if (!contiguous) run = ++editor.typingRuns;
    editor.typing = { kind: 'delete', run, end: location };
  } else return undefined;
  return `typing:${editor.serial}:${run}`;
}

function clampInt(value, low, high) {
  const n = Number.isFinite(value) ? Math.trunc(value) : low;
  return n < low ? low : n > high ? high : n;
}

// Deletes a range inside the caller's change; answers the caret's place afterwards as
// { item, offset } (item null: the end of the text).
export function deleteRange(editor, location, length) {
  const plan = planTextEdit(editor, location, length, '', false);
  if (!plan) {
    const caret = editor.selectionModel.positionAt(location);
    return { item: caret.item, offset: caret.offset };
  }
  applyTextEdit(editor, plan);
  const item = plan.oldNodes[0]?.item ?? null;
  return { item, offset: item ? Math.min(plan.location - plan.lineStart, item.text.length) : 0 };
}
