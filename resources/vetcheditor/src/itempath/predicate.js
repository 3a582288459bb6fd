// Turns a predicate's syntax tree into a test on snapshot positions. Query values
// (numbers, dates, regular expressions, case-folded text) are prepared once here;
// item values that parse as dates are read once per distinct text.

import { DateTime } from '../dates/datetime.js';
import { startOfDay } from '../dates/calendar.js';
import { isNumberText } from './parser.js';
import { compilePattern } from './pattern.js';

const ORDERING = new Set(['<', '<=', '>', '>=']);

// Numbers, day or minute counts, or case-folded text.
function compare(relation, a, b) {
  switch (relation) {
    case '=': return a === b;
    case '!=': return a !== b;
    case '<': return a < b;
    case '<=': return a <= b;
    case '>': return a > b;
    case '>=': return a >= b;
    default: return false;
  }
}

// Two dates compare by the minute when both name a time of day, else by the day, so
// that "@due <= today" holds for "today 17:00".
function compareDates(relation, a, b) {
  const byTime = a.hasTime && b.hasTime;
  return compare(relation, byTime ? a.time : a.day, byTime ? b.time : b.day);
}

function dateInfo(detail) {
  return detail && { time: detail.date.getTime(), day: startOfDay(detail.date).getTime(), hasTime: detail.hasTime };
}

const splitList = (text) => text.split(',').map((s) => s.trim()).filter((s) => s.length > 0);

// A test of one value against the query's value, for one relation and modifiers.
function scalarTest(relation, modifiers, raw, env) {
  const sensitive = 's' in modifiers;
  const fold = sensitive ? (s) => s : (s) => s.toLowerCase();
  const value = fold(raw);
  switch (relation) {
    case 'contains': return (s) => fold(s).includes(value);
    case 'beginswith': return (s) => fold(s).startsWith(value);
    case 'endswith': return (s) => fold(s).endsWith(value);
    case 'matches': {
      const pattern = compilePattern(raw, sensitive);
      return (s) => {
        env.checkTime();
        return pattern.test(s);
      };
    }
    default: break;
  }
  const asNumber = isNumberText(raw) ? Number(raw) : NaN;
  const asDate = dateInfo(DateTime.parseDetail(raw, env.now));
  const number = (s) => (isNumberText(s) ? Number(s) : NaN);
  if ('n' in modifiers) {
    return (s) => {
      const n = number(s);
      return !Number.isNaN(n) && compare(relation, n, asNumber);
    };
  }
  if ('d' in modifiers) {
    if (!asDate) return () => false;
    return (s) => {
      const date = env.date(s);
      return date !== null && compareDates(relation, date, asDate);
    };
  }
  const text = (s) => compare(relation, fold(s), value);
  if (!ORDERING.has(relation)) return text;
  // Without a modifier an ordering compares numbers when both sides are numbers,
  // dates when both are dates, and text otherwise.
  return (s) => {
    if (!Number.isNaN(asNumber)) {
      const n = number(s);
      if (!Number.isNaN(n)) return compare(relation, n, asNumber);
    }
    if (asDate) {
      const date = env.date(s);
      if (date !== null) return compareDates(relation, date, asDate);
    }
    return text(s);
  };
}

// Lists (modifier "l"): "=" holds when the lists share an element, "!=" when they
// share none, "contains" when the item's list holds every element of the query's,
// "beginswith"/"endswith" compare the lists' ends, and the other relations hold
// when some pair of elements satisfies them.
function listTest(relation, modifiers, raw, env) {
  const wanted = splitList(raw);
  const some = (items, test) => items.some(test);
  const equal = wanted.map((w) => scalarTest('=', modifiers, w, env));
  switch (relation) {
    case '=': return (s) => some(splitList(s), (x) => equal.some((eq) => eq(x)));
    case '!=': return (s) => !splitList(s).some((x) => equal.some((eq) => eq(x)));
    case 'contains': return (s) => {
      const items = splitList(s);
      return equal.every((eq) => items.some(eq));
    };
    case 'beginswith': return (s) => {
      const items = splitList(s);
      return items.length >= equal.length && equal.every((eq, k) => eq(items[k]));
    };
    case 'endswith': return (s) => {
      const items = splitList(s);
      const skip = items.length - equal.length;
      return skip >= 0 && equal.every((eq, k) => eq(items[skip + k]));
    };
    default: {
      const tests = wanted.map((w) => scalarTest(relation, modifiers, w, env));
      return (s) => some(splitList(s), (x) => tests.some((t) => t(x)));
    }
  }
}

// The reader of an attribute: a string, or null when the item lacks it.
function attributeReader(attribute, snapshot) {
  switch (attribute.builtin) {
    case 'text': return (i) => snapshot.text(i);
    case 'type': return (i) => snapshot.type(i);
    case 'id': return (i) => snapshot.items[i].id;
    case 'level': return (i) => String(snapshot.depth[i]);
    default: return (i) => snapshot.tag(i, attribute.tag);
  }
}

// env: { snapshot, now, date(text) → { time, day, hasTime } | null }.
export function compilePredicate(expr, env) {
  switch (expr.kind) {
    case 'or': {
      const tests = expr.items.map((e) => compilePredicate(e, env));
      return (i) => tests.some((t) => t(i));
    }
    case 'and': {
      const tests = expr.items.map((e) => compilePredicate(e, env));
      return (i) => tests.every((t) => t(i));
    }
    case 'not': {
      const test = compilePredicate(expr.expr, env);
      return (i) => !test(i);
    }
    case 'has': {
      const { attribute } = expr;
      if (attribute.builtin === 'text') return (i) => env.snapshot.text(i).length > 0;
      if (attribute.builtin) return () => true;
      return (i) => env.snapshot.tag(i, attribute.tag) !== null;
    }
    case 'compare': {
      const read = attributeReader(expr.attribute, env.snapshot);
      const make = 'l' in expr.modifiers ? listTest : scalarTest;
      const test = make(expr.relation, expr.modifiers, expr.value, env);
      // An item without the attribute satisfies no comparison, "!=" included.
      return (i) => {
        const value = read(i);
        return value !== undefined && value !== null && test(String(value));
      };
    }
    default:
      throw new Error(`unknown predicate ${expr.kind}`);
  }
}

// Each regular-expression test takes time in proportion to its text (see pattern.js), but a
// heavy pattern over a very large outline still adds up: the tests of one query share a time
// budget, after which the query fails instead of holding up the editor. It is wall-clock time,
// so it leaves room for a busy machine and a garbage collection: an ordinary pattern over
// 100,000 items takes a few tens of milliseconds, the heaviest about a hundred.
export const REGEX_BUDGET_MS = 1000;

export class QueryTooSlowError extends Error {}

export function makeEnvironment(snapshot, now, clock = Date.now, budget = REGEX_BUDGET_MS) {
  const dates = new Map();
  const deadline = clock() + budget;
  return {
    snapshot,
    now,
    checkTime() {
      if (clock() > deadline) throw new QueryTooSlowError('The "matches" pattern takes too long to test; try a simpler one');
    },
    date(text) {
      let info = dates.get(text);
      if (info === undefined) {
        info = dateInfo(DateTime.parseDetail(text, now)) ?? null;
        dates.set(text, info);
      }
      return info;
    },
  };
}
