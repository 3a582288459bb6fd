import { firstChildNode, nextSiblingNode, textRow, LINKS, TEXT } from '../outline/rows.js';
import { depthsOf } from '../outline/item.js';

// Writes items as outline text: each item on its own line after one tab per level.
//
// An item is written one tab deeper than its parent, plus the extra tabs kept from reading
// when they still read back as the same structure: a line may not be deeper than its
// previous sibling's line, or it would read as that sibling's child. A line that ended with
// CRLF in a file of mixed line endings ends with it again.
//
// Lines are appended to one string: concatenation is the cheapest way to build a large
// string in JavaScript engines (they keep the pieces until the string is read). A document's
// lines that are still as they were read, at the indentation they were read with, are not
// written one by one: each run of them is one slice of the text they were read from, so an
// unchanged document writes back as that text itself.
//
// The walks go through the rows of the outline (outline/rows.js) without making items.

function tabs(count) {
  return '\t'.repeat(count);
}

// A line break and the indentation of the next line, as one string per level.
const breaks = new Map();
function breaksFor(newline) {
  let list = breaks.get(newline);
  if (!list) {
    list = [newline];
    for (let i = 1; i <= 32; i++) list.push(list[i - 1] + '\t');
    breaks.set(newline, list);
  }
  return list;
}

function lead(newline, level) {
  const list = breaksFor(newline);
  return level < list.length ? list[level] : newline + tabs(level);
}

// Calls sink.line(node, level) for each line below `parent` (a node: see outline/rows.js), in
// document order; a sink may write a line's whole branch with it (sink.wroteBranch(node)).
// With keepReadTabs, lines keep the tabs they were read with beyond one more than their
// parent's where that reads back as the same structure.
function walkLines(parent, parentLevel, keepReadTabs, rows, sink) {
  const open = [parent]; // the node of each depth on the way down
  const levels = [parentLevel]; // the level of each depth's last line
  let node = firstChildNode(parent, rows);
  let depth = 1;
  let isFirst = true;
  while (node !== null) {
    let level = levels[depth - 1] + 1;
    if (keepReadTabs) {
      const extra = typeof node === 'number' ? (rows.extraTabs?.get(node) ?? 0) : node._extraTabs;
      if (extra > 0 && (isFirst || level + extra <= levels[depth])) level += extra;
    }
    sink.line(node, level);
    levels[depth] = level;
    const child = sink.wroteBranch?.(node) ? null : firstChildNode(node, rows);
    if (child !== null) {
      open[depth] = node;
      node = child;
      depth++;
      isFirst = true;
      continue;
    }
    isFirst = false;
    let next = nextSiblingNode(node, rows);
    while (next === null) {
      if (--depth === 0) return;
      next = nextSiblingNode(open[depth], rows);
    }
    node = next;
  }
}

// A line of a mixed LF and CRLF file that ended with CRLF: its "\r" is written after it.
function isCRLFLine(node, rows, newline) {
  if (newline !== '\n') return false;
  return typeof node === 'number' ? rows.crlf !== null && rows.crlf[node] === 1 : node._crlf;
}

function lineText(node, rows) {
  return typeof node === 'number' ? rows.textOf(node) : node._text;
}

// The lines of a document, with runs of unchanged rows as slices of their text. The text is
// one string built by concatenation, or (pieces) a list of strings: the slices, and the
// lines between them each run joined into one.
class DocumentText {
  constructor(rows, newline, mark, pieces) {
    this.rows = rows;
    this.newline = newline;
    this.text = mark; // the text, or the lines since the last slice
    this.pieces = pieces ? [] : null;
    this.started = false; // a line, blank or not, is written
    this.runFrom = -1; // where the pending run of rows starts in their text (-1: none)
    this.runRow = -1; // its last row
  }

  line(node, level) {
    const rows = this.rows;
    const r = rows === null ? -1 : textRow(node, rows);
    if (r >= 0) {
      const lineStart = rows.lineStart(r);
      if (rows.starts[r] - lineStart === level) {
        if (this.runFrom >= 0 && this.runRow === r - 1) {
          this.runRow = r;
          return;
        }
        this.flush();
        if (this.started) this.text += this.newline;
        this.started = true;
        this.runFrom = lineStart;
        this.runRow = r;
        return;
      }
    }
    this.flush();
    const before = lead(this.newline, level);
    this.text += this.started ? before : before.slice(this.newline.length);
    this.started = true;
    const text = lineText(node, rows);
    this.text += isCRLFLine(node, rows, this.newline) ? `${text}\r` : text;
  }

  // After line(node): a branch no change reached, its line written at the indentation it was
  // read with, writes back as read: the run takes all of it.
  wroteBranch(node) {
    const r = this.runRow;
    if (this.runFrom < 0) return false;
    const row = typeof node === 'number' ? node : node._rows === this.rows ? node._row : -1;
    if (row !== r || this.rows.branchEnds[r] === r + 1 || !this.rows.intact(r, LINKS | TEXT)) return false;
    this.runRow = this.rows.branchEnds[r] - 1;
    return true;
  }

  // Appends the pending run. With finalNewline, the run takes the text's final line break
  // along when it ends the text: answers whether it did.
  flush(finalNewline = false) {
    if (this.runFrom < 0) return false;
    const { rows, runRow } = this;
    let end = rows.ends[runRow] + (rows.crlf !== null && rows.crlf[runRow] === 1 ? 1 : 0);
    const withBreak = finalNewline && end + this.newline.length === rows.text.length;
    if (withBreak) end = rows.text.length;
    const run = rows.text.slice(this.runFrom, end);
    if (this.pieces === null) {
      this.text += run;
    } else {
      if (this.text !== '') this.pieces.push(this.text);
      this.pieces.push(run);
      this.text = '';
    }
    this.runFrom = -1;
    return withBreak;
  }

  // The text with `tail` after it, and the pieces when they are asked for.
  end(tail) {
    if (this.pieces === null) return this.text + tail;
    this.text += tail;
    if (this.text !== '') this.pieces.push(this.text);
    return this.pieces;
  }
}

// A file read without a final line break is written without one, unless its last line is now
// blank and flush left: reading the text back would not see that line, so it gets its break.
// The byte order mark the file was read with leads it again. With pieces, the text comes as a
// list of strings to write one after another: a large document that changed need not be
// joined into one string (an engine joins the parts of a string built by concatenation,
// hundreds of megabytes of a large document, the first time a part of it is read).
export function writeOutline(outline, pieces = false) {
  const { newline, finalNewline, bom } = outline._format;
  const mark = bom ? '\uFEFF' : '';
  const root = outline.root;
  const rows = outline._rows;
  // Nothing changed since the text was read: it writes back as it was.
  const whole = !root._first ? mark : rows !== null && rows.holder === root && rows.untouched ? mark + rows.text : null;
  if (whole !== null) return pieces ? [whole] : whole;
  const sink = new DocumentText(rows, newline, mark, pieces);
  walkLines(root, -1, true, rows, sink);
  if (finalNewline) return sink.end(sink.flush(true) ? '' : newline);
  sink.flush();
  const last = root.lastDescendant;
  if (last._text === '') {
    // A last blank line needs its line break, unless it is also the first line of all.
    const text = sink.end('');
    const written = pieces ? text.join('') : text;
    const bare = isCRLFLine(last, rows, newline) ? written.slice(0, -1) : written;
    const blank = bare.length === mark.length || bare.endsWith('\n');
    return blank ? (pieces ? [written + newline] : written + newline) : pieces ? [bare] : bare;
  }
  // The last line has no line break to end with "\r\n".
  if (isCRLFLine(last, rows, newline)) {
    const text = sink.end('');
    return pieces ? dropLast(text) : text.slice(0, -1);
  }
  return sink.end('');
}

// The pieces without the last character of all.
function dropLast(pieces) {
  const last = pieces.length - 1;
  pieces[last] = pieces[last].slice(0, -1);
  return pieces[last] === '' ? pieces.slice(0, last) : pieces;
}

// Lines after one another, from the first line of all.
class LineText {
  constructor(newline) {
    this.newline = newline;
    this.text = '';
    this.started = false;
  }

  line(node, level, rows) {
    const before = lead(this.newline, level);
    this.text += this.started ? before : before.slice(this.newline.length);
    this.started = true;
    this.text += lineText(node, rows);
  }
}

// The given items with their branches, as lines indented relative to the shallowest of them.
// With branches false only the given items are written. A last line that is blank gets its
// line break, or reading the text back would not see it.
export function writeItems(items, { branches = true, newline = '\n' } = {}) {
  if (items.length === 0) return '';
  const depths = depthsOf(items);
  let min = Infinity;
  for (const depth of depths) if (depth < min) min = depth;
  const sink = new LineText(newline);
  items.forEach((item, i) => {
    const level = depths[i] - min;
    sink.line(item, level, null);
    if (branches) {
      const rows = item._rows ?? null;
      walkLines(item, level, false, rows, { line: (node, nodeLevel) => sink.line(node, nodeLevel, rows) });
    }
  });
  const text = sink.text;
  return text.length === 0 || text.endsWith('\n') ? text + newline : text;
}
