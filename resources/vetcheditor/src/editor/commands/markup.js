// Bold ("**…**") and italic ("_…_") markup in line texts, recognised as the style runs
// recognise them (emphasis.js), so that whatever these edits write shows as bold or italic.
//
// A line edit is a list of edits in the old text's offsets, ascending: an insertion
// { at, insert, after } (after: a place right at `at` moves past the inserted text) or a
// deletion { at, remove }. mapOffset carries a place in the line through them.

import { boldBounds, boldSpans, italicSpans } from '../emphasis.js';
import { withMarkPair } from '../../outline/changes.js';
import { SpareArrays } from './spare-arrays.js';
import {
  isSpaceCode, parseLine, scanLine, scannedBodyStart, scannedBodyEnd, scannedTagCount, scannedTagStart, scannedTagEnd,
} from '../../format/line.js';

export const BOLD = 'bold';
export const ITALIC = 'italic';

const MARKS = { [BOLD]: '**', [ITALIC]: '_' };
const WORD = /[\p{L}\p{N}\p{M}]/u;
// What can make a line read otherwise once bold marks go in, tags aside: marks, line terminators.
const MARKS_OR_BREAKS = /[*_\n\r\u2028\u2029]/;
const AT = 0x40;
const BACKSLASH = 0x5c;
const NO_SPANS = Object.freeze([]); // a line without a mark of the kind (most lines)

// The markup spans of one kind: { start, end, open, close } (end after the closing mark).
export function markupSpans(text, kind) {
  const spans = spansOf(text, kind);
  return spans === NO_SPANS ? spans : withMarks(spans, MARKS[kind].length);
}

// The markup spans of one kind as { start, end }.
function spansOf(text, kind) {
  if (kind === BOLD) return text.indexOf('**') === -1 ? NO_SPANS : boldSpans(text);
  return text.indexOf('_') === -1 ? NO_SPANS : italicSpans(text);
}

// The span of `kind` that holds the stretch [s, e) (a caret's, s === e: strictly inside it):
// its start, with its end left in held[0]; -1 when none. Bold is read as places, in BOUNDS: a
// toggle over every line of a large outline makes no object per line.
const BOUNDS = [];
const held = new Int32Array(1);
function spanHolding(text, kind, s, e) {
  if (kind === BOLD) {
    if (text.indexOf('**') === -1) return -1;
    const bounds = boldBounds(text, BOUNDS);
    for (let k = 0; k < bounds.length; k += 2) if (holds(bounds[k], bounds[k + 1], s, e)) return spanAt(bounds[k], bounds[k + 1]);
    return -1;
  }
  const spans = spansOf(text, kind);
  for (let k = 0; k < spans.length; k++) if (holds(spans[k].start, spans[k].end, s, e)) return spanAt(spans[k].start, spans[k].end);
  return -1;
}

function holds(start, end, s, e) {
  return s === e ? start < s && s < end : start <= s && e <= end;
}

function spanAt(start, end) {
  held[0] = end;
  return start;
}

// The spans, each given the length of its marks (in place).
function withMarks(spans, length) {
  for (let k = 0; k < spans.length; k++) {
    spans[k].open = length;
    spans[k].close = length;
  }
  return spans;
}

function isWordAt(text, i) {
  const ch = text[i];
  if (ch === undefined) return false;
  if (WORD.test(ch)) return true;
  // An apostrophe inside a word ("don't") belongs to it.
  return (ch === "'" || ch === '\u2019') && WORD.test(text[i - 1] ?? '') && WORD.test(text[i + 1] ?? '');
}

// [start, end] of the word around a caret, or null.
export function wordAt(text, offset) {
  let s = offset;
  let e = offset;
  while (s > 0 && isWordAt(text, s - 1)) s--;
  while (e < text.length && isWordAt(text, e)) e++;
  return s < e ? [s, e] : null;
}

// Edits all have one shape, so that the loops over them read each field in one way.
function insertion(at, insert, after = false) {
  return { at, insert, remove: 0, after };
}

function deletion(at, remove) {
  return { at, insert: '', remove, after: false };
}

export function applyEdits(text, edits) {
  let out = '';
  let pos = 0;
  for (let k = 0; k < edits.length; k++) {
    const edit = edits[k];
    out += text.slice(pos, edit.at) + edit.insert;
    pos = edit.at + edit.remove;
  }
  return out + text.slice(pos);
}

export function mapOffset(edits, offset) {
  let shift = 0;
  for (const edit of edits) {
    if (edit.remove) {
      if (offset >= edit.at + edit.remove) shift -= edit.remove;
      else if (offset > edit.at) return edit.at + shift;
      else break;
    } else if (offset > edit.at || (offset === edit.at && edit.after)) shift += edit.insert.length;
    else break;
  }
  return offset + shift;
}

// At one offset an insertion goes before a deletion that starts there.
function editOrder(a, b) {
  return a.at - b.at || (a.remove ? 1 : 0) - (b.remove ? 1 : 0);
}

function sorted(edits) {
  for (let i = 1; i < edits.length; i++) if (editOrder(edits[i - 1], edits[i]) > 0) return edits.sort(editOrder);
  return edits;
}

function removal(span) {
  return [deletion(span.start, span.open), deletion(span.end - span.close, span.close)];
}

// The stretch of a line a markup command works on: the selected part of the body, trimmed
// of spaces, or the word at a caret (an empty stretch at the caret when there is none).
// Markup right before "@" would end a tag, so a stretch never starts or ends inside one.
// Answers whether the line has one, and leaves it in `stretch`: its start, end, and 1 when no
// mark put at either end would stand beside a tag (see besideTag). A selection of every line
// of a large outline makes no object per line; the line is read in the scanner's scratch
// (scanLine) for the same reason.
const stretch = new Int32Array(3);
function findStretch(text, from, to) {
  scanLine(text, 0, text.length);
  const tags = scannedTagCount();
  let s;
  let e;
  if (from === to) {
    [s, e] = wordAt(text, from) ?? [from, from];
    if (s < scannedBodyStart() || e > scannedBodyEnd()) return false;
    for (let k = 0; k < tags; k++) {
      const start = scannedTagStart(k);
      const end = scannedTagEnd(k);
      if (s === e ? s >= start && s < end : s < end && e > start) return false;
    }
  } else {
    s = Math.max(from, scannedBodyStart());
    e = Math.min(to, scannedBodyEnd());
    for (let k = 0; k < tags; k++) {
      const start = scannedTagStart(k);
      const end = scannedTagEnd(k);
      if (s >= start && s < end) s = end;
      if (e > start && e < end) e = end;
    }
    while (s < e && isSpaceCode(text.charCodeAt(s))) s++;
    while (e > s && isSpaceCode(text.charCodeAt(e - 1))) e--;
    if (s >= e) return false;
  }
  stretch[0] = s;
  stretch[1] = e;
  stretch[2] = !besideTag(text, tags, s) && !besideTag(text, tags, e) ? 1 : 0;
  return true;
}

// Edits that put markup of `kind` around [s, e), or null when the result would not read
// as intended (the stretch not marked up, or a tag, the line type or other markup lost).
// The caret's empty pair and a plain line's bold are not asked here (see toggleMarkup).
function wrapping(text, s, e, kind) {
  const mark = MARKS[kind];
  const spans = markupSpans(text, kind);
  if (kind === ITALIC) {
    // "_" only marks up whole words.
    while (s > 0 && WORD.test(text[s - 1])) s--;
    while (e < text.length && WORD.test(text[e])) e++;
  }
  const edits = [];
  for (const m of spans) {
    if (m.start < e && m.end > s) {
      s = Math.min(s, m.start);
      e = Math.max(e, m.end);
      edits.push(...removal(m));
    }
  }
  const other = kind === BOLD ? ITALIC : BOLD;
  const otherSpans = markupSpans(text, other);
  // Italic goes around bold markup, bold inside italic markup: "_**a**_" reads as both.
  if (kind === ITALIC && otherSpans.some((m) => m.start === s - 2 && m.end === e + 2)) {
    s -= 2;
    e += 2;
  } else if (kind === BOLD && otherSpans.some((m) => m.start === s && m.end === e)) {
    s += 1;
    e -= 1;
  }
  edits.push(insertion(s, mark, true), insertion(e, mark));
  sorted(edits);
  const result = applyEdits(text, edits);
  const start = mapOffset(edits, s) - mark.length;
  const end = mapOffset(edits, e) + mark.length;
  if (!markupSpans(result, kind).some((m) => m.start === start && m.end === end)) return null;
  if (markupSpans(result, other).length < otherSpans.length) return null;
  const info = parseLine(text);
  const after = parseLine(result);
  if (after.type !== info.type || !sameTags(after.tags, info.tags)) return null;
  return edits;
}

// Whether a mark put in at p could change a tag of the line scanned last (`tags` of them):
// next to an "@" (before it, it would end the tag; after it, it would start the name), right
// after a tag (it would run on from the tag's name, or stand between a name and a "(") or
// after a backslash (it would part an escape, and a ")" after it could end a value).
function besideTag(text, tags, p) {
  const before = text.charCodeAt(p - 1);
  if (text.charCodeAt(p) === AT || before === AT || before === BACKSLASH) return true;
  for (let k = 0; k < tags; k++) if (scannedTagEnd(k) === p) return true;
  return false;
}

function sameTags(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i].name !== b[i].name || a[i].value !== b[i].value) return false;
  return true;
}

// The arrays of the last LineEdits and of the last LineParts released, for the next.
const spareEdits = new SpareArrays();
const spareParts = new SpareArrays();

// The edits of each line of a command over lines (see toggleMarkup). Most lines of a command
// over many take a pair of marks or lose one: such a pair is kept as two places in typed
// arrays, not as objects per line. Any other line keeps a list of edits.
const NONE = 0;
const WRAP = 1; // `mark` put in at a and at b (a place right at a goes after the first)
const UNWRAP = 2; // a `mark` taken out at a and one at b
const LIST = 3;

export class LineEdits {
  constructor(count, mark = '') {
    this.mark = mark;
    const arrays = spareEdits.take(count, (capacity) =>
      ({ capacity, shapes: new Uint8Array(capacity), a: new Int32Array(capacity), b: new Int32Array(capacity) }));
    arrays.shapes.fill(NONE, 0, count);
    this.arrays = arrays;
    this.shapes = arrays.shapes;
    this.a = arrays.a;
    this.b = arrays.b;
    this.lists = new Map(); // line → its edits, for a line of another shape
    this.count = 0; // of lines with edits
  }

  // Once the command is done with the edits: their arrays serve the next command.
  release() {
    this.lists.clear();
    this.count = 0;
    spareEdits.give(this.arrays);
  }

  // From a list of edits (null: none) per line.
  static fromLists(lists) {
    const edits = new LineEdits(lists.length);
    lists.forEach((list, k) => {
      if (list) edits.setList(k, list);
    });
    return edits;
  }

  setList(k, list) {
    this.set(k, LIST, 0, 0);
    this.lists.set(k, list);
  }

  wrap(k, a, b) {
    this.set(k, WRAP, a, b);
  }

  unwrap(k, a, b) {
    this.set(k, UNWRAP, a, b);
  }

  set(k, shape, a, b) {
    if (this.shapes[k] === NONE) this.count++;
    this.shapes[k] = shape;
    this.a[k] = a;
    this.b[k] = b;
  }

  has(k) {
    return this.shapes[k] !== NONE;
  }

  // Line k's text after its edits.
  apply(k, text) {
    const { a, b } = this;
    switch (this.shapes[k]) {
      case WRAP:
      case UNWRAP:
        return withMarkPair(text, a[k], b[k], this.mark, this.shapes[k] === UNWRAP);
      case LIST:
        return applyEdits(text, this.lists.get(k));
      default:
        return text;
    }
  }

  // Line k's edits made on its item. A pair of marks put in or taken out is recorded as such
  // (Outline#_setMarkPair): the undo step of a toggle over a large outline keeps no copy of
  // the lines.
  applyTo(k, item) {
    const shape = this.shapes[k];
    if (shape === WRAP || shape === UNWRAP) item._outline._setMarkPair(item, this.a[k], this.b[k], this.mark, shape === UNWRAP);
    else item.text = this.apply(k, item.text);
  }

  // Line k's edits as a list (null: none).
  listOf(k) {
    const mark = this.mark;
    switch (this.shapes[k]) {
      case WRAP:
        return [insertion(this.a[k], mark, true), insertion(this.b[k], mark)];
      case UNWRAP:
        return [deletion(this.a[k], mark.length), deletion(this.b[k], mark.length)];
      case LIST:
        return this.lists.get(k);
      default:
        return null;
    }
  }

  // Where a place in line k goes (the ends of a selection: a few per command).
  mapOffset(k, offset) {
    const list = this.listOf(k);
    return list ? mapOffset(list, offset) : offset;
  }
}

// The selected part of each of a command's lines: its item, its text, and from..to, the
// selected part in line offsets (equal for a caret). Kept in arrays: a selection of every line
// of a large outline makes no object per line.
export class LineParts {
  // Room for `capacity` lines, made at once: arrays grown line by line over a large outline
  // would be copied again and again. finish() drops what is left over.
  constructor(capacity) {
    const arrays = spareParts.take(capacity, (count) => ({
      capacity: count,
      items: new Array(count),
      texts: new Array(count),
      froms: new Int32Array(count),
      tos: new Int32Array(count),
    }));
    this.arrays = arrays;
    this.items = arrays.items;
    this.texts = arrays.texts;
    this.froms = arrays.froms;
    this.tos = arrays.tos;
    this.count = 0;
  }

  // From a list of { item, text, from, to }.
  static of(list) {
    const parts = new LineParts(list.length);
    for (const { item, text, from, to } of list) parts.add(item, text, from, to);
    return parts.finish();
  }

  add(item, text, from, to) {
    const k = this.count++;
    this.items[k] = item;
    this.texts[k] = text;
    this.froms[k] = from;
    this.tos[k] = to;
  }

  finish() {
    this.items.length = this.count;
    this.texts.length = this.count;
    return this;
  }

  // Once the command is done with the parts: their arrays serve the next command, holding no
  // item or text meanwhile.
  release() {
    this.items.length = 0;
    this.texts.length = 0;
    this.count = 0;
    spareParts.give(this.arrays);
  }

  // The index of the item's line, or -1.
  indexOf(item) {
    return this.items.indexOf(item);
  }
}

// Toggles markup of `kind` over the lines of `parts` (LineParts). When every line's stretch is
// inside such markup, the markup goes; else the stretches without it get it. Answers the
// LineEdits of the lines. A command over every line of a large outline reads them all: each
// line's stretch and the span it lies in are numbers in typed arrays, no object per line.
export function toggleMarkup(parts, kind) {
  const { texts, froms, tos } = parts;
  const n = parts.count;
  const mark = MARKS[kind];
  const edits = new LineEdits(n, mark);
  // A line's stretch goes where its edits would put their places (edits.a and edits.b), and
  // what else is read of it in perLine.
  const { a: starts, b: ends } = edits;
  const perLine = perLineOf(n);
  let present = false;
  let allInside = true;
  for (let k = 0; k < n; k++) {
    const text = texts[k];
    if (!findStretch(text, froms[k], tos[k])) {
      perLine[3 * k] = NO_STRETCH;
      continue;
    }
    const s = stretch[0];
    const e = stretch[1];
    starts[k] = s;
    ends[k] = e;
    // A line without marks (most lines of a toggle on) holds no span: it is read once.
    const marked = MARKS_OR_BREAKS.test(text);
    const inside = marked ? spanHolding(text, kind, s, e) : -1;
    perLine[3 * k] = (stretch[2] === 1 ? CLEAR_STRETCH : STRETCH) | (marked ? MARKED : 0);
    perLine[3 * k + 1] = inside;
    perLine[3 * k + 2] = held[0];
    present = true;
    if (inside === -1) allInside = false;
  }
  if (!present) return edits;
  if (allInside) {
    for (let k = 0; k < n; k++) {
      if (perLine[3 * k] !== NO_STRETCH) edits.unwrap(k, perLine[3 * k + 1], perLine[3 * k + 2] - mark.length);
    }
    return edits;
  }
  for (let k = 0; k < n; k++) {
    if (perLine[3 * k] === NO_STRETCH || perLine[3 * k + 1] !== -1) continue;
    const text = texts[k];
    const s = starts[k];
    const e = ends[k];
    // At a caret without a word: an empty pair to type into. In a line without marks or line
    // terminators, "**" around a stretch of the body that starts and ends with no space is one
    // bold span, and the type (set by "- " and a last ":", outside the body) stays. The tags
    // stay too when neither mark goes beside a tag: nothing to check. Most lines of a
    // selection over many are such lines.
    if (s === e || (kind === BOLD && perLine[3 * k] === CLEAR_STRETCH)) edits.wrap(k, s, e);
    else {
      const list = wrapping(text, s, e, kind);
      if (list) edits.setList(k, list);
    }
  }
  return edits;
}

// Per line of a toggle, three numbers: whether it has a stretch (CLEAR_STRETCH: no mark at
// its ends would stand beside a tag; with MARKED, the line holds marks or line terminators),
// and the start and end of the span the stretch lies in (start -1: none). Kept from toggle to
// toggle: one over every line of a large outline would otherwise take them in fresh memory
// each time. A much shorter toggle lets a large one go.
const NO_STRETCH = 0;
const STRETCH = 1;
const CLEAR_STRETCH = 2;
const MARKED = 4;
let perLineScratch = new Int32Array(0);
function perLineOf(n) {
  if (perLineScratch.length < 3 * n || perLineScratch.length > 12 * n + 3072) perLineScratch = new Int32Array(3 * n);
  return perLineScratch;
}

// Edits that remove all bold and italic markup touching the selected part of a line (at a
// caret: the markup around it or its word).
export function clearingMarkup(text, from, to) {
  const [s, e] = from === to ? wordAt(text, from) ?? [from, from] : [from, to];
  const touches = (m) => (s === e ? m.start <= s && s <= m.end : m.start < e && m.end > s);
  const spans = [...markupSpans(text, BOLD), ...markupSpans(text, ITALIC)].filter(touches);
  return spans.length > 0 ? sorted(spans.flatMap(removal)) : null;
}
