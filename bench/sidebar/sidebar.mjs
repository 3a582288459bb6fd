// Sidebar upkeep on a generated outline: building the sidebar, and what one edit costs the
// outline with a sidebar attached beyond what it costs without one.
//
//   node bench/sidebar/sidebar.mjs [items=100000] [runs=200]
//
// Each edit is timed with its undo (two change groups), with and without a sidebar on the
// outline; the difference is the sidebar's share. Medians and the slowest run are printed.

import { Vetch } from '../../resources/vetcheditor/src/app/vetch.js';
import { Outline } from '../../resources/vetcheditor/src/outline/index.js';
import { OutlineSidebar } from '../../resources/vetcheditor/src/sidebar/outline-sidebar.js';
import { OutlineEditor } from '../../resources/vetcheditor/src/editor/outline-editor.js';
import { generateOutline } from '../outline/generate.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function time(fn) {
  const start = performance.now();
  const result = fn();
  return { ms: performance.now() - start, result };
}

// The members of the script editor the sidebar reads, without a display.
function standInEditor(outline) {
  return {
    outline, hoistedItem: outline.root, focusedItem: undefined, itemPathFilter: '',
    set editorState(state) {
      this.hoistedItem = state.hoistedItem ?? outline.root;
      this.focusedItem = state.focusedItem;
      this.itemPathFilter = state.itemPathFilter ?? '';
    },
    onDidChangeHoistedItem: () => ({ dispose() {} }),
    onDidChangeFocusedItem: () => ({ dispose() {} }),
    onDidChangeItemPathFilter: () => ({ dispose() {} }),
  };
}

function makeSidebar(outline, editor = standInEditor(outline)) {
  return new OutlineSidebar(editor, { searchesOutline: new Outline(), tagsOutline: new Outline(), preferences: { get() {} } });
}

// A native side that takes every call and keeps nothing.
const nullProxy = {
  isEditing: false, visibleRect: { x: 0, y: 0, width: 0, height: 0 }, scrollPoint: { x: 0, y: 0 },
  selectedRange: { location: 0, length: 0 },
  beginEditing() {}, endEditing() {}, replaceCharactersInRangeWithString() {}, replaceCharactersInRangesWithStrings() {}, invalidateRange() {},
  invalidateRestorableState() {}, focus() {},
};

// Edits as the editor makes them: each runs in one undo group, then is undone.
function edits(outline) {
  const items = outline.items;
  const middle = items[Math.floor(items.length / 2)];
  const task = items.find((item, i) => i > items.length / 2 && item.type === 'task' && item.lineInfo.tags.length === 0);
  const project = items.find((item, i) => i > items.length / 2 && item.type === 'project');
  const note = items.find((item, i) => i > items.length / 2 && item.type === 'note' && item.parent === outline.root)
    ?? outline.root.insertChildren([outline.createItem('top note')], project) ?? project.previousSibling;
  let k = 0;
  const once = (fn) => () => outline.groupUndo(fn);
  return {
    'type a character in a task': once(() => task.replaceTextInRange(task.text.length, 0, 'x')),
    'type in a project title': once(() => project.replaceTextInRange(2, 0, 'x')),
    'type a tag name (new tag)': once(() => task.replaceTextInRange(task.text.length, 0, ` @t${k++}`)),
    'Return (new item)': once(() => middle.parent.insertChildren([outline.createItem('')], middle.nextSibling)),
    'a top-level note becomes a project': once(() => { note.text = `${note.text}:`; }),
    'indent a top-level project': once(() => project.previousSibling && project.previousSibling.appendChildren([project])),
    'delete a top-level project': once(() => project.removeFromParent()),
  };
}

// Edits of every top-level branch in one undo group and one change group, as a command over
// every line or a script makes them.
function wholeEdits(outline) {
  const once = (fn) => () => outline.groupUndo(() => outline.groupChanges(fn));
  const tops = () => {
    const list = [];
    for (let item = outline.root.firstChild; item; item = item.nextSibling) list.push(item);
    return list;
  };
  return {
    'every top-level item into the one before it': once(() => {
      const list = tops();
      for (let k = list.length - 1; k > 0; k--) list[k - 1].appendChildren([list[k]]);
    }),
    'every top-level item deleted': once(() => tops().forEach((item) => item.removeFromParent())),
  };
}

function measureEdits(outline, runs, made = edits(outline)) {
  const results = {};
  for (const [name, edit] of Object.entries(made)) {
    const walls = [];
    for (let r = 0; r < runs + 5; r++) {
      const { ms } = time(() => {
        edit();
        outline.undo();
      });
      if (r >= 5) walls.push(ms);
    }
    results[name] = { median: median(walls), max: Math.max(...walls) };
  }
  return results;
}

function main() {
  const count = Number(process.argv[2] ?? 100000);
  const runs = Number(process.argv[3] ?? 200);
  const text = generateOutline(count);
  // As at open: the outline just read, no item made yet.
  const fresh = [];
  for (let r = 0; r < 5; r++) {
    const read = Vetch.makeOutline(undefined, text);
    const built = time(() => makeSidebar(read));
    fresh.push(built.ms);
    built.result.destroy();
  }
  console.log(`build the sidebar on an outline just read: first ${fresh[0].toFixed(1)} ms, median ${median(fresh).toFixed(1)} ms`);
  const outline = Vetch.makeOutline(undefined, text);
  const projects = outline.items.filter((item) => item.type === 'project').length;
  console.log(`outline: ${count} items, ${projects} projects`);

  const without = measureEdits(outline, runs);
  const builds = [];
  let sidebar;
  for (let r = 0; r < 5; r++) {
    sidebar?.destroy();
    const built = time(() => makeSidebar(outline));
    builds.push(built.ms);
    sidebar = built.result;
  }
  console.log(`build the sidebar (every item made): first ${builds[0].toFixed(1)} ms, median ${median(builds).toFixed(1)} ms; ` +
    `${sidebar.tagsGroup.children.length} tags`);
  const reloads = [];
  for (let r = 0; r < runs; r++) reloads.push(time(() => sidebar.reloadImmediate()).ms);
  console.log(`reloadImmediate: median ${median(reloads).toFixed(3)} ms`);

  const withSidebar = measureEdits(outline, runs);
  const table = (title, base, more) => {
    console.log(title);
    for (const name of Object.keys(more)) {
      const a = base[name];
      const b = more[name];
      console.log(`  ${name.padEnd(36)} ${a.median.toFixed(3)} / ${b.median.toFixed(3)} ms ` +
        `(${(b.median - a.median).toFixed(3)} ms), max ${b.max.toFixed(2)} ms`);
    }
  };
  table('edit + undo, outline alone / with a sidebar (the sidebar\'s share), slowest with it', without, withSidebar);
  const completions = [];
  for (let r = 0; r < runs; r++) completions.push(time(() => sidebar.getAutocompleteTagsForPartialTag('@d')).ms);
  console.log(`tag completion "@d": median ${median(completions).toFixed(3)} ms`);
  const project = sidebar.projectsGroup.children[Math.floor(sidebar.projectsGroup.children.length / 2)];
  const selects = [];
  for (let r = 0; r < runs; r++) {
    selects.push(time(() => {
      sidebar.selectedItem = project.id;
      sidebar.selectedItem = '@today';
      sidebar.selectedItem = 'Vetch';
    }).ms / 3);
  }
  console.log(`choose an entry (stand-in editor): median ${median(selects).toFixed(4)} ms`);
  sidebar.destroy();

  // The same with the script editor on the outline, as in a window.
  const editor = time(() => new OutlineEditor(outline, undefined, nullProxy));
  console.log(`script editor made in ${editor.ms.toFixed(0)} ms`);
  const editorOnly = measureEdits(outline, runs);
  sidebar = makeSidebar(outline, editor.result);
  const editorAndSidebar = measureEdits(outline, runs);
  table('edit + undo, editor / editor and sidebar (the sidebar\'s share), slowest with both', editorOnly, editorAndSidebar);
  sidebar.destroy();
  // Every branch at once, with few runs: such an edit costs in the size of the outline.
  const wholeRuns = Math.max(1, Math.min(runs, 5));
  const wholeEditorOnly = measureEdits(outline, wholeRuns, wholeEdits(outline));
  sidebar = makeSidebar(outline, editor.result);
  const wholeWithSidebar = measureEdits(outline, wholeRuns, wholeEdits(outline));
  table('every top-level branch + undo, editor / editor and sidebar (the sidebar\'s share), slowest with both',
    wholeEditorOnly, wholeWithSidebar);
  sidebar.destroy();
  editor.result.destroy();

}

if (import.meta.url === `file://${process.argv[1]}`) main();
