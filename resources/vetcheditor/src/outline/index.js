// The outline model.
export { Outline, ROOT_ID, setItemPathEvaluator } from './outline.js';
export { Item, commonAncestors } from './item.js';
export { ChangeKind } from './changekind.js';
export { TextChange, InsertChange, RemoveChange } from './changes.js';
export { setDateParser } from './attributes.js';
export { outlineForID, addCleanUpHook, cleanUp } from './registry.js';
