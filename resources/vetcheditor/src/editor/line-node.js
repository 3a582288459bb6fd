// A displayed line: the item it shows, its indent level and its text (as pushed to the native
// buffer), with what the line list and the native mirror keep of it.
export class LineNode {
  constructor(item, level, text) {
    this.item = item;
    this.level = level;
    this.text = text;
    this.block = null;
    this.moving = false; // removed and inserted again by the splice under way
    this.mapped = false; // LineList#nodes has it (shown, or kept for reuse)
    this.answered = undefined; // the style element its record was last answered with
    this.answeredGap = undefined; // the trailing gap type last answered for it
  }

  get length() {
    return this.text.length + 1;
  }
}
