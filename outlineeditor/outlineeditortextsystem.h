// The text system around one outline editor: the editor's text storage, laid out by an outline
// layout manager (which installs the outline typesetter) into an outline text container. A text
// view shows it by taking the container. Whoever shows an editor makes a new text system each
// time its editor changes (the layout manager holds its editor), and applies the editor's style
// after every style sheet change.
#pragma once

#include "outlineeditor/outlineeditorlayoutmanager.h"
#include "outlineeditor/outlineeditortextcontainer.h"

#include <QSizeF>
#include <memory>

class OutlineEditor;
class OutlineEditorTextStorage;

class OutlineEditorTextSystem {
public:
    // The container gets `containerSize` (the size of the container it replaces), tracks the
    // width of its view and not its height.
    OutlineEditorTextSystem(const std::shared_ptr<OutlineEditor>& editor, QSizeF containerSize);
    ~OutlineEditorTextSystem();
    OutlineEditorTextSystem(const OutlineEditorTextSystem&) = delete;
    OutlineEditorTextSystem& operator=(const OutlineEditorTextSystem&) = delete;

    OutlineEditorLayoutManager* layoutManager() const { return m_layoutManager.get(); }
    OutlineEditorTextContainer* textContainer() const { return m_textContainer.get(); }
    OutlineEditorTextStorage* textStorage() const;

    // Hands the editor's computed style to the layout manager (guides, marks and their widths),
    // the container (the room for the widest line-end mark and the indent per level) and the
    // storage, whose every paragraph is reset to the base style and refilled when next shown.
    // False, changing nothing, when the editor has no computed style.
    bool applyComputedStyle();

private:
    // Destroyed in reverse: the container leaves its view and layout manager first.
    std::unique_ptr<OutlineEditorLayoutManager> m_layoutManager;
    std::unique_ptr<OutlineEditorTextContainer> m_textContainer;
};
