// Keeps the native text storage equal to the displayed text.
//
// The line list reports every splice of displayed lines here. While a change is held
// (hold/release nest), splices are collected; the outermost release sends them to the
// native proxy in one bracket: beginEditing, replacements and invalidations, endEditing,
// with the editor's isUpdatingNativeBuffer true for the whole bracket.
//
// A native edit is already in the native text. Its splice is noted with expectNative and
// the collected splices are compared with it over the window they share: only what still
// differs (a correction, say a line whose syntax the model rewrote) is pushed, so typing
// never echoes. Several splices are sent as the one replacement of their common window
// when that window is small, else one by one.
//
// The native side keeps each paragraph's style record (item id, indent level, key paths)
// until its characters are replaced or the paragraph is invalidated. A line that moved or
// changed level without a change of text (Tab, Shift-Tab, grouping) is not replaced when the
// window is compared, so it is invalidated instead.

const WINDOW_LIMIT = 1 << 16;

export class NativeMirror {
  constructor(editor) {
    this.editor = editor;
    this.depth = 0;
    this.splices = [];
    this.native = null;
    this.restyle = new Map(); // item → true when its displayed branch restyles too
    this.queued = new Map(); // restyles that waited for the end of a forwarded native edit
    this.restyleAll = false; // every line restyles
    this.queuedAll = false;
  }

  hold() {
    this.depth++;
  }

  release() {
    if (--this.depth === 0) this.flush();
  }

  // Runs fn with the mirror held; the splices it causes go out when it returns.
  batch(fn) {
    this.hold();
    try {
      return fn();
    } finally {
      this.release();
    }
  }

  record(start, removed, inserted, before) {
    let removedLength = 0;
    for (const node of removed) removedLength += node.text.length + 1;
    let insertedLength = 0;
    for (const node of inserted) insertedLength += node.text.length + 1;
    this.splices.push({ start, removed, inserted, removedLength, insertedLength, before });
    if (this.depth === 0) this.flush();
  }

  // The native text already holds this edit: (location, length) of a text `before` chars long
  // replaced by text.
  expectNative(location, length, text, before) {
    this.native = { location, length, text, before };
  }

  // Marks an item's line (and with branch, its displayed descendants' lines) for restyling.
  invalidate(item, branch = false) {
    if (this.restyle.get(item) !== true) this.restyle.set(item, branch);
    if (this.depth === 0) this.flush();
  }

  // Marks every line for restyling.
  invalidateAll() {
    this.restyleAll = true;
    if (this.depth === 0) this.flush();
  }

  flush() {
    const splices = this.splices;
    const native = this.native;
    const restyle = this.restyle;
    const all = this.restyleAll;
    this.splices = [];
    this.native = null;
    this.restyle = new Map();
    this.restyleAll = false;
    const editor = this.editor;
    const edits = splices.length > 0 || native ? this.#editsFor(splices, native, restyle) : [];
    if (editor.isForwardingNativeEdit) {
      for (const [item, branch] of restyle) if (this.queued.get(item) !== true) this.queued.set(item, branch);
      this.queuedAll ||= all;
    }
    const ranges = editor.isForwardingNativeEdit ? [] : this.#rangesOf(restyle, all);
    if (edits.length === 0 && ranges.length === 0) return;
    editor.pushToNative((proxy) => {
      for (const edit of edits) proxy.replaceCharactersInRangeWithString({ location: edit.location, length: edit.length }, edit.text);
      for (const range of ranges) proxy.invalidateRange(range);
    });
  }

  // Sends the restyles that waited for the end of a native edit.
  sendQueued() {
    if (this.queued.size === 0 && !this.queuedAll) return;
    const queued = this.queued;
    const all = this.queuedAll;
    this.queued = new Map();
    this.queuedAll = false;
    const ranges = this.#rangesOf(queued, all);
    if (ranges.length > 0) this.editor.pushToNative((proxy) => ranges.forEach((range) => proxy.invalidateRange(range)));
  }

  #rangesOf(restyle, all = false) {
    const lines = this.editor.lines;
    if (all) return lines.chars > 0 ? [{ location: 0, length: lines.chars }] : [];
    const spans = [];
    for (const [item, branch] of restyle) {
      const node = lines.nodeOf(item);
      if (!node) continue;
      const start = lines.offsetOf(node);
      const end = branch ? this.editor.display.branchEndOffset(node, start) : start + node.length;
      if (end > start) spans.push([start, end]);
    }
    spans.sort((a, b) => a[0] - b[0]);
    const ranges = [];
    for (const [start, end] of spans) {
      const last = ranges[ranges.length - 1];
      if (last && start <= last.location + last.length) {
        last.length = Math.max(last.length, end - last.location);
      } else ranges.push({ location: start, length: end - start });
    }
    return ranges;
  }

  // The replacements that take the native text to the displayed one. Inserted lines that
  // the replacements leave alone are added to `restyle`.
  #editsFor(splices, native, restyle) {
    if (!native && splices.length === 1) {
      const s = splices[0];
      return [{ location: s.start, length: s.removedLength, text: joined(s.inserted) }];
    }
    const lines = this.editor.lines;
    let from = Infinity;
    let suffix = Infinity;
    for (const s of splices) {
      from = Math.min(from, s.start);
      suffix = Math.min(suffix, s.before - s.start - s.removedLength);
    }
    if (native) {
      from = Math.min(from, native.location);
      suffix = Math.min(suffix, native.before - native.location - native.length);
    }
    const total = lines.chars;
    const shown = textRange(lines, from, total - suffix);
    if (!native && shown.length > WINDOW_LIMIT) {
      return splices.map((s) => ({ location: s.start, length: s.removedLength, text: joined(s.inserted) }));
    }
    // Undo the splices over the window to get what the native side held before them.
    let old = shown;
    for (let k = splices.length - 1; k >= 0; k--) {
      const s = splices[k];
      const at = s.start - from;
      old = old.slice(0, at) + joined(s.removed) + old.slice(at + s.insertedLength);
    }
    if (native) {
      const at = native.location - from;
      old = old.slice(0, at) + native.text + old.slice(at + native.length);
    }
    let edit = null;
    if (old !== shown) {
      let head = 0;
      const max = Math.min(old.length, shown.length);
      while (head < max && old.charCodeAt(head) === shown.charCodeAt(head)) head++;
      let tail = 0;
      while (tail < max - head && old.charCodeAt(old.length - 1 - tail) === shown.charCodeAt(shown.length - 1 - tail)) tail++;
      edit = { location: from + head, length: old.length - head - tail, text: shown.slice(head, shown.length - tail) };
    }
    this.#restyleUntouched(native, edit, from, from + shown.length, restyle);
    return edit ? [edit] : [];
  }

  // Adds to `restyle` the lines in [from, to) of the displayed text (the lines the splices
  // touched) whose paragraphs neither the replacement nor the native edit reset: their text
  // is what the native side holds there, their item or level may not be.
  #restyleUntouched(native, edit, from, to, restyle) {
    const touched = [];
    if (edit) touched.push([edit.location, edit.location + edit.text.length]);
    if (native) {
      // The native edit's range in the final text: past the correction, shifted by it.
      const shift = edit ? edit.text.length - edit.length : 0;
      const map = (p) => (!edit || p <= edit.location ? p : p >= edit.location + edit.length ? p + shift : edit.location);
      touched.push([map(native.location), map(native.location + native.text.length)]);
    }
    // An edited range [a, b) resets the paragraphs it overlaps and the one holding b.
    const touches = (start, end) => touched.some(([a, b]) => a < end && b >= start);
    const lines = this.editor.lines;
    const first = lines.lineAtOffset(from);
    if (!first) return;
    let start = first.start;
    lines.forEach(first.index, lines.count, (node) => {
      if (start >= to) return false;
      const end = start + node.length;
      if (!touches(start, end) && !restyle.has(node.item)) restyle.set(node.item, false);
      start = end;
      return true;
    });
  }
}

function joined(nodes) {
  let text = '';
  for (const node of nodes) text += node.text + '\n';
  return text;
}

// Characters [from, to) of the displayed text.
export function textRange(lines, from, to) {
  if (to <= from) return '';
  const first = lines.lineAtOffset(from);
  if (!first) return '';
  let text = '';
  let offset = first.start;
  lines.forEach(first.index, lines.count, (node) => {
    text += node.text + '\n';
    offset += node.text.length + 1;
    return offset < to;
  });
  return text.slice(from - first.start, to - first.start);
}
