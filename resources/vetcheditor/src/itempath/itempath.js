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

// The last answer, per outline, of a query for the items whose text contains a word. A query
// for a longer word that holds that one (typing on in the search field), run from the same
// item on the same outline with nothing changed since, selects among those items only: only
// they are tested again, and the answer is written over the last one (its list is held here
// alone: callers read the positions of an answer before the next query on the outline).
const lastWordSearch = new WeakMap();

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
// predicate.js) rather than through a test per position. They are written over the start of
// the list, which they answer: a search of a large outline narrowed at every keystroke would
// otherwise take fresh memory for its answer each time.
function narrowed(positions, predicate, snapshot, env) {
  const n = positions.length;
  const refine = n === 0 ? null : compileRefiner(predicate, env);
  if (refine === null) return positions.filter(compilePredicate(predicate, env));
  const marks = snapshot.marks();
  for (let k = 0; k < n; k++) marks[positions[k]] = 1;
  refine(positions[0], positions[n - 1] + 1, marks);
  let count = 0;
  for (let k = 0; k < n; k++) {
    const p = positions[k];
    if (marks[p] === 1) positions[count++] = p;
  }
  snapshot.releaseMarks(marks);
  return positions.subarray(0, count);
}

function evaluateSearch(outline, query, snapshot, start, env) {
  const word = searchedWord(query);
  if (word === null) return evaluateQuery(query, snapshot, start, env);
  const last = lastWordSearch.get(outline);
  let positions;
  if (last && last.snapshot === snapshot && last.version === outline.version && last.start === start && word.includes(last.word)) {
    // Forgotten first: a narrowing that fails midway leaves a list no later search may use.
    lastWordSearch.delete(outline);
    positions = narrowed(last.positions, query.steps[0].predicate, snapshot, env);
  } else positions = evaluateQuery(query, snapshot, start, env);
  lastWordSearch.set(outline, { snapshot, version: outline.version, start, word, positions });
  return positions;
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
// answered also for a malformed query. The positions are read before the next query on the
// outline, which may write over them (see lastWordSearch).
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
