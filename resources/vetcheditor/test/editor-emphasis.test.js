// Bold and italic markup read in one pass must read every line as the patterns below do
// (a span's end included: the first closing mark after two characters or more, else one
// after a single character).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { boldSpans, italicSpans } from '../src/editor/emphasis.js';
import { random } from './seeded-random.js';

const BOLD = /\*\*(\S(?:.*?\S)?)\*\*/g;
const ITALIC = /(^|[^\p{L}\p{N}_*])_(\S(?:.*?\S)?)_(?![\p{L}\p{N}_])/gu;

const byPattern = (text) => ({
  bold: [...text.matchAll(BOLD)].map((m) => [m.index, m.index + m[0].length]),
  italic: [...text.matchAll(ITALIC)].map((m) => [m.index + m[1].length, m.index + m[0].length]),
});

const byScan = (text) => ({
  bold: boldSpans(text).map((s) => [s.start, s.end]),
  italic: italicSpans(text).map((s) => [s.start, s.end]),
});

test('bold and italic spans are those the patterns find', () => {
  const fixed = ['**a**b**', '**a** b**', '_a_ b_', '***x***', 'a_b_ _c_d _e_', '**\n**', '_😀_ x_😀y_', '** a**', '__a__'];
  for (const text of fixed) assert.deepEqual(byScan(text), byPattern(text), JSON.stringify(text));
  const pieces = ['*', '**', '_', '_', ' ', 'a', '1', '\n', '\u2028', 'é', '😀', '\ud800', '\udc00', '.', '\t', '\u00a0', '-'];
  for (let seed = 1; seed <= 20000; seed++) {
    const next = random(seed);
    let text = '';
    for (let n = Math.floor(next() * 30); n > 0; n--) text += pieces[Math.floor(next() * pieces.length)];
    assert.deepEqual(byScan(text), byPattern(text), `seed ${seed}: ${JSON.stringify(text)}`);
  }
});
