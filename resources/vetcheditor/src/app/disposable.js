// What every subscription or registration answers: dispose() ends it, once.
export class Disposable {
  #onDispose;

  constructor(onDispose) {
    this.#onDispose = onDispose;
  }

  get disposed() {
    return this.#onDispose === null;
  }

  dispose() {
    const fn = this.#onDispose;
    this.#onDispose = null;
    if (fn) fn();
  }
}

// A disposable that ends several others, in the order they were added.
export class CompositeDisposable {
  #items = [];

  add(...disposables) {
    this.#items.push(...disposables);
  }

  dispose() {
    const items = this.#items;
    this.#items = [];
    for (const d of items) d.dispose();
  }
}
