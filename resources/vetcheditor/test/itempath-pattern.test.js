import { test } from 'node:test';
import assert from 'node:assert/strict';
import { compilePattern, PatternError } from '../src/itempath/pattern.js';
import { random } from './seeded-random.js';

// "matches" patterns run on a linear-time engine whose syntax and classes are not quite
// JavaScript's, after a quick look for a literal that every match holds: wherever both can
// run a pattern, they must answer alike, with and without case.
test('patterns select what the same JavaScript regular expressions select', () => {
  const texts = ['Call Bob', 'call bob @today', 'a\u00a0b', 'a\u3000b', 'a\u2028b', 'a\rb', 'x\ty', 'a\bb',
    'Été 2026-12-16', 'a-b', 'price: $42.50', '[x]', 'back\\slash', 'foo.bar', 'a/b', 'ab', 'aab', '', 'color',
    'COLOUR', 'ac', 'y', 'bob', 'Ab', 'σοφός'];
  const patterns = ['^call', 'bob$', 'a\\sb', 'a\\Sb', '[\\s]', '^[^\\s]+$', '^[\\s\\S]$', '[\\S]\\s', '[\\s-]', '[-\\S]-',
    'a.b', '^.*$', '^.{2}$', '\\d{4}-\\d\\d', '(?<year>\\d{4})', '\\u00e9', '\\x41', 'été', '\\$\\d+\\.\\d\\d', '[]',
    '[^]', '\\[x\\]', '\\\\', 'colou?r|bob', 'a{2}', '\\bbob\\b', '\\Bo', '[\\b]', 'a\\/b|foo\\.bar', '[a-c\\d]{3}',
    '^$', '', '\\cI', '(?:ca|bo)ll?\\b', 'a+?b', '[^a-z ]',
    // Literals around quantifiers, groups and escapes.
    'colou?r', 'ab*c', 'x{0,2}y', 'bo{1}b', '(call )?bob', 'bo+b', 'ca|bob', 'b(o)b', 'c(?:a)ll', '\\x41b', '\\u0062ob',
    '\\cIy', 'b[o]b', 'Call\\b', 'éTÉ', 'ΣΟΦΌΣ'];
  for (const source of patterns) {
    for (const caseSensitive of [false, true]) {
      const expected = new RegExp(source, caseSensitive ? '' : 'i');
      const pattern = compilePattern(source, caseSensitive);
      for (const text of texts) {
        assert.equal(pattern.test(text), expected.test(text), `/${source}/${caseSensitive ? '' : 'i'} on ${JSON.stringify(text)}`);
      }
    }
  }
});

// The same comparison on random patterns, which the rewriting and the look for a literal
// must get right whatever the order of groups, classes, escapes and quantifiers. Patterns
// that JavaScript refuses are skipped; ours may refuse only with a PatternError. The seed is
// in the message.
test('random patterns select what the same JavaScript regular expressions select', () => {
  const pieces = ['a', 'b', 'ab', 'ba', 'A', ' ', '.', '*', '+', '?', '{2}', '{0,1}', '{1,}', '{', '}', ',', '1', '(', ')',
    '(?:', '|', '[', ']', '[^', '-', '^', '$', '\\s', '\\S', '\\d', '\\w', '\\b', '\\B', '\\.', '\\\\', '\\-', '\\]',
    '\\x41', '\\u0062', '\\cI', '\\t', '\u00a0', 'é', 'É'];
  const texts = ['', 'a', 'ab', 'ABA', 'a b', 'a.b', 'aab', 'b{2}', 'a{', 'A1', 'a-b', 'x]y', '[ab]', 'aa bb', 'é', 'a\\b',
    'a\tb', 'a\u00a0b', 'é\u2028', 'AbAb', '{2},'];
  for (let n = 0; n < 20; n++) {
    const seed = 1216 + n;
    const next = random(seed);
    const pick = (list) => list[Math.floor(next() * list.length)];
    for (let k = 0; k < 200; k++) {
      let source = '';
      for (let count = 1 + Math.floor(next() * 7); count > 0; count--) source += pick(pieces);
      const caseSensitive = next() < 0.5;
      let expected;
      try {
        expected = new RegExp(source, caseSensitive ? '' : 'i');
      } catch {
        continue;
      }
      let pattern;
      try {
        pattern = compilePattern(source, caseSensitive);
      } catch (e) {
        assert.ok(e instanceof PatternError, `seed ${seed}: /${source}/: ${e}`);
        continue;
      }
      for (const text of texts) {
        assert.equal(pattern.test(text), expected.test(text),
          `seed ${seed}: /${source}/${caseSensitive ? '' : 'i'} on ${JSON.stringify(text)}`);
      }
    }
  }
});

test('a malformed pattern is a PatternError that says what is wrong', () => {
  const cases = [
    ['(', /missing closing \)/],
    ['[a-', /missing closing \]/],
    ['a{2,1}', /Invalid repeat count \{2,1\}/],
    ['*a', /missing argument to repetition operator/],
    ['a\\', /trailing backslash/],
    ['x(?=y)', /does not support lookahead/],
  ];
  for (const [source, message] of cases) {
    assert.throws(() => compilePattern(source), (e) => e instanceof PatternError && message.test(e.message), source);
  }
});
