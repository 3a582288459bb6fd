// What happened to an outline's change count; the document mirrors it.
export const ChangeKind = Object.freeze({
  DONE: 'done',
  UNDONE: 'undone',
  REDONE: 'redone',
  CLEARED: 'cleared',
});
