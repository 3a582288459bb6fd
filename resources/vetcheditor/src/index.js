// The editor script's exports. The bundle defines them as the global "vetcheditor",
// which the host reads by name.
export { Vetch } from './app/vetch.js';
export { StyleSheet } from './style/style-sheet.js';
export { Outline, Item, ChangeKind } from './outline/index.js';
export { searchesConfigurationOutline, tagsConfigurationOutline } from './app/configuration.js';
export { ItemPath } from './itempath/itempath.js';
export { OutlineSidebar } from './sidebar/outline-sidebar.js';
export { OutlineEditor } from './editor/outline-editor.js';
export { ChoicePalette } from './palette/choice-palette.js';
