// The inline runs of one line: the stretches that style sheets see as run elements.
//
//   syntax     the "- " of a task, the ":" of a project
//   tag        "@name" (with data-tag and data-value)
//   tag-value  "(value)" after a tag name
//   link       a URL (its target is the run's link)
//   bold       text between "**" and "**"; the stars are markup
//   italic     text between "_" and "_"; the underscores are markup
//
// A character can be in several (a link inside a tag value, a tag inside bold text); the
// runs are the maximal stretches with the same set. Runs start at the line start and
// follow each other; plain text after the last styled run gets no run.

import { boldSpans, italicSpans } from './emphasis.js';

const SYNTAX = 1;
const TAG = 2;
const VALUE = 4;
const LINK = 8;
const BOLD = 16;
const ITALIC = 32;
const MARKUP = 64;

const KIND_NAMES = [
  [SYNTAX, 'syntax'], [TAG, 'tag'], [VALUE, 'tag-value'], [LINK, 'link'],
  [BOLD, 'bold'], [ITALIC, 'italic'], [MARKUP, 'markup'],
];

// The kind names of each set of kinds, made once per set and shared by every run of it (a
// line can hold tens of thousands of runs of a few sets). Frozen: no reader may change them.
const KINDS_OF_BITS = new Array(MARKUP * 2).fill(null);

export function kindsOf(bits) {
  return KINDS_OF_BITS[bits] ??= Object.freeze(KIND_NAMES.filter(([bit]) => bits & bit).map(([, name]) => name));
}

const LINK_PATTERN = /\b(?:(?:https?|ftp|file|mailto|path):[^\s<>"]+|www\.[^\s<>"]+\.[^\s<>"]+)/g;
const TRAILING_PUNCTUATION = /[.,;:!?)\]}'"]+$/;

// The per-character scratch of packedRuns: a line's kinds (bits), and the number (from 1; 0:
// none) of its tag and of its link. Typed arrays, kept for the next line up to a size: a line
// tens of thousands of characters long would otherwise take an array of references per
// character for each, which the collector then reads.
const KEPT_SCRATCH = 1 << 16;
let scratch = { marks: new Uint8Array(256), tagAt: new Int32Array(256), linkAt: new Int32Array(256) };

function scratchFor(length) {
  if (length > KEPT_SCRATCH) return { marks: new Uint8Array(length), tagAt: new Int32Array(length), linkAt: new Int32Array(length) };
  if (scratch.marks.length < length) {
    const size = Math.min(KEPT_SCRATCH, Math.max(length, 2 * scratch.marks.length));
    scratch = { marks: new Uint8Array(size), tagAt: new Int32Array(size), linkAt: new Int32Array(size) };
  } else {
    scratch.marks.fill(0, 0, length);
    scratch.tagAt.fill(0, 0, length);
    scratch.linkAt.fill(0, 0, length);
  }
  return scratch;
}

// { kinds: string[], kindsKey, tag: Tag | null, link: string | null, length } for each run;
// runs of the same kinds share their (frozen) kinds list, and kindsKey, a number, tells it.
export function lineRuns(text, info) {
  const { count, data, tags, links } = packedRuns(text, info);
  const runs = new Array(count);
  for (let k = 0; k < count; k++) {
    const bits = data[4 * k];
    const t = data[4 * k + 1];
    const l = data[4 * k + 2];
    runs[k] = { kinds: kindsOf(bits), kindsKey: bits, tag: t === 0 ? null : tags[t - 1], link: l === 0 ? null : links[l - 1], length: data[4 * k + 3] };
  }
  return runs;
}

const NO_RUNS = Object.freeze({ count: 0, data: new Int32Array(0), tags: [], links: [] });

// The runs of lineRuns as numbers, with no object per run (a line can hold tens of thousands):
// { count, data, tags, links }, where data holds four numbers per run, its kinds' bits (as
// kindsKey), its tag's number in `tags` and its link's in `links` (from 1; 0: none), and its
// length.
export function packedRuns(text, info) {
  const length = text.length;
  if (length === 0) return NO_RUNS;
  const { marks, tagAt, linkAt } = scratchFor(length);
  let styled = false;
  const mark = (from, to, bit) => {
    for (let i = from; i < to; i++) marks[i] |= bit;
    styled = true;
  };
  if (info.type === 'task') mark(0, 2, SYNTAX);
  else if (info.type === 'project') mark(info.bodyEnd, info.tailStart, SYNTAX);
  const tags = info.tags;
  for (let t = 0; t < tags.length; t++) {
    const tag = tags[t];
    const nameEnd = tag.start + 1 + tag.name.length;
    mark(tag.start, nameEnd, TAG);
    if (tag.end > nameEnd) mark(nameEnd, tag.end, VALUE);
    for (let i = tag.start; i < tag.end; i++) tagAt[i] = t + 1;
  }
  const links = [];
  if (text.indexOf(':') !== -1 || text.indexOf('www.') !== -1) {
    for (const match of text.matchAll(LINK_PATTERN)) {
      const url = match[0].replace(TRAILING_PUNCTUATION, '');
      const target = url.startsWith('www.') ? `http://${url}` : url;
      // A link of the same target as the one before keeps its number: touching it, it makes
      // one run with it, as the same target does.
      if (links.length === 0 || links[links.length - 1] !== target) links.push(target);
      mark(match.index, match.index + url.length, LINK);
      for (let i = match.index; i < match.index + url.length; i++) linkAt[i] = links.length;
    }
  }
  for (const { start, end } of boldSpans(text)) {
    mark(start, start + 2, MARKUP);
    mark(start + 2, end - 2, BOLD);
    mark(end - 2, end, MARKUP);
  }
  for (const { start, end } of italicSpans(text)) {
    mark(start, start + 1, MARKUP);
    mark(start + 1, end - 1, ITALIC);
    mark(end - 1, end, MARKUP);
  }
  if (!styled) return NO_RUNS;
  // A run ends where the kinds, the tag or the link change; plain text after the last styled
  // character makes none. (A character with a tag or a link has its kind too.)
  let end = length;
  while (end > 0 && marks[end - 1] === 0) end--;
  let count = 0;
  for (let i = 1; i <= end; i++) {
    if (i === end || marks[i] !== marks[i - 1] || tagAt[i] !== tagAt[i - 1] || linkAt[i] !== linkAt[i - 1]) count++;
  }
  const data = new Int32Array(4 * count);
  let start = 0;
  for (let i = 1, k = 0; i <= end; i++) {
    if (i < end && marks[i] === marks[start] && tagAt[i] === tagAt[start] && linkAt[i] === linkAt[start]) continue;
    data[k] = marks[start];
    data[k + 1] = tagAt[start];
    data[k + 2] = linkAt[start];
    data[k + 3] = i - start;
    k += 4;
    start = i;
  }
  return { count, data, tags, links };
}
