// A set of many items, asked whether it holds an item. The items of one set of rows (those of
// the first row item added: a document's lines as read) are marked a byte per row, the others
// kept in a Set: the hundred thousand items of a selection over a large document cost array
// writes and reads, not hashing each item. A few items are kept in a Set alone, so a small
// set costs no array of every row.
const MARKED_FROM = 4096;

export class ItemSet {
  constructor(items) {
    this.rows = null;
    this.marks = null; // Uint8Array: 1 for the rows of `rows` held
    this.others = new Set();
    if (items.length >= MARKED_FROM) {
      const rows = items.find((item) => item._rows)?._rows;
      if (rows) {
        this.rows = rows;
        this.marks = new Uint8Array(rows.count + 1);
      }
    }
    for (const item of items) this.add(item);
  }

  add(item) {
    if (this.rows !== null && item._rows === this.rows) this.marks[item._row] = 1;
    else this.others.add(item);
    return this;
  }

  has(item) {
    return this.rows !== null && item?._rows === this.rows ? this.marks[item._row] === 1 : this.others.has(item);
  }
}
