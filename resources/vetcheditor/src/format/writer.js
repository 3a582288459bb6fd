// Writes items as outline text: each item on its own line after one tab per level.
//
// An item is written one tab deeper than its parent, plus the extra tabs kept from reading
// when they still read back as the same structure: a line may not be deeper than its
// previous sibling's line, or it would read as that sibling's child. A line that ended with
// CRLF in a file of mixed line endings ends with it again.
//
// Lines are appended to one string: concatenation is the cheapest way to build a large
// string in JavaScript engines (they keep the pieces until the string is read). Each line
// costs two appends: the line break before it with its indentation, then its text.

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

// A file read without a final line break is written without one, unless its last line is now
// blank and flush left: reading the text back would not see that line, so it gets its break.
// The byte order mark the file was read with leads it again.
export function writeOutline(outline) {
  const { newline, finalNewline, bom } = outline._format;
  const mark = bom ? '\uFEFF' : '';
  const root = outline.root;
  if (!root._first) return mark;
  const text = writeChildren(root, -1, newline, true, mark, false);
  if (finalNewline) return text + newline;
  const last = root.lastDescendant;
  // The last line has no line break to end with "\r\n".
  const bare = isCRLFLine(last, newline) ? text.slice(0, -1) : text;
  if (last._text === '' && (bare.length === mark.length || bare.endsWith('\n'))) return text + newline;
  return bare;
}

// A line of a mixed LF and CRLF file that ended with CRLF: its "\r" is written after it.
function isCRLFLine(item, newline) {
  return item._crlf && newline === '\n';
}

// The given items with their branches, as lines indented relative to the shallowest of them.
// With branches false only the given items are written. A last line that is blank gets its
// line break, or reading the text back would not see it.
export function writeItems(items, { branches = true, newline = '\n' } = {}) {
  if (items.length === 0) return '';
  const depths = items.map((item) => item.depth);
  const min = Math.min(...depths);
  let text = '';
  items.forEach((item, i) => {
    const level = depths[i] - min;
    text += (i > 0 ? newline : '') + tabs(level) + item._text;
    if (branches) text = writeChildren(item, level, newline, false, text, true);
  });
  return text.length === 0 || text.endsWith('\n') ? text + newline : text;
}

// Appends the lines of the descendants of `parent` to `text`, in document order, each after
// a line break unless it is the first line of all (`started`: a line, blank or not, is
// already written).
function writeChildren(parent, parentLevel, newline, keepReadTabs, text, started) {
  const before = breaksFor(newline);
  const levels = [parentLevel];
  let item = parent._first;
  let depth = 1;
  let isFirst = true;
  while (item) {
    let level = levels[depth - 1] + 1;
    if (keepReadTabs && item._extraTabs > 0) {
      const odd = level + item._extraTabs;
      if (isFirst || odd <= levels[depth]) level = odd;
    }
    const lead = level < before.length ? before[level] : newline + tabs(level);
    text += started ? lead : lead.slice(newline.length);
    started = true;
    text += keepReadTabs && isCRLFLine(item, newline) ? `${item._text}\r` : item._text;
    levels[depth] = level;
    if (item._first) {
      item = item._first;
      depth++;
      isFirst = true;
      continue;
    }
    isFirst = false;
    while (!item._next) {
      item = item._parent;
      depth--;
      if (item === parent) return text;
    }
    item = item._next;
  }
  return text;
}
