// The editor script's exports. The bundle defines them as the global "vetcheditor",
// which the host reads by name.
export { Vetch } from './app/vetch.js';
