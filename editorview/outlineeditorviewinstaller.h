// Puts an outline editor into an editor view and styles it, as the editor view controller's
// editor and style updates will: until that controller exists, the tests, the demo and the
// benchmarks use this in its place.
//
// Setting an editor builds a new text system around the editor's storage (a new container and
// layout manager, the old container's size) and shows it in the view; setting a style sheet
// hands it to the editor, then the editor's computed style to the layout manager, the
// container, the view's style-driven properties and the storage. A sheet set while there is no
// editor is not kept. The installer lets go of a view that is destroyed before it.
#pragma once

#include "outlineeditor/outlineeditortextsystem.h"

#include <QPointer>
#include <memory>

class OutlineEditor;
class OutlineEditorView;
class StyleSheet;

class OutlineEditorViewInstaller {
public:
    explicit OutlineEditorViewInstaller(OutlineEditorView& view);
    ~OutlineEditorViewInstaller();

    const std::shared_ptr<OutlineEditor>& outlineEditor() const { return m_outlineEditor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditor>& editor);
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet);
    OutlineEditorTextSystem* textSystem() const { return m_textSystem.get(); }

private:
    void applyStyleToView();

    QPointer<OutlineEditorView> m_view;
    std::shared_ptr<OutlineEditor> m_outlineEditor;
    std::unique_ptr<OutlineEditorTextSystem> m_textSystem;
};
