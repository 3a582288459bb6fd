import { Rows } from '../outline/rows.js';

// Reads outline text into rows (outline/rows.js): each line is an item-to-be; its depth is
// its count of leading tabs (leading spaces are text), so a line nests under the nearest line
// above it with fewer tabs. Tabs beyond one more than the parent line's are kept on the row,
// so that odd indentation (a jump of several tabs) is written back as it was read.
//
// Line endings: when every line break is CRLF the outline is a CRLF outline. Otherwise it is
// an LF outline, and a line that ended with CRLF keeps that on its row (not in its text,
// where the "\r" would hide a project's ":" and trailing tags), so mixed files also come back
// byte for byte. A "\r" that ends no line is text. Whether the text ends with a line break is
// kept too.
//
// A byte order mark at the start belongs to the file, not to its first line: it is read off
// and kept apart (bom), to be written back.
//
// Answers { rows, newline, finalNewline, bom }; the rows are detached (rows.holder is null).
export function readOutlineText(outline, text) {
  const bom = startsWithBOM(text);
  if (bom) text = text.slice(1);
  const { rows, allCRLF } = readRows(outline, text, true);
  // Every line break CRLF: the rows need no marks.
  if (allCRLF) rows.crlf = null;
  return {
    rows,
    newline: allCRLF ? '\r\n' : '\n',
    finalNewline: text.length === 0 || text.charCodeAt(text.length - 1) === 10,
    bom,
  };
}

// For pasted or dropped text: any "\r" before a line break is dropped, and so is a byte order
// mark at the start; indentation beyond one tab more than the parent's means nothing where
// the items will be inserted.
export function readLenient(outline, text) {
  return readRows(outline, startsWithBOM(text) ? text.slice(1) : text, false).rows;
}

function startsWithBOM(text) {
  return text.charCodeAt(0) === 0xfeff;
}

function countLines(text) {
  let count = 0;
  for (let nl = text.indexOf('\n'); nl !== -1; nl = text.indexOf('\n', nl + 1)) count++;
  return text.length > 0 && text.charCodeAt(text.length - 1) !== 10 ? count + 1 : count;
}

// keep: a file, whose odd indentation and line endings are kept (rows.crlf marks the lines
// that ended with "\r\n"). Answers { rows, allCRLF: there are line breaks, each "\r\n" }.
function readRows(outline, text, keep) {
  const count = countLines(text);
  // Row r is line r - 1; slot 0 stands for the holder (see outline/rows.js).
  const starts = new Int32Array(count + 1);
  const ends = new Int32Array(count + 1);
  const parents = new Int32Array(count + 1);
  const branchEnds = new Int32Array(count + 1);
  parents[0] = -1;
  let crlf = null;
  let extraTabs = null;
  // The open branches: their rows and indentation, the holder's (0, -1) at the bottom.
  const stackRows = [0];
  const stackTabs = [-1];
  let sp = 0;
  const length = text.length;
  let pos = 0;
  let bareLineBreaks = 0;
  for (let r = 1; r <= count; r++) {
    const nl = text.indexOf('\n', pos);
    let lineEnd = nl === -1 ? length : nl;
    if (nl > pos && text.charCodeAt(nl - 1) === 13) {
      lineEnd = nl - 1;
      if (keep) (crlf ??= new Uint8Array(count + 1))[r] = 1;
    } else if (nl !== -1) {
      bareLineBreaks++;
    }
    let t = pos;
    while (t < lineEnd && text.charCodeAt(t) === 9) t++;
    const tabs = t - pos;
    while (stackTabs[sp] >= tabs) branchEnds[stackRows[sp--]] = r;
    const extra = tabs - stackTabs[sp] - 1;
    if (keep && extra > 0) (extraTabs ??= new Map()).set(r, extra);
    starts[r] = t;
    ends[r] = lineEnd;
    parents[r] = stackRows[sp];
    sp++;
    stackRows[sp] = r;
    stackTabs[sp] = tabs;
    pos = nl === -1 ? length : nl + 1;
  }
  while (sp >= 0) branchEnds[stackRows[sp--]] = count + 1;
  const rows = new Rows(outline, text, count, starts, ends, parents, branchEnds, crlf, extraTabs);
  return { rows, allCRLF: crlf !== null && bareLineBreaks === 0 };
}
