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

function isLetterOrDigit(code) {
  if (code < 128) {
    return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
  }
  // Outside ASCII: spaces and general punctuation separate words, anything else is a letter.
  return !(code === 0xa0 || (code >= 0x2000 && code <= 0x206f) || code === 0x3000 || (code >= 0x3001 && code <= 0x3003));
}

function isUpper(code) {
  return code >= 65 && code <= 90;
}

function isLower(code) {
  return code >= 97 && code <= 122;
}

// A word starts the title, follows a character that is no letter or digit, or is a capital
// after a small letter ("camelCase").
export function isWordStart(title, position) {
  if (position === 0) return true;
  const before = title.charCodeAt(position - 1);
  if (!isLetterOrDigit(before)) return true;
  return isLower(before) && isUpper(title.charCodeAt(position));
}

// A lowered query, prepared once for many titles.
export class PreparedQuery {
  constructor(query) {
    this.text = lowerKeepingPositions(query);
    this.characters = Array.from({ length: this.text.length }, (_, i) => this.text[i]);
    this.latest = new Int32Array(this.text.length);
  }

  get isEmpty() {
    return this.text.length === 0;
  }
}

// The score of the query in a title (`lower` is lowerKeepingPositions(title)), or NO_MATCH when the
// title does not hold the query's characters in order. With `positions`, the matched places are
// pushed to it.
//
// Each query character takes, among the places that still leave room for the rest, the one
// right after the previous match when it continues a run, else the first word start, else the
// first place. The latest places that leave room come from one backward pass.
export function matchTitle(query, lower, title, positions) {
  const characters = query.characters;
  const count = characters.length;
  const latest = query.latest;
  let place = lower.length;
  for (let j = count - 1; j >= 0; j--) {
    if (place === 0) return NO_MATCH;
    place = lower.lastIndexOf(characters[j], place - 1);
    if (place < 0) return NO_MATCH;
    latest[j] = place;
  }
  let score = 0;
  let previous = -1;
  for (let j = 0; j < count; j++) {
    const character = characters[j];
    const limit = latest[j];
    let chosen;
    if (previous >= 0 && previous < limit && lower[previous + 1] === character) {
      chosen = previous + 1;
      score += RUN;
    } else {
      chosen = lower.indexOf(character, previous + 1);
      for (let k = chosen; k >= 0 && k <= limit; k = lower.indexOf(character, k + 1)) {
        if (isWordStart(title, k)) {
          chosen = k;
          break;
        }
      }
      score -= previous < 0 ? Math.min(chosen, LEAD_COST_LIMIT) : Math.min(chosen - previous - 1, GAP_COST_LIMIT);
    }
    if (chosen === 0) score += FIRST_CHARACTER;
    else if (isWordStart(title, chosen)) score += WORD_START;
    if (positions) positions.push(chosen);
    previous = chosen;
  }
  return score;
}
