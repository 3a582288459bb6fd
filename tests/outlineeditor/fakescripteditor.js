// A small stand-in for the script OutlineEditor, for tests that need to steer or break what the
// script answers. Its displayed lines are plain text lines (one item each, "- " a task, a
// trailing ":" a project); it logs every call the host makes in `FakeOutlineEditor.log`.
//
// Tests steer it through statics: initialText (the lines shown at construction), and the
// answer hooks recordsFor(ids, editor), idsFor(location, length, editor), guideAnswer, gaps and
// evaluateAnswer.
(function () {
  const log = [];
  let serial = 0;

  function typeOf(text) {
    if (text.startsWith('- ')) return 'task';
    if (text.endsWith(':')) return 'project';
    return 'note';
  }

  class FakeOutlineEditor {
    constructor(outline, styleSheet, proxy) {
      this.outline = outline;
      this.proxy = proxy;
      this.isUpdatingNativeBuffer = false;
      this.hoistedItem = outline.root;
      this.focusedItem = undefined;
      this.itemPathFilter = '';
      this.editorStyleElement = 'editor';
      this.selection = { location: 0, length: 0, selectedItems: [], displayedSelectedItems: [] };
      this.listeners = { hoisted: [], focused: [], filter: [] };
      this.lines = [];
      FakeOutlineEditor.instances.push(this);
      this.push(() => this.setLines(FakeOutlineEditor.initialText));
    }

    static addOutlineEditor(editor) {
      log.push(['addOutlineEditor', editor === FakeOutlineEditor.instances.at(-1)]);
    }

    destroy() {
      log.push(['destroy']);
    }

    // ---- the displayed text
    text() {
      return this.lines.map((line) => line.text + '\n').join('');
    }

    lineAt(offset) {
      let start = 0;
      for (let i = 0; i < this.lines.length; i++) {
        const end = start + this.lines[i].text.length + 1;
        if (offset < end) return i;
        start = end;
      }
      return this.lines.length - 1;
    }

    // Replaces every line, pushing the change to the native side.
    setLines(text) {
      const old = this.text();
      this.lines = text.split('\n').slice(0, -1).map((t) => ({ id: `i${++serial}`, text: t }));
      this.proxy.replaceCharactersInRangeWithString({ location: 0, length: old.length }, this.text());
    }

    // Runs fn as a script edit: one bracket, isUpdatingNativeBuffer true throughout.
    push(fn) {
      const was = this.isUpdatingNativeBuffer;
      this.isUpdatingNativeBuffer = true;
      this.proxy.beginEditing();
      try {
        fn();
      } finally {
        this.proxy.endEditing();
        this.isUpdatingNativeBuffer = was;
      }
    }

    subscribe(kind, fn) {
      this.listeners[kind].push(fn);
      return { dispose: () => { this.listeners[kind] = this.listeners[kind].filter((f) => f !== fn); } };
    }

    onDidChangeHoistedItem(fn) { return this.subscribe('hoisted', fn); }
    onDidChangeFocusedItem(fn) { return this.subscribe('focused', fn); }
    onDidChangeItemPathFilter(fn) { return this.subscribe('filter', fn); }

    evaluateScript(...args) {
      log.push(['evaluateScript', ...args]);
      return FakeOutlineEditor.evaluateAnswer;
    }

    getTrailingGapType(id) {
      return FakeOutlineEditor.gaps[id] ?? '';
    }

    getDisplayedBodyCharacterRange(id) {
      let location = 0;
      for (const line of this.lines) {
        if (line.id === id) return { location, length: line.text.length };
        location += line.text.length + 1;
      }
      return { location: 0, length: 0 };
    }

    getGuideRangesInRange(location, length) {
      log.push(['getGuideRangesInRange', location, length]);
      return FakeOutlineEditor.guideAnswer;
    }

    // ---- style records
    keyPath(element) {
      const sheet = this.styleSheet;
      return sheet ? sheet.getComputedStyleKeyPathForElement(element) : '';
    }

    record(line, index) {
      const type = typeOf(line.text);
      const item = { name: 'item', attributes: { 'data-type': type }, parent: 'editor' };
      const record = [line.id, type, 1, this.keyPath(item)];
      const tag = line.text.indexOf(' @');
      if (tag < 0) return [...record, 0];
      return [...record, 2, this.keyPath(item), '', tag + 1,
        this.keyPath({ name: 'run', attributes: { class: 'tag' }, parent: item }), index === 0 ? 'https://example.com' : null,
        line.text.length - tag - 1];
    }

    getItemIDsInRange(location, length) {
      log.push(['getItemIDsInRange', location, length]);
      if (FakeOutlineEditor.idsFor) return FakeOutlineEditor.idsFor(location, length, this);
      const first = this.lineAt(location);
      const last = this.lineAt(Math.max(location, location + length - 1));
      return this.lines.slice(first, last + 1).map((line) => line.id);
    }

    getComputedStyleMetadataForItemIDs(ids) {
      log.push(['getComputedStyleMetadataForItemIDs', ids]);
      if (FakeOutlineEditor.recordsFor) return FakeOutlineEditor.recordsFor(ids, this);
      return ids.flatMap((id) => {
        const index = this.lines.findIndex((line) => line.id === id);
        return index < 0 ? [] : this.record(this.lines[index], index);
      });
    }

  }

  FakeOutlineEditor.log = log;
  FakeOutlineEditor.instances = [];
  FakeOutlineEditor.initialText = '';
  FakeOutlineEditor.recordsFor = null;
  FakeOutlineEditor.idsFor = null;
  FakeOutlineEditor.guideAnswer = [];
  FakeOutlineEditor.gaps = {}; // id → trailing gap type
  FakeOutlineEditor.evaluateAnswer = '';
  return FakeOutlineEditor;
})()
