// A fixture over a real script context: an outline editor shown in an editor view, put there
// and styled by the installer, in the test font (the application font, which the sheets'
// "-apple-user" font stands for) with a style sheet of the test's own after the base sheet.
#pragma once

#include "scripttest.h"
#include "testfont.h"

#include "editorview/outlineeditortextclipview.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextcontainer.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "platform/text/layoutmanager.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class EditorViewTest : public ScriptTest {
protected:
    void TearDown() override
    {
        installer.reset();
        view.reset();
        editor.reset();
        outline.reset();
        context.reset();
        QCoreApplication::processEvents();
    }

    // Shows `text` in a view whose visible part is `size`, styled by the base sheet followed
    // by `less`. The view keeps a vertical scroll bar only when `scrollBar` says so, so that
    // the visible width is exact.
    void show(const QString& text, const QString& less = QString(), QSize size = QSize(400, 300), bool scrollBar = false)
    {
        const QString path = m_folder.filePath(QStringLiteral("Test%1.less").arg(++m_sheets));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("@font-size: 16; editor { item-indent: 20; line-height-multiple: 1; } %1").arg(less).toUtf8());
        file.close();
        const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(QUrl::fromLocalFile(path), *context);
        ASSERT_FALSE(sheet->error()) << sheet->error()->toString().toStdString();
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), text));
        const OutlineEditorCreation made = OutlineEditor::create(*outline, sheet, *context);
        ASSERT_TRUE(made.ok()) << made.error->toString().toStdString();
        installer.reset();
        view.reset();
        editor = made.editor;

        view = std::make_unique<OutlineEditorView>();
        view->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        view->clipView()->setAnimationDuration(0);
        installer = std::make_unique<OutlineEditorViewInstaller>(*view);
        installer->setOutlineEditor(editor);
        installer->setStyleSheet(sheet);
        view->resize(size);
        view->show();
        QApplication::processEvents();
    }

    OutlineEditorTextStorage* storage() const { return editor->textStorage(); }
    OutlineEditorTextContainer* container() const { return installer->textSystem()->textContainer(); }
    // The rectangle of the line holding `index`, in view coordinates.
    QRectF lineRect(qsizetype index) const { return view->rectForRange(TextRange(index, 0)); }

    std::optional<Outline> outline;
    std::shared_ptr<OutlineEditor> editor;
    std::unique_ptr<OutlineEditorView> view;
    std::unique_ptr<OutlineEditorViewInstaller> installer;

private:
    ApplicationTestFont m_font;
    QTemporaryDir m_folder;
    int m_sheets = 0;
};
