// The native choosers for the editor tests: the tag chooser, the date picker and the
// reminders exchanges, added to a host's fake proxy. Each request is kept with its callback
// so that a test answers it when it likes (at once, later, never, or twice).

import { Vetch } from '../src/app/vetch.js';

const REMINDERS = ['importRemindersWithCallback', 'exportToRemindersWithCallback', 'exportCopyToRemindersWithCallback'];

// Answers the list of requests; each is { member, args, answer(...values) }.
export function addChoosers(host) {
  const requests = [];
  const keep = (member) => (...args) => {
    const callback = args[args.length - 1];
    requests.push({ member, args: args.slice(0, -1), answer: (...values) => callback(...values) });
  };
  host.proxy.getItemAttributesFromUserCallback = keep('getItemAttributesFromUserCallback');
  host.proxy.getDateFromUserDateStringTemplateCallback = keep('getDateFromUserDateStringTemplateCallback');
  for (const member of REMINDERS) host.proxy[member] = keep(member);
  return requests;
}

// Runs fn with the given user defaults (unset keys read as unset).
export async function withPreferences(values, fn) {
  Vetch.preferences.nativePreferences = { getPreference: (key) => values[key] };
  try {
    return await fn();
  } finally {
    Vetch.preferences.nativePreferences = undefined;
  }
}
