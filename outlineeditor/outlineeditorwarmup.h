#pragma once

#include <memory>

class Outline;
class OutlineEditor;
class StyleSheet;
class VetchScriptContext;
class OutlineEditorTextSystem;

// The commands a person starts with on a large outline (everything selected and done or bold
// toggled on and off, a filter typed, narrowed and cleared) run a few times over a made-up
// outline in an editor of its own, shown in a text system of its own, so that the engine has
// compiled their code, script and native side, before the person's first one. The first such
// command of a session over 100k items otherwise waits about twice as long as the next.
//
// The host runs it when idle, a step a turn (step()), so that input between steps is not kept
// waiting; run() runs every step at once. The made-up outline and its editor are released by
// the last step, which also collects their garbage and gives the engine's free memory back, or
// with this object: nothing of them is seen by another editor, the undo of a document or the
// sidebar.
class OutlineEditorWarmUp {
public:
    OutlineEditorWarmUp(VetchScriptContext& context, std::shared_ptr<StyleSheet> styleSheet, int lines = 5000);
    ~OutlineEditorWarmUp();
    OutlineEditorWarmUp(const OutlineEditorWarmUp&) = delete;
    OutlineEditorWarmUp& operator=(const OutlineEditorWarmUp&) = delete;

    // Runs the next step; false when none is left (the editor then released).
    bool step();
    void run();

    // The warm-up's editor while it is open (for tests).
    const OutlineEditor* editor() const { return m_editor.get(); }

private:
    void open();
    void release();
    void screen();

    VetchScriptContext& m_context;
    std::shared_ptr<StyleSheet> m_styleSheet;
    int m_lines;
    std::size_t m_next = 0;
    std::unique_ptr<Outline> m_outline;
    std::shared_ptr<OutlineEditor> m_editor;
    std::unique_ptr<OutlineEditorTextSystem> m_textSystem;
};
