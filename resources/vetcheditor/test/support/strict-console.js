// Loaded before every test file (`node --import`): a script error or warning that a test did
// not expect fails that test. Scripts report caught errors through console.error (and the
// host turns that into its error report); here each line is kept, and after each test any
// line not taken by expectConsoleErrors fails it.

import { afterEach } from 'node:test';

const unexpected = [];
let capturing = null;

function sink(kind, original) {
  return (...args) => {
    const line = args.map((a) => (typeof a === 'string' ? a : a?.stack ?? String(a))).join(' ');
    if (capturing) {
      capturing.push(line);
      return;
    }
    unexpected.push(`console.${kind}: ${line}`);
    original.apply(console, args);
  };
}

console.error = sink('error', console.error);
console.warn = sink('warn', console.warn);

// Runs fn and answers the error lines it reported. Fails when it reported none, or when a
// pattern is given and some line does not match it.
export function expectConsoleErrors(fn, pattern) {
  const outer = capturing;
  const lines = [];
  capturing = lines;
  let result;
  try {
    result = fn();
  } finally {
    capturing = outer;
  }
  if (lines.length === 0) throw new Error('expected a script error report, and none came');
  if (pattern) {
    for (const line of lines) {
      if (!pattern.test(line)) throw new Error(`unexpected script error: ${line}`);
    }
  }
  if (outer) outer.push(...lines);
  return Object.assign(lines, { result });
}

afterEach(() => {
  if (unexpected.length === 0) return;
  const lines = unexpected.splice(0);
  throw new Error(`unexpected script error or warning:\n${lines.join('\n')}`);
});

process.on('exit', () => {
  if (unexpected.length === 0) return;
  process.stderr.write(`unexpected script error or warning outside a test:\n${unexpected.join('\n')}\n`);
  process.exitCode = 1;
});
