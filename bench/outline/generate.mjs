// Deterministic outline text for benchmarks: projects with tasks and notes nested up to five
// levels, tags on about a third of the lines, an occasional blank line; lines average about
// 50 characters, so 100k items make about 5 MB.
//
//   node bench/outline/generate.mjs <items> [seed] > outline.txt

import { random } from '../../resources/vetcheditor/test/seeded-random.js';

const WORDS = (
  'call email review draft plan budget meeting notes garden kitchen invoice report client ' +
  'design sketch backup server update travel ticket hotel dentist groceries milk bread ' +
  'library return books renew license taxes receipts photos album printer cable monitor'
).split(' ');
const TAGS = ['@today', '@done', '@due(2024-05-01)', '@priority(2)', '@waiting', '@start(2024-04-15 09:30)', '@flag'];

export function generateOutline(count, seed = 1) {
  const next = random(seed);
  const int = (n) => Math.floor(next() * n);
  const words = (n) => Array.from({ length: n }, () => WORDS[int(WORDS.length)]).join(' ');
  const lines = [];
  let depth = 0;
  for (let i = 0; i < count; i++) {
    // Walk the depth: a new project at the top every so often, else one level in or out.
    if (i === 0 || int(40) === 0) depth = 0;
    else depth = Math.max(1, Math.min(5, depth + int(3) - 1));
    const roll = next();
    let text;
    if (depth === 0) text = `${words(2 + int(3))} ${i}:`;
    else if (roll < 0.02) text = '';
    else if (roll < 0.7) text = `- ${words(3 + int(6))}`;
    else text = `${words(4 + int(8))}.`;
    if (text !== '' && next() < 0.35) text += ` ${TAGS[int(TAGS.length)]}`;
    if (text !== '' && next() < 0.1) text += ` ${TAGS[int(TAGS.length)]}`;
    lines.push('\t'.repeat(depth) + text);
  }
  return `${lines.join('\n')}\n`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const count = Number(process.argv[2] ?? 10000);
  process.stdout.write(generateOutline(count, Number(process.argv[3] ?? 1)));
}
