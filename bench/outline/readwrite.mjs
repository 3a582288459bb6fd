// Reads generated outlines into the editor script's outline model and writes them back (as
// read, and after an edit), against a floor of reading the same file and splitting it into
// lines natively; then the script heap an item costs.
//
//   node --expose-gc bench/outline/readwrite.mjs [items ...]      (default 10000 100000 1000000)

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { generateOutline } from './generate.mjs';
import { Outline } from '../../resources/vetcheditor/src/outline/index.js';

if (typeof globalThis.gc !== 'function') {
  const run = spawnSync(process.execPath, ['--expose-gc', ...process.argv.slice(1)], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

const sizes = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [10000, 100000, 1000000];
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillet-bench-'));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const tick = () => new Promise((resolve) => setImmediate(resolve));

// Each run starts from a collected heap, after a turn of the event loop.
async function time(fn, runs) {
  fn(); // warm-up
  const times = [];
  for (let i = 0; i < runs; i++) {
    await tick();
    globalThis.gc();
    const start = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return { median: median(times), best: Math.min(...times) };
}

function heapAfterGC() {
  globalThis.gc();
  globalThis.gc();
  return process.memoryUsage().heapUsed;
}

const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`node ${process.version}; medians of several runs after a warm-up (best run in brackets)`);
console.log('items      MB      floor       read      write  write edited   read+write         ×floor  heap/item  +line info');

try {
  for (const count of sizes) {
    const file = path.join(folder, `outline-${count}.txt`);
    fs.writeFileSync(file, generateOutline(count));
    const megabytes = fs.statSync(file).size / 1e6;
    const runs = count >= 1000000 ? 3 : 7;

    const floor = await time(() => fs.readFileSync(file, 'utf8').split('\n'), runs);

    let text;
    let outline;
    const read = await time(() => {
      text = fs.readFileSync(file, 'utf8');
      outline = new Outline();
      outline.replaceContentsWithSerialization(text);
    }, runs);
    let written;
    // charCodeAt makes the engine lay the written string out flat, as handing it to the host does.
    const write = await time(() => { written = outline.serialize(); written.charCodeAt(written.length - 1); }, runs);
    if (written !== text) throw new Error(`${count}: written text differs from the file`);
    // An unchanged outline writes back the text it read; after an edit in its middle it
    // writes line by line (in pieces, as a host saving it would).
    const middle = outline.items[Math.floor(count / 2)];
    let round = 0;
    const writeEdited = await time(() => {
      middle.setAttribute('data-bench', String(round++));
      const pieces = outline.serializePieces();
      for (const piece of pieces) piece.charCodeAt(piece.length - 1);
    }, runs);
    const both = await time(() => {
      const o = new Outline();
      o.replaceContentsWithSerialization(fs.readFileSync(file, 'utf8'));
      const out = o.serialize();
      if (out.charCodeAt(out.length - 1) !== text.charCodeAt(text.length - 1)) throw new Error('text differs');
    }, runs);
    outline = null;
    text = null;
    written = null;
    await tick();

    // Heap: everything the outline keeps alive, the file text its lines are cut from included.
    // (The outline is held by `held` so that nothing collects it early.)
    const before = heapAfterGC();
    const held = [new Outline()];
    held[0].replaceContentsWithSerialization(fs.readFileSync(file, 'utf8'));
    const afterRead = heapAfterGC();
    // Line syntax (type, tags) is cached per item once asked for, as a query does.
    for (let item = held[0].root.firstChild; item; item = item.nextItem) void item.type;
    const afterParse = heapAfterGC();
    if (held[0].items.length !== count) throw new Error('item count differs');
    const items = count;
    console.log([
      String(count).padEnd(9),
      megabytes.toFixed(1).padStart(5),
      ms(floor.median).padStart(10),
      ms(read.median).padStart(10),
      ms(write.median).padStart(10),
      ms(writeEdited.median).padStart(13),
      `${ms(both.median)} (${ms(both.best)})`.padStart(22),
      (both.median / floor.median).toFixed(1).padStart(6),
      `${((afterRead - before) / items).toFixed(0)} B`.padStart(10),
      `${((afterParse - before) / items).toFixed(0)} B`.padStart(11),
    ].join(' '));
    held.length = 0;
  }
} finally {
  fs.rmSync(folder, { recursive: true, force: true });
}
