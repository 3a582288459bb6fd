import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Preferences } from '../src/app/preferences.js';

test('reads and writes go through the native store once it is handed over', () => {
  const prefs = new Preferences();
  assert.equal(prefs.get('BShowWelcomeText'), undefined);
  assert.throws(() => prefs.set('BShowWelcomeText', false));

  const stored = new Map([['BShowWelcomeText', true]]);
  prefs.nativePreferences = {
    getPreference: (key) => (stored.has(key) ? stored.get(key) : null),
    storePreference: (key, value) => (value == null ? stored.delete(key) : stored.set(key, value)),
  };
  assert.equal(prefs.get('BShowWelcomeText'), true);
  prefs.set('BShowWelcomeText', false);
  assert.equal(prefs.get('BShowWelcomeText'), false);
  prefs.set('BShowWelcomeText', null);
  assert.equal(prefs.get('BShowWelcomeText'), undefined);
});
