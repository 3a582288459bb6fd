// Walks along the axes of a snapshot. An axis is walked in its own order (from the
// context item outwards on the ancestor and preceding axes, as in XPath, so that
// position 0 is the nearest) or from its far end, and a walk stops as soon as the
// visitor answers false: a slice such as [0] or [-1] then costs only the items up
// to its position, not the whole axis.

function lastChild(s, p) {
  if (p < 0 || s.end[p] === p + 1) return -1;
  let j = s.end[p] - 1;
  while (s.parent[j] !== p) j = s.parent[j];
  return j;
}

function walkForward(s, axis, c, visit) {
  switch (axis) {
    case 'self': visit(c); return;
    case 'parent': if (s.parent[c] >= 0) visit(s.parent[c]); return;
    case 'ancestor-or-self': if (!visit(c)) return; // falls through
    case 'ancestor': for (let j = s.parent[c]; j >= 0 && visit(j); j = s.parent[j]); return;
    case 'child': for (let j = s.firstChild(c); j >= 0 && visit(j); j = s.nextSibling(j)); return;
    case 'descendant-or-self': if (!visit(c)) return; // falls through
    case 'descendant': for (let j = c + 1; j < s.end[c] && visit(j); j++); return;
    case 'following-sibling': for (let j = s.nextSibling(c); j >= 0 && visit(j); j = s.nextSibling(j)); return;
    case 'preceding-sibling': for (let j = s.previousSibling(c); j >= 0 && visit(j); j = s.previousSibling(j)); return;
    case 'following': for (let j = s.end[c]; j < s.size && visit(j); j++); return;
    case 'preceding': for (let j = c - 1; j >= 0; j--) if (s.end[j] <= c && !visit(j)) return; return;
    default: throw new Error(`unknown axis ${axis}`);
  }
}

function walkBackward(s, axis, c, visit) {
  switch (axis) {
    case 'self': case 'parent': walkForward(s, axis, c, visit); return;
    case 'ancestor': case 'ancestor-or-self': {
      const list = [];
      walkForward(s, axis, c, (j) => list.push(j));
      for (let k = list.length - 1; k >= 0 && visit(list[k]); k--);
      return;
    }
    case 'child': for (let j = lastChild(s, c); j >= 0 && visit(j); j = s.previousSibling(j)); return;
    case 'descendant-or-self': case 'descendant': {
      const first = axis === 'descendant' ? c + 1 : c;
      for (let j = s.end[c] - 1; j >= first && visit(j); j--);
      return;
    }
    case 'following-sibling':
      for (let j = lastChild(s, s.parent[c]); j > c && visit(j); j = s.previousSibling(j));
      return;
    case 'preceding-sibling': {
      const p = s.parent[c];
      for (let j = p >= 0 ? s.firstChild(p) : -1; j >= 0 && j < c && visit(j); j = s.nextSibling(j));
      return;
    }
    case 'following': for (let j = s.size - 1; j >= s.end[c] && visit(j); j--); return;
    case 'preceding': for (let j = 0; j < c; j++) if (s.end[j] <= c && !visit(j)) return; return;
    default: throw new Error(`unknown axis ${axis}`);
  }
}

// The items on the axis from c that pass the test, in axis order.
export function axisList(s, axis, c, passes) {
  const out = [];
  walkForward(s, axis, c, (j) => {
    if (passes(j)) out.push(j);
    return true;
  });
  return out;
}

// The item at a position of the axis from c, among those that pass the test, or -1.
// Position 0 is the first, -1 the last.
export function axisAt(s, axis, c, passes, index) {
  let count = index < 0 ? -index - 1 : index;
  // Children first, without a visitor: "task[0]" asks this of every item.
  if (axis === 'child') {
    if (index >= 0) {
      for (let j = s.firstChild(c); j >= 0; j = s.nextSibling(j)) if (passes(j) && count-- === 0) return j;
    } else {
      for (let j = lastChild(s, c); j >= 0; j = s.previousSibling(j)) if (passes(j) && count-- === 0) return j;
    }
    return -1;
  }
  let found = -1;
  (index < 0 ? walkBackward : walkForward)(s, axis, c, (j) => {
    if (!passes(j) || count-- > 0) return true;
    found = j;
    return false;
  });
  return found;
}

// The items of a slice of the axis from c, among those that pass the test, in axis
// order. Python-like positions: [0] first, [-1] last, [1:3] second and third.
export function axisSlice(s, axis, c, passes, { index, start, end }) {
  if (index !== undefined) {
    const found = axisAt(s, axis, c, passes, index);
    return found >= 0 ? [found] : [];
  }
  const from = start ?? 0;
  if (from >= 0 && end !== undefined && end >= 0) {
    const out = [];
    if (end > from) {
      walkForward(s, axis, c, (j) => {
        if (passes(j)) out.push(j);
        return out.length < end;
      });
    }
    return out.slice(from);
  }
  if (from < 0 && end === undefined) {
    const out = [];
    walkBackward(s, axis, c, (j) => {
      if (passes(j)) out.push(j);
      return out.length < -from;
    });
    return out.reverse();
  }
  return slice(axisList(s, axis, c, passes), { start, end });
}

// A slice of a list.
export function slice(list, { index, start, end }) {
  const n = list.length;
  if (index !== undefined) {
    const k = index < 0 ? n + index : index;
    return k >= 0 && k < n ? [list[k]] : [];
  }
  const clamp = (v, fallback) => (v === undefined ? fallback : Math.min(n, Math.max(0, v < 0 ? n + v : v)));
  return list.slice(clamp(start, 0), clamp(end, n));
}

// Calls fn for every item on the axis from any item of the sorted set, each at least
// once, skipping walks that an earlier context item already made. `seen(j)` tells
// whether fn already had j.
export function eachOnAxes(s, axis, set, seen, fn) {
  switch (axis) {
    case 'descendant': case 'descendant-or-self': {
      let covered = 0;
      for (let ci = 0; ci < set.length; ci++) {
        const c = set[ci];
        for (let j = Math.max(axis === 'descendant' ? c + 1 : c, covered); j < s.end[c]; j++) fn(j);
        covered = Math.max(covered, s.end[c]);
      }
      return;
    }
    case 'following': {
      let from = s.size;
      for (let ci = 0; ci < set.length; ci++) from = Math.min(from, s.end[set[ci]]);
      for (let j = from; j < s.size; j++) fn(j);
      return;
    }
    case 'preceding': {
      // j precedes some c exactly when its branch ends at or before c.
      const last = set[set.length - 1];
      for (let j = 0; j < last; j++) if (s.end[j] <= last) fn(j);
      return;
    }
    case 'ancestor': case 'ancestor-or-self': case 'following-sibling': case 'preceding-sibling':
      // Once a walk reaches an item seen before, the rest of it was walked too.
      for (let ci = 0; ci < set.length; ci++) {
        const c = set[ci];
        walkForward(s, axis, c, (j) => {
          if (seen(j)) return false;
          fn(j);
          return true;
        });
      }
      return;
    default:
      for (let ci = 0; ci < set.length; ci++) walkForward(s, axis, set[ci], (j) => { fn(j); return true; });
  }
}

// ---- Slices of the sibling, following, preceding and ancestor axes from many items at once.
//
// Walking such an axis from each context item costs the whole axis when few of its items
// pass ("following-sibling::note[0]" among thousands of tasks walks every later sibling
// from every task; "ancestor::*[-1]" walks to the top from every item of a deep outline).
// Here the items that pass are listed once, in document order: the children of each parent
// that has context items (sibling axes), or every item after (following) or before
// (preceding) the context items. An axis from one item is then a run of that list, found by
// a binary search; preceding skips the item's ancestors.

// First index in the sorted list at or after `from` holding a value ≥ x.
function lowerBound(list, x, from = 0) {
  let lo = from;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (list[mid] < x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The positions [from, to) of a slice of a list of `length` items (see `slice`).
function sliceBounds(length, { index, start, end }) {
  if (index !== undefined) {
    const k = index < 0 ? length + index : index;
    return k >= 0 && k < length ? [k, k + 1] : [0, 0];
  }
  const clamp = (v, fallback) => (v === undefined ? fallback : Math.min(length, Math.max(0, v < 0 ? length + v : v)));
  const from = clamp(start, 0);
  return [from, Math.max(from, clamp(end, length))];
}

// visit(c, items) for each context item c of the sorted set `base`, with the items of the
// slice of its axis that pass, in axis order.
export function eachSlice(s, axis, base, passes, filter, visit) {
  if (axis === 'following-sibling' || axis === 'preceding-sibling') siblingSlices(s, axis, base, passes, filter, visit);
  else if (axis === 'following') followingSlices(s, base, passes, filter, visit);
  else if (axis === 'preceding') precedingSlices(s, base, passes, filter, visit);
  else ancestorSlices(s, axis === 'ancestor-or-self', base, passes, filter, visit);
}

// Ancestors: each item's nearest ancestor that passes, how many of its ancestors pass and
// the farthest of them, worked out once per item on the way up from the context items, so
// that "ancestor::*[0]" and "ancestor::*[-1]" cost no walk to the top from each item.
function ancestorSlices(s, orSelf, base, passes, filter, visit) {
  const nearest = s.numbers(-2); // -2: not worked out yet; -1: none
  const counts = s.numbers(0);
  const farthest = s.numbers(-1);
  nearest[0] = -1;
  const chain = [];
  const { index } = filter;
  for (let ci = 0; ci < base.length; ci++) {
    const c = base[ci];
    for (let j = c; nearest[j] === -2; j = s.parent[j]) chain.push(j);
    while (chain.length > 0) {
      const j = chain.pop();
      const p = s.parent[j];
      const pass = passes(p);
      nearest[j] = pass ? p : nearest[p];
      counts[j] = counts[p] + (pass ? 1 : 0);
      farthest[j] = farthest[p] !== -1 ? farthest[p] : pass ? p : -1;
    }
    // The axis, nearest first: the item itself when it counts and passes, then its ancestors.
    const self = orSelf && passes(c);
    const length = counts[c] + (self ? 1 : 0);
    if (index !== undefined) {
      const k = index < 0 ? length + index : index;
      let j = -1;
      if (k >= 0 && k < length) {
        if (k === length - 1 && counts[c] > 0) j = farthest[c];
        else if (self && k === 0) j = c;
        else {
          j = nearest[c];
          for (let n = self ? k - 1 : k; n > 0; n--) j = nearest[j];
        }
      }
      visit(c, j >= 0 ? [j] : []);
    } else {
      const [a, b] = sliceBounds(length, filter);
      const items = [];
      let k = 0;
      if (self) {
        if (a === 0 && b > 0) items.push(c);
        k = 1;
      }
      for (let j = nearest[c]; j !== -1 && k < b; j = nearest[j], k++) if (k >= a) items.push(j);
      visit(c, items);
    }
  }
  s.releaseNumbers(nearest);
  s.releaseNumbers(counts);
  s.releaseNumbers(farthest);
}

function siblingSlices(s, axis, base, passes, filter, visit) {
  const forward = axis === 'following-sibling';
  const passingChildren = new Map(); // a parent → its children that pass
  for (let ci = 0; ci < base.length; ci++) {
    const c = base[ci];
    const p = s.parent[c];
    if (p < 0) {
      visit(c, []);
      continue;
    }
    let passing = passingChildren.get(p);
    if (!passing) {
      passingChildren.set(p, passing = []);
      for (let j = s.firstChild(p); j >= 0; j = s.nextSibling(j)) if (passes(j)) passing.push(j);
    }
    // The axis: the passing siblings after c in order, or those before it nearest first.
    const from = forward ? lowerBound(passing, c + 1) : 0;
    const to = forward ? passing.length : lowerBound(passing, c);
    const [a, b] = sliceBounds(to - from, filter);
    const items = [];
    for (let k = a; k < b; k++) items.push(forward ? passing[from + k] : passing[to - 1 - k]);
    visit(c, items);
  }
}

function followingSlices(s, base, passes, filter, visit) {
  let first = s.size;
  for (let ci = 0; ci < base.length; ci++) first = Math.min(first, s.end[base[ci]]);
  const passing = [];
  for (let j = first; j < s.size; j++) if (passes(j)) passing.push(j);
  for (let ci = 0; ci < base.length; ci++) {
    const c = base[ci];
    const from = lowerBound(passing, s.end[c]);
    const [a, b] = sliceBounds(passing.length - from, filter);
    visit(c, passing.slice(from + a, from + b));
  }
}

function precedingSlices(s, base, passes, filter, visit) {
  const last = base.length > 0 ? base[base.length - 1] : 0;
  const passing = [];
  for (let j = 0; j < last; j++) if (passes(j)) passing.push(j);
  const { index, start, end } = filter;
  for (let ci = 0; ci < base.length; ci++) {
    const c = base[ci];
    // The axis, nearest first, is the passing items before c that are not its ancestors;
    // a slice needs only as many of them as it reaches from its end of the axis.
    const before = lowerBound(passing, c);
    const isAncestor = (j) => s.end[j] > c;
    const items = [];
    const nearFirst = index !== undefined ? index >= 0 : (start ?? 0) >= 0 && end !== undefined && end >= 0;
    const farFirst = index !== undefined ? index < 0 : start !== undefined && start < 0 && end === undefined;
    if (nearFirst) {
      const wanted = index !== undefined ? index + 1 : end;
      for (let k = before - 1; k >= 0 && items.length < wanted; k--) if (!isAncestor(passing[k])) items.push(passing[k]);
      visit(c, slice(items, filter));
    } else if (farFirst) {
      // From the far end: the farthest first, so the last of them is the one [-m] names.
      const wanted = index !== undefined ? -index : -start;
      for (let k = 0; k < before && items.length < wanted; k++) if (!isAncestor(passing[k])) items.push(passing[k]);
      if (index !== undefined) visit(c, items.length === wanted ? [items[wanted - 1]] : []);
      else visit(c, items.reverse());
    } else {
      for (let k = before - 1; k >= 0; k--) if (!isAncestor(passing[k])) items.push(passing[k]);
      visit(c, slice(items, filter));
    }
  }
}
