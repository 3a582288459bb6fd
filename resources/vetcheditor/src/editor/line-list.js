// The displayed lines of one editor: a blocked list of line nodes.
//
// A node is one displayed item: its line text (as pushed to the native buffer), its indent
// level and the item. Nodes sit in blocks of a few hundred; each block knows its line and
// character counts, so line index ↔ character offset ↔ node lookups walk the blocks
// (a few hundred for 100k lines) and then one block, and a local edit touches one block.
// The list never rebuilds the whole text for a local change.
//
// Every splice is reported to `onSplice(charStart, removedNodes, insertedNodes, charsBefore)`
// so that the native mirror can follow.

const BLOCK = 256;

export class LineNode {
  constructor(item, level, text) {
    this.item = item;
    this.level = level;
    this.text = text;
    this.block = null;
    this.moving = false; // removed and inserted again by the splice under way
    this.answered = undefined; // the style element its record was last answered with
    this.answeredGap = undefined; // the trailing gap type last answered for it
  }

  get length() {
    return this.text.length + 1;
  }
}

class Block {
  constructor(nodes) {
    this.nodes = nodes;
    this.chars = 0;
    this.index = 0;
    for (const node of nodes) {
      node.block = this;
      this.chars += node.text.length + 1;
    }
  }
}

export class LineList {
  constructor() {
    this.blocks = [];
    this.count = 0;
    this.chars = 0;
    this.nodes = new Map(); // item → node
    this.onSplice = null;
  }

  nodeOf(item) {
    return this.nodes.get(item);
  }

  // ---- Lookups

  // { block, i } of line `index` (0 ≤ index < count).
  #locate(index) {
    let rest = index;
    for (const block of this.blocks) {
      if (rest < block.nodes.length) return { block, i: rest };
      rest -= block.nodes.length;
    }
    return null;
  }

  nodeAt(index) {
    if (index < 0 || index >= this.count) return undefined;
    const { block, i } = this.#locate(index);
    return block.nodes[i];
  }

  indexOf(node) {
    const block = node.block;
    let index = 0;
    for (let b = 0; b < block.index; b++) index += this.blocks[b].nodes.length;
    return index + block.nodes.indexOf(node);
  }

  offsetOf(node) {
    const block = node.block;
    let offset = 0;
    for (let b = 0; b < block.index; b++) offset += this.blocks[b].chars;
    for (const other of block.nodes) {
      if (other === node) break;
      offset += other.text.length + 1;
    }
    return offset;
  }

  // Character offset where line `index` starts (index = count: the text length).
  offsetOfIndex(index) {
    if (index >= this.count) return this.chars;
    let rest = index;
    let offset = 0;
    for (const block of this.blocks) {
      if (rest < block.nodes.length) {
        for (let i = 0; i < rest; i++) offset += block.nodes[i].text.length + 1;
        return offset;
      }
      rest -= block.nodes.length;
      offset += block.chars;
    }
    return offset;
  }

  // { node, index, start } of the line holding character `offset` (its "\n" included);
  // undefined at or past the end of the text.
  lineAtOffset(offset) {
    if (offset < 0 || offset >= this.chars) return undefined;
    let index = 0;
    let start = 0;
    for (const block of this.blocks) {
      if (offset < start + block.chars) {
        for (const node of block.nodes) {
          const end = start + node.text.length + 1;
          if (offset < end) return { node, index, start };
          start = end;
          index++;
        }
      }
      start += block.chars;
      index += block.nodes.length;
    }
    return undefined;
  }

  // Calls fn(node, index) for lines [from, to).
  forEach(from, to, fn) {
    if (from >= to) return;
    let index = 0;
    for (const block of this.blocks) {
      const n = block.nodes.length;
      if (index + n > from) {
        for (let i = Math.max(0, from - index); i < n; i++) {
          if (index + i >= to) return;
          if (fn(block.nodes[i], index + i) === false) return;
        }
      }
      index += n;
      if (index >= to) return;
    }
  }

  // The text of lines [from, to), each with its "\n".
  textOf(from, to) {
    let text = '';
    this.forEach(from, to, (node) => {
      text += node.text + '\n';
    });
    return text;
  }

  toText() {
    return this.textOf(0, this.count);
  }

  items() {
    const result = [];
    for (const block of this.blocks) for (const node of block.nodes) result.push(node.item);
    return result;
  }

  // ---- Changes

  // Replaces `removeCount` lines at `index` with `inserted` nodes; answers the removed nodes.
  splice(index, removeCount, inserted = []) {
    removeCount = Math.max(0, Math.min(removeCount, this.count - index));
    if (removeCount === 0 && inserted.length === 0) return [];
    const charStart = this.offsetOfIndex(index);
    const charsBefore = this.chars;
    // A node may leave and come back in one splice (a rebuild keeps unchanged lines).
    for (const node of inserted) node.moving = node.block !== null;
    let removed;
    const first = index < this.count ? this.#locate(index) : null;
    if (first && first.i + removeCount <= first.block.nodes.length && first.block.nodes.length - removeCount + inserted.length <= 2 * BLOCK) {
      removed = this.#spliceInBlock(first.block, first.i, removeCount, inserted);
    } else {
      removed = this.#spliceAcross(index, removeCount, inserted);
    }
    for (const node of removed) {
      if (node.moving) continue;
      if (this.nodes.get(node.item) === node) this.nodes.delete(node.item);
      node.block = null;
    }
    for (const node of inserted) {
      if (node.moving) node.moving = false;
      else this.nodes.set(node.item, node);
    }
    this.count += inserted.length - removed.length;
    this.onSplice?.(charStart, removed, inserted, charsBefore);
    return removed;
  }

  replaceAll(nodes) {
    return this.splice(0, this.count, nodes);
  }

  #spliceInBlock(block, i, removeCount, inserted) {
    const removed = block.nodes.splice(i, removeCount, ...inserted);
    for (const node of removed) block.chars -= node.text.length + 1;
    for (const node of inserted) {
      node.block = block;
      block.chars += node.text.length + 1;
    }
    this.chars += this.#delta(removed, inserted);
    if (block.nodes.length === 0) {
      this.blocks.splice(block.index, 1);
      this.#renumber(block.index);
    }
    return removed;
  }

  // Gathers the blocks the splice touches, splices their nodes and cuts them into new blocks.
  #spliceAcross(index, removeCount, inserted) {
    const blocks = this.blocks;
    let b = 0;
    let start = 0;
    while (b < blocks.length - 1 && start + blocks[b].nodes.length <= index) {
      start += blocks[b].nodes.length;
      b++;
    }
    const end = index + removeCount;
    let e = b;
    let stop = start;
    const gathered = [];
    while (e < blocks.length && (e === b || stop < end)) {
      for (const node of blocks[e].nodes) gathered.push(node);
      stop += blocks[e].nodes.length;
      e++;
    }
    // No spread: inserted may hold more nodes than a call takes arguments.
    const at = index - start;
    const removed = gathered.slice(at, at + removeCount);
    const result = gathered.slice(0, at).concat(inserted, gathered.slice(at + removeCount));
    const fresh = [];
    for (let i = 0; i < result.length; i += BLOCK) fresh.push(new Block(result.slice(i, i + BLOCK)));
    blocks.splice(b, e - b, ...fresh);
    this.#renumber(b);
    this.chars += this.#delta(removed, inserted);
    return removed;
  }

  #delta(removed, inserted) {
    let delta = 0;
    for (const node of inserted) delta += node.text.length + 1;
    for (const node of removed) delta -= node.text.length + 1;
    return delta;
  }

  #renumber(from) {
    for (let b = from; b < this.blocks.length; b++) this.blocks[b].index = b;
  }

  // Replaces the text of one line in place (same item and level).
  setText(node, text) {
    const index = this.indexOf(node);
    const fresh = new LineNode(node.item, node.level, text);
    this.splice(index, 1, [fresh]);
    return fresh;
  }
}
