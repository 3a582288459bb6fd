import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { build } from 'esbuild';
import { BUNDLE_OPTIONS } from '../tools/bundle.mjs';

// The bundle the host loads, in a context with only the host globals. The LESS compiler and
// the pattern engine in it are made on first use: through that path a style sheet compiles or
// reports its error, and "matches" selects or reports a malformed pattern.
test('the bundle makes its deferred packages on first use, errors included', async () => {
  const { outputFiles } = await build({ ...BUNDLE_OPTIONS, write: false });
  const context = vm.createContext({ console, setTimeout, clearTimeout });
  vm.runInContext(outputFiles[0].text, context);

  const resource = (name) => readFileSync(new URL(`../../${name}`, import.meta.url), 'utf8');
  context.sheet = `${resource('base-stylesheet.less')}\n\n${resource('Light.less')}`.replaceAll('$USER_FONT_SIZE', '13');
  const answer = JSON.parse(vm.runInContext(`
    const good = new vetcheditor.StyleSheet(sheet);
    const bad = new vetcheditor.StyleSheet(sheet + '\\n@x: ;;; {');
    const outline = new vetcheditor.Outline();
    outline.replaceContentsWithSerialization('Call Bob:\\n\\ttalk to bob @due(2026-12-01)\\nbo b\\n');
    const texts = (path) => { const items = outline.evaluateItemPath(path); return items.error ? items.error.message : items.map((item) => item.body); };
    JSON.stringify({
      goodError: good.error, badLine: bad.error && bad.error.line,
      matched: texts('//@text matches "b.b\\\\b"'), again: texts('//@text matches "^Call"'), malformed: texts('//@text matches "(a"'),
    });
  `, context));
  assert.equal(answer.goodError, null);
  assert.equal(answer.badLine, context.sheet.split('\n').length + 1);
  assert.deepEqual(answer.matched, ['Call Bob', 'talk to bob']);
  assert.deepEqual(answer.again, ['Call Bob']);
  assert.match(answer.malformed, /missing closing \)|Invalid regular expression/i);
});
