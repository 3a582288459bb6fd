// Fuzzy matching of a palette query against item titles: the query's characters must all appear
// in the title, in order, ignoring case. A match is scored so that characters at word starts,
// consecutive runs and an early first character rank higher; the caller breaks ties by title
// length. Positions are UTF-16 code units of the title.

// Score points. A word start outweighs a run, which outweighs the gaps between matches.
const FIRST_CHARACTER = 20;
const WORD_START = 16;
const RUN = 12;
const GAP_COST_LIMIT = 4;
const LEAD_COST_LIMIT = 8;

// Answered by matchTitle for a title that does not hold the query.
export const NO_MATCH = -0x40000000;

// Lower case with the same length as the text, so that positions in both agree. The few
// characters whose lower case is longer take its first unit (U+0130 becomes "i"); a final
// sigma folds to the other sigma, so that case does not decide where a word ends.
export function lowerKeepingPositions(text) {
  let lower = text.toLowerCase();
  if (lower.length !== text.length) {
    lower = '';
    for (let i = 0; i < text.length; i++) lower += text[i].toLowerCase()[0];
  }
  return lower.includes('\u03c2') ? lower.replaceAll('\u03c2', '\u03c3') : lower;
}

// Per ASCII code: 1 for a letter or digit, 2 for a capital, 4 for a small letter.
const ASCII = new Uint8Array(128);
for (let code = 48; code <= 57; code++) ASCII[code] = 1;
for (let code = 65; code <= 90; code++) ASCII[code] = 1 | 2;
for (let code = 97; code <= 122; code++) ASCII[code] = 1 | 4;

// A word starts the title (at `start`), follows a character that is no letter or digit, or is
// a capital after a small letter ("camelCase").
export function isWordStart(title, position, start = 0) {
  if (position === start) return true;
  const before = title.charCodeAt(position - 1);
  if (before < 128) {
    const kind = ASCII[before];
    return kind === 0 || ((kind & 4) !== 0 && (ASCII[title.charCodeAt(position)] & 2) !== 0);
  }
  // Outside ASCII: spaces and general punctuation separate words, anything else is a letter.
  return before === 0xa0 || (before >= 0x2000 && before <= 0x206f) || (before >= 0x3000 && before <= 0x3003);
}

// The titles of a palette, one a line in one text (and once more in lower case), so that a
// query scans them with one pattern in the engine's own code: a keystroke then runs script
// code only for the titles that match, which keeps the first keystroke of a palette quick
// while the engine has compiled none of it yet.
export class TitleLines {
  constructor(titles) {
    // A line break inside a title would split it; it can match nothing anyway.
    const lines = titles.map((title) => (title.includes('\n') ? title.replaceAll('\n', ' ') : title));
    this.text = lines.join('\n');
    let lower = lowerKeepingPositions(this.text);
    if (lower.length !== this.text.length) lower = lines.map(lowerKeepingPositions).join('\n');
    this.lower = lower;
    this.starts = new Int32Array(lines.length + 1);
    for (let i = 0, at = 0; i < lines.length; i++) {
      this.starts[i] = at;
      at += lines[i].length + 1;
    }
    this.starts[lines.length] = this.text.length + 1;
  }

  get count() {
    return this.starts.length - 1;
  }

  // The line holding the text position.
  lineAt(position) {
    let low = 0;
    let high = this.starts.length - 2;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= position) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // The lines holding the query's characters in order, in line order. The pattern scans the
  // text in the engine's own code; script code runs once a matching line.
  linesHolding(query) {
    const pattern = query.pattern;
    const starts = this.starts;
    const lower = this.lower;
    let found = new Int32Array(64);
    let count = 0;
    let line = 0;
    pattern.lastIndex = 0;
    for (let match = pattern.exec(lower); match !== null; match = pattern.exec(lower)) {
      // Matches come in order: a short walk when they are close, a search when far apart.
      const index = match.index;
      if (starts[line + 8] <= index) line = this.lineAt(index);
      else while (starts[line + 1] <= index) line++;
      if (count === found.length) {
        const grown = new Int32Array(count * 2);
        grown.set(found);
        found = grown;
      }
      found[count++] = line;
      pattern.lastIndex = starts[line + 1];
    }
    return found.subarray(0, count);
  }

  // The score of the query in the line, or NO_MATCH (see matchTitle); with `positions`, the
  // matched places in the line's title are pushed to it.
  match(query, line, positions) {
    return matchTitle(query, this.lower, this.text, this.starts[line], this.starts[line + 1] - 1, positions);
  }
}

const SPECIAL = /[\\^$.*+?()[\]{}|/-]/g;

// A lowered query, prepared once for many titles.
export class PreparedQuery {
  constructor(query) {
    this.text = lowerKeepingPositions(query);
    this.characters = Array.from({ length: this.text.length }, (_, i) => this.text[i]);
    this.codes = Int32Array.from(this.characters, (c) => c.charCodeAt(0));
    this.latest = new Int32Array(this.text.length);
    // The characters in order, within one line.
    const escaped = this.characters.map((c) => (c === '\n' ? '(?!)' : c.replace(SPECIAL, '\\$&')));
    this.pattern = new RegExp(escaped.join('[^\\n]*?'), 'g');
  }

  get isEmpty() {
    return this.text.length === 0;
  }
}

// The score of the query in the title lower[start, end) (lower is lowerKeepingPositions of
// title, which may hold other text around), or NO_MATCH when the title does not hold the
// query's characters in order. With `positions`, the matched places, counted from start, are
// pushed to it.
//
// Each query character takes, among the places that still leave room for the rest, the one
// right after the previous match when it continues a run, else the first word start, else the
// first place. The latest places that leave room come from one backward pass.
export function matchTitle(query, lower, title, start = 0, end = lower.length, positions = null) {
  const characters = query.characters;
  const codes = query.codes;
  const count = characters.length;
  const latest = query.latest;
  let place = end;
  for (let j = count - 1; j >= 0; j--) {
    if (place === start) return NO_MATCH;
    place = lower.lastIndexOf(characters[j], place - 1);
    if (place < start) return NO_MATCH;
    latest[j] = place;
  }
  let score = 0;
  let previous = start - 1;
  for (let j = 0; j < count; j++) {
    const character = characters[j];
    const limit = latest[j];
    let chosen;
    if (previous >= start && previous < limit && lower.charCodeAt(previous + 1) === codes[j]) {
      chosen = previous + 1;
      score += RUN;
    } else {
      chosen = lower.indexOf(character, previous + 1);
      for (let k = chosen; k >= 0 && k <= limit; k = lower.indexOf(character, k + 1)) {
        if (isWordStart(title, k, start)) {
          chosen = k;
          break;
        }
      }
      score -= Math.min(chosen - previous - 1, previous < start ? LEAD_COST_LIMIT : GAP_COST_LIMIT);
    }
    if (chosen === start) score += FIRST_CHARACTER;
    else if (isWordStart(title, chosen, start)) score += WORD_START;
    if (positions) positions.push(chosen - start);
    previous = chosen;
  }
  return score;
}
