// The "ItemPath" export and the query evaluation behind outline.evaluateItemPath.

import { parseItemPath } from './parser.js';
import { Snapshot } from './snapshot.js';
import { makeEnvironment, compilePredicate, compileRefiner, QueryTooSlowError } from './predicate.js';
import { evaluateQuery } from './steps.js';
import { Outline, setItemPathEvaluator } from '../outline/outline.js';

// Filters evaluate the same few queries over and over: keep their syntax trees.
const parsedQueries = new Map();
const PARSED_QUERY_LIMIT = 64;

// How many tags' columns ItemPath.readAhead reads at most.
const LIKELY_TAGS = 6;

function parseCached(text) {
  let result = parsedQueries.get(text);
  if (!result) {
    if (parsedQueries.size >= PARSED_QUERY_LIMIT) parsedQueries.clear();
    result = parseItemPath(text);
    parsedQueries.set(text, result);
  }
  return result;
}

// The last snapshot of each outline. It stays valid while outline.structureVersion (a
// count the outline raises with every insertion and removal) stays the same; without one
// every evaluation takes a new snapshot, in the arrays of the last.
const snapshots = new WeakMap();

function snapshotOf(outline) {
  const { root, structureVersion: version } = outline;
  const last = snapshots.get(outline);
  if (last && last.root === root && typeof version === 'number' && last.version === version) return last.snapshot;
  const snapshot = new Snapshot(root, last?.snapshot);
  snapshots.set(outline, { root, version, snapshot });
  return snapshot;
}

// The names of the tags a parsed query reads, each once (the tree walked without recursion: a
// query can chain thousands of steps).
function tagNamesOf(query) {
  const names = [];
  const work = [query];
  while (work.length > 0) {
    const node = work.pop();
    if (node === null || typeof node !== 'object') continue;
    const tag = node.attribute?.tag;
    if (typeof tag === 'string' && !names.includes(tag)) names.push(tag);
    for (const key in node) work.push(node[key]);
  }
  return names;
}

function failed(offset, message) {
  const items = [];
  items.error = { location: { start: { offset } }, message };
  return items;
}

// The last answers, per outline, of queries for the items whose text contains a word (the
// search field's), oldest first. Only those run from the same item on the same outline with
// nothing changed since count. A query for a word asked again (typed back with Backspace, or
// picked again) is answered with its answer; one for a longer word that holds an asked one
// (typing on) selects among that answer's items only, the fewest there are. Callers read the
// positions of an answer and do not write them.
const wordSearches = new WeakMap();
// The answers kept per outline: at most this many, and at most a position per item in all (4
// MB at a million items).
const WORD_SEARCHES = 8;

// The word of a query "word" (any items below the start whose text contains it, ignoring
// case), or null for any other query.
function searchedWord(query) {
  if (query.kind !== 'path' || query.absolute || query.steps.length !== 1) return null;
  const [step] = query.steps;
  const p = step.predicate;
  if (step.separator !== '//' || step.axis !== 'child' || step.filters.length > 0 || p?.kind !== 'compare') return null;
  if (p.attribute?.builtin !== 'text' || p.relation !== 'contains' || Object.keys(p.modifiers).length > 0) return null;
  return typeof p.value === 'string' ? p.value.toLowerCase() : null;
}

// The positions of a sorted list for which the predicate holds, tested in one loop (a refiner,
// predicate.js) rather than through a test per position. The list stays as it is: the answer
// is a list of its own, as long as it (a search narrowed at every keystroke takes no more
// fresh memory than its answers).
function narrowed(positions, predicate, snapshot, env) {
  const n = positions.length;
  const refine = n === 0 ? null : compileRefiner(predicate, env);
  if (refine === null) return positions.filter(compilePredicate(predicate, env));
  const marks = snapshot.marks();
  for (let k = 0; k < n; k++) marks[positions[k]] = 1;
  refine(positions[0], positions[n - 1] + 1, marks);
  let count = 0;
  for (let k = 0; k < n; k++) if (marks[positions[k]] === 1) count++;
  const answer = new Int32Array(count);
  for (let k = 0, c = 0; c < count; k++) {
    const p = positions[k];
    if (marks[p] === 1) answer[c++] = p;
  }
  snapshot.releaseMarks(marks);
  return answer;
}

function evaluateSearch(outline, query, snapshot, start, env) {
  const word = searchedWord(query);
  if (word === null) return evaluateQuery(query, snapshot, start, env);
  const version = outline.version;
  const kept = (wordSearches.get(outline) ?? []).filter((s) => s.snapshot === snapshot && s.version === version && s.start === start);
  const asked = kept.findIndex((s) => s.word === word);
  let answer;
  if (asked >= 0) [answer] = kept.splice(asked, 1);
  else {
    let base = null;
    for (const s of kept) if (word.includes(s.word) && (base === null || s.positions.length < base.positions.length)) base = s;
    const positions = base === null ? evaluateQuery(query, snapshot, start, env) : narrowed(base.positions, query.steps[0].predicate, snapshot, env);
    answer = { snapshot, version, start, word, positions };
  }
  kept.push(answer);
  let held = 0;
  for (const s of kept) held += s.positions.length;
  while (kept.length > WORD_SEARCHES || (kept.length > 1 && held > snapshot.size)) held -= kept.shift().positions.length;
  wordSearches.set(outline, kept);
  return answer.positions;
}

// The query's answer as positions in the snapshot it ran on: { positions, snapshot, error }
// (error as below; the snapshot only when there was one to run on, or always with `always`).
function run(outline, pathText, contextItem, options, always) {
  let snapshot = always ? snapshotOf(outline) : undefined;
  const fail = (offset, message) => ({ positions: [], snapshot, error: failed(offset, message).error });
  try {
    const text = typeof pathText === 'string' ? pathText : String(pathText ?? '');
    const { query, error } = parseCached(text);
    if (error) return fail(error.location.start.offset, error.message);
    if (!query) return { positions: [], snapshot, error: undefined };
    snapshot ??= snapshotOf(outline);
    // The tags the query names are read from the text together, before the terms ask for them.
    if (snapshot.rows !== null) snapshot.rows.readTagColumns(query.tagNames ??= tagNamesOf(query));
    const start = contextItem == null || contextItem === outline.root ? 0 : snapshot.indexOf(contextItem);
    if (start < 0) return fail(0, 'The context item is not in this outline');
    const now = options?.now instanceof Date ? options.now : new Date();
    const clock = typeof options?.clock === 'function' ? options.clock : undefined;
    return { positions: evaluateSearch(outline, query, snapshot, start, makeEnvironment(snapshot, now, clock)), snapshot, error: undefined };
  } catch (e) {
    if (e instanceof QueryTooSlowError) return fail(0, e.message);
    return fail(0, `The query could not be evaluated: ${e?.message ?? e}`);
  }
}

// The items of `outline` that the query selects, in document order and each once.
// The query runs from `contextItem` (default: the root): "/" starts at its children
// and a path without a leading slash searches its whole branch. An empty query
// selects nothing. A malformed query, or a context item from elsewhere, answers an
// empty array whose `error` property holds { location: { start: { offset } }, message }.
// options.now (a Date) is the reference time of relative dates such as "today".
export function evaluateItemPath(outline, pathText, contextItem, options) {
  const { positions, snapshot, error } = run(outline, pathText, contextItem, options, false);
  if (error) {
    const items = [];
    items.error = error;
    return items;
  }
  const items = new Array(positions.length);
  for (let k = 0; k < positions.length; k++) items[k] = snapshot.item(positions[k]);
  return items;
}

// The same answer as positions in the snapshot the query ran on, for a caller that keeps
// what it needs of the snapshot itself: { positions, snapshot, error }, the snapshot
// answered also for a malformed query. The positions are the caller's to read, not to write
// (see wordSearches).
export function evaluatePositions(outline, pathText, contextItem) {
  return run(outline, pathText, contextItem, undefined, true);
}

// outline.evaluateItemPath(path, contextItem, options) runs this.
setItemPathEvaluator(evaluateItemPath);

export const ItemPath = {
  // { keywords: [{ label, text, offset }], error?: { location: { start: { offset } }, message } }
  parse(text) {
    try {
      const { keywords, error } = parseItemPath(text);
      return error ? { keywords, error } : { keywords };
    } catch (e) {
      return { keywords: [], error: { location: { start: { offset: 0 } }, message: String(e?.message ?? e) } };
    }
  },

  evaluate(outline, pathText, contextItem, options) {
    return evaluateItemPath(outline, pathText, contextItem, options);
  },

  // Reads ahead, while the application is idle after opening a document, the columns of the
  // tags most of its lines carry (a person's first query most likely names them): reading them
  // is most of a first query's time on a large outline. Reads for about `budgetMs` a call, and
  // answers true while there is more to read.
  readAhead(outline, budgetMs = 8) {
    const rows = outline?._rows;
    if (rows == null) return false;
    // The tags are chosen in a turn of their own: the sample's lines are read by code the
    // engine runs for the first time.
    if (rows.aheadNames === null) {
      rows.aheadNames = rows.likelyTagNames(LIKELY_TAGS);
      return rows.aheadNames.length > 0;
    }
    return !rows.readColumnsAhead(rows.aheadNames, Date.now() + budgetMs);
  },

  // Gives the rows `outline` was just read into the columns its host read from the same text
  // (see Rows#useColumnSource): the host calls it right after replaceContentsWithSerialization.
  useTagColumns(outline, source) {
    outline?._rows?.useColumnSource(source);
  },

  // Runs the kinds of query a person starts with (due and not done, a type, a tag's value,
  // words) over a made-up outline of `count` lines, so that the engine has compiled the
  // evaluator before the first real query: on a large outline that halves it. The host calls
  // it once, when idle. Its dates are hundreds of days apart, as in a real outline: a tag with
  // that many values keeps them in wider arrays, and code compiled for the narrow ones only
  // would be compiled again by the first real query.
  warmUp(count = 5000) {
    const days = Array.from({ length: 400 }, (_, n) => new Date(Date.UTC(2026, 0, 1 + n)).toISOString().slice(0, 10));
    const lines = [];
    for (let i = 0; i < count; i++) {
      if (i % 10 === 0) {
        lines.push(`Project ${i}:`);
        continue;
      }
      const due = i % 3 === 0 ? ` @due(${days[i % 400]})` : '';
      const done = i % 4 === 0 ? ` @done(${days[i % 299]})` : '';
      lines.push(`\t- review report ${i}${due}${done}${i % 5 === 0 ? ' @tag(x)' : ''}`);
    }
    const outline = new Outline();
    outline.replaceContentsWithSerialization(lines.join('\n'));
    for (const query of ['//@due <[d] today and not @done', '//task', '//@tag = x', 're', 'rep']) {
      evaluateItemPath(outline, query);
    }
  },
};
