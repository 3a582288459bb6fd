import { SidebarItem } from './sidebar-item.js';

// Case-insensitive order, ties broken by code units, so the order is the same in every engine.
function compareNames(a, b) {
  const la = a.toLowerCase();
  const lb = b.toLowerCase();
  if (la !== lb) return la < lb ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The tags group: every tag of the document and every configured tag, sorted, each once.
// Entry id, title and represented object are all "@name".
export class TagList {
  constructor(group) {
    this.group = group;
    this._entries = new Map(); // name → SidebarItem
    this._documentNames = [];
    this._configuredNames = [];
  }

  entryForID(id) {
    return typeof id === 'string' && id.startsWith('@') ? this._entries.get(id.slice(1)) : undefined;
  }

  setDocumentNames(names) {
    this._documentNames = [...names];
    this._compose();
  }

  // The tags written in the tags configuration outline (one "@name" per item).
  readConfiguration(outline) {
    const names = [];
    if (outline) {
      for (let item = outline.root.firstChild; item; item = item.nextItem) {
        for (const tag of item.lineInfo.tags) names.push(tag.name);
      }
    }
    this._configuredNames = names;
    this._compose();
  }

  _compose() {
    const names = [...new Set([...this._documentNames, ...this._configuredNames])].sort(compareNames);
    const entries = new Map();
    const children = names.map((name) => {
      const entry = this._entries.get(name) ?? new SidebarItem(`@${name}`, 'tag', `@${name}`, `@${name}`);
      entries.set(name, entry);
      return entry;
    });
    this._entries = entries;
    this.group.setChildren(children);
  }

  get titles() {
    return this.group.children.map((entry) => entry.title);
  }
}
