import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeEditor } from './editor-harness.js';
import { random } from './seeded-random.js';
import { Vetch } from '../src/app/vetch.js';

// While the outline keeps the structure a filter saw (or, without one, is still the rows it
// read), the display walks its lines by position, not through the items' links: whatever the
// hoist, focus, folds, filter and items revealed, and whether the outline's items are still the
// rows it read or were moved since, those lines must be the ones a walk of the items gives; and
// the items whose children the filter hid are those with a child it hid.

const WORDS = ['alpha', 'beta', 'gamma', 'delta', 'rest', 'report'];
const TAGS = ['', '', ' @today', ' @done', ' @due(2024-05-01)'];
const FILTERS = ['re', 'rep', '@today', 'not @done', 'beta or @done', '//gamma/..', 'nothing-matches'];

function randomOutline(next) {
  const lines = [];
  let depth = 0;
  const count = 15 + Math.floor(next() * 50);
  for (let k = 0; k < count; k++) {
    depth = Math.max(0, Math.min(depth + Math.floor(next() * 3) - 1, 5));
    const word = () => WORDS[Math.floor(next() * WORDS.length)];
    const kind = next();
    const body = `${word()} ${word()}${TAGS[Math.floor(next() * TAGS.length)]}`;
    lines.push('\t'.repeat(depth) + (kind < 0.2 ? `${body}:` : kind < 0.8 ? `- ${body}` : body));
  }
  return lines.join('\n');
}

function walkedLines(editor) {
  return editor.display.allLines().map((node) => `${'\t'.repeat(node.level - 1)}${node.text}`).join('\n');
}

function check(host, label) {
  host.check(label);
  assert.equal(host.displayedOutline(), walkedLines(host.editor), label);
}

test('a filter walks the lines by position as a walk of the items would', () => {
  Vetch.preferences.nativePreferences = { getPreference: (key) => key.startsWith('BMaintain') };
  try {
    let walkedByPosition = 0;
    for (let seed = 1; seed <= 120; seed++) {
      const next = random(seed);
      const pick = (list) => list[Math.floor(next() * list.length)];
      const host = makeEditor(randomOutline(next));
      const { editor, outline } = host;
      const label = (what) => `seed ${seed}: ${what}`;
      // Half the outlines are no longer the rows they read: items moved and made since.
      if (next() < 0.5) {
        for (let k = 0; k < 3; k++) {
          const items = outline.items;
          const item = pick(items);
          const target = pick(items);
          if (item === target || item.isAncestorOf(target)) continue;
          item.removeFromParent();
          target.appendChildren([item]);
        }
        pick(outline.items).appendChildren([outline.createItem('- made rest')]);
      }
      const withChildren = outline.items.filter((item) => item.hasChildren);
      for (const item of withChildren) if (next() < 0.25) host.command('outline-editor:fold', { item, allowFoldAncestor: false });
      if (next() < 0.3 && withChildren.length > 0) editor.hoistedItem = pick(withChildren);
      else if (next() < 0.3) editor.focusedItem = pick(outline.items);
      check(host, label('folded, hoisted or focused'));
      for (const filter of [pick(FILTERS), pick(FILTERS)]) {
        editor.itemPathFilter = filter;
        if (editor.display.positions?.isCurrent()) walkedByPosition++;
        check(host, label(`filter "${filter}"`));
        // Whether the filter hid some of an item's children, worked out by position when asked.
        for (const item of [outline.root, ...outline.items]) {
          const hid = item.children.some((child) => !editor.display.isVisible(child));
          assert.equal(editor.display.hasFilteredChildren(item), hid && editor.display.filterState !== null, label(`the children of "${item.text}"`));
        }
      }
      // An item moved since the filter was set: its positions are no longer the outline's.
      const moved = next() < 0.5 ? pick(outline.items) : null;
      if (moved !== null && moved.parent !== outline.root) {
        const parent = moved.parent;
        moved.removeFromParent();
        parent.parent.appendChildren([moved]);
        check(host, label('an item moved under the filter'));
      }
      // An item the filter hid, shown again: the lines are walked with it.
      const hidden = outline.items.filter((item) => !editor.display.isVisible(item));
      if (hidden.length > 0) {
        editor.reveal(pick(hidden));
        check(host, label('an item revealed'));
      }
      editor.itemPathFilter = '';
      check(host, label('the filter cleared'));
    }
    assert.ok(walkedByPosition > 100, 'most filters were walked by position');
  } finally {
    Vetch.preferences.nativePreferences = undefined;
  }
});

// A filter change keeps the lines at positions both filters show, and shows a line of a row as
// read again from the node it had: a row whose text changed while its line was hidden is shown
// with the new text, and folds between two filters leave the second nothing stale.
test('lines shown again by a filter say their items as they are now', () => {
  const host = makeEditor(['A:', '\t- alpha', '\t- beta', '\t\t- beta child', 'B:', '\t- gamma'].join('\n'));
  const { editor, outline } = host;
  editor.itemPathFilter = 'alpha';
  host.check('filter alpha');
  assert.equal(host.displayed(), 'A:\n- alpha\n');
  outline.items.find((item) => item.body === 'beta').body = 'beta edited';
  editor.itemPathFilter = 'al';
  host.check('filter al, after an edit of a hidden line');
  editor.itemPathFilter = '';
  host.check('the filter cleared');
  assert.equal(host.displayed(), 'A:\n- alpha\n- beta edited\n- beta child\nB:\n- gamma\n');
  // B folded, the filter cleared; then B unfolded and beta folded: as many lines, other ones.
  const fold = (body, folded) => {
    const item = outline.items.find((each) => each.body === body);
    editor.mirror.batch(() => (folded ? editor.display.collapse(item) : editor.display.expand(item)));
  };
  fold('B', true);
  editor.itemPathFilter = 'a';
  editor.itemPathFilter = '';
  fold('B', false);
  fold('beta edited', true);
  editor.itemPathFilter = 'a';
  host.check('filter a, after a fold and an unfold');
  assert.equal(host.displayed(), 'A:\n- alpha\n- beta edited\nB:\n- gamma\n');
});
