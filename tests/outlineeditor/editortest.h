// Fixtures over a real script context running the real editor script bundle, with the base
// style sheet. EditorTest opens outlines in OutlineEditors over the real script editor;
// FakeEditorTest puts the stand-in of fakescripteditor.js in its place, for tests that steer
// what the script answers. A script error or warning the test does not expect fails it
// (expectreports.h).
#pragma once

#include "expectreports.h"
#include "scripttest.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class EditorTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        styleSheet = StyleSheet::create(std::nullopt, *context);
    }

    void TearDown() override
    {
        editor.reset();
        outline.reset();
        styleSheet.reset();
        fake = ScriptValue();
        context.reset();
        // The proxies the engine let go of while it ended go with the next turn of the loop.
        QCoreApplication::processEvents();
    }

    // Opens the outline text in a new editor with the style sheet set, as a window does, and the
    // storage's base style set, as the editor view controller does.
    void open(const QString& text)
    {
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), text));
        editor = made(OutlineEditor::create(*outline, styleSheet, *context));
        editor->setStyleSheet(styleSheet);
        storage()->setOutlineEditorComputedStyle(editor->computedStyle());
    }

    // The editor made; a creation that failed fails the test.
    static std::shared_ptr<OutlineEditor> made(const OutlineEditorCreation& creation)
    {
        EXPECT_TRUE(creation.ok()) << creation.error->toString().toStdString();
        return creation.editor;
    }

    OutlineEditorTextStorage* storage() const { return editor->textStorage(); }
    QString storageText() const { return storage()->string(); }
    // Calls fn(scriptEditor, ...args) in the script and answers its result.
    ScriptValue script(const QString& fn, const QList<ScriptValue>& args = {})
    {
        return eval(fn).call(QList<ScriptValue>{editor->jsOutlineEditor()} + args);
    }

    std::shared_ptr<StyleSheet> styleSheet;
    std::optional<Outline> outline;
    std::shared_ptr<OutlineEditor> editor;
    ScriptValue fake; // the stand-in script editor class, when a test uses it
};

class FakeEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        QFile file(QStringLiteral(OUTLINEEDITOR_TEST_DIR "/fakescripteditor.js"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        fake = context->evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("fakescripteditor.js"));
        ASSERT_TRUE(fake.isFunction());
        context->globalObject().setProperty(QStringLiteral("FakeOutlineEditor"), fake);
        eval(QStringLiteral("globalThis.vetcheditor = Object.assign({}, globalThis.vetcheditor, "
                            "{OutlineEditor: FakeOutlineEditor})"));
    }

    void openFake(const QString& lines, bool withStyleSheet = true)
    {
        fake.setProperty(QStringLiteral("initialText"), context->string(lines));
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), QString()));
        editor = made(OutlineEditor::create(*outline, styleSheet, *context));
        if (withStyleSheet)
            editor->setStyleSheet(styleSheet);
        storage()->setOutlineEditorComputedStyle(editor->computedStyle());
        clearLog();
    }

    void clearLog() { eval(QStringLiteral("FakeOutlineEditor.log.length = 0")); }
    // The calls the host made, as JSON lines: ["replaceRangeWithString",0,0,"a",true] ...
    QStringList log(const QString& only = QString())
    {
        const ScriptValue lines = eval(QStringLiteral("FakeOutlineEditor.log.filter((c) => !'%1' || c[0] === '%1')"
                                                      ".map((c) => JSON.stringify(c))").arg(only));
        return lines.toStringList();
    }
};
