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

function kindsOf(bits) {
  return KINDS_OF_BITS[bits] ??= Object.freeze(KIND_NAMES.filter(([bit]) => bits & bit).map(([, name]) => name));
}

const LINK_PATTERN = /\b(?:(?:https?|ftp|file|mailto|path):[^\s<>"]+|www\.[^\s<>"]+\.[^\s<>"]+)/g;
const TRAILING_PUNCTUATION = /[.,;:!?)\]}'"]+$/;

// { kinds: string[], kindsKey, tag: Tag | null, link: string | null, length } for each run;
// runs of the same kinds share their (frozen) kinds list, and kindsKey, a number, tells it.
export function lineRuns(text, info) {
  const length = text.length;
  if (length === 0) return [];
  const marks = new Uint8Array(length);
  const tags = new Array(length).fill(null);
  const links = new Array(length).fill(null);
  let styled = false;
  const mark = (from, to, bit) => {
    for (let i = from; i < to; i++) marks[i] |= bit;
    styled = true;
  };
  if (info.type === 'task') mark(0, 2, SYNTAX);
  else if (info.type === 'project') mark(info.bodyEnd, info.tailStart, SYNTAX);
  for (const tag of info.tags) {
    const nameEnd = tag.start + 1 + tag.name.length;
    mark(tag.start, nameEnd, TAG);
    if (tag.end > nameEnd) mark(nameEnd, tag.end, VALUE);
    for (let i = tag.start; i < tag.end; i++) tags[i] = tag;
  }
  if (text.indexOf(':') !== -1 || text.indexOf('www.') !== -1) {
    for (const match of text.matchAll(LINK_PATTERN)) {
      const url = match[0].replace(TRAILING_PUNCTUATION, '');
      const target = url.startsWith('www.') ? `http://${url}` : url;
      mark(match.index, match.index + url.length, LINK);
      for (let i = match.index; i < match.index + url.length; i++) links[i] = target;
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
  if (!styled) return [];
  const runs = [];
  let start = 0;
  for (let i = 1; i <= length; i++) {
    if (i < length && marks[i] === marks[start] && tags[i] === tags[start] && links[i] === links[start]) continue;
    runs.push({ bits: marks[start], tag: tags[start], link: links[start], length: i - start });
    start = i;
  }
  while (runs.length > 0 && runs[runs.length - 1].bits === 0) runs.pop();
  return runs.map((run) => ({
    kinds: kindsOf(run.bits),
    kindsKey: run.bits,
    tag: run.bits & (TAG | VALUE) ? run.tag : null,
    link: run.link,
    length: run.length,
  }));
}
