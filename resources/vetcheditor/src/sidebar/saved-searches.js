import { SidebarItem } from './sidebar-item.js';

const SEARCH = 'data-search';
export const SEARCH_PREFIX = 'search:';

// The label shown for a saved search: the storing item's body, else its query.
function labelOf(item) {
  const body = item.body.trim();
  return body.length > 0 ? body : item.getAttribute(SEARCH) ?? '';
}

// The searches group: the document's saved searches (items with "data-search", in document
// order) followed by those of the searches configuration outline.
//
// Entry ids are "search:" + the storing item's id, so that a search entry never shares an id
// with a project entry (an item can be both, or turn from one into the other) and the host's
// rule "one type per id" holds. searchItemForID also accepts a storing item's bare id.
export class SavedSearches {
  constructor(group, documentOutline, configurationOutline) {
    this.group = group;
    this.documentOutline = documentOutline;
    this.configurationOutline = configurationOutline;
    this._entries = new Map(); // storing item → SidebarItem
    this._byID = new Map();
    this._documentItems = [];
    this._configurationItems = [];
  }

  entryForID(id) {
    return this._byID.get(id);
  }

  entryForItem(item) {
    return this._entries.get(item);
  }

  // The outline item that stores the search with this sidebar id (or bare item id).
  itemForID(id) {
    const entry = this._byID.get(id);
    if (entry) return entry._item;
    if (typeof id !== 'string') return undefined;
    for (const outline of [this.documentOutline, this.configurationOutline]) {
      const item = outline?.getItemForID(id);
      if (item && item.hasAttribute(SEARCH)) return item;
    }
    return undefined;
  }

  // After a change of the document: `ordered` is the new list when membership or order
  // changed (else undefined); `touched` are searches whose label or query may have changed.
  updateDocument(ordered, touched) {
    for (const item of touched) this._entries.get(item)?.setAttributes(labelOf(item), item.getAttribute(SEARCH));
    if (ordered) {
      this._documentItems = ordered;
      this._compose();
    }
  }

  // Reads the configuration outline again (it is small).
  updateConfiguration() {
    const outline = this.configurationOutline;
    const items = [];
    if (outline) {
      for (let item = outline.root.firstChild; item; item = item.nextItem) {
        if (item.hasAttribute(SEARCH)) items.push(item);
      }
    }
    this._configurationItems = items;
    for (const item of items) this._entries.get(item)?.setAttributes(labelOf(item), item.getAttribute(SEARCH));
    this._compose();
  }

  _compose() {
    const keep = new Set([...this._documentItems, ...this._configurationItems]);
    for (const [item, entry] of this._entries) {
      if (keep.has(item)) continue;
      this._entries.delete(item);
      if (this._byID.get(entry.id) === entry) this._byID.delete(entry.id);
    }
    const children = [];
    for (const item of keep) {
      let entry = this._entries.get(item);
      if (!entry) {
        let id = SEARCH_PREFIX + item.id;
        if (this._byID.has(id)) id = `${SEARCH_PREFIX}${item.outline.id}:${item.id}`;
        entry = new SidebarItem(id, 'search', labelOf(item), item.getAttribute(SEARCH));
        entry._item = item;
        this._entries.set(item, entry);
        this._byID.set(id, entry);
      }
      children.push(entry);
    }
    this.group.setChildren(children);
  }

  // A new saved search: in the document (after the reference search when that is the
  // document's, else as its last top-level item) or in the configuration outline (likewise).
  // Answers the new storing item.
  create(label, search, embedded, referenceItem) {
    const outline = embedded ? this.documentOutline : this.configurationOutline;
    if (!outline) return undefined;
    const item = outline.createItem('');
    item.body = String(label ?? '');
    item.setAttribute(SEARCH, String(search ?? ''));
    outline.groupUndo(() => {
      const reference = referenceItem && referenceItem.outline === outline && referenceItem.isInOutline
        && !referenceItem.isRoot ? referenceItem : undefined;
      if (reference) reference.parent.insertChildren([item], reference.nextSibling);
      else outline.root.appendChildren([item]);
    });
    return item;
  }

  // Changes label and query; a changed `embedded` moves the item to the other outline, as its
  // last top-level item.
  update(item, label, search, embedded) {
    item.outline.groupUndo(() => {
      item.body = String(label ?? '');
      item.setAttribute(SEARCH, String(search ?? ''));
    });
    const target = embedded ? this.documentOutline : this.configurationOutline;
    if (target && item.outline !== target) target.groupUndo(() => target.root.appendChildren([item]));
  }
}
