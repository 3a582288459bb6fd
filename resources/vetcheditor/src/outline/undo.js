// The undo and redo stacks of one outline. An entry is the list of changes of one undo
// group, in the order they were made; undo applies their inverses in reverse order.
//
// Groups nest: only the outermost begin/end pair makes an entry. An entry opened with a
// coalesce key joins the previous entry when that one has the same key and nothing broke
// the run since (typing into one line, for example); undo, redo, a save point
// (ChangeKind "cleared") and breakCoalescing() end such a run.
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
    if (this.depth++ === 0) this.open = { changes: [], key: coalesceKey ?? null };
  }

  record(change) {
    this.open.changes.push(change);
  }

  // Answers "new" when an entry was added, "merged" when it joined the previous one, else "".
  end() {
    if (--this.depth > 0) return '';
    const entry = this.open;
    this.open = null;
    if (entry.changes.length === 0) return '';
    this.redoStack.length = 0;
    const last = this.undoStack[this.undoStack.length - 1];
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
    if (this.open) this.open.changes = [];
  }
}
