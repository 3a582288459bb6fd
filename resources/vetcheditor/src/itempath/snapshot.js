// A flat, read-only picture of an outline branch that queries run on: items in
// document order, so that a set of items is a sorted list of numbers, a branch is a
// range (i, end[i]) and document order, deduplication and set operations are cheap.
// It is taken once per evaluation; the outline is not changed while a query runs.

// An item's text as queries see it: its line without type marks and tags, trimmed.
// Tags inside the text go with one space beside them, so "call @bob today" reads
// "call today".
export function itemText(item) {
  const info = item.lineInfo;
  const line = item.text;
  let text = '';
  let from = info.bodyStart;
  for (const tag of info.tags) {
    if (tag.start < from || tag.end > info.bodyEnd) continue;
    let end = tag.end;
    if (end < info.bodyEnd && /\s/.test(line[end])) end++;
    text += line.slice(from, tag.start);
    from = end;
  }
  text += line.slice(from, info.bodyEnd);
  return text.trim();
}

const TYPE_CODES = { project: 1, task: 2, note: 3 };
const TYPE_NAMES = [undefined, 'project', 'task', 'note'];

function grown(array, capacity) {
  const larger = new Int32Array(capacity);
  larger.set(array);
  return larger;
}

// A plain array of `size` empty slots, made from a spare one when there is one.
function column(spares, size) {
  const values = spares.pop() ?? [];
  values.length = size;
  return values.fill(undefined);
}

// Positions are kept in typed arrays, and a new snapshot reuses the arrays of the
// last one of the same outline: an outline has up to millions of items, and
// allocating arrays of that size costs more than the walk itself.
export class Snapshot {
  // `old`: the last snapshot of the same outline, no longer used.
  constructor(root, old = undefined) {
    let capacity = old ? old.buffers.parents.length : 1024;
    const items = old ? old.items : [];
    let { parents, depths, ends, previous } = old ? old.buffers : {
      parents: new Int32Array(capacity), depths: new Int32Array(capacity),
      ends: new Int32Array(capacity), previous: new Int32Array(capacity),
    };
    items.length = capacity;
    // Iterative preorder: outlines can be deeper than the call stack.
    let index = 0;
    let item = root;
    let parent = -1;
    let previousSibling = -1;
    for (;;) {
      if (index === capacity) {
        capacity *= 2;
        items.length = capacity;
        parents = grown(parents, capacity);
        depths = grown(depths, capacity);
        ends = grown(ends, capacity);
        previous = grown(previous, capacity);
      }
      items[index] = item;
      parents[index] = parent;
      depths[index] = parent < 0 ? 0 : depths[parent] + 1;
      previous[index] = previousSibling;
      const first = item.firstChild;
      if (first) {
        parent = index;
        previousSibling = -1;
        item = first;
        index++;
        continue;
      }
      // Close finished branches up to the first ancestor with a next sibling.
      let closing = index;
      let next;
      ends[closing] = index + 1;
      while (closing !== 0 && !(next = items[closing].nextSibling)) {
        closing = parents[closing];
        ends[closing] = index + 1;
      }
      if (closing === 0) break;
      item = next;
      parent = parents[closing];
      previousSibling = closing;
      index++;
    }
    const size = index + 1;
    this.size = size;
    this.buffers = { parents, depths, ends, previous };
    items.length = size;
    this.items = items;
    this.parent = parents.subarray(0, size);
    this.depth = depths.subarray(0, size);
    this.end = ends.subarray(0, size);
    this.previous = previous.subarray(0, size);
    // Values read from items, filled as queries ask for them.
    this.types = old && old.types.length === size ? old.types.fill(0) : new Uint8Array(size);
    this.texts = undefined;
    this.tags = new Map();
    this.spareColumns = old ? [...old.tags.values(), ...(old.texts ? [old.texts] : []), ...old.spareColumns].slice(0, 4) : [];
    this.spareMarks = old && old.size === size ? old.spareMarks : [];
  }

  indexOf(item) {
    return this.items.indexOf(item);
  }

  text(i) {
    if (!this.texts) this.texts = column(this.spareColumns, this.size);
    let text = this.texts[i];
    if (text === undefined) this.texts[i] = text = itemText(this.items[i]);
    return text;
  }

  // The value of a tag, or null when the item lacks it.
  tag(i, name) {
    let values = this.tags.get(name);
    if (!values) this.tags.set(name, values = column(this.spareColumns, this.size));
    let value = values[i];
    if (value === undefined) values[i] = value = this.items[i].lineInfo.findTag(name)?.value ?? null;
    return value;
  }

  type(i) {
    let code = this.types[i];
    if (code === 0) this.types[i] = code = TYPE_CODES[this.items[i].type] ?? 3;
    return TYPE_NAMES[code];
  }

  // A zeroed byte per item, for marking sets; give it back with releaseMarks.
  marks() {
    const marks = this.spareMarks.pop();
    return marks ? marks.fill(0) : new Uint8Array(this.size);
  }

  releaseMarks(marks) {
    this.spareMarks.push(marks);
  }

  firstChild(i) {
    return i + 1 < this.end[i] ? i + 1 : -1;
  }

  nextSibling(i) {
    const p = this.parent[i];
    return p >= 0 && this.end[i] < this.end[p] ? this.end[i] : -1;
  }

  previousSibling(i) {
    return this.previous[i];
  }
}
