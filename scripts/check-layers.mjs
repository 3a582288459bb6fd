#!/usr/bin/env node
// The layer check: every quoted #include of the C++ sources follows an arrow of the table
// below, no include cycle crosses a folder, and no source file passes 800 lines. CTest runs it
// (the "layers" test), so scripts/test and CI fail when a layer reaches upward.
//
//   scripts/check-layers.mjs [ROOT]      ROOT defaults to the folder above scripts/
//
// It prints what it found wrong, then the include cycles that stay inside one folder (those
// are allowed, and shown so that they stay small), and exits 1 when anything was wrong.

import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// What each source folder may include besides itself: the real dependencies, lowest layers
// first. A folder that starts to need a lower one gets the arrow here; an arrow that points
// up makes the table circular, which the check refuses. A sub-folder is a layer of its own.
export const LAYERS = {
  'platform': [],
  'platform/text': [],
  'platform/pasteboard': [],
  'platform/textchecking': [],
  'platform/documents': [],
  'vetch': [],
  'vetch/outline': ['vetch'],
  'services': ['vetch'],
  'style': ['platform', 'platform/text', 'vetch', 'services'],
  'palettes': ['platform', 'platform/text', 'vetch', 'vetch/outline', 'services', 'style'],
  'reminders': ['platform', 'vetch', 'vetch/outline', 'services', 'style', 'palettes'],
  'outlineeditor': ['platform', 'platform/text', 'platform/pasteboard', 'vetch', 'vetch/outline', 'services', 'style',
    'palettes', 'reminders'],
  'editorview': ['platform', 'platform/text', 'platform/pasteboard', 'platform/textchecking', 'vetch', 'vetch/outline',
    'services', 'style', 'palettes', 'outlineeditor'],
  'sidebar': ['platform', 'platform/text', 'platform/pasteboard', 'vetch', 'vetch/outline', 'services', 'style',
    'palettes', 'outlineeditor', 'editorview'],
  'documents': ['platform', 'platform/text', 'platform/pasteboard', 'platform/documents', 'vetch', 'vetch/outline',
    'services', 'style', 'palettes', 'outlineeditor', 'editorview', 'sidebar'],
  'shell': ['platform', 'platform/text', 'platform/documents', 'vetch', 'vetch/outline', 'services', 'style',
    'palettes', 'outlineeditor', 'editorview', 'sidebar', 'documents'],
  'app': ['platform', 'shell'],
};

// The shared test and benchmark helpers, and what they stand on.
export const SUPPORT = {
  'tests/support': ['vetch'],
  'bench/support': ['vetch', 'tests/support'],
};

// Headers made by the build, not found in the source tree: the configuration and moc's output.
const GENERATED = /^quillet_config\.h$|\.moc$|^moc_/;
const SKIPPED = new Set(['.git', 'node_modules']);
const CPP = /\.(h|hpp|cpp|cc)$/;
const COUNTED = /\.(h|hpp|cpp|cc|js|mjs|less)$|(^|\/)CMakeLists\.txt$/;
export const MAX_LINES = 800;

function walk(root, dir = '', found = []) {
  for (const entry of readdirSync(join(root, dir), { withFileTypes: true })) {
    const path = dir ? `${dir}/${entry.name}` : entry.name;
    if (entry.isDirectory()) {
      if (!SKIPPED.has(entry.name) && !(dir === '' && entry.name.startsWith('build')))
        walk(root, path, found);
    } else if (entry.isFile()) {
      found.push(path);
    }
  }
  return found;
}

// The longest table folder that holds the path, or null.
function folderIn(folders, path) {
  let best = null;
  for (const folder of folders) {
    if ((path === folder || path.startsWith(`${folder}/`)) && (!best || folder.length > best.length))
      best = folder;
  }
  return best;
}

// The layer a file belongs to and the folders it may include: a source folder; its tests in
// tests/<folder> (the folder, what it may include and tests/support); the shared helpers; a
// benchmark, in bench/<anything>, which may measure any source folder.
function layerOf(path, layers, support) {
  const sources = Object.keys(layers);
  const helpers = folderIn(Object.keys(support), path);
  if (helpers)
    return { layer: helpers, allowed: support[helpers] };
  for (const top of ['tests', 'bench']) {
    if (!path.startsWith(`${top}/`))
      continue;
    const inner = path.slice(top.length + 1);
    const mirrored = folderIn(sources, inner);
    if (top === 'tests') {
      if (!mirrored)
        return { error: `${path}: tests/ holds one folder per source folder, and "${dirname(inner)}" is none` };
      return { layer: `tests/${mirrored}`, allowed: [mirrored, ...layers[mirrored], 'tests/support'] };
    }
    const own = inner.includes('/') ? inner.slice(0, inner.indexOf('/')) : '.';
    return { layer: `bench/${mirrored ?? own}`, allowed: [...sources, 'bench/support', 'tests/support'] };
  }
  const folder = folderIn(sources, path);
  if (!folder)
    return { error: `${path}: its folder is not in the layer table (scripts/check-layers.mjs)` };
  return { layer: folder, allowed: layers[folder] };
}

// Where a quoted include points: next to the file, from the top, or in the support folders the
// build puts on the include path of tests and benchmarks.
function resolveInclude(files, from, name) {
  const candidates = [join(dirname(from), name), name];
  if (from.startsWith('tests/') || from.startsWith('bench/'))
    candidates.push(`tests/support/${name}`);
  if (from.startsWith('bench/'))
    candidates.push(`bench/support/${name}`);
  return candidates.map((c) => relative('.', join('.', c))).find((c) => files.has(c)) ?? null;
}

// The strongly connected parts of the graph with more than one node (Tarjan).
function cycles(graph) {
  let counter = 0;
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const found = [];
  const visit = (node) => {
    index.set(node, counter);
    low.set(node, counter++);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), index.get(next)));
      }
    }
    if (low.get(node) === index.get(node)) {
      const part = [];
      let member;
      do {
        member = stack.pop();
        onStack.delete(member);
        part.push(member);
      } while (member !== node);
      if (part.length > 1)
        found.push(part.sort());
    }
  };
  for (const node of [...graph.keys()].sort())
    if (!index.has(node))
      visit(node);
  return found;
}

// One path round a cycle, to show which includes close it.
function loopThrough(graph, part) {
  const members = new Set(part);
  const start = part[0];
  const previous = new Map([[start, null]]);
  const queue = [start];
  while (queue.length) {
    const node = queue.shift();
    for (const next of graph.get(node) ?? []) {
      if (next === start) {
        const path = [];
        for (let at = node; at !== null; at = previous.get(at))
          path.unshift(at);
        return [...path, start];
      }
      if (members.has(next) && !previous.has(next)) {
        previous.set(next, node);
        queue.push(next);
      }
    }
  }
  return part;
}

// The table must point one way: a circular table would let a cycle through.
function tableCycles(layers) {
  const graph = new Map(Object.entries(layers).map(([folder, allowed]) => [folder, allowed]));
  return cycles(graph);
}

export function checkTree(root, layers = LAYERS, support = SUPPORT) {
  const errors = [];
  const all = walk(root);
  const files = new Set(all);
  for (const part of tableCycles(layers))
    errors.push(`the layer table is circular: ${part.join(', ')}`);

  for (const path of all.filter((p) => COUNTED.test(p))) {
    const lines = readFileSync(join(root, path), 'utf8').split('\n').length - 1;
    if (lines > MAX_LINES)
      errors.push(`${path}: ${lines} lines, more than ${MAX_LINES}`);
  }

  // Components: a header and its sources of the same name are one node of the cycle graph.
  const component = (path) => path.replace(CPP, '');
  const graph = new Map();
  const layerOfComponent = new Map();
  let includeCount = 0;
  for (const path of all.filter((p) => CPP.test(p))) {
    const where = layerOf(path, layers, support);
    if (where.error) {
      errors.push(where.error);
      continue;
    }
    const from = component(path);
    layerOfComponent.set(from, where.layer);
    if (!graph.has(from))
      graph.set(from, new Set());
    const lines = readFileSync(join(root, path), 'utf8').split('\n');
    lines.forEach((line, i) => {
      const match = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
      if (!match || GENERATED.test(match[1]))
        return;
      includeCount++;
      const target = resolveInclude(files, path, match[1]);
      if (!target) {
        errors.push(`${path}:${i + 1}: "${match[1]}" is not in the source tree`);
        return;
      }
      const targetWhere = layerOf(target, layers, support);
      if (targetWhere.error)
        return; // reported for the target itself
      if (targetWhere.layer !== where.layer && !where.allowed.includes(targetWhere.layer))
        errors.push(`${path}:${i + 1}: ${where.layer} may not include ${target} (${targetWhere.layer})`);
      if (component(target) !== from)
        graph.get(from).add(component(target));
    });
  }

  const inside = [];
  for (const part of cycles(graph)) {
    const folders = new Set(part.map((node) => layerOfComponent.get(node)));
    if (folders.size > 1)
      errors.push(`an include cycle crosses folders (${[...folders].sort().join(', ')}): ${loopThrough(graph, part).join(' -> ')}`);
    else
      inside.push({ folder: [...folders][0], members: part });
  }
  return { errors, inside, fileCount: files.size, includeCount };
}

function main() {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..'));
  const { errors, inside, includeCount } = checkTree(root);
  for (const error of errors)
    console.log(`error: ${error}`);
  for (const { folder, members } of inside)
    console.log(`cycle inside ${folder}/ (allowed): ${members.map((m) => m.slice(folder.length + 1)).join(', ')}`);
  console.log(errors.length
    ? `layers: ${errors.length} error(s)`
    : `layers: ${includeCount} includes follow the table; no cycle crosses a folder; no file over ${MAX_LINES} lines`);
  process.exitCode = errors.length ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url))
  main();
