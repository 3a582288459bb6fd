// Outline documents on real files in a temporary folder, over the shared script context, with
// scripted dialogs and a window controller that holds an editor.
#pragma once

#include "documents/outlinedocument.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditorholdertype.h"
#include "platform/documents/documentdialogs.h"
#include "platform/documents/windowcontroller.h"
#include "style/stylesheet.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Collects each error message the document presents, in order, and answers every question with
// Cancel, false or an empty choice, so no dialog can block a test or save, open, revert or
// overwrite anything on its own.
class RecordingDialogs : public platform::DocumentDialogs {
public:
    // Tests wait for this list to become non-empty and then read its first entry.
    QStringList errors;
    void presentError(platform::Document*, const QString& message) override { errors.append(message); }
    SaveAnswer askToSaveChanges(platform::Document*) override { return SaveAnswer::Cancel; }
    QStringList chooseFilesToOpen() override { return {}; }
    QString chooseSaveLocation(platform::Document*) override { return {}; }
    bool confirmRevert(platform::Document*) override { return false; }
    bool confirmOverwriteChangedFile(platform::Document*) override { return false; }
};

// A window's controller with the editor it shows.
class EditorWindowController : public platform::WindowController, public OutlineEditorHolderType {
public:
    // The controller shares ownership of the editor, so the editor lives at least as long as the
    // controller or until it is replaced here.
    std::shared_ptr<OutlineEditorType> outlineEditor() const override { return m_editor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) override { m_editor = editor; }

private:
    std::shared_ptr<OutlineEditorType> m_editor;
};

class OutlineDocumentTest : public ::testing::Test {
protected:
    // The script context is made once per test process and shared by every suite that uses this
    // fixture. The check keeps a later suite from replacing a context that earlier documents may
    // still use.
    static void SetUpTestSuite()
    {
        if (!VetchOutline::hasSharedContext())
            VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
    }
    // The dialogs are installed per test and cleared in TearDown, so the global pointer never
    // outlives this fixture's member.
    void SetUp() override { platform::setDocumentDialogs(&dialogs); }
    void TearDown() override { platform::setDocumentDialogs(nullptr); }

    static VetchScriptContext& context() { return *VetchOutline::sharedContext(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Truncates, so writing a file a second time replaces all of its content. If the open fails,
    // nothing is written but the path is still returned, and a later read of it gives "<missing>".
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return path(name);
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        // The marker makes a failed comparison show a readable value instead of an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Failure to open is recorded as a non-fatal expectation. The document is still returned, so
    // the test goes on and fails on its own checks.
    std::unique_ptr<QuilletDocument> open(const QString& file)
    {
        auto document = std::make_unique<QuilletDocument>();
        const std::optional<QString> error = document->open(file, QuilletDocument::runtimeType());
        EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
        return document;
    }
    // An editor over the document's outline, in a window controller of the document.
    std::shared_ptr<OutlineEditor> addEditor(OutlineDocument& document, EditorWindowController& controller)
    {
        // The style sheet is made with no source, over the same shared context as the outline.
        const OutlineEditorCreation made = OutlineEditor::create(document.outline(), StyleSheet::create(std::nullopt, context()), context());
        EXPECT_TRUE(made.ok());
        controller.setOutlineEditor(made.editor);
        document.addWindowController(&controller);
        return made.editor;
    }
    static void appendItem(const Outline& outline, const QString& text)
    {
        // Adds one new top-level item after the last one. For example, a document read from
        // "mine\n" then serializes as "mine\nmy edit\n".
        outline.root().appendChildren({outline.createItem(text)});
    }

    // Each test gets a fresh temporary folder, and the folder is removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    RecordingDialogs dialogs;
};

// Documents kept open for one test, closed (and their windows with them) at its end.
class KeptDocumentsTest : public OutlineDocumentTest {
protected:
    // Documents are closed first and only then released. The posted deferred deletes are delivered
    // so that objects scheduled for deletion during the close are gone before the next test. The
    // dialogs are uninstalled last, since closing may still present errors.
    void TearDown() override
    {
        for (auto& document : documents)
            document->close();
        documents.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OutlineDocumentTest::TearDown();
    }
    // The fixture owns the document, and the returned pointer stays valid until TearDown.
    QuilletDocument* openKept(const QString& file)
    {
        documents.push_back(open(file));
        return documents.back().get();
    }
    std::vector<std::unique_ptr<QuilletDocument>> documents;
};
