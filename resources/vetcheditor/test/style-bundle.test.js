import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { buildSync } from 'esbuild';

// The host runs the bundle in a bare JavaScriptCore context: no Node, no browser, only
// console, setTimeout and clearTimeout. The LESS compiler must work there, synchronously.
test('the bundled StyleSheet compiles and falls back in a context with only the host globals', () => {
  const { outputFiles } = buildSync({
    entryPoints: [new URL('../src/style/index.js', import.meta.url).pathname],
    bundle: true, format: 'iife', globalName: 'style', target: 'es2022', write: false, logLevel: 'silent',
  });
  const context = vm.createContext({ console, setTimeout, clearTimeout });
  vm.runInContext(outputFiles[0].text, context);

  const resource = (name) => readFileSync(new URL(`../../${name}`, import.meta.url), 'utf8');
  context.text = `${resource('base-stylesheet.less')}\n\n${resource('Light.less')}`.replaceAll('$USER_FONT_SIZE', '13');
  const answer = vm.runInContext(`
    const good = new style.StyleSheet(text);
    const bad = new style.StyleSheet(text + '\\n@x: ;;; {');
    const size = (sheet) => sheet.getComputedStyleForKeyPath(sheet.getComputedStyleKeyPathForElement('editor'))['font-size'];
    JSON.stringify({ error: good.error, size: size(good), badLine: bad.error && bad.error.line, badSize: size(bad) });
  `, context);
  const { error, size, badLine, badSize } = JSON.parse(answer);
  assert.equal(error, null);
  assert.equal(size, 13);
  assert.equal(badLine, context.text.split('\n').length + 1);
  assert.equal(badSize, 13);
});
