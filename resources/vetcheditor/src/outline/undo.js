// The undo and redo stacks of one outline. An entry is the list of changes of one undo
// group, in the order they were made; undo applies their inverses in reverse order.
//
// Groups nest: only the outermost begin/end pair makes an entry. An entry opened with a
// coalesce key joins the previous entry when that one has the same key and nothing broke
// the run since (typing into one line, for example); undo, redo, a save point
// (ChangeKind "cleared") and breakCoalescing() end such a run.
//
// Changes of items outside the outline are recorded too, since undo may bring such an item
// back and must find it as it was. A group with nothing but such changes is no step of its
// own: it joins the last entry, so that undoing past that entry undoes them as well.
export class UndoHistory {
  constructor() {
    this.undoStack = [];
    this.redoStack = [];
    this.depth = 0;
    this.open = null;
    this.coalescing = false;
  }

  get isOpen() { return this.depth > 0; }

  begin(coalesceKey) {
    if (this.depth++ === 0) this.open = { changes: [], key: coalesceKey ?? null, attached: false };
  }

  // attached: the change is one of the document (an item in the outline).
  record(change, attached) {
    this.open.changes.push(change);
    if (attached) this.open.attached = true;
  }

  // Answers "new" when an entry was added, "merged" when it joined the previous one, else "".
  end() {
    if (--this.depth > 0) return '';
    const entry = this.open;
    this.open = null;
    if (entry.changes.length === 0) return '';
    // What could be redone was recorded before these changes and may not fit after them.
    this.redoStack.length = 0;
    const last = this.undoStack[this.undoStack.length - 1];
    if (!entry.attached) {
      if (!last) return '';
      for (const change of entry.changes) last.changes.push(change);
      return 'merged';
    }
    if (entry.key !== null && this.coalescing && last && last.key === entry.key) {
      for (const change of entry.changes) last.changes.push(change);
      return 'merged';
    }
    this.undoStack.push(entry);
    this.coalescing = entry.key !== null;
    return 'new';
  }

  breakCoalescing() {
    this.coalescing = false;
  }

  popUndo() {
    this.coalescing = false;
    return this.undoStack.pop();
  }

  popRedo() {
    this.coalescing = false;
    return this.redoStack.pop();
  }

  // Forgets everything, the changes of a group still open included.
  clear() {
    this.undoStack.length = 0;
    this.redoStack.length = 0;
    this.coalescing = false;
    if (this.open) {
      this.open.changes = [];
      this.open.attached = false;
    }
  }
}
