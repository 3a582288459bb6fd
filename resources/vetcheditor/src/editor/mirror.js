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

const WINDOW_LIMIT = 1 << 16;

export class NativeMirror {
  constructor(editor) {
    this.editor = editor;
    this.depth = 0;
    this.splices = [];
    this.native = null;
    this.restyle = new Map(); // item → true when its displayed branch restyles too
    this.queued = new Map(); // restyles that waited for the end of a forwarded native edit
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

  flush() {
    const splices = this.splices;
    const native = this.native;
    const restyle = this.restyle;
    this.splices = [];
    this.native = null;
    this.restyle = new Map();
    const editor = this.editor;
    if (editor.isForwardingNativeEdit) {
      for (const [item, branch] of restyle) if (this.queued.get(item) !== true) this.queued.set(item, branch);
    }
    const ranges = editor.isForwardingNativeEdit ? [] : this.#rangesOf(restyle);
    const edits = splices.length > 0 || native ? this.#editsFor(splices, native) : [];
    if (edits.length === 0 && ranges.length === 0) return;
    editor.pushToNative((proxy) => {
      for (const edit of edits) proxy.replaceCharactersInRangeWithString({ location: edit.location, length: edit.length }, edit.text);
      for (const range of ranges) proxy.invalidateRange(range);
    });
  }

  // Sends the restyles that waited for the end of a native edit.
  sendQueued() {
    if (this.queued.size === 0) return;
    const queued = this.queued;
    this.queued = new Map();
    const ranges = this.#rangesOf(queued);
    if (ranges.length > 0) this.editor.pushToNative((proxy) => ranges.forEach((range) => proxy.invalidateRange(range)));
  }

  #rangesOf(restyle) {
    const lines = this.editor.lines;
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

  // The replacements that take the native text to the displayed one.
  #editsFor(splices, native) {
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
    if (old === shown) return [];
    let head = 0;
    const max = Math.min(old.length, shown.length);
    while (head < max && old.charCodeAt(head) === shown.charCodeAt(head)) head++;
    let tail = 0;
    while (tail < max - head && old.charCodeAt(old.length - 1 - tail) === shown.charCodeAt(shown.length - 1 - tail)) tail++;
    return [{ location: from + head, length: old.length - head - tail, text: shown.slice(head, shown.length - tail) }];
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
