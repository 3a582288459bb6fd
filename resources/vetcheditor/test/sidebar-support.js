// Shared by the sidebar tests: the sidebar over a real script editor (with the
// editor tests' fake native proxy), the host's incremental mirror of the sidebar tree, and
// tree dumps.
import { Vetch, OutlineSidebar } from '../src/index.js';
import { OutlineEditor } from '../src/editor/outline-editor.js';
import { FakeProxy } from './editor-harness.js';

export function load(text) {
  return Vetch.makeOutline('org.quillet.text', text);
}

// A script editor over the outline, its proxy counting focus calls.
export function makeEditor(outline) {
  const proxy = new FakeProxy();
  proxy.focusCalls = 0;
  proxy.focus = () => proxy.focusCalls++;
  const editor = new OutlineEditor(outline, undefined, proxy);
  proxy.editor = editor;
  OutlineEditor.addOutlineEditor(editor);
  return editor;
}

// An outline, its editor, configuration outlines of its own and the sidebar over them.
export function makeSidebar(text, { searches = '', tags = '', preferences = {} } = {}) {
  const outline = load(text);
  const searchesOutline = load(searches);
  const tagsOutline = load(tags);
  const editor = makeEditor(outline);
  const sidebar = new OutlineSidebar(editor, {
    searchesOutline, tagsOutline, preferences: { get: (key) => preferences[key] },
  });
  const mirror = new Mirror(sidebar);
  return { outline, searchesOutline, tagsOutline, editor, proxy: editor.proxy, sidebar, mirror };
}

// A fresh sidebar over the same outlines: the oracle for the incremental one.
export function freshSidebar({ outline, searchesOutline, tagsOutline }) {
  const sidebar = new OutlineSidebar({ outline }, { searchesOutline, tagsOutline, preferences: { get() {} } });
  sidebar.destroy();
  return sidebar;
}

// One line per entry: indentation, type, title; with ids and hashes when asked.
export function dump(item, { ids = false, hashes = false } = {}, depth = 0, lines = []) {
  let line = `${'  '.repeat(depth)}${item.type} ${item.title}`;
  if (ids) line += ` #${item.id}`;
  if (hashes) line += ` ${item.attributesHash}/${item.childrenHash}/${item.branchHash}`;
  lines.push(line);
  for (const child of item.children) dump(child, { ids, hashes }, depth + 1, lines);
  return depth === 0 ? lines.join('\n') : lines;
}

// Entries by title, the whole tree.
export function entries(sidebar) {
  const map = new Map();
  const walk = (item) => {
    map.set(item.title, item);
    item.children.forEach(walk);
  };
  walk(sidebar.rootItem);
  return map;
}

// The host's mirror of the tree: native items kept by id, updated only where hashes changed,
// descending only into items whose branch hash changed (and, when the parent's digest tells the
// hash of their children's branches, only when that or their child list changed), re-vended on
// every items-changed notification. As the host, a child the digest shows unchanged is not
// read, and the attributes of children are read from childrenAttributes when many changed.
export class Mirror {
  constructor(sidebar) {
    this.byID = new Map();
    this.sidebar = sidebar;
    this.notifications = 0;
    this.root = this.vend(sidebar.rootItem);
    this.subscription = sidebar.onDidChangeItems(() => {
      this.notifications++;
      this.root = this.vend(sidebar.rootItem);
    });
  }

  // listed: what the parent's digest and attributes told of js ({ hashes: [a, c, b, below],
  // attributes: [type, title, represented] or null }), or undefined for an item read alone.
  vend(js, listed) {
    let native = this.byID.get(js.id);
    const read = (key) => {
      const value = js[key];
      if (typeof value !== 'number' || value === 0 || value >>> 0 !== value) throw new Error(`bad ${key} on ${js.id}`);
      return value;
    };
    const [attributesHash, childrenHash, branchHash, below] = listed?.hashes ?? [read('attributesHash'), read('childrenHash'), read('branchHash'), 0];
    const [type, title, represented] = listed?.attributes ?? [js.type, js.title, js.representedObject ?? undefined];
    if (!native) {
      native = { id: js.id, type, title, representedObject: undefined, children: [],
        attributesHash: 0, childrenHash: 0, branchHash: 0, below: 0 };
      this.byID.set(js.id, native);
    }
    if (attributesHash !== native.attributesHash) {
      native.attributesHash = attributesHash;
      native.title = title;
      native.representedObject = represented;
    }
    const sameChildren = childrenHash === native.childrenHash;
    native.childrenHash = childrenHash;
    if (branchHash === native.branchHash) return native;
    native.branchHash = branchHash;
    if (below !== 0 && below === native.below && sameChildren) return native;
    native.below = below;
    native.children = [];
    const { ids, hashes } = js.childrenDigest;
    const childIDs = ids === '' ? [] : ids.split('\u0000');
    if (hashes.length !== childIDs.length * 4) throw new Error(`a digest of ${hashes.length} numbers for ${childIDs.length} children`);
    const hashesOf = (i) => [hashes[i * 4], hashes[i * 4 + 1], hashes[i * 4 + 2], hashes[i * 4 + 3]];
    const changed = childIDs.filter((id, i) => this.byID.get(id)?.attributesHash !== hashes[i * 4]).length;
    const bulk = changed >= 2 && changed * 8 >= childIDs.length ? attributesOf(js.childrenAttributes, childIDs.length) : null;
    childIDs.forEach((id, i) => {
      const known = this.byID.get(id);
      const [a, c, b] = hashesOf(i);
      const same = known && known.attributesHash === a && known.childrenHash === c && known.branchHash === b;
      native.children.push(same ? known : this.vend(js.children[i], { hashes: hashesOf(i), attributes: bulk?.[i] ?? null }));
    });
    return native;
  }
}

// The children's [type, title, represented] from childrenAttributes (null for a child to read).
function attributesOf({ texts, lengths }, count) {
  if (lengths.length !== count * 3) throw new Error(`${lengths.length} lengths for ${count} children`);
  const out = [];
  let at = 0;
  for (let i = 0; i < count; i++) {
    const [type, title, represented] = [lengths[i * 3], lengths[i * 3 + 1], lengths[i * 3 + 2]];
    if (type === -2) {
      out.push(null);
      continue;
    }
    const take = (n) => texts.slice(at, (at += n));
    out.push([take(type), take(title), represented < 0 ? undefined : take(represented)]);
  }
  if (at !== texts.length) throw new Error('childrenAttributes: texts longer than their lengths');
  return out;
}

// The mirror's tree in the form of dump(), with represented objects.
export function dumpMirror(native, depth = 0, lines = []) {
  lines.push(`${'  '.repeat(depth)}${native.type} ${native.title} #${native.id} ${String(native.representedObject)}`);
  for (const child of native.children) dumpMirror(child, depth + 1, lines);
  return depth === 0 ? lines.join('\n') : lines;
}

export function dumpWithObjects(item, depth = 0, lines = []) {
  lines.push(`${'  '.repeat(depth)}${item.type} ${item.title} #${item.id} ${String(item.representedObject ?? undefined)}`);
  for (const child of item.children) dumpWithObjects(child, depth + 1, lines);
  return depth === 0 ? lines.join('\n') : lines;
}

