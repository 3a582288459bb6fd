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
  }

  findTag(name) {
    const tags = this.tags;
    for (let i = 0; i < tags.length; i++) if (tags[i].name === name) return tags[i];
    return undefined;
  }
}

// Scans the tags of `text` from `from` on.
export function findTags(text, from = 0) {
  let tags = NO_TAGS;
  // Where a value was found unterminated: no value after it has its ")" either (a value
  // starts after "(", where no escape can pass over), so a line full of "@t(" is read once.
  let unterminated = Infinity;
  let i = text.indexOf('@', from);
  while (i !== -1) {
    let next = i + 1;
    if (i === 0 || isSpaceCode(text.charCodeAt(i - 1))) {
      const tag = readTagAt(text, i, unterminated);
      if (tag) {
        if (tag.end === tag.start + 1 + tag.name.length && text.charCodeAt(tag.end) === OPEN) {
          unterminated = Math.min(unterminated, tag.end + 1);
        }
        if (tags === NO_TAGS) tags = [];
        tags.push(tag);
        next = tag.end;
      }
    }
    i = text.indexOf('@', next);
  }
  return tags;
}

// The tag that starts with the "@" at `at`, or undefined when none does. No value that
// starts at or after `unterminated` has its ")".
function readTagAt(text, at, unterminated = Infinity) {
  const length = text.length;
  let i = at + 1;
  while (i < length && isNameCode(text.charCodeAt(i))) i++;
  // A name never ends with "." so that "see @today." tags "today".
  let nameEnd = i;
  while (nameEnd > at + 1 && text.charCodeAt(nameEnd - 1) === DOT) nameEnd--;
  if (nameEnd === at + 1) return undefined;
  const name = text.slice(at + 1, nameEnd);
  if (nameEnd === i && i < length && text.charCodeAt(i) === OPEN) {
    const close = i + 1 >= unterminated ? -1 : findValueEnd(text, i + 1);
    if (close !== -1) return new Tag(name, unescapeValue(text.slice(i + 1, close)), at, close + 1);
  }
  return new Tag(name, '', at, nameEnd);
}

// Index of the ")" that ends a value starting at `from`, or -1 when it is unterminated.
function findValueEnd(text, from) {
  for (let i = from; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === CLOSE) return i;
    if (c === BACKSLASH) {
      const n = text.charCodeAt(i + 1);
      if (n === CLOSE || n === BACKSLASH) i++;
    }
  }
  return -1;
}

function unescapeValue(raw) {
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

export function renderTag(name, value) {
  return value === '' ? `@${name}` : `@${name}(${escapeValue(value)})`;
}

export function parseLine(text) {
  const length = text.length;
  const isTask = length >= 2 && text.charCodeAt(0) === 45 && text.charCodeAt(1) === 32;
  const bodyStart = isTask ? 2 : 0;
  const tags = text.indexOf('@', bodyStart) === -1 ? NO_TAGS : findTags(text, bodyStart);

  // The trailing run of tags, with the whitespace around them, is not body.
  let bodyEnd = length;
  if (tags.length > 0) {
    let p = length;
    while (p > bodyStart && isSpaceCode(text.charCodeAt(p - 1))) p--;
    let k = tags.length - 1;
    if (k >= 0 && tags[k].end === p) {
      while (k >= 0 && tags[k].end === p) {
        p = tags[k].start;
        while (p > bodyStart && isSpaceCode(text.charCodeAt(p - 1))) p--;
        k--;
      }
      bodyEnd = p;
    }
  }
  if (!isTask && bodyEnd > 0 && text.charCodeAt(bodyEnd - 1) === COLON) {
    return new LineInfo(PROJECT, 0, bodyEnd - 1, bodyEnd, tags);
  }
  return new LineInfo(isTask ? TASK : NOTE, bodyStart, bodyEnd, bodyEnd, tags);
}

// ---- Edits. Each answers the new line text.

export function withTag(text, info, name, value) {
  const tag = info.findTag(name);
  const rendered = renderTag(name, value);
  if (tag) return text.slice(0, tag.start) + rendered + text.slice(tag.end);
  if (text.length === 0 || isSpaceCode(text.charCodeAt(text.length - 1))) return text + rendered;
  return `${text} ${rendered}`;
}

// Removes every tag of that name with one space beside it, never the space of "- ".
export function withoutTag(text, info, name) {
  const tags = info.tags;
  for (let k = tags.length - 1; k >= 0; k--) {
    const tag = tags[k];
    if (tag.name !== name) continue;
    let { start, end } = tag;
    if (end < text.length && isSpaceCode(text.charCodeAt(end))) end++;
    else if (start > info.bodyStart && isSpaceCode(text.charCodeAt(start - 1))) start--;
    text = text.slice(0, start) + text.slice(end);
  }
  return text;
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
