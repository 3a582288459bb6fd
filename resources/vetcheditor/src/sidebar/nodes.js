import { firstChildNode, nextSiblingNode } from '../outline/rows.js';

// What a visit answers: stop the walk, go on past the node's branch, or go on into it.
export const STOP = 0;
export const SKIP = 1;
export const DESCEND = 2;

// Calls visit(node) for the nodes of the branch of `top` (top excluded) in document order,
// as its answers say. A node is an item or the number of a row of the outline's rows that has
// no item yet (outline/rows.js), so a walk makes no item for the lines it passes.
export function walkNodes(outline, top, visit) {
  const rows = outline._rows;
  const path = [];
  let node = firstChildNode(top, rows);
  while (node !== null) {
    const answer = visit(node, rows);
    if (answer === STOP) return;
    if (answer === DESCEND) {
      const first = firstChildNode(node, rows);
      if (first !== null) {
        path.push(node);
        node = first;
        continue;
      }
    }
    node = nextSiblingNode(node, rows);
    while (node === null && path.length > 0) node = nextSiblingNode(path.pop(), rows);
  }
}
