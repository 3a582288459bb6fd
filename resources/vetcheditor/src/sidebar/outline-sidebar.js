import { Disposable, CompositeDisposable } from '../app/disposable.js';
import { Vetch } from '../app/vetch.js';
import { searchesConfigurationOutline, tagsConfigurationOutline } from '../app/configuration.js';
import { ROOT_ID } from '../outline/outline.js';
import { SidebarItem, commitHashes } from './sidebar-item.js';
import { OutlineCatalog } from './catalog.js';
import { SavedSearches, SEARCH_PREFIX } from './saved-searches.js';
import { TagList } from './tag-list.js';
import { PLACE, FILTER, readEditorState, chooseEntry, matchTitle } from './selection.js';
import { reportError } from '../app/report.js';

const MAINTAIN_FILTER = 'BMaintainItemPathFilterWhenHoisting';
// Item-path attributes that are not tags: "@text" and the rest match far more than tagged items.
const BUILTIN_ATTRIBUTES = new Set(['text', 'type', 'id', 'level']);

// The sidebar of one script editor: home (the outline's root), the projects, the saved
// searches and the tags, as a tree of SidebarItem that the host mirrors by id and hashes.
//
// The tree follows the editor's outline synchronously: each change group of the outline (or
// of a configuration outline) updates it before the group's notification returns, and
// onDidChangeItems subscribers hear of it when any hash changed. The selection goes both
// ways: choosing an entry sets the editor's hoisted item or filter, and a change of the
// editor's state selects the entry that matches it (see selection.js).
//
// options (tests): searchesOutline, tagsOutline, preferences ({ get(key) }).
export class OutlineSidebar {
  #editor;
  #outline;
  #preferences;
  #subscriptions = new CompositeDisposable();
  #selectionListeners = [];
  #itemListeners = [];
  #selectedID = ROOT_ID;
  #applying = 0;
  #destroyed = false;
  #catalog = null;
  #searches;
  #tags;
  #tagsOutline;
  #root;
  #home;
  #projects;
  #searchesGroup;
  #tagsGroup;

  constructor(scriptEditor, options = {}) {
    this.#editor = scriptEditor ?? null;
    this.#preferences = options.preferences ?? Vetch.preferences;
    this.#root = new SidebarItem('sidebar-root', 'group', '', undefined);
    this.#home = new SidebarItem(ROOT_ID, 'home', 'Home', ROOT_ID);
    this.#projects = new SidebarItem('projects', 'group', 'Projects', undefined);
    this.#searchesGroup = new SidebarItem('searches', 'group', 'Searches', undefined);
    this.#tagsGroup = new SidebarItem('tags', 'group', 'Tags', undefined);
    this.#root.setChildren([this.#home, this.#projects, this.#searchesGroup, this.#tagsGroup]);

    const searchesOutline = 'searchesOutline' in options ? options.searchesOutline : searchesConfigurationOutline;
    const tagsOutline = 'tagsOutline' in options ? options.tagsOutline : tagsConfigurationOutline;
    let outline = null;
    try {
      outline = scriptEditor?.outline ?? null;
    } catch (error) {
      reportError('sidebar: the editor has no outline', error);
    }
    this.#outline = outline && outline.root ? outline : null;
    this.#searches = new SavedSearches(this.#searchesGroup, this.#outline, searchesOutline);
    this.#tags = new TagList(this.#tagsGroup);
    this.#tagsOutline = tagsOutline;

    this.#guard('construct', () => {
      if (this.#outline) {
        this.#catalog = new OutlineCatalog(this.#outline, this.#projects);
        this.#catalog.build();
        this.#takeCatalogChanges();
        this.#subscribe(this.#outline, (event) => this.#outlineDidChange(event?.changes ?? []));
      }
      this.#searches.updateConfiguration();
      this.#subscribe(searchesOutline, () => this.#afterChange(() => this.#searches.updateConfiguration()));
      this.#tags.readConfiguration(tagsOutline);
      this.#subscribe(tagsOutline, () => this.#afterChange(() => this.#tags.readConfiguration(tagsOutline)));
      for (const [name, cause] of [['onDidChangeHoistedItem', PLACE], ['onDidChangeFocusedItem', PLACE],
        ['onDidChangeItemPathFilter', FILTER]]) {
        if (typeof scriptEditor?.[name] !== 'function') continue;
        const subscription = scriptEditor[name](() => this.#editorDidChange(cause));
        if (subscription && typeof subscription.dispose === 'function') this.#subscriptions.add(subscription);
      }
      commitHashes(this.#root);
      // Made over an editor already in a state (a window makes its sidebar after the editor
      // took its restored view): select what following that state's changes would have, where
      // the filter changes after the place.
      this.#selectedID = this.#choose(readEditorState(scriptEditor, this.#outline?.root).filter === '' ? undefined : FILTER).id;
    });
  }

  // ---- Tree (read by the host)

  get rootItem() { return this.#root; }
  get homeItem() { return this.#home; }
  get projectsGroup() { return this.#projects; }
  get searchesGroup() { return this.#searchesGroup; }
  get tagsGroup() { return this.#tagsGroup; }

  get selectedItem() {
    return this.#entryForID(this.#selectedID) ?? this.#home;
  }

  // The host writes the id of the entry to select (a clone's id selects its source). The
  // choice is applied at once; an unknown or unselectable id is ignored.
  set selectedItem(id) {
    this.#guard('select', () => {
      const entry = this.#entryForID(typeof id === 'string' ? id : id?.id);
      if (!entry || entry.type === 'group' || entry.type === 'label') return;
      const changed = entry.id !== this.#selectedID;
      this.#selectedID = entry.id;
      this.#apply(entry);
      if (changed) this.#notify(this.#selectionListeners);
    });
  }

  onDidChangeSelection(fn) {
    return this.#listen(this.#selectionListeners, fn);
  }

  onDidChangeItems(fn) {
    return this.#listen(this.#itemListeners, fn);
  }

  // A click re-applies the selection (the editor may have moved on since it was chosen).
  singleAction() {
    this.#guard('singleAction', () => this.#apply(this.selectedItem));
  }

  // A double click also moves the keyboard focus to the editor, for home and projects.
  doubleAction() {
    this.#guard('doubleAction', () => {
      const entry = this.selectedItem;
      this.#apply(entry);
      if ((entry.type === 'home' || entry.type === 'project') && typeof this.#editor?.focus === 'function') {
        this.#editor.focus();
      }
    });
  }

  // After a drop the host wants the tree right at once. The document's changes are already
  // in (every change group updates the tree before it ends), so only the configuration
  // outlines are read again; subscribers hear of it when that changed anything.
  reloadImmediate() {
    this.#guard('reloadImmediate', () => this.#afterChange(() => {
      this.#searches.updateConfiguration();
      this.#tags.readConfiguration(this.#tagsOutline);
    }));
  }

  // The first of `ids` whose title begins with `text` (case-insensitive; "@" optional for
  // tags), or null.
  matchItemFromIDs(ids, text) {
    return this.#guard('matchItemFromIDs', () => {
      const list = Array.isArray(ids) ? ids : [];
      return matchTitle(list.map((id) => this.#entryForID(id)), text);
    }) ?? null;
  }

  // The outline item storing the saved search with this id.
  searchItemForID(id) {
    return this.#guard('searchItemForID', () => this.#searches.itemForID(id));
  }

  createSearchItem(label, search, embedded, referenceItemID) {
    this.#guard('createSearchItem', () => {
      const reference = this.#entryForID(referenceItemID);
      const item = this.#searches.create(label, search, Boolean(embedded),
        reference?.type === 'search' ? reference._item : undefined);
      const entry = item && this.#searches.entryForItem(item);
      if (entry) this.selectedItem = entry.id;
    });
  }

  updateSearchItem(id, label, search, embedded) {
    this.#guard('updateSearchItem', () => {
      const item = this.#searches.itemForID(id);
      if (!item) return;
      const wasSelected = this.#entryForID(this.#selectedID)?._item === item;
      this.#searches.update(item, label, search, Boolean(embedded));
      const entry = this.#searches.entryForItem(item);
      if (wasSelected && entry) this.selectedItem = entry.id;
    });
  }

  // Tag completion: the tag titles that begin with `partial`, in sidebar order. A title equal
  // to `partial` stays only when more than one item of the outline carries that tag.
  getAutocompleteTagsForPartialTag(partial) {
    return this.#guard('getAutocompleteTagsForPartialTag', () => {
      const titles = this.#tags.titles;
      if (partial === undefined || partial === null) return titles;
      const text = String(partial).normalize('NFC');
      return titles.filter((title) => {
        const normal = title.normalize('NFC');
        if (!normal.startsWith(text)) return false;
        return normal !== text || this.#itemCountForTag(text) > 1;
      });
    }) ?? [];
  }

  destroy() {
    if (this.#destroyed) return;
    this.#destroyed = true;
    this.#selectionListeners.length = 0;
    this.#itemListeners.length = 0;
    this.#subscriptions.dispose();
    this.#editor = null;
  }

  // ---- Inside

  #itemCountForTag(title) {
    if (this.#destroyed || !this.#catalog) return Infinity;
    const name = title.slice(1);
    if (BUILTIN_ATTRIBUTES.has(name)) return this.#outline.evaluateItemPath(title).length;
    return this.#catalog.tagCounts.get(name) ?? 0;
  }

  #entryForID(id) {
    if (typeof id !== 'string') return undefined;
    switch (id) {
      case this.#root.id: return this.#root;
      case ROOT_ID: return this.#home;
      case 'projects': return this.#projects;
      case 'searches': return this.#searchesGroup;
      case 'tags': return this.#tagsGroup;
      default: break;
    }
    if (id.startsWith('@')) return this.#tags.entryForID(id);
    const search = this.#searches.entryForID(id);
    if (search) return search;
    const item = this.#outline?.getItemForID(id);
    return item ? this.#catalog?.projects.entryFor(item) : undefined;
  }

  // Puts the editor in the state the entry stands for. Home: the root, no focus, no filter.
  // A project is hoisted, the filter kept or cleared as the preference says. A search sets
  // its query as the filter, a tag "@name".
  #apply(entry) {
    const editor = this.#editor;
    if (!editor || this.#destroyed || !this.#outline) return;
    this.#applying++;
    try {
      switch (entry.type) {
        case 'home':
          editor.editorState = { hoistedItem: this.#outline.root, focusedItem: undefined, itemPathFilter: '' };
          break;
        case 'project': {
          const keep = this.#preference(MAINTAIN_FILTER);
          const filter = keep ? readEditorState(editor, this.#outline.root).filter : '';
          editor.editorState = { hoistedItem: entry._item, focusedItem: undefined, itemPathFilter: filter };
          break;
        }
        case 'search':
        case 'tag':
          editor.itemPathFilter = String(entry.type === 'tag' ? entry.title : entry.representedObject ?? '');
          break;
        default:
          break;
      }
    } finally {
      this.#applying--;
    }
  }

  #preference(key) {
    try {
      return Boolean(this.#preferences?.get?.(key));
    } catch {
      return false;
    }
  }

  #choose(cause) {
    const root = this.#outline?.root;
    const current = this.#entryForID(this.#selectedID);
    if (!root) return current ?? this.#home;
    const state = readEditorState(this.#editor, root);
    const previousKind = this.#selectedID.startsWith('@') || this.#selectedID.startsWith(SEARCH_PREFIX) ? FILTER : PLACE;
    return chooseEntry(current, state, cause, {
      root,
      home: this.#home,
      projectEntryFor: (item) => this.#catalog?.projects.entryFor(item),
      searchEntries: () => this.#searchesGroup.children,
      tagEntries: () => this.#tagsGroup.children,
    }, previousKind);
  }

  #editorDidChange(cause) {
    if (this.#applying > 0 || this.#destroyed) return;
    this.#guard('follow the editor', () => {
      const entry = this.#choose(cause);
      if (entry.id === this.#selectedID) return;
      this.#selectedID = entry.id;
      this.#notify(this.#selectionListeners);
    });
  }

  #outlineDidChange(changes) {
    this.#afterChange(() => {
      this.#catalog.update(changes);
      this.#takeCatalogChanges();
    });
  }

  #takeCatalogChanges() {
    const catalog = this.#catalog;
    if (catalog.tagNamesChanged) {
      catalog.tagNamesChanged = false;
      this.#tags.setDocumentNames(catalog.tagCounts.keys());
    }
    const ordered = catalog.searchListChanged ? catalog.orderedSearchItems() : undefined;
    catalog.searchListChanged = false;
    this.#searches.updateDocument(ordered, catalog.searchesTouched);
    catalog.searchesTouched.clear();
  }

  // Runs an update of the tree, then settles hashes and selection and tells the subscribers:
  // items first (so the host has the entries), then the selection.
  #afterChange(update) {
    if (this.#destroyed) return;
    const before = this.#root.branchHash;
    const selectedBefore = this.#selectedID;
    this.#guard('update', () => {
      update();
      commitHashes(this.#root);
      if (this.#applying === 0) this.#selectedID = this.#choose(undefined).id;
    });
    if (this.#root.branchHash !== before) this.#notify(this.#itemListeners);
    if (this.#selectedID !== selectedBefore) this.#notify(this.#selectionListeners);
  }

  #subscribe(outline, fn) {
    if (!outline || typeof outline.onDidChange !== 'function') return;
    this.#subscriptions.add(outline.onDidChange((event) => {
      if (!this.#destroyed) fn(event);
    }));
  }

  #listen(list, fn) {
    if (typeof fn !== 'function' || this.#destroyed) return new Disposable(null);
    list.push(fn);
    return new Disposable(() => {
      const index = list.indexOf(fn);
      if (index >= 0) list.splice(index, 1);
    });
  }

  // Subscribers run in order; one that throws does not stop the others, and one disposed by
  // an earlier one is not called.
  #notify(list) {
    for (const fn of [...list]) {
      if (this.#destroyed) return;
      if (!list.includes(fn)) continue;
      try {
        fn();
      } catch (error) {
        reportError('sidebar subscriber failed', error);
      }
    }
  }

  // Members the host calls never throw: a failure is logged and answers undefined.
  #guard(what, fn) {
    try {
      return fn();
    } catch (error) {
      reportError(`sidebar: ${what} failed`, error);
      return undefined;
    }
  }
}
