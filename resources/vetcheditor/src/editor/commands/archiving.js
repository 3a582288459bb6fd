// Archive Done: done branches move to the top of the top-level "Archive:" project.

import { registerCommand } from './registry.js';
import { preference } from '../view-state.js';

const ARCHIVE = 'Archive';

function findArchive(root) {
  for (let item = root._first; item; item = item._next) {
    if (item.type === 'project' && item.body.trim() === ARCHIVE) return item;
  }
  return null;
}

// The top-most done items in document order, outside the archive.
function doneBranches(root, archive) {
  const found = [];
  for (let item = root._first; item;) {
    if (item === archive) item = item._branchEnd();
    else if (item.hasAttribute('data-done')) {
      found.push(item);
      item = item._branchEnd();
    } else item = item._nextInOrder();
  }
  return found;
}

// The names of the projects an item sits in, outermost first: the value of @project.
function projectPath(item) {
  return item.ancestors.filter((a) => a._parent && a.type === 'project').map((a) => a.body.trim()).join(' / ');
}

// Every done item moves with its branch, in outline order, to the top of the archive
// (made at the end of the outline when there is none), all in one undo step. With
// "BIncludeProjectWhenArchivingDone" a moved item gets @project(<its former projects>) when
// it was in one; with "BRemoveExtraTagsWhenArchivingDone" it keeps only @done and @project.
// Both act on the moved items themselves, not on the rest of their branches.
registerCommand('outline-editor:archive-done', (editor) => {
  const outline = editor.outline;
  const root = outline.root;
  let archive = findArchive(root);
  const done = doneBranches(root, archive);
  if (done.length === 0) return;
  const withProject = preference('BIncludeProjectWhenArchivingDone', false);
  const removeTags = preference('BRemoveExtraTagsWhenArchivingDone', false);
  const paths = done.map((item) => (withProject ? projectPath(item) : ''));
  editor.performChange(() => {
    if (!archive) {
      archive = outline.createItem(`${ARCHIVE}:`);
      root.appendChildren([archive]);
    }
    archive.insertChildren(done, archive._first ?? undefined);
    done.forEach((item, i) => {
      if (removeTags) {
        const extra = new Set(item.lineInfo.tags.map((tag) => tag.name).filter((name) => name !== 'done' && name !== 'project'));
        for (const name of extra) item.removeAttribute(`data-${name}`);
      }
      if (paths[i]) item.setAttribute('data-project', paths[i]);
    });
  });
}, { palette: 'Edit' });
