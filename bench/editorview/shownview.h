// An editor over an outline text, shown in an 800×1000 editor view with a style sheet: what the
// benchmarks of this folder measure against.
#pragma once

#include "benchcontext.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QApplication>
#include <memory>
#include <optional>

struct ShownEditorView {
    std::shared_ptr<StyleSheet> sheet;
    std::optional<Outline> outline;
    std::shared_ptr<OutlineEditor> editor;
    OutlineEditorView view;
    OutlineEditorViewInstaller installer{view};

    ShownEditorView(std::shared_ptr<StyleSheet> styleSheet, const QString& text)
        : sheet(std::move(styleSheet))
    {
        outline.emplace(Vetch::makeOutline(benchContext(), QStringLiteral("org.quillet.text"), text));
        const OutlineEditorCreation made = OutlineEditor::create(*outline, sheet, benchContext());
        if (!made.ok())
            qFatal("bench: %s", qPrintable(made.error->toString()));
        editor = made.editor;
        installer.setOutlineEditor(editor);
        installer.setStyleSheet(sheet);
        view.resize(800, 1000);
        view.show();
        QApplication::processEvents();
    }
};
