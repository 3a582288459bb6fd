import { ProjectTree } from './project-tree.js';

const NO_TAGS = Object.freeze([]);

// What the sidebar needs to know of one item, or null when it is none of these.
//   project  the item is a project
//   tags     the names of its tags, each once
//   search   its "data-search" value (a saved search), or undefined
function recordOf(item) {
  const info = item.lineInfo;
  const project = info.type === 'project';
  let tags = NO_TAGS;
  let search;
  if (info.tags.length > 0) {
    tags = [];
    for (const tag of info.tags) {
      if (!tags.includes(tag.name)) tags.push(tag.name);
      if (tag.name === 'search' && search === undefined) search = tag.value;
    }
  }
  if (!project && tags.length === 0) return null;
  return { project, tags, search };
}

function sameList(a, b) {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The sidebar's index of one outline: its projects (as the projects group's tree), how many
// items carry each tag, and its saved searches. Built once by walking the outline, then kept
// up to date from the outline's change events: only the items a change touched are looked at
// again (the changed item, or the branch that was inserted or removed).
export class OutlineCatalog {
  constructor(outline, projectsGroup) {
    this.outline = outline;
    this._records = new Map(); // item → record, for items that have one
    this.tagCounts = new Map(); // tag name → number of items that carry it
    this.searchItems = new Set(); // items with "data-search", in no order
    this.projects = new ProjectTree(projectsGroup, outline.root, (item) => this._records.get(item)?.project === true);
    // What the last update changed; the sidebar reads and clears these.
    this.tagNamesChanged = false;
    this.searchListChanged = false; // membership or order of the saved searches
    this.searchesTouched = new Set(); // saved searches whose label or query may have changed
  }

  // Reads the whole outline (once, when the sidebar is made).
  build() {
    for (let item = this.outline.root.firstChild; item; item = item.nextItem) this._reconcile(item, true, true);
    this.projects.rebuild();
    this.searchListChanged = true;
  }

  // Applies the changes of one change group (the values of outline.onDidChange). The tree is
  // in its final state: each touched item is compared against what was recorded for it.
  update(changes) {
    const outline = this.outline;
    const seen = new Set();
    const texts = [];
    for (const change of changes) {
      if (change.type === 'text') {
        texts.push(change.item);
        continue;
      }
      for (const top of change.items) {
        if (seen.has(top)) continue;
        const attached = top.outline === outline && top.isInOutline;
        for (let item = top; item; item = nextInBranch(item, top)) {
          if (seen.has(item)) continue;
          seen.add(item);
          this._reconcile(item, attached, true);
        }
      }
    }
    for (const item of texts) {
      if (seen.has(item)) continue;
      seen.add(item);
      this._reconcile(item, item.outline === outline && item.isInOutline, false);
    }
    this.projects.flush();
  }

  _reconcile(item, attached, moved) {
    const old = this._records.get(item) ?? null;
    const record = attached ? recordOf(item) : null;
    if (old === null && record === null) return;
    if (record) this._records.set(item, record);
    else this._records.delete(item);

    const oldTags = old?.tags ?? NO_TAGS;
    const newTags = record?.tags ?? NO_TAGS;
    if (!sameList(oldTags, newTags)) {
      for (const name of oldTags) if (!newTags.includes(name)) this._count(name, -1);
      for (const name of newTags) if (!oldTags.includes(name)) this._count(name, 1);
    }

    const wasSearch = old?.search !== undefined;
    const isSearch = record?.search !== undefined;
    if (wasSearch !== isSearch || (isSearch && moved)) this.searchListChanged = true;
    if (isSearch) {
      this.searchItems.add(item);
      this.searchesTouched.add(item);
    } else if (wasSearch) {
      this.searchItems.delete(item);
    }

    if (old?.project || record?.project) this.projects.note(item, moved, record?.project === true);
  }

  _count(name, delta) {
    const count = (this.tagCounts.get(name) ?? 0) + delta;
    if (count > 0) {
      if (!this.tagCounts.has(name)) this.tagNamesChanged = true;
      this.tagCounts.set(name, count);
    } else {
      this.tagCounts.delete(name);
      this.tagNamesChanged = true;
    }
  }

  // The saved searches of the outline in document order. Walks the outline, so it is asked
  // only when searchListChanged says the order may differ.
  orderedSearchItems() {
    const wanted = this.searchItems;
    const result = [];
    if (wanted.size === 0) return result;
    for (let item = this.outline.root.firstChild; item && result.length < wanted.size; item = item.nextItem) {
      if (wanted.has(item)) result.push(item);
    }
    return result;
  }
}

// Document order inside the branch of `top` (top included); undefined after its last item.
function nextInBranch(item, top) {
  if (item.firstChild) return item.firstChild;
  for (let node = item; node && node !== top; node = node.parent) {
    if (node.nextSibling) return node.nextSibling;
  }
  return undefined;
}
