// Bold ("**…**") and italic ("_…_") markup in a line, found in one pass.
//
// The reading is that of the patterns
//
//   bold    /\*\*(\S(?:.*?\S)?)\*\*/g
//   italic  /(^|[^\p{L}\p{N}_*])_(\S(?:.*?\S)?)_(?![\p{L}\p{N}_])/gu
//
// taken left to right (a span never starts inside the one before), with their choice of
// end: the first closing mark after at least two characters of content, else one right
// after a single character. Run as regular expressions they look for a closing mark to the
// line's end from every opening mark that has none: a long line full of them takes time
// in the square of its length. Here the searches for the next closing mark and the next
// line terminator remember what they found: asked from places further on each time, they
// read every character once, so a line costs time in its length.
//
// Both answer spans { start, end }: start at the first mark character, end after the last.

const LINE_TERMINATORS = new Set([0x0a, 0x0d, 0x2028, 0x2029]);

// JavaScript's \s.
function isSpace(c) {
  return (c >= 0x09 && c <= 0x0d) || c === 0x20 || c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 || c === 0x2029 || c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
}

const WORD = /[\p{L}\p{N}]/u;

// A search for the first place ≥ x where test holds (n when none), for x that mostly grow:
// the last answer serves every x up to it. `next(i)` answers the first place ≥ i where test
// may hold (n when none), for searches that can skip.
function finder(n, test, next = (i) => i) {
  let from = 0;
  let found = -1;
  return (x) => {
    if (x >= from && x <= found) return found;
    let i = next(x);
    while (i < n && !test(i)) i = next(i + 1);
    from = x;
    found = i;
    return i;
  };
}

// The first place ≥ x of the first character of `mark` in text (n when none).
function nextOf(text, mark) {
  const n = text.length;
  return (x) => {
    const at = text.indexOf(mark, x);
    return at === -1 ? n : at;
  };
}

const LINE_TERMINATOR = /[\n\r\u2028\u2029]/;

// The line terminators' search; a line that has none (nearly every line) never looks again.
function stopFinder(text) {
  const n = text.length;
  if (!LINE_TERMINATOR.test(text)) return () => n;
  return finder(n, (i) => LINE_TERMINATORS.has(text.charCodeAt(i)));
}

// Where bold markup can close: a "**" at e after a character that is no space.
function boldClosesAt(text, e) {
  return e > 0 && text.charCodeAt(e) === 42 && text.charCodeAt(e + 1) === 42 && !isSpace(text.charCodeAt(e - 1));
}

// The first place ≥ x where bold closes (n when none).
function boldCloseFrom(text, n, x) {
  let i = text.indexOf('**', x);
  while (i !== -1 && !boldClosesAt(text, i)) i = text.indexOf('**', i + 1);
  return i === -1 ? n : i;
}

export function boldSpans(text) {
  const spans = [];
  if (text.indexOf('**') === -1) return spans;
  const bounds = boldBounds(text, []);
  for (let k = 0; k < bounds.length; k += 2) spans.push({ start: bounds[k], end: bounds[k + 1] });
  return spans;
}

// The same spans as places, each start followed by its end, put in `out` (emptied first): a
// toggle over every line of a large outline reads the bold of each without an object per span.
// The search for closing marks is the finder above written out: closures made per line were
// most of what such a command cost, and of what it left to collect.
export function boldBounds(text, out) {
  out.length = 0;
  const n = text.length;
  let s = text.indexOf('**');
  if (s === -1) return out;
  const stop = LINE_TERMINATOR.test(text) ? stopFinder(text) : null;
  let closeFrom = 0; // the last search for a closing mark: where it started, and what it found
  let closeFound = -1;
  // Openings are looked for with indexOf: most lines hold few marks.
  for (; s !== -1 && s + 4 <= n; s = text.indexOf('**', s)) {
    if (isSpace(text.charCodeAt(s + 2))) {
      s++;
      continue;
    }
    const x = Math.min(s + 4, n);
    if (!(x >= closeFrom && x <= closeFound)) {
      closeFound = boldCloseFrom(text, n, x);
      closeFrom = x;
    }
    let e = closeFound;
    if (e >= n || (stop !== null && stop(s + 2) < e)) e = boldClosesAt(text, s + 3) ? s + 3 : -1;
    if (e < 0) {
      s++;
      continue;
    }
    out.push(s, e + 2);
    s = e + 2;
  }
  return out;
}

export function italicSpans(text) {
  const spans = [];
  const n = text.length;
  if (text.indexOf('_') === -1) return spans;
  const under = (i) => text.charCodeAt(i) === 95;
  const codePointLength = (i) => (text.codePointAt(i) > 0xffff ? 2 : 1);
  // A closing "_" at e follows a character that is no space and comes before none that is a
  // letter, a digit or "_".
  const closes = (e) => {
    if (e === 0 || !under(e) || isSpace(text.charCodeAt(e - 1))) return false;
    if (e + 1 >= n) return true;
    const after = String.fromCodePoint(text.codePointAt(e + 1));
    return after !== '_' && !WORD.test(after);
  };
  const close = finder(n, closes, nextOf(text, '_'));
  const stop = stopFinder(text);
  let m = 0;
  while (m < n) {
    // The opening "_": at the line start, or after a character that is not a letter, a
    // digit, "_" or "*".
    let u = -1;
    if (m === 0 && under(0)) u = 0;
    else {
      const ch = String.fromCodePoint(text.codePointAt(m));
      if (ch !== '_' && ch !== '*' && !WORD.test(ch) && under(m + ch.length)) u = m + ch.length;
    }
    let e = -1;
    if (u >= 0 && u + 1 < n && !isSpace(text.charCodeAt(u + 1))) {
      const first = u + 1 + codePointLength(u + 1); // after the content's first character
      e = first + 1 <= n ? close(first + 1) : n;
      if (e >= n || stop(u + 1) < e) e = first < n && closes(first) ? first : -1;
    }
    if (e < 0) {
      m += codePointLength(m);
      continue;
    }
    spans.push({ start: u, end: e + 1 });
    m = e + 1;
  }
  return spans;
}
