// Evaluates a parsed query on a snapshot. Sets of items are sorted arrays of snapshot
// positions, which keeps results in document order and without duplicates; a step
// marks what it selects in one array the size of the outline and reads the marks
// back in order, whatever order the axis walked in.

import { compilePredicate, compileRefiner, refinerOf } from './predicate.js';
import { axisAt, axisSlice, eachOnAxes, eachSlice, slice } from './axes.js';

const UNTESTED = 0;
const PASSED = 1;
const FAILED = 2;

// Sets are sorted Int32Arrays of snapshot positions. Loops read them by index: the engine
// iterates a typed array with for...of through an object per element until the loop runs at
// its top tier, which the first queries of a session do not reach (axes.js does the same).
function union(a, b) {
  const out = new Int32Array(a.length + b.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < a.length && j < b.length) {
    if (a[i] < b[j]) out[k++] = a[i++];
    else if (a[i] > b[j]) out[k++] = b[j++];
    else {
      out[k++] = a[i++];
      j++;
    }
  }
  while (i < a.length) out[k++] = a[i++];
  while (j < b.length) out[k++] = b[j++];
  return out.subarray(0, k);
}

function intersect(a, b) {
  const out = new Int32Array(Math.min(a.length, b.length));
  let k = 0;
  for (let i = 0, j = 0; i < a.length && j < b.length;) {
    if (a[i] < b[j]) i++;
    else if (a[i] > b[j]) j++;
    else {
      out[k++] = a[i++];
      j++;
    }
  }
  return out.subarray(0, k);
}

function except(a, b) {
  const out = new Int32Array(a.length);
  let k = 0;
  for (let i = 0, j = 0; i < a.length; i++) {
    while (j < b.length && b[j] < a[i]) j++;
    if (j >= b.length || b[j] !== a[i]) out[k++] = a[i];
  }
  return out.subarray(0, k);
}

// The positions whose mark equals `value`, in order.
function collect(marks, value) {
  let count = 0;
  for (let i = 0; i < marks.length; i++) if (marks[i] === value) count++;
  const out = new Int32Array(count);
  for (let i = 0, k = 0; k < count; i++) if (marks[i] === value) out[k++] = i;
  return out;
}

const SET_OPERATIONS = { union, intersect, except };

// After "//" and without positions, these axes fold into a walk down the branches (see step).
const AXES_UNDER_ANY = new Set(['child', 'descendant', 'self', 'descendant-or-self']);

// Slices of these axes from more context items than this are taken from one list of the
// items that pass (axes.js, eachSlice); a few context items walk their axes themselves,
// which stops at the item a slice needs.
const BATCHED_AXES = new Set(['following-sibling', 'preceding-sibling', 'following', 'preceding', 'ancestor', 'ancestor-or-self']);
const BATCH_FROM = 16;

// One test of several that must all pass.
function allOf(tests) {
  switch (tests.length) {
    case 0: return () => true;
    case 1: return tests[0];
    case 2: {
      const [a, b] = tests;
      return (i) => a(i) && b(i);
    }
    default: return (i) => {
      for (let k = 0; k < tests.length; k++) if (!tests[k](i)) return false;
      return true;
    };
  }
}

class StepEvaluator {
  constructor(snapshot, env) {
    this.s = snapshot;
    this.env = env;
  }

  // Every item at or below the items of a sorted set.
  branches(set) {
    const marks = this.s.marks();
    eachOnAxes(this.s, 'descendant-or-self', set, () => false, (j) => { marks[j] = 1; });
    return this.collect(marks, 1);
  }

  // The positions whose mark equals `value`, in order; the marks go back to the pool.
  collect(marks, value) {
    const out = collect(marks, value);
    this.s.releaseMarks(marks);
    return out;
  }

  // The step's test as refiners (predicate.js), when it is made of such: the type, then the
  // predicate and the predicates in brackets, in the order allOf tests them; else null.
  refiners(step) {
    const refiners = [];
    if (step.type && step.type !== '*') refiners.push(refinerOf((i) => this.s.type(i) === step.type));
    const predicates = step.predicate ? [step.predicate] : [];
    for (const filter of step.filters) {
      if (filter.kind !== 'predicate') return null;
      predicates.push(filter.expr);
    }
    for (const predicate of predicates) {
      const refine = compileRefiner(predicate, this.env);
      if (refine === null) return null;
      refiners.push(refine);
    }
    return refiners;
  }

  // A step down from every context item, without positions, whose test has refiners: each
  // range of the context's branches is tested term by term over the whole range.
  descend(axis, context, refiners) {
    const s = this.s;
    const marks = s.marks();
    let covered = 1; // the root is the document: no step selects it
    for (let ci = 0; ci < context.length; ci++) {
      const c = context[ci];
      const lo = Math.max(axis === 'descendant' ? c + 1 : c, covered);
      const hi = s.end[c];
      if (lo >= hi) continue;
      marks.fill(1, lo, hi);
      for (const refine of refiners) refine(lo, hi, marks, 1, 1, 0);
      covered = hi;
    }
    return this.collect(marks, 1);
  }

  step(step, context) {
    const s = this.s;
    const down = step.separator === '//' ? AXES_UNDER_ANY.has(step.axis) : step.axis === 'descendant' || step.axis === 'descendant-or-self';
    if (down) {
      const refiners = this.refiners(step);
      if (refiners !== null) {
        const axis = step.axis === 'child' || step.axis === 'descendant' ? 'descendant' : 'descendant-or-self';
        return this.descend(axis, context, refiners);
      }
    }
    // The test of the step's node: type, predicate and the predicates in brackets
    // before the first slice (they do not depend on position).
    const tests = [];
    if (step.type && step.type !== '*') tests.push((i) => s.type(i) === step.type);
    if (step.predicate) tests.push(compilePredicate(step.predicate, this.env));
    let k = 0;
    for (; k < step.filters.length && step.filters[k].kind === 'predicate'; k++) tests.push(compilePredicate(step.filters[k].expr, this.env));
    const test = allOf(tests);
    const positional = step.filters.slice(k).map((f) => (f.kind === 'slice' ? f : { kind: 'predicate', test: compilePredicate(f.expr, this.env) }));

    // The root is the document, not an item: no step selects it, so that
    // "ancestor::*[-1]" is the top-level ancestor.
    const state = s.marks();
    state[0] = FAILED;
    const passes = (i) => {
      if (state[i] === UNTESTED) state[i] = test(i) ? PASSED : FAILED;
      return state[i] === PASSED;
    };
    // "//" before a step: the step's axis from every item at or below the context.
    // Without positions, "//" and a downward axis fold into one walk of the branches.
    let base = context;
    let axis = step.axis;
    if (step.separator === '//') {
      if (positional.length === 0 && (axis === 'child' || axis === 'descendant')) axis = 'descendant';
      else if (positional.length === 0 && (axis === 'self' || axis === 'descendant-or-self')) axis = 'descendant-or-self';
      else base = this.branches(context);
    }
    if (positional.length === 0) {
      eachOnAxes(s, axis, base, (j) => state[j] !== UNTESTED, passes);
      return this.collect(state, PASSED);
    }
    // Positions count among the items each context item reaches on the axis. The
    // first positional filter is a slice: predicates before it joined the test.
    const selected = s.marks();
    const [first, ...rest] = positional;
    const select = (c, list) => {
      for (const f of rest) list = f.kind === 'slice' ? slice(list, f) : list.filter(f.test);
      for (let ji = 0; ji < list.length; ji++) selected[list[ji]] = 1;
    };
    if (base.length > BATCH_FROM && BATCHED_AXES.has(axis)) {
      eachSlice(s, axis, base, passes, first, select);
    } else if (first.index !== undefined && rest.length === 0) {
      for (let ci = 0; ci < base.length; ci++) {
        const c = base[ci];
        const j = axisAt(s, axis, c, passes, first.index);
        if (j >= 0) selected[j] = 1;
      }
    } else {
      for (let ci = 0; ci < base.length; ci++) select(base[ci], axisSlice(s, axis, base[ci], passes, first));
    }
    s.releaseMarks(state);
    return this.collect(selected, 1);
  }
}

// Sorted snapshot positions selected by the query, from the query root `start`. Set
// operations chain to the left ("a union b union c" is "(a union b) union c"): they are
// taken down that chain and back, so no chain is too long for the call stack.
export function evaluateQuery(query, snapshot, start, env) {
  const evaluator = new StepEvaluator(snapshot, env);
  const path = (node) => {
    let set = Int32Array.of(start);
    for (const step of node.steps) {
      set = evaluator.step(step, set);
      if (set.length === 0) break;
    }
    return set;
  };
  const run = (node) => {
    const chain = [];
    for (; node.kind === 'set'; node = node.left) chain.push(node);
    let set = path(node);
    for (let k = chain.length - 1; k >= 0; k--) {
      const { op, right } = chain[k];
      set = SET_OPERATIONS[op](set, right.kind === 'set' ? run(right) : path(right));
    }
    return set;
  };
  return run(query);
}
