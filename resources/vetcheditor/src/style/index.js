// Style sheets: the script StyleSheet and the elements it styles.
export { StyleSheet } from './style-sheet.js';
export { StyleElement } from './element.js';
export { EDITOR_ELEMENT, RUN_KINDS, dueState, itemStyleElement, runStyleElement } from './item-elements.js';
