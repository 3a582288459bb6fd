import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Commands } from '../src/app/commands.js';
import { expectConsoleErrors } from './support/strict-console.js';

test('add, find and dispose keep registry order and remove exactly one registration', () => {
  const commands = new Commands();
  const a = commands.add('outlineEditor', 'User Script: report.final', () => {});
  commands.add('outlineEditor', 'User Script: report.final', () => {});
  commands.add('other', 'refresh', () => {});
  assert.deepEqual(commands.findCommands('*'), [
    { command: 'User Script: report.final', displayName: 'User Script: report.final' },
    { command: 'User Script: report.final', displayName: 'User Script: report.final' },
    { command: 'refresh', displayName: 'Commands: refresh' },
  ]);
  a.dispose();
  a.dispose();
  assert.equal(commands.findCommands('outlineEditor').length, 1);
  assert.equal(commands.findCommands('other').length, 1);
});

test('dispatch runs the named command with its details and survives a failing one', () => {
  const commands = new Commands();
  const seen = [];
  commands.add('outlineEditor', 'first', (details) => seen.push(details));
  commands.add('outlineEditor', 'broken', () => {
    throw new Error('boom');
  });
  assert.equal(commands.dispatch('outlineEditor', 'first', { x: 1 }), true);
  assert.equal(commands.dispatch('outlineEditor', 'missing', {}), false);
  expectConsoleErrors(() => assert.equal(commands.dispatch('outlineEditor', 'broken'), true), /boom/);
  assert.deepEqual(seen, [{ x: 1 }]);
});

test('dispatch runs every command of one name, in order, past a failing one', () => {
  const commands = new Commands();
  const seen = [];
  commands.add('outlineEditor', 'User Script: tidy', () => seen.push('sh'));
  commands.add('outlineEditor', 'User Script: tidy', () => {
    throw new Error('boom');
  });
  commands.add('outlineEditor', 'User Script: tidy', () => seen.push('py'));
  expectConsoleErrors(() => assert.equal(commands.dispatch('outlineEditor', 'User Script: tidy'), true), /boom/);
  assert.deepEqual(seen, ['sh', 'py']);
});

test('add refuses a registration without a callback', () => {
  assert.throws(() => new Commands().add('outlineEditor', 'x'), TypeError);
});
