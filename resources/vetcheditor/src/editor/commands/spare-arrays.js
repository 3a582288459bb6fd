// Arrays a command over lines keeps for the next such command: one over every line of a large
// outline would otherwise take them in fresh memory each time, which costs more than its work
// on machines where a fresh page costs tens of microseconds.
//
// A command takes the arrays (nobody else can while it holds them: one run from a listener of
// its change makes its own) and gives them back when done. A much shorter command lets large
// ones go.
export class SpareArrays {
  #kept = null;

  // The kept arrays if made for `count` lines or a few times more, else make(count). Either has
  // `capacity`, the count it was made for.
  take(count, make) {
    const kept = this.#kept;
    if (kept === null || kept.capacity < count || kept.capacity > 4 * count + 4096) return make(count);
    this.#kept = null;
    return kept;
  }

  give(arrays) {
    this.#kept = arrays;
  }
}
