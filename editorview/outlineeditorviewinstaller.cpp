/*
 * Connects an outline editor to a view through a freshly built text system, then copies the
 * editor's computed style onto the view's colours, caret, indent, wrapping and padding. The editor
 * and the text system are set or cleared together, so setOutlineEditor has to come before
 * setStyleSheet for a sheet to take effect. The view is held weakly and checked before each use.
 */
#include "editorview/outlineeditorviewinstaller.h"

#include "editorview/outlineeditorview.h"
#include "outlineeditor/outlineeditor.h"
#include "platform/text/textcontainer.h"

OutlineEditorViewInstaller::OutlineEditorViewInstaller(OutlineEditorView& view) : m_view(&view) { }

// A view that outlives the installer is left without an editor.
OutlineEditorViewInstaller::~OutlineEditorViewInstaller()
{
    if (m_view)
        m_view->setOutlineEditor({});
}

void OutlineEditorViewInstaller::setOutlineEditor(const std::shared_ptr<OutlineEditor>& editor)
{
    if (!m_view)
        return;
    const QSizeF size = m_view->textContainer() ? m_view->textContainer()->size()
                                                : QSizeF(TextContainer::Unlimited, TextContainer::UnlimitedHeight);
    // The old text system lives until the function returns, after the view has switched
    // containers, so the view never points into a destroyed system.
    std::unique_ptr<OutlineEditorTextSystem> old = std::move(m_textSystem);
    m_outlineEditor = editor;
    m_view->setOutlineEditor(editor);
    if (editor) {
        m_textSystem = std::make_unique<OutlineEditorTextSystem>(editor, size);
        m_view->replaceTextContainer(m_textSystem->textContainer());
        m_view->applySettingsToTextContainer();
    } else {
        m_view->replaceTextContainer(nullptr);
    }
}

void OutlineEditorViewInstaller::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    if (!m_outlineEditor)
        return;
    m_outlineEditor->setStyleSheet(styleSheet);
    // m_textSystem exists here, since it is created whenever an editor is set.
    if (m_textSystem->applyComputedStyle() && m_view)
        applyStyleToView();
}

void OutlineEditorViewInstaller::applyStyleToView()
{
    // A property missing from the style falls back to a fixed default rather than keeping the
    // previous value.
    const ComputedStyle& style = *m_outlineEditor->computedStyle();
    OutlineEditorView& view = *m_view;
    view.setBackgroundColor(style.color(TextAttribute::BackgroundColor).value_or(QColor(Qt::white)));
    view.setInsertionPointColor(style.color(QStringLiteral("caret-color")).value_or(QColor(Qt::black)));
    view.setDropTargetIndicatorColor(style.color(QStringLiteral("drop-indicator-color")).value_or(QColor(Qt::black)));
    view.setInsertionPointWidth(style.number(QStringLiteral("caret-width")).value_or(OutlineEditorView::DefaultInsertionPointWidth));
    view.setItemIndentPerLevel(m_outlineEditor->computedItemIndent());
    view.setUiScale(style.number(QStringLiteral("ui-scale")).value_or(1.0));
    view.setTypingAttributes(style.attributedStringValues());
    view.setLinkTextAttributes({});

    // The wrap widths are measured in the typing attributes set above.
    view.setEditorWrapToColumn(style.integer(QStringLiteral("editor-wrap-to-column")).value_or(0));
    view.setItemWrapToColumn(style.integer(QStringLiteral("item-wrap-to-column")).value_or(0));
    // A top-padding-percent of 25 is passed as 0.25.
    view.setTopMarginViewportPaddingPercent(style.number(QStringLiteral("top-padding-percent")).value_or(0) / 100);
    view.setBottomMarginViewportPaddingPercent(style.number(QStringLiteral("bottom-padding-percent")).value_or(0) / 100);
    view.setTypewriterScrollingPercent(style.number(QStringLiteral("typewriter-scroll-percent")).value_or(0) / 100);
    // Without a selection colour the view's earlier selected-text attributes stay.
    if (const std::optional<QColor> selection = style.color(QStringLiteral("selection-background-color")))
        view.setSelectedTextAttributes({{TextAttribute::BackgroundColor, *selection}});
}
