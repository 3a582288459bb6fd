// The syntax of one outline line (its text after the indentation tabs).
//
//   "- " at the start                     task
//   ":" at the end, before trailing tags  project
//   anything else (blank lines too)       note
//
// Tags are "@name" or "@name(value)" starting after whitespace or at the line start.
// Inside a value "\)" stands for ")" and "\\" for "\"; any other backslash is literal.
// The item's attributes are read from its text every time, so they can never drift apart.

export const TASK = 'task';
export const PROJECT = 'project';
export const NOTE = 'note';
export const TYPES = [PROJECT, TASK, NOTE];

const AT = 64;
const OPEN = 40;
const CLOSE = 41;
const BACKSLASH = 92;
const COLON = 58;
const DOT = 46;

export function isSpaceCode(c) {
  if (c === 32 || c === 9) return true;
  if (c < 0xa0) return false;
  return c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 ||
    c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
}

// Letters, digits, "_", "-", "." and any non-ASCII character that is not a space.
function isNameCode(c) {
  if (c >= 97 && c <= 122) return true; // a-z
  if (c >= 65 && c <= 90) return true; // A-Z
  if (c >= 48 && c <= 57) return true; // 0-9
  if (c === 95 || c === 45 || c === DOT) return true; // _ - .
  return c > 127 && !isSpaceCode(c);
}

// Whether `name` can be written as a tag name and read back as the same name.
export function isValidTagName(name) {
  if (typeof name !== 'string' || name.length === 0) return false;
  for (let i = 0; i < name.length; i++) if (!isNameCode(name.charCodeAt(i))) return false;
  return name.charCodeAt(name.length - 1) !== DOT;
}

// One tag of a line: [start, end) is "@name" or "@name(value)" in the line text.
export class Tag {
  constructor(name, value, start, end) {
    this.name = name;
    this.value = value;
    this.start = start;
    this.end = end;
  }
}

const NO_TAGS = Object.freeze([]);

// What a line says: type, where the body lies and its tags.
//   body        text.slice(bodyStart, bodyEnd): without "- ", the project ":" and trailing tags
//   tailStart   bodyEnd, or bodyEnd + 1 for a project (after its ":")
export class LineInfo {
  constructor(type, bodyStart, bodyEnd, tailStart, tags) {
    this.type = type;
    this.bodyStart = bodyStart;
    this.bodyEnd = bodyEnd;
    this.tailStart = tailStart;
    this.tags = tags;
    this.queryText = undefined; // the text as item paths see it, once they ask
    this.styleKey = undefined; // the type and tags as the editor's style records key them, once asked
  }

  findTag(name) {
    const tags = this.tags;
    for (let i = 0; i < tags.length; i++) if (tags[i].name === name) return tags[i];
    return undefined;
  }
}

// ---- Scanning
//
// A line is text[from, to) of a larger string: lines of a file that are not items yet are
// read where they lie in the file's text, so every offset here is an offset in `text`. A scan
// leaves what it found in the scratch below (one line at a time), so asking for a line's type
// or for one of its tags allocates nothing.

export const PROJECT_CODE = 1;
export const TASK_CODE = 2;
export const NOTE_CODE = 3;
const TYPE_BY_CODE = [undefined, PROJECT, TASK, NOTE];

let tagCount = 0;
let tagStarts = new Int32Array(16);
let tagEnds = new Int32Array(16);
let nameEnds = new Int32Array(16);
let valueStarts = new Int32Array(16); // -1: a tag without a value
let valueEnds = new Int32Array(16);
let bodyStartFound = 0;
let bodyEndFound = 0;
let tailStartFound = 0;

function grow(array) {
  const larger = new Int32Array(array.length * 2);
  larger.set(array);
  return larger;
}

function pushTag(start, end, nameEnd, valueStart, valueEnd) {
  if (tagCount === tagStarts.length) {
    tagStarts = grow(tagStarts);
    tagEnds = grow(tagEnds);
    nameEnds = grow(nameEnds);
    valueStarts = grow(valueStarts);
    valueEnds = grow(valueEnds);
  }
  tagStarts[tagCount] = start;
  tagEnds[tagCount] = end;
  nameEnds[tagCount] = nameEnd;
  valueStarts[tagCount] = valueStart;
  valueEnds[tagCount] = valueEnd;
  tagCount++;
}

// The tag that starts with the "@" at `at`, pushed to the scratch; answers its end, or -1
// when none starts there. No value that starts at or after `unterminated` has its ")".
function scanTag(text, at, to, unterminated) {
  let i = at + 1;
  while (i < to && isNameCode(text.charCodeAt(i))) i++;
  // A name never ends with "." so that "see @today." tags "today".
  let nameEnd = i;
  while (nameEnd > at + 1 && text.charCodeAt(nameEnd - 1) === DOT) nameEnd--;
  if (nameEnd === at + 1) return -1;
  if (nameEnd === i && i < to && text.charCodeAt(i) === OPEN) {
    const close = i + 1 >= unterminated ? -1 : findValueEnd(text, i + 1, to);
    if (close !== -1) {
      pushTag(at, close + 1, nameEnd, i + 1, close);
      return close + 1;
    }
  }
  pushTag(at, nameEnd, nameEnd, -1, -1);
  return nameEnd;
}

// Index of the ")" that ends a value starting at `from`, or -1 when it is unterminated.
function findValueEnd(text, from, to) {
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    if (c === CLOSE) return i;
    if (c === BACKSLASH && i + 1 < to) {
      const n = text.charCodeAt(i + 1);
      if (n === CLOSE || n === BACKSLASH) i++;
    }
  }
  return -1;
}

// Scans the line text[from, to) into the scratch and answers its type code. Tags are "@name"
// or "@name(value)" starting at the line start or after whitespace. `firstAt`, when the
// caller knows it, is the first "@" at or after `from` (-1 or anything at or after `to`:
// none); else it is looked for.
export function scanLine(text, from, to, firstAt) {
  const isTask = to - from >= 2 && text.charCodeAt(from) === 45 && text.charCodeAt(from + 1) === 32;
  const bodyStart = isTask ? from + 2 : from;
  tagCount = 0;
  // Where a value was found unterminated: no value after it has its ")" either (a value
  // starts after "(", where no escape can pass over), so a line full of "@t(" is read once.
  let unterminated = to;
  let at = firstAt === undefined ? text.indexOf('@', bodyStart) : firstAt;
  while (at !== -1 && at < to) {
    let next = at + 1;
    if (at === from || isSpaceCode(text.charCodeAt(at - 1))) {
      const end = scanTag(text, at, to, unterminated);
      if (end !== -1) {
        next = end;
        const k = tagCount - 1;
        if (valueStarts[k] === -1 && end < to && text.charCodeAt(end) === OPEN) unterminated = Math.min(unterminated, end + 1);
      }
    }
    at = next < to ? text.indexOf('@', next) : -1;
  }
  // The trailing run of tags, with the whitespace around them, is not body.
  let bodyEnd = to;
  if (tagCount > 0) {
    let p = to;
    while (p > bodyStart && isSpaceCode(text.charCodeAt(p - 1))) p--;
    let k = tagCount - 1;
    if (tagEnds[k] === p) {
      while (k >= 0 && tagEnds[k] === p) {
        p = tagStarts[k];
        while (p > bodyStart && isSpaceCode(text.charCodeAt(p - 1))) p--;
        k--;
      }
      bodyEnd = p;
    }
  }
  if (!isTask && bodyEnd > from && text.charCodeAt(bodyEnd - 1) === COLON) {
    bodyStartFound = from;
    bodyEndFound = bodyEnd - 1;
    tailStartFound = bodyEnd;
    return PROJECT_CODE;
  }
  bodyStartFound = bodyStart;
  bodyEndFound = bodyEnd;
  tailStartFound = bodyEnd;
  return isTask ? TASK_CODE : NOTE_CODE;
}

// Where the body of the line text[from, to) starts: after a task's "- " (as scanLine finds it,
// which reads it in place: the first calls of a fresh process run uncompiled).
function bodyStartIn(text, from, to) {
  return to - from >= 2 && text.charCodeAt(from) === 45 && text.charCodeAt(from + 1) === 32 ? from + 2 : from;
}

// Of the line scanLine scanned last (in `text`): the first tag `name` (a number for the two
// below), or -1 when it has none.
export function scannedTag(text, name) {
  for (let k = 0; k < tagCount; k++) {
    const start = tagStarts[k] + 1;
    if (nameEnds[k] - start === name.length && holdsAt(text, name, start)) return k;
  }
  return -1;
}

// The tag `name` of the line text[from, to) as scanLine and scannedTag find it, given the first
// "@name" of the line at `at`: its number in the scratch, or -1. When a tag can start there
// and no value holds it, it is the first tag of that name (one before would hold "@name"
// before `at`): only that tag is read, into the scratch's first place (a query reading one tag
// of many lines scans a tag, not the whole line).
export function scanLineForTag(text, from, to, at, name) {
  if ((at === from || isSpaceCode(text.charCodeAt(at - 1))) && outsideValues(text, from, at)) {
    tagCount = 0;
    if (scanTag(text, at, to, to) !== -1 && scannedTag(text, name) === 0) return 0;
  }
  scanLine(text, from, to);
  return scannedTag(text, name);
}

// Whether no value of a tag in text[from, at) can reach `at`: the last parenthesis before it is
// a ")" that ends any value open there (one without a backslash before it, which no escape
// takes), or there is none. A "(" last, or a ")" after a backslash, may leave a value open:
// then the caller scans the line.
function outsideValues(text, from, at) {
  for (let i = at - 1; i >= from; i--) {
    const c = text.charCodeAt(i);
    if (c === CLOSE) return i === from || text.charCodeAt(i - 1) !== BACKSLASH;
    if (c === OPEN) return false;
  }
  return true;
}

// The first tag `name` of a whole line, as LineInfo#findTag finds it, but in the scratch: its
// number there, or -1. A line without "@name" in it (most lines a command over many asks) is
// not scanned.
function tagIndexIn(text, name) {
  const at = firstAtOf(text, name);
  return at === -1 ? -1 : scanLineForTag(text, 0, text.length, at, name);
}

// The first "@name" of a line (as a prefix of anything), or -1.
function firstAtOf(text, name) {
  let at = text.indexOf('@');
  while (at !== -1 && !holdsAt(text, name, at + 1)) at = text.indexOf('@', at + 1);
  return at;
}

// text.startsWith(part, at), for the short names and values of tags: a loop the engine
// compiles in place costs less than the call.
export function holdsAt(text, part, at) {
  const n = part.length;
  if (at + n > text.length) return false;
  for (let i = 0; i < n; i++) if (text.charCodeAt(at + i) !== part.charCodeAt(i)) return false;
  return true;
}

// The value of the first tag `name` of a whole line ("" for a tag without one), or undefined
// when it has none: LineInfo#findTag(name)?.value, with no LineInfo made.
export function tagValueIn(text, name) {
  const k = tagIndexIn(text, name);
  if (k === -1) return undefined;
  return valueStarts[k] < 0 ? '' : unescapeValue(text.slice(valueStarts[k], valueEnds[k]));
}

// Whether a mark of markup ("**" or "_": no space, "@", parenthesis, backslash, colon or "-")
// put into `text` at `first` and at `second` leaves the line's type and its tags as scanLine
// finds them: both places lie after a task's "- " and before the first "@" and the white space
// before it (or the line's end), or at that place when the character before it is not a
// project's colon. Tags start at an "@" after white space, past both marks; the text before
// the trailing tags keeps its last character, so a project stays one.
export function marksKeepTypeAndTags(text, first, second) {
  const start = bodyStartIn(text, 0, text.length);
  let limit = text.indexOf('@');
  if (limit === -1) limit = text.length;
  else while (limit > 0 && isSpaceCode(text.charCodeAt(limit - 1))) limit--;
  const endOK = limit > start && text.charCodeAt(limit - 1) !== COLON;
  return first >= start && second >= first && (second < limit || (second === limit && endOK));
}

// Whether `text` is a line after which " @name" (appendedTagName) adds the tag `name` and
// leaves its type and its other tags as they were: it has a last character, no white space
// (white space before " @name" would become part of the trailing tags, and a project's colon
// before it would come to end the body), and it is not "-" (which " @name" would make a task's
// "- "). A value cannot hold the new tag: an unterminated value stays so, as no ")" comes.
export function endsForTag(text) {
  const n = text.length;
  return n > 0 && !isSpaceCode(text.charCodeAt(n - 1)) && !(n === 1 && text.charCodeAt(0) === 45);
}

// The name of the tag that `inserted`, " @name", puts at the end of a line (see endsForTag), or
// null when it is anything else. A command over many lines puts in one string: the last one
// asked is remembered.
let lastAppended = null;
let lastAppendedName = null;
export function appendedTagName(inserted) {
  if (inserted === lastAppended) return lastAppendedName;
  let name = null;
  if (inserted.length > 2 && inserted.charCodeAt(0) === 32 && inserted.charCodeAt(1) === AT) {
    name = inserted.slice(2);
    if (!isValidTagName(name)) name = null;
  }
  lastAppended = inserted;
  lastAppendedName = name;
  return name;
}

// The name of the tag that `removed`, " @name" taken from the end of a line, took out of it,
// where the line left, `text`, ends for a tag (endsForTag) and holds no other "@name": the
// line's type and its other tags stay as they were. Null for anything else.
let lastCut = null;
let lastCutTag = null; // its "@name"
export function cutTagName(text, removed) {
  const name = appendedTagName(removed);
  if (name === null || !endsForTag(text)) return null;
  if (removed !== lastCut) {
    lastCut = removed;
    lastCutTag = removed.slice(1);
  }
  return text.includes(lastCutTag) ? null : name;
}

// The tags of the line scanLine scanned last: how many, and where the name of the k-th lies
// (text[scannedNameStart(k), scannedNameEnd(k))).
export function scannedTagCount() {
  return tagCount;
}

// Where the body of the line scanned last lies, and its k-th tag ("@name" or "@name(value)").
export function scannedBodyStart() {
  return bodyStartFound;
}

export function scannedBodyEnd() {
  return bodyEndFound;
}

export function scannedTagStart(k) {
  return tagStarts[k];
}

export function scannedTagEnd(k) {
  return tagEnds[k];
}

export function scannedNameStart(k) {
  return tagStarts[k] + 1;
}

export function scannedNameEnd(k) {
  return nameEnds[k];
}

// Where a scanned tag's value lies, escaped as in the text (an empty range when it has none).
export function scannedValueStart(k) {
  return valueStarts[k] < 0 ? 0 : valueStarts[k];
}

export function scannedValueEnd(k) {
  return valueStarts[k] < 0 ? 0 : valueEnds[k];
}

// The line's text as queries see it (see scanLine): the body without tags, trimmed. Tags
// inside it go with one space beside them, so "call @bob today" reads "call today".
export function queryTextIn(text, from, to, firstAt) {
  scanLine(text, from, to, firstAt);
  let end = bodyEndFound;
  let out = '';
  let at = bodyStartFound;
  for (let k = 0; k < tagCount; k++) {
    if (tagStarts[k] < at || tagEnds[k] > end) continue;
    let tagEnd = tagEnds[k];
    if (tagEnd < end && /\s/.test(text[tagEnd])) tagEnd++;
    out += text.slice(at, tagStarts[k]);
    at = tagEnd;
  }
  if (out !== '') return (out + text.slice(at, end)).trim();
  // One stretch of the line (most lines): trimmed by its ends, then sliced once.
  while (at < end && isTrimmedCode(text.charCodeAt(at))) at++;
  while (end > at && isTrimmedCode(text.charCodeAt(end - 1))) end--;
  return text.slice(at, end);
}

// What String.prototype.trim takes off the ends: spaces and line terminators.
function isTrimmedCode(c) {
  return (c >= 10 && c <= 13) || isSpaceCode(c);
}

export function typeOfCode(code) {
  return TYPE_BY_CODE[code];
}

export function unescapeValue(raw) {
  if (raw.indexOf('\\') === -1) return raw;
  return raw.replace(/\\([\\)])/g, '$1');
}

// Escapes a value so that reading it back gives it unchanged. A backslash is doubled only
// where it would otherwise be read as an escape: before ")" or "\", or at the end.
export function escapeValue(value) {
  if (value.indexOf(')') === -1 && value.indexOf('\\') === -1) return value;
  let out = '';
  for (let i = 0; i < value.length; i++) {
    const ch = value[i];
    if (ch === ')') out += '\\)';
    else if (ch === '\\') {
      const n = value[i + 1];
      out += n === undefined || n === ')' || n === '\\' ? '\\\\' : '\\';
    } else out += ch;
  }
  return out;
}

// A tag without a value is rendered once per name in a row: a command tags many lines alike.
let bareName = '';
let bareTag = '@';
export function renderTag(name, value) {
  if (value !== '') return `@${name}(${escapeValue(value)})`;
  if (name !== bareName) {
    bareName = name;
    bareTag = `@${name}`;
  }
  return bareTag;
}

export function parseLine(text) {
  const type = TYPE_BY_CODE[scanLine(text, 0, text.length)];
  let tags = NO_TAGS;
  if (tagCount > 0) {
    tags = new Array(tagCount);
    for (let k = 0; k < tagCount; k++) tags[k] = new Tag(scannedTagName(text, k), scannedTagValue(text, k), tagStarts[k], tagEnds[k]);
  }
  return new LineInfo(type, bodyStartFound, bodyEndFound, tailStartFound, tags);
}

// The name and the value of the k-th tag of the line scanLine scanned last (`text`), as
// parseLine gives them: strings shared with the other lines that hold them.
export function scannedTagName(text, k) {
  return sharedSlice(sharedNames, text, tagStarts[k] + 1, nameEnds[k]);
}

export function scannedTagValue(text, k) {
  return valueStarts[k] < 0 ? '' : unescapeValue(sharedSlice(sharedValues, text, valueStarts[k], valueEnds[k]));
}

// The names and short values of the tags parsed, one string for each that recurs: a large
// outline repeats a few ("due", "done", a date) on line after line. Sliced from each line, they
// would be strings of their own, each made whole and hashed anew when first compared or looked
// up (the style records' keys look up every line's tags: with the tags shared, and those keys,
// the first records of the deepest lines of an outline nested 100,000 deep take half the time).
// A cache is direct-mapped by a hash of the characters, and keeps copies: a line of a document
// read is a slice of the whole document's text, which a slice of the line would keep alive
// after the document closed.
const SHARED_SLOTS = 512; // a power of two
const SHARED_LENGTH = 32; // longer values are sliced: they seldom recur
const sharedNames = new Array(SHARED_SLOTS).fill('');
const sharedValues = new Array(SHARED_SLOTS).fill('');
const sharedCodes = [];

function sharedSlice(cache, text, from, to) {
  const length = to - from;
  if (length > SHARED_LENGTH) return text.slice(from, to);
  let hash = length;
  for (let i = from; i < to; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  const slot = (hash ^ (hash >>> 9)) & (SHARED_SLOTS - 1);
  const kept = cache[slot];
  if (kept.length === length && text.startsWith(kept, from)) return kept;
  // Made from its character codes: a string of its own, no slice of `text`.
  sharedCodes.length = length;
  for (let i = 0; i < length; i++) sharedCodes[i] = text.charCodeAt(from + i);
  const copy = String.fromCharCode.apply(null, sharedCodes);
  cache[slot] = copy;
  return copy;
}

// ---- Edits. Each answers the new line text.

// Where the last withTag or withoutTag made its first change: the new text's characters before
// it are the old text's. Read right after the call.
let editStart = 0;
export function lastEditStart() {
  return editStart;
}

// `info`: the line's LineInfo, or null to read the tag from the line without making one.
export function withTag(text, info, name, value) {
  let start = -1;
  let end = -1;
  if (info) {
    const tag = info.findTag(name);
    if (tag) ({ start, end } = tag);
  } else {
    const k = tagIndexIn(text, name);
    if (k !== -1) {
      start = tagStarts[k];
      end = tagEnds[k];
    }
  }
  const rendered = renderTag(name, value);
  if (start !== -1) {
    editStart = start;
    return text.slice(0, start) + rendered + text.slice(end);
  }
  editStart = text.length;
  if (text.length === 0 || isSpaceCode(text.charCodeAt(text.length - 1))) return text + rendered;
  return `${text} ${rendered}`;
}

// Removes every tag of that name with one space beside it, never the space of "- ". Without
// `info` the line is read into the scratch (when it has "@name" at all), and no LineInfo made.
export function withoutTag(text, info, name) {
  editStart = text.length;
  if (info) {
    const tags = info.tags;
    for (let k = tags.length - 1; k >= 0; k--) {
      const tag = tags[k];
      if (tag.name === name) text = withoutRange(text, tag.start, tag.end, info.bodyStart);
    }
    return text;
  }
  const line = text;
  const at = firstAtOf(line, name);
  if (at === -1) return text;
  // The line's first "@name" ends it, as a tag (done toggled off): the only one, and no other
  // tag need be read.
  if (at + 1 + name.length === line.length && (at === 0 || isSpaceCode(line.charCodeAt(at - 1))) && outsideValues(line, 0, at)) {
    return withoutRange(text, at, line.length, bodyStartIn(line, 0, line.length));
  }
  scanLine(line, 0, line.length);
  for (let k = tagCount - 1; k >= 0; k--) {
    const start = tagStarts[k] + 1;
    if (nameEnds[k] - start === name.length && holdsAt(line, name, start)) {
      text = withoutRange(text, tagStarts[k], tagEnds[k], bodyStartFound);
    }
  }
  return text;
}

// text without [start, end) and one space beside it: the one after, else the one before
// unless that is the space of "- " (before bodyStart). Ranges go last first, so the last one
// starts the edit.
function withoutRange(text, start, end, bodyStart) {
  if (end < text.length && isSpaceCode(text.charCodeAt(end))) end++;
  else if (start > bodyStart && isSpaceCode(text.charCodeAt(start - 1))) start--;
  editStart = start;
  return text.slice(0, start) + text.slice(end);
}

export function withBody(text, info, body) {
  return text.slice(0, info.bodyStart) + body + text.slice(info.bodyEnd);
}

// The line without its type syntax: "- " and the project ":" go, tags stay.
export function plainTextOf(text, info) {
  if (info.type === PROJECT) return text.slice(0, info.bodyEnd) + text.slice(info.tailStart);
  return info.bodyStart === 0 ? text : text.slice(info.bodyStart);
}

export function withType(text, info, type) {
  if (info.type === type || !TYPES.includes(type)) return text;
  // Drop the old syntax first.
  let plain = plainTextOf(text, info);
  let plainInfo = parseLine(plain);
  if (type === TASK) return `- ${plain}`;
  if (type === NOTE) {
    // A remaining final ":" would still read as a project.
    if (plainInfo.type === PROJECT) plain = plainTextOf(plain, plainInfo);
    return plain;
  }
  // Project: ":" after the body.
  if (plainInfo.type === TASK) {
    // "- " that was body text of a note cannot stay in front of a project.
    plain = plain.slice(2);
    plainInfo = parseLine(plain);
  }
  if (plainInfo.type === PROJECT) return plain;
  return `${plain.slice(0, plainInfo.bodyEnd)}:${plain.slice(plainInfo.bodyEnd)}`;
}
