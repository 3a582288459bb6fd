import { SidebarItem } from './sidebar-item.js';
import { PROJECT, PROJECT_CODE } from '../format/line.js';
import { textRow, nodeItem } from '../outline/rows.js';
import { walkNodes, DESCEND, SKIP } from './nodes.js';

// The projects group: every project of the outline, each under its nearest project ancestor
// (or under the group), in document order. Entry ids are the items' ids.
//
// Kept incrementally. The catalog reports each item that is or was a project and was touched
// by a change (`note`); `flush` then re-lists only the children of the containers involved
// (the old and the new nearest project ancestor), by walking the container's branch without
// descending into projects. Typing inside a project's title only renews its attributes.
export class ProjectTree {
  // isProject(item): the item is a project of the outline now (the catalog's records).
  constructor(group, outline, isProject) {
    this.group = group;
    this.outline = outline;
    this.root = outline.root;
    this.isProject = isProject;
    this.entries = new Map(); // outline item → SidebarItem
    this._dirty = new Set(); // containers whose children must be listed again
    this._titles = new Set(); // entries whose title may have changed
    this._pending = []; // projects that are new or moved: their container is found at flush
    this._generation = 0;
  }

  entryFor(item) {
    return this.entries.get(item);
  }

  // Lists every project (when the sidebar is made).
  rebuild() {
    this._dirty.add(this.group);
    this.flush();
  }

  // `item` was a project or is one now. moved: it was inserted or removed (with a branch);
  // otherwise only its text changed.
  note(item, moved, isProject) {
    const entry = this.entries.get(item);
    if (entry) {
      if ((moved || !isProject) && entry._parent) this._dirty.add(entry._parent);
      if (isProject) this._titles.add(entry);
    }
    if (isProject && (moved || !entry)) this._pending.push(item);
  }

  // Brings the entries up to date.
  flush() {
    const pending = this._pending;
    this._pending = [];
    for (const item of pending) {
      if (!this.isProject(item)) continue;
      const container = this._containerOf(item);
      // A container without an entry is itself a new project: listing its own container
      // builds it, this item included.
      if (container) this._dirty.add(container);
    }
    if (this._dirty.size > 0) this._relist();
    for (const entry of this._titles) {
      if (this.entries.get(entry._item) === entry) entry.setAttributes(entry._item.body, entry.id);
    }
    this._titles.clear();
  }

  // The entry of the nearest project ancestor, the group for none, or undefined when that
  // ancestor has no entry yet.
  _containerOf(item) {
    for (let p = item.parent; p && p !== this.root; p = p.parent) {
      if (this.isProject(p)) return this.entries.get(p);
    }
    return this.group;
  }

  _relist() {
    const generation = ++this._generation;
    const orphans = [];
    const work = [...this._dirty];
    this._dirty.clear();
    while (work.length > 0) {
      const container = work.pop();
      if (container !== this.group && this.entries.get(container._item) !== container) continue;
      if (container !== this.group && !this.isProject(container._item)) continue;
      const children = [];
      for (const item of this._projectsUnder(container === this.group ? this.root : container._item)) {
        let entry = this.entries.get(item);
        if (!entry) {
          entry = new SidebarItem(item.id, 'project', item.body, item.id);
          entry._item = item;
          this.entries.set(item, entry);
          work.push(entry); // list its own children too
        }
        entry._placed = generation;
        children.push(entry);
      }
      for (const old of container.children) if (old._placed !== generation) orphans.push(old);
      container.setChildren(children);
    }
    // Entries listed nowhere this time have left the tree, and so has every entry below them
    // that was not listed elsewhere.
    for (const orphan of orphans) {
      if (orphan._placed !== generation) this._drop(orphan, generation);
    }
  }

  _drop(entry, generation) {
    const stack = [entry];
    while (stack.length > 0) {
      const e = stack.pop();
      if (this.entries.get(e._item) === e) this.entries.delete(e._item);
      e._parent = null;
      for (const child of e.children) if (child._placed !== generation && child._parent === e) stack.push(child);
    }
  }

  // The projects in the branch of `top` that have no project between them and `top`, in
  // document order. The branch is in the outline, so the line's own type is the truth here
  // (and cheaper to read than the catalog's records). The walk makes no item for the rows it
  // passes (outline/rows.js), and reads the type of a line as read from the rows.
  _projectsUnder(top) {
    const found = [];
    walkNodes(this.outline, top, (node, rows) => {
      const r = rows === null ? -1 : textRow(node, rows);
      if (!(r >= 0 ? rows.typeCode(r) === PROJECT_CODE : node.lineInfo.type === PROJECT)) return DESCEND;
      found.push(nodeItem(node, rows));
      return SKIP;
    });
    return found;
  }
}
