// Keeps the native text storage equal to the displayed text.
//
// The line list reports every splice of displayed lines here, and the splices are folded
// into a list of changed stretches as they come (changes-list.js). While a change is held
// (hold/release nest), they are collected; the outermost release sends them to the native
// proxy in one bracket: beginEditing, one replacement per changed stretch (in ascending
// order; a stretch of millions of characters that only comes in parts, one after another, see
// LineRun), invalidations, endEditing, with the editor's isUpdatingNativeBuffer true for the
// whole bracket. A stretch is trimmed to what differs, so a line that only moved costs no
// replacement, and a batch costs time in proportion to what it changed.
//
// A native edit is already in the native text. It is noted with expectNative as the first
// changed stretch (the native text there is its text), so that only what still differs
// once the model has taken it (a correction, say a line whose syntax the model rewrote) is
// pushed: typing never echoes.
//
// The native side keeps each paragraph's style record (item id, indent level, key paths)
// until its characters are replaced or the paragraph is invalidated. The lines of a changed
// stretch that no replacement (nor the native edit) reaches kept their records though their
// item or level may differ (Tab, Shift-Tab, grouping): they are invalidated.

import { ChangeList } from './changes-list.js';
import { charsOf } from './line-list.js';

export class NativeMirror {
  constructor(editor) {
    this.editor = editor;
    this.depth = 0;
    this.changes = new ChangeList();
    this.direct = null; // stretches recorded first in the batch (recordStretches), or null
    this.native = null;
    this.restyle = new Map(); // item → true when its displayed branch restyles too
    this.queued = new Map(); // restyles that waited for the end of a forwarded native edit
    this.restyleAll = false; // every line restyles
    this.queuedAll = false;
  }

  hold() {
    this.depth++;
  }

  release() {
    if (--this.depth === 0) this.flush();
  }

  // Runs fn with the mirror held; the splices it causes go out when it returns.
  batch(fn) {
    this.hold();
    try {
      return fn();
    } finally {
      this.release();
    }
  }

  record(start, removed, inserted) {
    this.#spill();
    this.changes.splice(start, charsOf(removed), charsOf(inserted), removed, null, inserted);
    if (this.depth === 0) this.flush();
  }

  // A rebuild's stretches (RebuildStretches): disjoint, in ascending order, each already at its
  // place in the displayed text. First in a batch, they are the changes as they stand, with no
  // change list to fold them into: a filter that shows or hides lines all over a large outline
  // costs a few numbers per stretch.
  recordStretches(stretches) {
    if (this.changes.isEmpty && this.direct === null && this.native === null) this.direct = stretches;
    else {
      this.#spill();
      this.#fold(stretches);
    }
    if (this.depth === 0) this.flush();
  }

  // Stretches recorded first in the batch go into the change list when more follows.
  #spill() {
    const direct = this.direct;
    if (direct === null) return;
    this.direct = null;
    this.#fold(direct);
  }

  #fold(stretches) {
    for (let k = 0; k < stretches.count; k++) {
      const s = stretches.stretch(k);
      this.changes.splice(s.start, s.baseLength, s.length, s.removed, null, s.inserted);
    }
    stretches.release();
  }

  // The native text already holds this edit: (location, length) of the displayed text
  // replaced by text. Comes before the batch's splices.
  expectNative(location, length, text) {
    this.#spill();
    this.changes.note(location, length, text);
    this.native = { location, length: text.length };
  }

  // Marks an item's line (and with branch, its displayed descendants' lines) for restyling.
  invalidate(item, branch = false) {
    if (this.restyle.get(item) !== true) this.restyle.set(item, branch);
    if (this.depth === 0) this.flush();
  }

  // Marks every line for restyling.
  invalidateAll() {
    this.restyleAll = true;
    if (this.depth === 0) this.flush();
  }

  flush() {
    const native = this.native;
    const direct = this.direct;
    const editor = this.editor;
    const changes = direct !== null ? null : native ? closeUp(editor.lines, this.changes.list()) : this.changes.list();
    const restyle = this.restyle;
    const all = this.restyleAll;
    this.changes.clear();
    this.direct = null;
    this.native = null;
    this.restyle = new Map();
    this.restyleAll = false;
    const edits = new Replacements();
    // The changes whose replacement does not cover them whole (or that need none), and the
    // spans of those partial replacements.
    const open = [];
    const partial = [];
    const add = (change) => {
      // Millions of characters of lines that only come (a large branch unfolded): see LineRun.
      if (change.baseLength === 0 && change.length >= RUN_FROM && Array.isArray(change.inserted)) {
        edits.addLines(change.start, change.inserted, 0, change.inserted.length, change.length);
        return;
      }
      let edit = lineEditOf(change);
      if (edit === undefined) edit = editOf(editor.lines, change);
      if (edit === null) {
        open.push(change);
        return;
      }
      let size;
      if (edit === lineEdit) {
        size = edit.size;
        edits.addLineRun(edit.location, edit.length, change.inserted, edit.first, edit.from, edit.last, edit.to, size);
      } else {
        size = edit.text.length;
        edits.add(edit.location, edit.length, edit.text);
      }
      if (edit.location === change.start && size === change.length) return;
      // Its changed lines, whole, start and end where the replacement does (a command over
      // many lines): the replacement resets them all. (A native edit may start inside a line.)
      if (native === null && edit.firstAndLastLines) return;
      open.push(change);
      partial.push([edit.location, edit.location + size]);
    };
    if (direct !== null) {
      // Lines that only go or only come are replaced whole, read from the numbers.
      for (let k = 0; k < direct.count; k++) {
        const removedChars = direct.removedChars(k);
        const insertedChars = direct.insertedChars(k);
        if (insertedChars === 0) {
          if (removedChars > 0) edits.add(direct.start(k), removedChars, '');
        } else if (removedChars === 0) edits.addLines(direct.start(k), direct.fresh, direct.freshFrom(k), direct.freshTo(k), insertedChars);
        else add(direct.stretch(k));
      }
    } else for (const change of changes) add(change);
    const untouched = this.#untouched(open, partial, native ? nativeSpan(native, edits) : null);
    if (editor.isForwardingNativeEdit) {
      for (const [item, branch] of restyle) if (this.queued.get(item) !== true) this.queued.set(item, branch);
      this.#queueLines(untouched);
      this.queuedAll ||= all;
    }
    const ranges = editor.isForwardingNativeEdit ? [] : this.#rangesOf(restyle, all, untouched);
    if (edits.count > 0 || ranges.length > 0) {
      editor.pushToNative((proxy) => {
        if (edits.count > 0) edits.send(proxy);
        for (const range of ranges) proxy.invalidateRange(range);
      });
    }
    // The rebuild's lines are read until then: a long stretch's are written as they are sent.
    direct?.release();
  }

  // Sends the restyles that waited for the end of a native edit.
  sendQueued() {
    if (this.queued.size === 0 && !this.queuedAll) return;
    const queued = this.queued;
    const all = this.queuedAll;
    this.queued = new Map();
    this.queuedAll = false;
    const ranges = this.#rangesOf(queued, all, []);
    if (ranges.length > 0) this.editor.pushToNative((proxy) => ranges.forEach((range) => proxy.invalidateRange(range)));
  }

  // The invalidation ranges of the restyled items and the spans given, merged and in order.
  #rangesOf(restyle, all, spans) {
    const lines = this.editor.lines;
    if (all) return lines.chars > 0 ? [{ location: 0, length: lines.chars }] : [];
    spans = spans.slice();
    for (const [item, branch] of restyle) {
      const node = lines.nodeOf(item);
      if (!node) continue;
      const start = lines.offsetOf(node);
      const end = branch ? this.editor.display.branchEndOffset(node, start) : start + node.length;
      if (end > start) spans.push([start, end]);
    }
    spans.sort((a, b) => a[0] - b[0]);
    const ranges = [];
    for (const [start, end] of spans) {
      const last = ranges[ranges.length - 1];
      if (last && start <= last.location + last.length) {
        last.length = Math.max(last.length, end - last.location);
      } else ranges.push({ location: start, length: end - start });
    }
    return ranges;
  }

  // The spans [start, end) of lines in changed stretches whose paragraphs neither a
  // replacement nor the native edit reset: their text is what the native side holds there,
  // their item or level may not be. A replacement or the native edit of [a, b) resets the
  // paragraphs it overlaps and the one holding b. `open`: the changes (in order) that a
  // replacement of their own does not cover whole; `partial`: the spans of the replacements
  // that cover part of one; `nativeAt`: the native edit's, or null.
  #untouched(open, partial, nativeAt) {
    if (open.length === 0) return [];
    const lines = this.editor.lines;
    const reset = partial;
    if (nativeAt !== null) reset.push(nativeAt);
    reset.sort((a, b) => a[0] - b[0]);
    // Lines [lineStart(a), lineEnd(b)) of each reset span.
    const covered = reset.map(([a, b]) => {
      const first = lines.lineAtOffset(a);
      const last = lines.lineAtOffset(b);
      return [first ? first.start : lines.chars, last ? last.start + last.node.length : lines.chars];
    });
    const spans = [];
    let k = 0;
    for (const change of open) {
      let from = change.start;
      const to = change.start + change.length;
      while (k < covered.length && covered[k][1] <= from) k++;
      for (let m = k; m < covered.length && covered[m][0] < to; m++) {
        if (covered[m][0] > from) spans.push([from, covered[m][0]]);
        from = Math.max(from, covered[m][1]);
      }
      if (from < to) spans.push([from, to]);
    }
    return spans;
  }

  // Queues the lines of spans for restyling once the native edit is over.
  #queueLines(spans) {
    const lines = this.editor.lines;
    for (const [from, to] of spans) {
      const first = lines.lineAtOffset(from);
      if (!first) continue;
      let start = first.start;
      lines.forEach(first.index, lines.count, (node) => {
        if (start >= to) return false;
        if (!this.queued.has(node.item)) this.queued.set(node.item, false);
        start += node.length;
        return true;
      });
    }
  }
}

// Changes a few characters apart as one: the model may place a line the native edit made
// one line break away from where the native side typed it ("a|" + Return: the native text
// breaks the line before its "\n", the model adds a line after it), and the two places
// compared as one stretch are equal.
const CLOSE_UP = 64;

function closeUp(lines, changes) {
  const out = [];
  for (const change of changes) {
    const last = out[out.length - 1];
    const gap = last ? change.start - (last.start + last.length) : Infinity;
    if (gap > CLOSE_UP) {
      out.push(change);
      continue;
    }
    const between = textRange(lines, last.start + last.length, change.start);
    out[out.length - 1] = {
      start: last.start,
      length: last.length + gap + change.length,
      baseLength: last.baseLength + gap + change.baseLength,
      inserted: null,
      base: () => last.base() + between + change.base(),
    };
  }
  return out;
}

// The replacement that takes the native text of a change to the displayed one: the change
// trimmed to what differs, or null when nothing does.
function editOf(lines, change) {
  const { start, length, baseLength } = change;
  if (length === 0 || baseLength === 0) {
    if (length === 0 && baseLength === 0) return null;
    return { location: start, length: baseLength, text: change.inserted ? joined(change.inserted) : textRange(lines, start, start + length) };
  }
  if (length === baseLength && length >= SAME_LINES_FROM && sameLines(lines, change)) return null;
  const shown = change.inserted ? joined(change.inserted) : textRange(lines, start, start + length);
  if (change.commonHead !== undefined) {
    // The native text read where it differs only.
    const max = Math.min(baseLength, shown.length);
    const head = change.commonHead(shown, max);
    if (head === baseLength && head === shown.length) return null;
    const tail = change.commonTail(shown, max - head);
    const edit = { location: start + head, length: baseLength - head - tail, text: shown.slice(head, shown.length - tail) };
    edit.firstAndLastLines = inFirstAndLastLines(shown, head, shown.length - tail);
    return edit;
  }
  const old = change.base();
  if (old === shown) return null;
  let head = 0;
  const max = Math.min(old.length, shown.length);
  while (head < max && old.charCodeAt(head) === shown.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < max - head && old.charCodeAt(old.length - 1 - tail) === shown.charCodeAt(shown.length - 1 - tail)) tail++;
  return { location: start + head, length: old.length - head - tail, text: shown.slice(head, shown.length - tail) };
}

// The replacement of a change that is one splice of lines, each replaced by one (a command
// over many lines), found line by line: the lines both texts share at the change's ends are
// passed over whole, and the text put in is lines[first] from `from`, the lines after it and
// lines[last] up to `to` (from..to of one line when first is last), written as the lines' own
// strings. The same replacement as editOf's, without joining either text first. Answers null
// when nothing differs, undefined for any other change. (One object, filled again each time.)
const lineEdit = { location: 0, length: 0, size: 0, first: 0, from: 0, last: 0, to: 0, firstAndLastLines: false };
function lineEditOf(change) {
  const old = change.piece;
  const lines = change.inserted;
  if (lines === null || !Array.isArray(old) || old.length !== lines.length || lines.length === 0) return undefined;
  const n = lines.length;
  let first = 0;
  let head = 0; // the characters of the lines shared at the start
  while (first < n && old[first].text === lines[first].text) head += lines[first++].text.length + 1;
  if (first === n) return null;
  let last = n - 1;
  let tail = 0; // and at the end
  while (last > first && old[last].text === lines[last].text) tail += lines[last--].text.length + 1;
  const a = old[first].text;
  const b = lines[first].text;
  const ab = Math.min(a.length, b.length);
  let from = 0;
  while (from < ab && a.charCodeAt(from) === b.charCodeAt(from)) from++;
  // The lines differ, so what they share at their ends stops inside them (at the start of the
  // other, one "\n" lies where the other has a character); in one line, after its head.
  const c = old[last].text;
  const d = lines[last].text;
  const cd = Math.min(c.length, d.length) - (first === last ? from : 0);
  let t = 0;
  while (t < cd && c.charCodeAt(c.length - 1 - t) === d.charCodeAt(d.length - 1 - t)) t++;
  const shared = head + from + tail + 1 + t;
  const edit = lineEdit;
  edit.location = change.start + head + from;
  edit.length = change.baseLength - shared;
  edit.size = change.length - shared;
  edit.first = first;
  edit.from = from;
  edit.last = last;
  edit.to = d.length - t;
  edit.firstAndLastLines = first === 0 && last === n - 1 && t < d.length;
  return edit;
}

// Whether shown[from, to) starts in the first line of `shown` (whole lines, each with its
// "\n") and ends in its last, or at its end.
function inFirstAndLastLines(shown, from, to) {
  if (shown.charCodeAt(shown.length - 1) !== 10) return false;
  return from <= shown.indexOf('\n') && to > shown.lastIndexOf('\n', shown.length - 2);
}

// From this many characters on, a change is first compared line by line (sameLines).
const SAME_LINES_FROM = 4096;

// Whether a change's native text is whole removed lines whose texts are those of the lines
// shown there, in order: a change that only moved lines or changed their levels (indenting
// everything makes one change of the whole text) is found equal without joining either text.
// False when it holds anything else (a slice of a line, a native edit), or differs.
function sameLines(lines, change) {
  const first = lines.lineAtOffset(change.start);
  if (!first || first.start !== change.start) return false;
  // The removed nodes in order: the leaves of the change's rope, each an array of nodes.
  const arrays = [];
  const stack = [change.piece ?? change.removed];
  while (stack.length > 0) {
    const p = stack.pop();
    if (Array.isArray(p)) arrays.push(p);
    else if (p === '') continue;
    else if (p !== null && typeof p === 'object' && 'left' in p) stack.push(p.right, p.left);
    else return false;
  }
  let a = 0;
  let k = 0;
  let chars = 0;
  let same = true;
  lines.forEach(first.index, lines.count, (node) => {
    while (a < arrays.length && k === arrays[a].length) {
      a++;
      k = 0;
    }
    if (a === arrays.length || arrays[a][k].text !== node.text) {
      same = false;
      return false;
    }
    k++;
    chars += node.text.length + 1;
    return chars < change.length;
  });
  while (a < arrays.length && k === arrays[a].length) {
    a++;
    k = 0;
  }
  return same && chars === change.length && a === arrays.length;
}

// Where the native edit's text lies once the replacements (Replacements) are made: shifted by
// those before it, moved to the start of one it lies in.
function nativeSpan(native, edits) {
  const triples = edits.triples;
  const map = (p) => {
    let shift = 0;
    for (let k = 0; k < 3 * edits.count; k += 3) {
      const location = triples[k];
      const length = triples[k + 1];
      const at = location - shift; // where it starts in the native text before the replacements
      if (p >= at + length) shift += triples[k + 2] - length;
      else if (p > at) return location;
      else break;
    }
    return p + shift;
  };
  return [map(native.location), map(native.location + native.length)];
}

// The texts of a batch go joined in strings of about TEXT_PIECE characters, cut between texts:
// the native side reads each where the engine keeps it, where one string of a whole document's
// changed lines would be fresh memory twice over (made flat, then read), megabytes faulted in
// page by page. But the lines of a rebuild's short stretches (those a cleared filter shows
// again, tens of thousands at 100k items) are written as code units into arrays of CHUNK units
// kept from batch to batch, which the native side reads in place: joined in strings, they were
// megabytes of fresh memory at each filter keystroke (joined, then widened to 16 bits for the
// native side), and the engine joined tens of thousands of short texts slower than the script
// copies them. Long texts (an edit of every line, a document's lines as its editor opens) go in
// strings, which the engine copies faster than the script; but a stretch of millions of
// characters of lines that only come (a large document's lines as its editor opens, a filter
// cleared, a large branch unfolded) is neither: see LineRun.
const TEXT_PIECE = 16384;
const CHUNK = 1 << 15;

// The arrays of the last large batches, up to a number (16 MB) that one change of a huge
// outline does not leave held for the session.
const SPARE_CHUNKS = 256;
const spareChunks = [];

// The replacements of one batch, in ascending order, as they cross to the native side at once:
// (location, length, text length) triples as numbers and their texts, so that the native side
// converts two arguments, not two per replacement.
class Replacements {
  constructor() {
    this.triples = spareTriples;
    this.count = 0;
    this.pieces = []; // the texts so far: strings, and code units in the arrays of `chunks`
    this.parts = []; // the texts of the string under way
    this.size = 0; // its characters
    this.chunks = [];
    this.chunk = null; // the array under way, filled up to `at`
    this.at = 0;
    this.runs = 0; // the LineRuns among the pieces
  }

  // (location, length) of the native text replaced by `text`.
  add(location, length, text) {
    this.#place(location, length, text.length);
    if (text.length === 0) return;
    this.#closeChunk();
    this.parts.push(text);
    this.size += text.length;
    if (this.size >= TEXT_PIECE) this.#closeParts();
  }

  // The text of lineEditOf's replacement, `size` characters: nodes[first] from `from`, the
  // lines after it with their "\n"s, and nodes[last] up to `to`. The string under way takes them
  // as they are and is cut after them (between texts, as add cuts).
  addLineRun(location, length, nodes, first, from, last, to, size) {
    this.#place(location, length, size);
    if (size === 0) return;
    this.#closeChunk();
    const parts = this.parts;
    if (first === last) parts.push(nodes[first].text.slice(from, to));
    else {
      parts.push(nodes[first].text.slice(from), '\n');
      for (let k = first + 1; k < last; k++) parts.push(nodes[k].text, '\n');
      parts.push(nodes[last].text.slice(0, to));
    }
    this.size += size;
    if (this.size >= TEXT_PIECE) this.#closeParts();
  }

  // The lines nodes[from, to), `size` characters with their "\n"s, put at `location`.
  addLines(location, nodes, from, to, size) {
    this.#place(location, 0, size);
    if (size >= RUN_FROM) {
      this.#closeChunk();
      this.#closeParts();
      this.pieces.push(new LineRun(this.count - 1, nodes, from, to));
      this.runs++;
      return;
    }
    if (size >= TEXT_PIECE) {
      this.#closeChunk();
      const parts = this.parts;
      for (let n = from; n < to; n++) {
        const text = nodes[n].text;
        parts.push(text, '\n');
        this.size += text.length + 1;
        if (this.size >= TEXT_PIECE) this.#closeParts();
      }
      return;
    }
    this.#closeParts();
    for (let n = from; n < to; n++) {
      this.#write(nodes[n].text);
      if (this.chunk === null || this.at === CHUNK) this.#nextChunk();
      this.chunk[this.at++] = 10;
    }
  }

  #place(location, length, size) {
    const k = 3 * this.count;
    let triples = this.triples;
    if (k + 3 > triples.length) {
      triples = new Float64Array(Math.max(192, 2 * triples.length));
      triples.set(this.triples);
      this.triples = spareTriples = triples;
    }
    triples[k] = location;
    triples[k + 1] = length;
    triples[k + 2] = size;
    this.count++;
  }

  // The string under way becomes a piece.
  #closeParts() {
    if (this.parts.length === 0) return;
    this.pieces.push(joinedParts(this.parts));
    this.size = 0;
  }

  // The array under way becomes a piece.
  #closeChunk() {
    if (this.chunk !== null && this.at > 0) this.pieces.push(this.at === CHUNK ? this.chunk : this.chunk.subarray(0, this.at));
    this.chunk = null;
    this.at = 0;
  }

  #nextChunk() {
    this.#closeChunk();
    const chunk = spareChunks.length > 0 ? spareChunks.pop() : new Uint16Array(CHUNK);
    this.chunks.push(chunk);
    this.chunk = chunk;
  }

  #write(text) {
    const n = text.length;
    let k = 0;
    while (k < n) {
      if (this.chunk === null || this.at === CHUNK) this.#nextChunk();
      const chunk = this.chunk;
      let at = this.at;
      const end = Math.min(n, k + CHUNK - at);
      for (; k < end; k++) chunk[at++] = text.charCodeAt(k);
      this.at = at;
    }
  }

  send(proxy) {
    const n = 3 * this.count;
    const all = this.triples;
    const triples = n < SPARE_TRIPLES_FROM ? all.slice(0, n) : all.length === n ? all : all.subarray(0, n);
    this.#closeParts();
    this.#closeChunk();
    const pieces = this.pieces;
    const chunks = this.chunks;
    if (this.runs === 0 && chunks.length === 0 && pieces.length <= 1) {
      proxy.replaceCharactersInRangesWithStrings(triples, pieces.length === 1 ? pieces[0] : '');
      return;
    }
    if (this.runs > 0) sendWithRuns(proxy, triples, this.count, pieces);
    else proxy.replaceCharactersInRangesWithStrings(triples, pieces);
    // The arrays are the pool's again once the calls return: a batch the native side causes
    // meanwhile takes others.
    for (let k = 0; k < chunks.length && spareChunks.length < SPARE_CHUNKS; k++) spareChunks.push(chunks[k]);
  }
}

// The lines nodes[from, to) of a stretch of RUN_FROM characters or more that only comes, each
// with its "\n": the text of replacement `index` of a batch. They are not joined ahead: the batch
// goes out in several calls, and the run's lines are written into a few arrays of code units as
// they are sent, RUN_GROUP units at a time, each group put in after the one before. Joined in
// strings, a document's lines as its editor opened were as much fresh memory as its text, made at
// once: at a million lines 160 MB, faulted in page by page at about 11 us a page here. A shorter
// stretch is joined: there the script's loop, uncompiled in a fresh process, cost more than the
// pages (an editor opening on 10k lines took 7 ms more).
class LineRun {
  constructor(index, nodes, from, to) {
    this.index = index;
    this.nodes = nodes;
    this.from = from;
    this.to = to;
  }
}

const RUN_FROM = 1 << 21;
const RUN_GROUP = 16 * CHUNK;

// The arrays the runs are written into, kept from batch to batch: taken by the run being sent
// (null meanwhile, so that a batch the native side causes during a call takes arrays of its own).
let runArrays = [];

// Sends replacements [0, count) of `triples`, whose texts are `pieces`: those between runs in one
// call each, each run a group at a time.
function sendWithRuns(proxy, triples, count, pieces) {
  let first = 0; // the first replacement not sent
  let held = []; // the texts of replacements [first, the next run)
  for (const piece of pieces) {
    if (!(piece instanceof LineRun)) {
      held.push(piece);
      continue;
    }
    const k = piece.index;
    if (k > first) proxy.replaceCharactersInRangesWithStrings(triples.slice(3 * first, 3 * k), held);
    held = [];
    sendRun(proxy, triples[3 * k], triples[3 * k + 1], triples[3 * k + 2], piece);
    first = k + 1;
  }
  if (first < count) proxy.replaceCharactersInRangesWithStrings(triples.slice(3 * first, 3 * count), held);
}

// Writes a run's lines, `size` characters, and sends them, a group at a time: the first group
// replaces (location, length) of the native text and makes room for them all (so the native
// text grows once), each later one goes in after the one before.
function sendRun(proxy, location, length, size, run) {
  const arrays = runArrays ?? [];
  runArrays = null;
  const writer = new RunWriter(proxy, arrays, location, length, size);
  const { nodes, to } = run;
  for (let n = run.from; n < to; n++) writer.line(nodes[n].text);
  writer.send();
  // A very long line may have taken more arrays than a group: those go.
  if (arrays.length > RUN_GROUP / CHUNK + 1) arrays.length = RUN_GROUP / CHUNK + 1;
  runArrays = arrays;
}

class RunWriter {
  constructor(proxy, arrays, location, length, room) {
    this.proxy = proxy;
    this.arrays = arrays;
    this.location = location;
    this.length = length;
    this.room = room; // the characters to make room for, with the first group
    this.a = 0; // the array being written
    this.at = 0; // the units written in it
    this.size = 0; // the units of the group
  }

  line(text) {
    const n = text.length;
    const arrays = this.arrays;
    let k = 0;
    for (;;) {
      const array = this.a < arrays.length ? arrays[this.a] : (arrays[this.a] = new Uint16Array(CHUNK));
      let at = this.at;
      const end = Math.min(n, k + CHUNK - at);
      for (; k < end; k++) array[at++] = text.charCodeAt(k);
      if (at < CHUNK) {
        array[at++] = 10;
        this.at = at;
        break;
      }
      this.a++;
      this.at = 0;
    }
    this.size += n + 1;
    if (this.size >= RUN_GROUP) this.send();
  }

  send() {
    if (this.size === 0 && this.length === 0) return;
    const pieces = this.arrays.slice(0, this.a);
    if (this.at > 0) pieces.push(this.arrays[this.a].subarray(0, this.at));
    this.proxy.replaceCharactersInRangesWithStrings(Float64Array.of(this.location, this.length, this.size), pieces, this.room);
    this.room = 0;
    this.location += this.size;
    this.length = 0;
    this.a = 0;
    this.at = 0;
    this.size = 0;
  }
}

// The texts of `parts` as one string; empties the list.
function joinedParts(parts) {
  const text = parts.length === 1 ? parts[0] : parts.join('');
  parts.length = 0;
  return text;
}

// The numbers of every batch are gathered in one array kept from batch to batch (the host
// copies them out): a filter change on a large outline would otherwise fill fresh memory with
// them each time. A small batch (a keystroke) sends a copy of its own.
const SPARE_TRIPLES_FROM = 3 * 1024;
let spareTriples = new Float64Array(0);

function joined(nodes) {
  let text = '';
  for (const node of nodes) text += node.text + '\n';
  return text;
}

// Characters [from, to) of the displayed text.
export function textRange(lines, from, to) {
  if (to <= from) return '';
  const first = lines.lineAtOffset(from);
  if (!first) return '';
  let text = '';
  let offset = first.start;
  lines.forEach(first.index, lines.count, (node) => {
    text += node.text + '\n';
    offset += node.text.length + 1;
    return offset < to;
  });
  return text.slice(from - first.start, to - first.start);
}
