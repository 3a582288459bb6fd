// What the native text system asks while it lays out and draws. These are pure: no proxy
// call, no change, no exception (a bad argument gets an empty answer).

function int(value) {
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

// One id per line of the line range covering (location, length), in text order.
export function itemIDsInRange(editor, location, length) {
  const lines = editor.lines;
  const from = Math.max(0, int(location));
  const first = lines.lineAtOffset(from);
  if (!first) return [];
  const end = from + Math.max(0, int(length));
  const last = end > from ? lines.lineAtOffset(end - 1) ?? lines.lineAtOffset(lines.chars - 1) : first;
  const ids = [];
  lines.forEach(first.index, last.index + 1, (node) => {
    ids.push(node.item.id);
  });
  return ids;
}

function shownNode(editor, id) {
  const item = typeof id === 'string' ? editor.outline.getItemForID(id) : undefined;
  return item ? editor.lines.nodeOf(item) : undefined;
}

// The line remembers its answer, like its style record (see StyleRecords.answerChanged).
export function trailingGapType(editor, id) {
  const node = shownNode(editor, id);
  if (!node) return '';
  node.answeredGap = editor.display.trailingGapType(node.item);
  editor.lines.noteAnswered(node);
  return node.answeredGap;
}

export function bodyRange(editor, id) {
  const node = shownNode(editor, id);
  if (!node) return { location: 0, length: 0 };
  return { location: editor.lines.offsetOf(node), length: node.text.length };
}

export function branchRange(editor, id) {
  const node = shownNode(editor, id);
  if (!node) return { location: 0, length: 0 };
  const start = editor.lines.offsetOf(node);
  return { location: start, length: editor.display.branchEndOffset(node, start) - 1 - start };
}

// [location, length, …] of the displayed branch of every shown item with shown children
// whose branch overlaps the range: the ancestors of the lines in the range and the
// parents among those lines.
export function guideRanges(editor, location, length) {
  const lines = editor.lines;
  const from = Math.max(0, int(location));
  const first = lines.lineAtOffset(from);
  if (!first) return [];
  const end = from + Math.max(0, int(length));
  const last = end > from ? lines.lineAtOffset(end - 1) ?? lines.lineAtOffset(lines.chars - 1) : first;
  const display = editor.display;
  const parents = new Set();
  const addWithAncestors = (item) => {
    for (let p = item; p && lines.nodeOf(p) && !parents.has(p); p = p._parent) parents.add(p);
  };
  lines.forEach(first.index, last.index + 1, (node) => {
    addWithAncestors(node.item);
  });
  const result = [];
  for (const item of parents) {
    const node = lines.nodeOf(item);
    const start = lines.offsetOf(node);
    const stop = display.branchEndOffset(node, start);
    if (stop > start + node.length) result.push([start, stop - 1 - start]);
  }
  result.sort((a, b) => a[0] - b[0]);
  return result.flat();
}
