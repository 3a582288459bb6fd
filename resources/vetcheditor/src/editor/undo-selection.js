// Selections saved with undo steps, so that undo and redo put the selection back.
//
// The outline keeps its undo entries in its history; the editor remembers, per entry, the
// selection before the step and after it. Typing that joins the previous entry updates
// that entry's "after". The entries are read from the outline's history object (the model
// has no public accessor for them yet).

const saved = new WeakMap(); // undo entry → { before, after }

export function topUndoEntry(outline) {
  const stack = outline._history?.undoStack;
  return stack && stack.length > 0 ? stack[stack.length - 1] : undefined;
}

export function topRedoEntry(outline) {
  const stack = outline._history?.redoStack;
  return stack && stack.length > 0 ? stack[stack.length - 1] : undefined;
}

// After a change group: `previous` is the top entry before it.
export function rememberSelections(outline, previous, before, after) {
  const entry = topUndoEntry(outline);
  if (!entry) return;
  if (entry === previous) {
    const known = saved.get(entry);
    if (known) known.after = after;
    return;
  }
  saved.set(entry, { before, after });
}

export function selectionsOf(entry) {
  return entry ? saved.get(entry) : undefined;
}
