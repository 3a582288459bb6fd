// The editor script's exports plus the item-element builders, so the benchmark can make the
// elements of an outline with the same classes the sheet matches.
export * from '../../resources/vetcheditor/src/index.js';
export { EDITOR_ELEMENT, itemStyleElement, runStyleElement } from '../../resources/vetcheditor/src/style/item-elements.js';
