// Undo and redo of outlines.
//
// A step is the list of changes of one undo group, in the order they were made; undo applies
// their inverses in reverse order, redo applies them again. A closed step keeps a long run of
// changes of one kind (a command over a large outline) folded in arrays (ChangeRun), taken
// apart change by change when replayed. Each outline has a history (its undo and redo stacks
// of entries), and a step has an entry in the history of every outline whose document it
// changed.
//
// A move of items from one outline into another changes two documents and is one step, shared
// by both histories: undo or redo in either outline takes back, or makes again, the whole move
// in both documents. Each outline undoing only its own half cannot be made sound: the source's
// undo would have to put the items back while the target still shows them (or leave them in
// neither outline, and a third move would then find an item under its own descendant), and
// the target's later steps may build on the moved items. A shared step keeps one order of
// events for both documents; the price is that it can be undone only while it is the last
// step of each of its histories, and redone only while it is the next one of each. Until then
// canUndo (canRedo) is false, and undo (redo) does nothing and answers false.
//
// A history that can no longer reach a shared step (its redo steps dropped by a new edit, or
// everything forgotten on a load) takes it out of reach of the others too: they drop it with
// every step behind it, so that nothing stays on a stack that could not be taken.
//
// Undo and redo apply a step whole or not at all: a change that no longer fits (an item to
// insert that is not free, an insert whose parent lies inside the inserted branch, a removal
// of an item that is not where it was put, a text that differs from what was recorded, or an
// item in the document of an outline that does not hold the step) takes back what the step
// had applied, and the step stays where it was. So an item removed from one outline and
// inserted into another by a later, separate step is not put back by the first outline's undo
// while the other outline holds it. Changes made to items outside every document are skipped
// instead when they no longer fit: those items were never part of a document and may have
// gone to another outline since.
//
// Groups nest: only the outermost begin/end pair of a history closes its group. When a group
// takes items from another outline, that outline's open group and this one become one group
// (share), closed when the last of its histories closes it.
//
// A group opened with a coalesce key joins the previous step when that one has the same key,
// belongs to this history alone, and nothing broke the run since (typing into one line, for
// example); undo, redo, a save point (ChangeKind "cleared") and breakCoalescing() end a run.
//
// Changes of items outside the documents are recorded too, since undo may bring such an item
// back and must find it as it was. A group with nothing but such changes is no step of its
// own and leaves the redo steps alone: it joins the last step, so that undoing past that step
// undoes them as well.

import { isChangeRun, foldRuns } from './changes.js';

class Step {
  constructor(key) {
    this.changes = [];
    this.loose = null; // the changes made to items outside every document (a Set), if any
    this.key = key;
    this.histories = []; // the histories whose open group this is
    this.openCount = 0; // how many of them still have it open
    this.attached = new Set(); // the histories whose document it changed
    this.entries = new Map(); // history → its entry, once the step is kept
  }

  append(other) {
    for (const change of other.changes) this.changes.push(change);
    if (other.loose) {
      this.loose ??= new Set();
      for (const change of other.loose) this.loose.add(change);
    }
  }
}

export class UndoHistory {
  // owner: the outline; told through _didAddStep() when a step enters this history.
  constructor(owner) {
    this.owner = owner;
    this.undoStack = [];
    this.redoStack = [];
    this.depth = 0;
    this.open = null;
    this.coalescing = false;
  }

  get isOpen() { return this.depth > 0; }

  begin(coalesceKey) {
    if (this.depth++ > 0) return;
    this.open = new Step(coalesceKey ?? null);
    this.open.histories.push(this);
    this.open.openCount = 1;
  }

  // attached: the change is one of this history's document (an item in the outline).
  record(change, attached) {
    const step = this.open;
    step.changes.push(change);
    if (attached) step.attached.add(this);
    else (step.loose ??= new Set()).add(change);
  }

  // Makes the open group of `other` and this history's open group one. Both are open; their
  // changes so far concern items of different outlines, so their order between them is free.
  share(other) {
    const into = this.open;
    const from = other.open;
    if (into === from) return;
    into.append(from);
    for (const history of from.attached) into.attached.add(history);
    for (const history of from.histories) {
      history.open = into;
      // A history that closed its part of this group may open it again.
      if (!into.histories.includes(history)) into.histories.push(history);
    }
    into.openCount += from.openCount;
    if (into.key !== from.key) into.key = null;
  }

  end() {
    if (--this.depth > 0) return;
    const step = this.open;
    this.open = null;
    if (--step.openCount === 0) keep(step);
  }

  breakCoalescing() {
    this.coalescing = false;
  }

  get canUndo() { return this._isNext('undoStack'); }
  get canRedo() { return this._isNext('redoStack'); }

  // Whether the top entry of the stack is the top one in every history holding its step,
  // none of them with a group open.
  _isNext(stackName) {
    if (this.depth > 0) return false;
    const stack = this[stackName];
    const top = stack[stack.length - 1];
    if (!top) return false;
    for (const [history, entry] of top.step.entries) {
      const other = history[stackName];
      if (history.depth > 0 || other[other.length - 1] !== entry) return false;
    }
    return true;
  }

  // Takes back the last step. Answers { heard, holders }: the changes applied to items in a
  // document, for the listeners, and the owners of the histories holding the step; or null
  // when nothing was changed.
  undo() {
    return this._move('undoStack', 'redoStack', true);
  }

  redo() {
    return this._move('redoStack', 'undoStack', false);
  }

  _move(fromName, toName, backwards) {
    if (!this._isNext(fromName)) return null;
    const from = this[fromName];
    const step = from[from.length - 1].step;
    const holders = [...step.entries.keys()].map((history) => history.owner);
    const heard = replay(step, backwards, new Set(holders));
    if (!heard) return null;
    for (const [history, entry] of step.entries) {
      history[fromName].pop();
      history[toName].push(entry);
      history.coalescing = false;
    }
    return { heard, holders };
  }

  // A new step: what could be redone was recorded before it and may not fit after it.
  _dropRedo() {
    const dropped = this.redoStack;
    if (dropped.length === 0) return;
    this.redoStack = [];
    dropElsewhere(this, dropped, 'redoStack');
  }

  // Forgets everything (a load), the changes of a group still open included.
  clear() {
    const { undoStack, redoStack } = this;
    this.undoStack = [];
    this.redoStack = [];
    dropElsewhere(this, undoStack, 'undoStack');
    dropElsewhere(this, redoStack, 'redoStack');
    this.coalescing = false;
    const open = this.open;
    if (!open) return;
    open.attached.delete(this);
    if (open.histories.length === 1) {
      open.changes = [];
      open.loose = null;
      return;
    }
    // A group shared with another outline keeps that outline's changes; this outline's
    // items are out of its document now, and their changes are skipped where they no longer fit.
    for (const change of open.changes) {
      if (change.subject._outline === this.owner) (open.loose ??= new Set()).add(change);
    }
  }
}

// A closed group becomes a step of the histories whose documents it changed.
function keep(step) {
  if (step.changes.length === 0) return;
  step.changes = foldRuns(step.changes, step.loose);
  const holders = step.histories.filter((history) => step.attached.has(history));
  if (holders.length === 0) {
    const stack = step.histories[0].undoStack;
    if (stack.length > 0) stack[stack.length - 1].step.append(step);
    return;
  }
  const first = holders[0];
  const last = first.undoStack[first.undoStack.length - 1];
  if (holders.length === 1 && step.key !== null && first.coalescing && last &&
      last.step.key === step.key && last.step.entries.size === 1) {
    first._dropRedo();
    last.step.append(step);
    return;
  }
  for (const history of holders) {
    history._dropRedo();
    const entry = { step };
    step.entries.set(history, entry);
    history.undoStack.push(entry);
    history.coalescing = holders.length === 1 && step.key !== null;
  }
  for (const history of holders) history.owner._didAddStep();
}

// The entries of `dropped`, gone from `history`, go from the other histories holding their
// steps too, each with every entry behind it on that stack.
function dropElsewhere(history, dropped, stackName) {
  const work = [[history, dropped]];
  while (work.length > 0) {
    const [from, entries] = work.pop();
    for (const entry of entries) {
      if (entry.step.entries.size < 2) continue;
      for (const [other, otherEntry] of entry.step.entries) {
        if (other === from) continue;
        const stack = other[stackName];
        const index = stack.indexOf(otherEntry);
        if (index >= 0) work.push([other, stack.splice(0, index + 1)]);
      }
    }
  }
}

// Applies the step's changes (backwards: their inverses, last first), all or none. Answers
// those applied to items in a document at the time, or null when one did not fit and
// everything was taken back.
function replay(step, backwards, outlines) {
  const { changes, loose } = step;
  const count = changes.length;
  const applied = [];
  const heard = [];
  // Whether the recorded change was applied (or skipped, being loose); false takes the step back.
  const take = (recorded) => {
    const change = backwards ? recorded.invert() : recorded;
    if (change.fits(outlines)) {
      change.apply();
      applied.push(change);
      if (change.subject.isInOutline) heard.push(change);
      return true;
    }
    return loose?.has(recorded) ?? false;
  };
  for (let k = 0; k < count; k++) {
    const recorded = changes[backwards ? count - 1 - k : k];
    let taken = true;
    if (isChangeRun(recorded)) {
      const n = recorded.count;
      for (let i = 0; taken && i < n; i++) taken = take(recorded.at(backwards ? n - 1 - i : i));
    } else taken = take(recorded);
    if (!taken) {
      for (let i = applied.length - 1; i >= 0; i--) applied[i].invert().apply();
      return null;
    }
  }
  return heard;
}
