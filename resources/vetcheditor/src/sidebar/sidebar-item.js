// One entry of the sidebar tree, read by the host as plain properties: id, type, title,
// representedObject, children and three hashes; and, for the children at once, childrenDigest
// (their ids and hashes) and childrenAttributes (their types, titles and represented objects).
//
// The host mirrors the tree incrementally: it rereads title and representedObject only when
// attributesHash changed, and descends into children only when branchHash changed. So
// attributesHash covers title and representedObject, childrenHash the list of child ids, and
// branchHash the item's own two hashes and every child's branchHash: a change anywhere below
// an item changes the branchHash of each of its ancestors. Hashes are unsigned 32-bit and
// never 0 (the host starts from 0, so a 0 would read as "unchanged" on first sight).

export class SidebarItem {
  constructor(id, type, title, representedObject) {
    this.id = id;
    this.type = type;
    this.title = title;
    this.representedObject = representedObject;
    this.children = [];
    this.attributesHash = 0;
    this.childrenHash = 0;
    this.branchHash = 0;
    // Bookkeeping, not read by the host.
    this._item = null; // the outline item it stands for (projects, saved searches)
    this._placed = 0; // the project tree's last listing that placed it
    this._parent = null;
    this._idHash = hashString(id, FNV_OFFSET);
    this._dirty = true; // own attributes or child list changed since the last commit
    this._branchDirty = true; // something at or below changed since the last commit
    this._belowHash = 0; // of the children's branch hashes, in order
    this._digest = null;
    this._attributes = null;
  }

  // The children as the host reads them when this branch changed, in two crossings instead
  // of one read a child per member: their ids joined by U+0000, and four numbers a child: its
  // attributes, children and branch hashes, and the hash of its children's branch hashes (with
  // which the host tells a child whose branch changed only by its own attributes: its children
  // are as they were). Made on first read after a commit.
  get childrenDigest() {
    if (this._digest === null) {
      const hashes = new Float64Array(this.children.length * 4);
      this.children.forEach((child, i) => {
        hashes[i * 4] = child.attributesHash;
        hashes[i * 4 + 1] = child.childrenHash;
        hashes[i * 4 + 2] = child.branchHash;
        hashes[i * 4 + 3] = child._belowHash;
      });
      this._digest = { ids: this.children.map((child) => child.id).join('\u0000'), hashes };
    }
    return this._digest;
  }

  // What the host rereads of children whose attributes hash changed, for all of them in two
  // crossings (a command that retitles every project): their types, titles and represented
  // objects in one string, and three lengths a child (-1: no represented object). A child whose
  // type or title is not a string, or whose represented object is neither a string nor none,
  // has three -2 and is read on its own. Made on first read after a commit.
  get childrenAttributes() {
    if (this._attributes === null) {
      const lengths = new Float64Array(this.children.length * 3);
      const texts = [];
      this.children.forEach((child, i) => {
        const { type, title, representedObject: represented } = child;
        if (typeof type !== 'string' || typeof title !== 'string' || !(represented == null || typeof represented === 'string')) {
          lengths.fill(-2, i * 3, i * 3 + 3);
          return;
        }
        lengths[i * 3] = type.length;
        lengths[i * 3 + 1] = title.length;
        lengths[i * 3 + 2] = represented == null ? -1 : represented.length;
        texts.push(type, title, represented ?? '');
      });
      this._attributes = { texts: texts.join(''), lengths };
    }
    return this._attributes;
  }

  // Changes title and represented object; answers whether anything differs.
  setAttributes(title, representedObject) {
    if (this.title === title && this.representedObject === representedObject) return false;
    this.title = title;
    this.representedObject = representedObject;
    this.markDirty();
    return true;
  }

  // Replaces the children (a new array, so a host holding the old one is not surprised).
  setChildren(children) {
    const old = this.children;
    if (old.length === children.length && old.every((child, i) => child === children[i])) return false;
    for (const child of children) child._parent = this;
    this.children = children;
    this.markDirty();
    return true;
  }

  markDirty() {
    this._dirty = true;
    for (let item = this; item && !item._branchDirty; item = item._parent) item._branchDirty = true;
  }

  markBranchDirty() {
    for (let item = this; item && !item._branchDirty; item = item._parent) item._branchDirty = true;
  }
}

// Brings the hashes of every marked item below `root` (included) up to date, children before
// parents, visiting only marked branches. Iterative: project nesting has no depth limit.
export function commitHashes(root) {
  if (!root._branchDirty) return;
  const stack = [root];
  const order = [];
  while (stack.length > 0) {
    const item = stack.pop();
    order.push(item);
    for (const child of item.children) if (child._branchDirty) stack.push(child);
  }
  for (let i = order.length - 1; i >= 0; i--) updateHashes(order[i]);
}

function updateHashes(item) {
  if (item._dirty) {
    item.attributesHash = nonZero(hashString(String(item.representedObject ?? ''),
      hashString(item.title, hashString(item.type, FNV_OFFSET))));
    let h = FNV_OFFSET ^ item.children.length;
    for (const child of item.children) h = mix(h, child._idHash);
    item.childrenHash = nonZero(h);
    item._dirty = false;
  }
  let below = FNV_OFFSET;
  for (const child of item.children) below = mix(below, child.branchHash);
  item._belowHash = nonZero(below);
  item.branchHash = nonZero(mix(mix(mix(FNV_OFFSET, item.attributesHash), item.childrenHash), item._belowHash));
  item._branchDirty = false;
  item._digest = null;
  item._attributes = null;
}

const FNV_OFFSET = 0x811c9dc5;
const FNV_PRIME = 0x01000193;

// FNV-1a over UTF-16 code units, continuing from `h`.
export function hashString(text, h) {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h = Math.imul(h ^ (c & 0xff), FNV_PRIME);
    h = Math.imul(h ^ (c >>> 8), FNV_PRIME);
  }
  // A separator, so that ("ab", "c") and ("a", "bc") hash apart when chained.
  return Math.imul(h ^ 0xff, FNV_PRIME) >>> 0;
}

// Order-sensitive combination of a running hash with one 32-bit value.
function mix(h, value) {
  h = Math.imul(h ^ value, FNV_PRIME);
  h ^= h >>> 15;
  h = Math.imul(h, 0x2c1b3c6d);
  h ^= h >>> 12;
  return h >>> 0;
}

function nonZero(h) {
  return h >>> 0 || 1;
}
