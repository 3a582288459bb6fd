import { Commands } from './commands.js';
import { Preferences } from './preferences.js';

// The "Vetch" export: application-wide script objects, made once when the script loads.
export const Vetch = {
  preferences: new Preferences(),
  commands: new Commands(),
};
