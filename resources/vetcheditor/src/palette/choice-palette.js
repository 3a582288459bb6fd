// The script half of every choice palette. The host writes the palette's items (native palette
// items, a group row followed by its entries) and the typed query; the palette answers the rows
// to show, in order, and the row of the best match.
//
// With an empty query every item shows, in the given order, and the top row is the first that
// can be chosen. Otherwise the entries whose title holds the query's characters in order
// (title-match.js) show, ranked by score inside their group (ties: the shorter title, then
// the given order); a group row shows above its matching entries and only when it has some;
// label rows hide. The top row is the best match of all.
//
// The host reads an item's member (the constructor's argument, "title") once, when the items
// are written: a native item costs a call per read, and a keystroke must not read them all.
// For the same reason the matched positions ("titleMatchIndexes") are written to an item when
// the host asks for its row, which it does before it draws the row, rather than to every match
// on every keystroke; the positions written for the query before are cleared.

import { reportError } from '../app/report.js';
import { NO_MATCH, PreparedQuery, TitleLines, matchTitle } from './title-match.js';

const ENTRY = 0;
const LABEL = 1;
const GROUP = 2;
const NO_ROW = -1;
// Written for "no highlight": the host reads an empty list so. (Writing null to a native item
// costs some 50 us a write in the engine's glue, an array 2 us.)
const UNMATCHED = Object.freeze([]);

export class ChoicePalette {
  #member;
  #items = []; // as written
  #entries = []; // the items that are objects, in order
  #lines = new TitleLines([]); // the titles, one a line
  #kinds = new Uint8Array(0);
  #groups = new Int32Array(0); // per entry, the entry of its nearest group row, or -1
  #sections = new Int32Array(0); // per entry, the order of the section it shows in
  #sectionCount = 0;
  #groupEntries = new Int32Array(0);
  #shortness = new Uint8Array(0); // per entry, its title's length up to 127 (ranks ties)
  #choosable = new Int32Array(0); // the entries that can match, in order
  #query = '';
  #prepared = new PreparedQuery('');
  #matched = null; // the entries that matched #query, in order (narrowing the next query)
  #rows = new Int32Array(0); // entry per row
  #top = NO_ROW;
  #written = new Set(); // entries whose titleMatchIndexes were written for the current rows

  constructor(memberName = 'title') {
    this.#member = String(memberName);
  }

  // Filters and ranks made-up titles a few times, so that the engine has compiled this code
  // before the user's first keystroke in a palette. The host calls it once, when idle.
  static warmUp(count = 3000) {
    const words = ['project', 'report', 'review', 'inbox', 'errands', 'garden', 'meeting', 'notes', 'fold', 'tag'];
    const items = [];
    let group = null;
    for (let i = 0; i < count; i++) {
      const isGroup = i % 40 === 0;
      const item = {
        title: `${words[i % words.length]} ${words[(i * 7) % words.length]}${i}`,
        isGroup,
        isSelectable: !isGroup,
        parent: isGroup ? null : group,
        titleMatchIndexes: null,
      };
      if (isGroup) group = item;
      items.push(item);
    }
    const palette = new ChoicePalette('title');
    palette.choicePaletteItems = items;
    for (const query of ['p', 'pr', 'pro', 'r', 'e', 'rev', 'g', '']) {
      palette.filterQuery = query;
      const rows = Math.min(palette.numberOfMatchingChoicePaletteItems, 30);
      for (let row = 0; row < rows; row++) palette.matchingChoicePaletteItemAtIndex(row);
    }
  }

  get choicePaletteItems() {
    return this.#items;
  }

  set choicePaletteItems(items) {
    try {
      this.#clearWritten();
      this.#read(items);
      this.#matched = null;
      this.#filter();
    } catch (error) {
      reportError('ChoicePalette.choicePaletteItems', error);
      this.#read([]);
      this.#filter();
    }
  }

  get filterQuery() {
    return this.#query;
  }

  set filterQuery(query) {
    const text = query == null ? '' : String(query);
    try {
      this.#clearWritten();
      // A query that only adds characters matches among the last query's matches.
      if (!(this.#matched && this.#query !== '' && text.startsWith(this.#query))) this.#matched = null;
      this.#query = text;
      this.#prepared = new PreparedQuery(text);
      this.#filter();
    } catch (error) {
      reportError('ChoicePalette.filterQuery', error);
      this.#rows = new Int32Array(0);
      this.#top = NO_ROW;
      this.#matched = null;
    }
  }

  get topChoicePaletteItemIndex() {
    return this.#top;
  }

  get numberOfMatchingChoicePaletteItems() {
    return this.#rows.length;
  }

  // The item shown in the row, its titleMatchIndexes written for the current query (empty when
  // it shows unmatched). Null for a row that does not exist.
  matchingChoicePaletteItemAtIndex(row) {
    const index = Number(row);
    if (!Number.isInteger(index) || index < 0 || index >= this.#rows.length) return null;
    const entry = this.#rows[index];
    const item = this.#entries[entry];
    if (!this.#written.has(entry)) {
      this.#written.add(entry);
      this.#writeMatchIndexes(item, this.#kinds[entry] === ENTRY ? this.#positions(entry) : UNMATCHED);
    }
    return item;
  }

  #positions(entry) {
    if (this.#query === '') return UNMATCHED;
    const positions = [];
    this.#lines.match(this.#prepared, entry, positions);
    return positions;
  }

  #writeMatchIndexes(item, value) {
    try {
      item.titleMatchIndexes = value;
    } catch (error) {
      reportError('ChoicePalette: writing titleMatchIndexes', error);
    }
  }

  #clearWritten() {
    for (const entry of this.#written) {
      const item = this.#entries[entry];
      if (item) this.#writeMatchIndexes(item, UNMATCHED);
    }
    this.#written.clear();
  }

  #read(items) {
    const list = items == null ? [] : Array.from(items);
    const entries = [];
    for (const item of list) {
      if (item !== null && typeof item === 'object') entries.push(item);
      else reportError('ChoicePalette.choicePaletteItems', new TypeError(`not a palette item: ${String(item)}`));
    }
    const count = entries.length;
    const titles = new Array(count);
    const kinds = new Uint8Array(count);
    const parents = new Int32Array(count);
    let choosable = 0;
    const path = []; // the entries from the top down to the last one, for finding parents
    for (let i = 0; i < count; i++) {
      const item = entries[i];
      const title = item[this.#member];
      titles[i] = typeof title === 'string' ? title : title == null ? '' : String(title);
      kinds[i] = item.isGroup === true ? GROUP : item.isSelectable === false ? LABEL : ENTRY;
      if (kinds[i] === ENTRY) choosable++;
      parents[i] = listedAncestor(item, entries, path);
      path.push(i);
    }
    const groups = new Int32Array(count);
    for (let i = 0; i < count; i++) groups[i] = nearestGroup(i, parents, kinds);
    // Sections: a group's entries show under it, in the order of the group rows; the entries
    // outside any group show where the first of them is.
    const sections = new Int32Array(count).fill(-1);
    let sectionCount = 0;
    let ungrouped = -1;
    for (let i = 0; i < count; i++) {
      if (kinds[i] === GROUP) sections[i] = sectionCount++;
      else if (groups[i] < 0 && ungrouped < 0) ungrouped = sectionCount++;
    }
    for (let i = 0; i < count; i++) {
      if (kinds[i] !== GROUP) sections[i] = groups[i] < 0 ? ungrouped : sections[groups[i]];
    }
    const choosableEntries = new Int32Array(choosable);
    const shortness = new Uint8Array(count);
    let groupCount = 0;
    for (let i = 0; i < count; i++) {
      shortness[i] = Math.min(titles[i].length, 127);
      if (kinds[i] === GROUP) groupCount++;
    }
    const groupEntries = new Int32Array(groupCount);
    for (let i = 0, next = 0; i < count; i++) if (kinds[i] === GROUP) groupEntries[next++] = i;
    for (let i = 0, next = 0; i < count; i++) if (kinds[i] === ENTRY) choosableEntries[next++] = i;

    this.#items = items;
    this.#entries = entries;
    this.#lines = new TitleLines(titles);
    this.#kinds = kinds;
    this.#groups = groups;
    this.#sections = sections;
    this.#sectionCount = sectionCount;
    this.#groupEntries = groupEntries;
    this.#shortness = shortness;
    this.#choosable = choosableEntries;
  }

  #filter() {
    const count = this.#entries.length;
    if (this.#query === '') {
      const rows = new Int32Array(count);
      for (let i = 0; i < count; i++) rows[i] = i;
      this.#rows = rows;
      this.#top = this.#kinds.indexOf(ENTRY);
      this.#matched = null;
      return;
    }
    const query = this.#prepared;
    const lines = this.#lines;
    const kinds = this.#kinds;
    // Few candidates left from the last query are matched one by one; otherwise the pattern
    // finds the titles that hold the query and only those are scored.
    const narrowing = this.#matched !== null && this.#matched.length * 4 < this.#choosable.length;
    const candidates = narrowing ? this.#matched : lines.linesHolding(query);
    const matched = new Int32Array(candidates.length);
    const scores = new Int32Array(candidates.length);
    const { lower, text, starts } = lines;
    let matches = 0;
    for (let c = 0; c < candidates.length; c++) {
      const entry = candidates[c];
      if (kinds[entry] !== ENTRY) continue;
      const score = matchTitle(query, lower, text, starts[entry], starts[entry + 1] - 1, null);
      if (score === NO_MATCH) continue;
      matched[matches] = entry;
      scores[matches] = score;
      matches++;
    }
    this.#matched = matched.subarray(0, matches);
    this.#rank(query, scores.subarray(0, matches));
  }

  // Orders the matches section by section and by score inside each, and puts each shown
  // group's row above its section.
  #rank(query, scores) {
    const matched = this.#matched;
    const count = this.#entries.length;
    const sections = this.#sections;
    const groups = this.#groups;
    const groupEntries = this.#groupEntries;
    const shortness = this.#shortness;
    const perSection = new Int32Array(this.#sectionCount + 1);
    for (let m = 0; m < matched.length; m++) perSection[sections[matched[m]] + 1]++;
    // Which group rows show: those with matches of their own, and the groups around them.
    const shownGroups = [];
    const shown = new Uint8Array(count);
    for (let g = 0; g < groupEntries.length; g++) {
      const i = groupEntries[g];
      if (perSection[sections[i] + 1] === 0) continue;
      for (let group = i; group >= 0 && !shown[group]; group = groups[group]) {
        shown[group] = 1;
        shownGroups.push(group);
      }
    }
    const starts = new Int32Array(this.#sectionCount + 1);
    for (let s = 0, at = 0; s < this.#sectionCount; s++) {
      starts[s] = at;
      at += perSection[s + 1];
    }
    // One number per match sorts it: the section, then the score (higher first), then the
    // shorter title, then the given order. Scores lie in [-lowest, span).
    const lowest = 8 + 4 * query.text.length;
    const span = lowest + 52 * query.text.length + 1;
    const lengths = 128;
    const keys = new Float64Array(matched.length);
    const placed = new Int32Array(this.#sectionCount);
    const scoreOf = new Int32Array(count);
    for (let m = 0; m < matched.length; m++) {
      const entry = matched[m];
      const section = sections[entry];
      const rank = (span - 1 - (scores[m] + lowest)) * lengths + shortness[entry];
      keys[starts[section] + placed[section]++] = rank * count + entry;
      scoreOf[entry] = scores[m];
    }
    for (let s = 0; s < this.#sectionCount; s++) keys.subarray(starts[s], starts[s] + perSection[s + 1]).sort();

    const rows = new Int32Array(matched.length + shownGroups.length);
    let row = 0;
    let top = NO_ROW;
    let best = NO_MATCH;
    const groupRows = shownGroups.sort((a, b) => a - b);
    let nextGroup = 0;
    for (let s = 0; s < this.#sectionCount; s++) {
      while (nextGroup < groupRows.length && sections[groupRows[nextGroup]] <= s) rows[row++] = groupRows[nextGroup++];
      for (let k = starts[s]; k < starts[s] + perSection[s + 1]; k++) {
        const entry = keys[k] % count;
        if (scoreOf[entry] > best) {
          best = scoreOf[entry];
          top = row;
        }
        rows[row++] = entry;
      }
    }
    this.#rows = rows;
    this.#top = top;
  }
}

// The nearest ancestor of the item that is in the list (its index), or -1. The list holds each
// item after its ancestors, so a listed ancestor is on the path of entries leading to the item;
// the path is cut back to it. (Identity lookups in a Map cost far more in the engine.)
function listedAncestor(item, entries, path) {
  let parent = item.parent;
  for (let steps = 0; parent != null && steps < 1000; steps++) {
    for (let k = path.length - 1; k >= 0; k--) {
      if (entries[path[k]] === parent) {
        path.length = k + 1;
        return path[k];
      }
    }
    parent = parent.parent;
  }
  path.length = 0;
  return -1;
}

function nearestGroup(entry, parents, kinds) {
  let steps = 0;
  for (let parent = parents[entry]; parent >= 0 && steps <= parents.length; parent = parents[parent], steps++) {
    if (kinds[parent] === GROUP) return parent;
  }
  return -1;
}
