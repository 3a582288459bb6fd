// The layer check on small trees: what it must refuse, and what it must let through.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { checkTree, MAX_LINES } from '../../scripts/check-layers.mjs';

// base <- engine <- engine/handles <- top: a table like the real one, with a sub-folder layer.
const TABLE = {
  'base': [],
  'engine': ['base'],
  'engine/handles': ['engine'],
  'top': ['base', 'engine', 'engine/handles'],
};

const SUPPORT = { 'tests/support': ['engine'], 'bench/support': ['engine', 'tests/support'] };

// A tree with the files given as { path: text }, checked against the table.
function check(files, table = TABLE) {
  const root = mkdtempSync(join(tmpdir(), 'layers-'));
  try {
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), text);
    }
    return checkTree(root, table, SUPPORT);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

const include = (...paths) => paths.map((p) => `#include "${p}"\n`).join('');
const lines = (count) => 'x\n'.repeat(count);

// A tree that keeps every rule.
const GOOD = {
  'base/a.h': '#pragma once\n',
  'engine/e.h': include('base/a.h'),
  'engine/e.cpp': include('engine/e.h', 'engine/f.h'),
  'engine/f.h': '',
  'engine/f.cpp': include('engine/e.h'), // e and f include each other: a cycle inside one folder
  'engine/handles/h.h': include('engine/e.h'),
  'engine/handles/h.cpp': include('h.h', 'quillet_config.h', 'h.moc'),
  'top/t.cpp': include('engine/handles/h.h', 'base/a.h'),
  'tests/support/fixture.h': include('engine/e.h'),
  'tests/engine/e_test.cpp': include('fixture.h', 'engine/e.h', 'base/a.h'),
  'tests/engine/handles/h_test.cpp': include('fixture.h', 'engine/handles/h.h'),
  'bench/support/b.h': '',
  'bench/anything/x_bench.cpp': include('b.h', 'fixture.h', 'top/t.cpp', 'engine/handles/h.h'),
  'build-debug/generated.cpp': include('nowhere.h'),
  'node_modules/lib/big.js': lines(MAX_LINES + 1),
  'docs/long.md': lines(MAX_LINES + 1),
  'top/long.cpp': lines(MAX_LINES),
};

test('a tree that keeps the rules passes, and a cycle inside one folder is only shown', () => {
  const { errors, inside } = check(GOOD);
  assert.deepEqual(errors, []);
  assert.deepEqual(inside, [{ folder: 'engine', members: ['engine/e', 'engine/f'] }]);
});

test('each broken rule is reported where it is broken', () => {
  const cases = [
    ['an include that points up', { 'base/up.cpp': include('engine/e.h') },
      /^base\/up\.cpp:1: base may not include engine\/e\.h \(engine\)$/],
    ['a sub-folder is a layer of its own', { 'engine/down.cpp': include('engine/handles/h.h') },
      /^engine\/down\.cpp:1: engine may not include engine\/handles\/h\.h/],
    ['a test that reaches above its folder', { 'tests/engine/up_test.cpp': include('top/t.cpp') },
      /^tests\/engine\/up_test\.cpp:1: tests\/engine may not include top\/t\.cpp/],
    ['a test folder that mirrors no source folder', { 'tests/elsewhere/x_test.cpp': '' },
      /^tests\/elsewhere\/x_test\.cpp: tests\/ holds one folder per source folder, and "elsewhere" is none$/],
    ['a source folder missing from the table', { 'newfolder/n.cpp': '' },
      /^newfolder\/n\.cpp: its folder is not in the layer table/],
    ['an include that finds no file', { 'top/lost.cpp': '#  include "engine/gone.h"\n' },
      /^top\/lost\.cpp:1: "engine\/gone\.h" is not in the source tree$/],
    ['a source file over the limit', { 'engine/handles/long.js': lines(MAX_LINES + 1) },
      new RegExp(`^engine/handles/long\\.js: ${MAX_LINES + 1} lines, more than ${MAX_LINES}$`)],
    ['a CMake file over the limit', { 'base/CMakeLists.txt': lines(MAX_LINES + 1) },
      /^base\/CMakeLists\.txt: \d+ lines/],
  ];
  for (const [name, files, expected] of cases) {
    const { errors } = check({ ...GOOD, ...files });
    assert.equal(errors.length, 1, `${name}: ${errors.join('; ')}`);
    assert.match(errors[0], expected, name);
  }
});

test('a cycle across folders is shown with the includes that close it', () => {
  // engine/e.cpp includes the handles, which include engine/e.h.
  const { errors } = check({ ...GOOD, 'engine/e.cpp': include('engine/e.h', 'engine/handles/h.h') });
  assert.ok(errors.some((e) => /engine\/e\.cpp:2: engine may not include engine\/handles\/h\.h/.test(e)), errors.join('\n'));
  const cycle = errors.find((e) => e.startsWith('an include cycle crosses folders'));
  assert.equal(cycle, 'an include cycle crosses folders (engine, engine/handles): engine/e -> engine/handles/h -> engine/e');
});

test('a table whose arrows go round is refused', () => {
  const { errors } = check(GOOD, { ...TABLE, base: ['top'] });
  assert.ok(errors.some((e) => e.startsWith('the layer table is circular: ')), errors.join('\n'));
});
