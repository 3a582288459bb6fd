// Every editor command module; importing this registers them all.
import './history.js';
import './folding.js';
import './hoisting.js';
import './typing.js';
import './indenting.js';

export { performCommand, registerCommand, commandNames } from './registry.js';
