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
// descending only into items whose branch hash changed, re-vended on every items-changed
// notification.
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

  vend(js) {
    let native = this.byID.get(js.id);
    if (!native) {
      native = { id: js.id, type: js.type, title: js.title, representedObject: undefined, children: [],
        attributesHash: 0, childrenHash: 0, branchHash: 0 };
      this.byID.set(js.id, native);
    }
    for (const key of ['attributesHash', 'childrenHash', 'branchHash']) {
      const value = js[key];
      if (typeof value !== 'number' || value === 0 || value >>> 0 !== value) throw new Error(`bad ${key} on ${js.id}`);
    }
    if (js.attributesHash !== native.attributesHash) {
      native.attributesHash = js.attributesHash;
      native.title = js.title;
      native.representedObject = js.representedObject ?? undefined;
    }
    native.childrenHash = js.childrenHash;
    if (js.branchHash !== native.branchHash) {
      native.branchHash = js.branchHash;
      native.children = [];
      // As the host: a child whose three hashes in the digest are the ones it has is not read.
      const { ids, hashes } = js.childrenDigest;
      const childIDs = ids === '' ? [] : ids.split('\u0000');
      childIDs.forEach((id, i) => {
        const known = this.byID.get(id);
        const same = known && known.attributesHash === hashes[i * 3] && known.childrenHash === hashes[i * 3 + 1]
          && known.branchHash === hashes[i * 3 + 2];
        native.children.push(same ? known : this.vend(js.children[i]));
      });
    }
    return native;
  }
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

