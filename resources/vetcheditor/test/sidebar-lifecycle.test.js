import { test } from 'node:test';
import assert from 'node:assert/strict';
import { OutlineSidebar } from '../src/index.js';
import { makeSidebar, dump, load } from './sidebar-support.js';
import { expectConsoleErrors } from './support/strict-console.js';

const FIXTURE = 'Work:\n\t- draft @flag\nDue @search(@due)\n';

test('destroy ends every subscription: no callbacks, no editor changes, idempotent', () => {
  const s = makeSidebar(FIXTURE);
  let calls = 0;
  s.sidebar.onDidChangeItems(() => calls++);
  s.sidebar.onDidChangeSelection(() => calls++);
  const editorListeners = () => Object.values(s.editor.listeners).reduce((n, list) => n + list.length, 0);
  assert.equal(editorListeners(), 3);
  s.sidebar.destroy();
  s.sidebar.destroy();
  assert.equal(editorListeners(), 0);
  const tree = dump(s.sidebar.rootItem, { hashes: true });

  s.outline.root.appendChildren([s.outline.createItem('Later: @new')]);
  s.searchesOutline.root.appendChildren([s.searchesOutline.createItem('S @search(s)')]);
  s.tagsOutline.root.appendChildren([s.tagsOutline.createItem('@t')]);
  s.editor.hoistedItem = s.outline.items[0];
  s.sidebar.reloadImmediate();
  s.sidebar.selectedItem = '@flag';
  s.sidebar.doubleAction();
  assert.equal(calls, 0);
  assert.equal(s.editor.itemPathFilter, '');
  assert.equal(s.proxy.focusCalls, 0);
  assert.equal(dump(s.sidebar.rootItem, { hashes: true }), tree);
  // Subscribing afterwards answers a disposable that does nothing.
  const late = s.sidebar.onDidChangeItems(() => calls++);
  late.dispose();
});

test('a disposed subscription is not called, also when disposed by an earlier subscriber', () => {
  const s = makeSidebar(FIXTURE);
  const log = [];
  let second;
  const first = s.sidebar.onDidChangeSelection(() => {
    log.push('first');
    second.dispose();
  });
  second = s.sidebar.onDidChangeSelection(() => log.push('second'));
  s.sidebar.onDidChangeSelection(() => { throw new Error('subscriber failure'); });
  const third = s.sidebar.onDidChangeSelection(() => log.push('third'));
  const errors = expectConsoleErrors(() => {
    s.sidebar.selectedItem = '@flag';
    first.dispose();
    s.sidebar.selectedItem = 'Vetch';
  }, /subscriber failure/);
  assert.deepEqual(log, ['first', 'third', 'third']);
  assert.equal(errors.length, 2);
  third.dispose();
});

test('reloadImmediate tells subscribers nothing when nothing changed', () => {
  const s = makeSidebar(FIXTURE);
  const tree = dump(s.sidebar.rootItem, { hashes: true });
  s.sidebar.reloadImmediate();
  assert.equal(s.mirror.notifications, 0);
  assert.equal(dump(s.sidebar.rootItem, { hashes: true }), tree);
});

test('a missing or broken editor gives a working sidebar with home and the groups', () => {
  const errors = expectConsoleErrors(() => {
    const throwing = { get outline() { throw new Error('no outline'); } };
    for (const editor of [undefined, null, {}, throwing, { outline: 'not an outline' }]) {
      const sidebar = new OutlineSidebar(editor, { searchesOutline: load('S @search(s)'), tagsOutline: null });
      assert.deepEqual(sidebar.rootItem.children.map((e) => e.id), ['Vetch', 'projects', 'searches', 'tags']);
      assert.equal(sidebar.selectedItem.id, 'Vetch');
      assert.equal(sidebar.searchesGroup.children.length, 1);
      sidebar.selectedItem = sidebar.searchesGroup.children[0].id;
      sidebar.singleAction();
      sidebar.doubleAction();
      assert.deepEqual(sidebar.getAutocompleteTagsForPartialTag('@'), []);
      assert.equal(sidebar.matchItemFromIDs(['Vetch'], 'h').id, 'Vetch');
      sidebar.destroy();
    }
  });
  assert.equal(errors.length, 1);
});
