import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSidebar } from './sidebar-support.js';

const tagTitles = (sidebar) => sidebar.tagsGroup.children.map((e) => e.title);

test('the tags group lists every tag of the document and of the configuration, sorted, once', () => {
  const s = makeSidebar('- a @Zeta @beta @beta\n- b @alpha(1) @zeta\n', { tags: '@alpha\n@gamma @Beta\n' });
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@Beta', '@beta', '@gamma', '@Zeta', '@zeta']);
  // The last use of a tag takes it away; a configured one stays.
  s.outline.items[0].removeFromParent();
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@Beta', '@gamma', '@zeta']);
  s.tagsOutline.items[1].text = '@delta';
  assert.deepEqual(tagTitles(s.sidebar), ['@alpha', '@delta', '@zeta']);
  for (const entry of s.sidebar.tagsGroup.children) {
    assert.deepEqual([entry.type, entry.id, entry.representedObject], ['tag', entry.title, entry.title]);
  }
});

test('tag completion: titles beginning with the partial tag; an exact one only when used more than once', () => {
  const text = '- a @due @dueling @text @caf\u00e9\n- b @due @duo\n- c @dueling @caf\u00e9\n';
  const s = makeSidebar(text, { tags: '@dusk\n' });
  // [partial, expected]
  const cases = [
    [undefined, ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    [null, ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    ['', ['@café', '@due', '@dueling', '@duo', '@dusk', '@text']],
    ['@du', ['@due', '@dueling', '@duo', '@dusk']],
    ['@due', ['@due', '@dueling']], // two items carry @due
    ['@duo', []], // one item: completing to itself is no help
    ['@dusk', []], // configured only, no item
    ['@dueling', ['@dueling']],
    ['@DU', []], // case matters
    ['@cafe\u0301', ['@café']], // canonically equivalent, used twice
    ['@text', ['@text']], // "@text" as a query matches every item with text
    ['x', []],
  ];
  for (const [partial, expected] of cases) {
    assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag(partial), expected, String(partial));
  }
  // Counts follow edits.
  s.outline.items[1].removeAttribute('data-due');
  assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag('@due'), ['@dueling']);
  // Once destroyed, the editor is gone: an exact title stays.
  s.sidebar.destroy();
  assert.deepEqual(s.sidebar.getAutocompleteTagsForPartialTag('@duo'), ['@duo']);
});
