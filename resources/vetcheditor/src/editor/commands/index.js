// Every editor command module; importing this registers them all.
import './history.js';
import './folding.js';
import './hoisting.js';
import './typing.js';
import './indenting.js';
import './moving.js';
import './lines.js';
import './creating.js';
import './selecting.js';
import './archiving.js';
import './levels.js';
import './formatting.js';
import './tagging.js';
import './dating.js';
import './reminders.js';

export { performCommand, registerCommand, commandNames } from './registry.js';
