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

// The line terminators' search; a line that has none (nearly every line) never looks again.
function stopFinder(text) {
  const n = text.length;
  if (!/[\n\r\u2028\u2029]/.test(text)) return () => n;
  return finder(n, (i) => LINE_TERMINATORS.has(text.charCodeAt(i)));
}

export function boldSpans(text) {
  const spans = [];
  const n = text.length;
  if (text.indexOf('**') === -1) return spans;
  const star = (i) => text.charCodeAt(i) === 42;
  // A closing "**" at e follows a character that is no space.
  const closes = (e) => e > 0 && star(e) && star(e + 1) && !isSpace(text.charCodeAt(e - 1));
  const close = finder(n, closes, nextOf(text, '**'));
  const stop = stopFinder(text);
  // Openings are looked for with indexOf: most lines hold few marks.
  for (let s = text.indexOf('**'); s !== -1 && s + 4 <= n; s = text.indexOf('**', s)) {
    if (isSpace(text.charCodeAt(s + 2))) {
      s++;
      continue;
    }
    let e = close(Math.min(s + 4, n));
    if (e >= n || stop(s + 2) < e) e = closes(s + 3) ? s + 3 : -1;
    if (e < 0) {
      s++;
      continue;
    }
    spans.push({ start: s, end: e + 2 });
    s = e + 2;
  }
  return spans;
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
