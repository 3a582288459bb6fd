import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vetch } from '../src/app/vetch.js';
import { makeEditor } from './editor-harness.js';
import { runOn, find, markedDisplay } from './editor-command-cases.js';

const ARCHIVE = 'outline-editor:archive-done';

const FIXTURE = [
  'Home:',
  '\t- paint @today',
  '\t- fix tap @done @today',
  '\t\t- call plumber @done',
  '\tGarden: @area(back)',
  '\t\t- weed @done(2024-01-01) @due(2024-02-01)',
  '- loose @done',
  'Archive:',
  '\t- old @done',
].join('\n');

function withPreferences(values, fn) {
  Vetch.preferences.nativePreferences = { getPreference: (key) => values[key] };
  try {
    fn();
  } finally {
    Vetch.preferences.nativePreferences = undefined;
  }
}

test('archive-done moves the done branches to the top of the archive in one undo step', () => {
  const host = makeEditor(FIXTURE);
  host.select(host.displayed().indexOf('loose') + 2);
  runOn(host, ARCHIVE, [
    'Home:',
    '\t- paint @today',
    '\tGarden: @area(back)',
    'Archive:',
    '\t- fix tap @done @today',
    '\t\t- call plumber @done',
    '\t- weed @done(2024-01-01) @due(2024-02-01)',
    '\t- lo|ose @done',
    '\t- old @done',
  ].join('\n'), 'archive');
});

test('archive-done applies the tag and project preferences to the moved items', () => {
  withPreferences({ BRemoveExtraTagsWhenArchivingDone: true, BIncludeProjectWhenArchivingDone: true }, () => {
    const host = makeEditor(FIXTURE);
    host.command(ARCHIVE);
    assert.equal(host.outline.serialize(), [
      'Home:',
      '\t- paint @today',
      '\tGarden: @area(back)',
      'Archive:',
      '\t- fix tap @done @project(Home)',
      '\t\t- call plumber @done',
      '\t- weed @done(2024-01-01) @project(Home / Garden)',
      '\t- loose @done',
      '\t- old @done',
    ].join('\n'));
    host.command('outline-editor:undo');
    assert.equal(host.outline.serialize(), FIXTURE);
  });
  withPreferences({ BIncludeProjectWhenArchivingDone: true }, () => {
    const host = makeEditor('P:\n\t- a @done @project(old) @x');
    host.command(ARCHIVE);
    assert.equal(host.outline.serialize(), 'P:\nArchive:\n\t- a @done @project(P) @x');
  });
});

test('archive-done makes the archive when there is none and does nothing without done items', () => {
  const host = makeEditor('P:\n\t- a @done\n\t- b');
  host.editor.hoistedItem = find(host, 'P');
  host.select(host.displayed().indexOf('b'));
  runOn(host, ARCHIVE, '- |b', 'new archive');
  assert.equal(host.outline.serialize(), 'P:\n\t- b\nArchive:\n\t- a @done');
  host.editor.hoistedItem = host.outline.root;
  const before = host.outline.serialize();
  runOn(host, ARCHIVE, markedDisplay(host), 'nothing left to archive');
  assert.equal(host.outline.serialize(), before);
  const clean = makeEditor('a\nArchive:');
  clean.command(ARCHIVE);
  assert.equal(clean.outline.canUndo, false);
});

test('archive-done keeps a focused done item in view and finds the archive by its name', () => {
  const host = makeEditor('P:\n\t- a @done\n\t\tnote\narchive:\nArchive: @x');
  host.editor.focusedItem = find(host, '- a @done');
  host.command(ARCHIVE);
  assert.equal(host.outline.serialize(), 'P:\narchive:\nArchive: @x\n\t- a @done\n\t\tnote');
  assert.equal(host.editor.focusedItem, find(host, '- a @done'));
  assert.equal(host.displayedOutline(), '- a @done\n\tnote');
});
