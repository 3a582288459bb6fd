// The editor script's exports plus the item-element builders, so the benchmark can make the
// elements of an outline with the same classes the sheet matches, and the tests' seeded
// generator to draw that outline with.
export * from '../../resources/vetcheditor/src/index.js';
export { EDITOR_ELEMENT, itemStyleElement, runStyleElement } from '../../resources/vetcheditor/src/style/item-elements.js';
export { random } from '../../resources/vetcheditor/test/seeded-random.js';
