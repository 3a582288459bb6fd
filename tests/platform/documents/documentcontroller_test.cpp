// The document commands with scripted answers in place of the dialogs.
#include "fakes.h"

#include "platform/documents/documentcontroller.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each test gets its own temporary directory and an INI settings file inside it. The controller
// creates BytesDocument objects of type "test.text".
class DocumentControllerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes, "text" by default, and returns the file's full path.
    QString file(const QString& name, const QByteArray& bytes = "text")
    {
        writeAll(path(name), bytes);
        return path(name);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // Members are built in declaration order, so dir and settings exist before the controller is
    // given &settings.
    DocumentController controller{[] { return std::make_unique<BytesDocument>(); }, QStringLiteral("test.text"), &settings};
};

TEST_F(DocumentControllerTest, OpensAFileOnceAndPresentsAFailedOpen)
{
    const QString a = file(QStringLiteral("a.txt"));
    Document* first = controller.openDocument(a);
    ASSERT_NE(first, nullptr);
    // Opening the same path again returns the same document and adds no second entry.
    EXPECT_EQ(controller.openDocument(a), first);
    EXPECT_EQ(controller.documents().size(), 1u);

    // A failed open returns null, reports one error and adds no document.
    EXPECT_EQ(controller.openDocument(file(QStringLiteral("bad.txt"), "BAD")), nullptr);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST_F(DocumentControllerTest, RecentDocumentsNewestFirstBoundedAndPrunedWhenGone)
{
    // Two files more than the limit are noted, then 3.txt is noted again: it moves to the front,
    // is not duplicated, and the list stays at the limit.
    for (int i = 0; i < DocumentController::maxRecentDocuments + 2; ++i)
        controller.noteRecentDocument(file(QStringLiteral("%1.txt").arg(i)));
    const QString again = path(QStringLiteral("3.txt"));
    controller.noteRecentDocument(again);
    QStringList recent = controller.recentDocuments();
    EXPECT_EQ(recent.size(), DocumentController::maxRecentDocuments);
    EXPECT_EQ(recent.first(), again);
    EXPECT_EQ(recent.count(again), 1);

    // Kept in the settings, for the next launch.
    DocumentController later([] { return std::make_unique<BytesDocument>(); }, QStringLiteral("test.text"), &settings);
    EXPECT_EQ(later.recentDocuments(), recent);

    QFile::remove(again);
    // Opening a recent file that no longer exists fails, reports it and removes it from the list.
    EXPECT_EQ(controller.openRecentDocument(again), nullptr);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_FALSE(controller.recentDocuments().contains(again));
    controller.clearRecentDocuments();
    EXPECT_TRUE(controller.recentDocuments().isEmpty());
}

TEST_F(DocumentControllerTest, SavingAnUntitledDocumentAsksWhereAndCancelKeepsItUntitled)
{
    // The cast holds because the controller's factory creates only BytesDocument.
    auto* document = static_cast<BytesDocument*>(controller.newDocument());
    document->edit("new");
    EXPECT_FALSE(controller.saveDocument(document)); // no location given
    EXPECT_TRUE(document->filePath().isEmpty());

    dialogs.saveLocation = path(QStringLiteral("new.txt"));
    ASSERT_TRUE(controller.saveDocument(document));
    EXPECT_EQ(readAll(dialogs.saveLocation), "new");
    EXPECT_EQ(document->filePath(), dialogs.saveLocation);
    EXPECT_EQ(controller.recentDocuments().first(), dialogs.saveLocation);
    // Each save attempt on an untitled document asked for a location, once per attempt.
    EXPECT_EQ(dialogs.asked, (QStringList{QStringLiteral("location"), QStringLiteral("location")}));
}

TEST_F(DocumentControllerTest, SaveAsksBeforeReplacingAFileChangedByAnotherProgram)
{
    const QString a = file(QStringLiteral("a.txt"), "mine");
    auto* document = static_cast<BytesDocument*>(controller.openDocument(a));
    // Moving the document's date 5 seconds back makes the file on disk look newer. The save is
    // refused until the dialogs allow overwriting.
    document->setFileModificationDate(document->fileModificationDate().addSecs(-5));
    document->edit("edit");
    EXPECT_FALSE(controller.saveDocument(document));
    EXPECT_EQ(readAll(a), "mine");
    dialogs.overwrite = true;
    EXPECT_TRUE(controller.saveDocument(document));
    EXPECT_EQ(readAll(a), "edit");
}

TEST_F(DocumentControllerTest, CloseAndQuitAskOnlyAboutEditsThatCannotBeSavedInPlace)
{
    const QString a = file(QStringLiteral("a.txt"), "a");
    auto* fileDocument = static_cast<BytesDocument*>(controller.openDocument(a));
    fileDocument->edit("a edited");
    auto* untitled = static_cast<BytesDocument*>(controller.newDocument());
    untitled->edit("scratch");
    controller.newDocument(); // untitled and clean: closes without a question

    // Cancel stops the quit. By then the file-backed document was saved in place and one document
    // had closed, and only one question was asked.
    dialogs.saveAnswer = DocumentDialogs::SaveAnswer::Cancel;
    EXPECT_FALSE(controller.closeAllForQuit());
    EXPECT_EQ(readAll(a), "a edited"); // saved in place without a question
    EXPECT_EQ(controller.documents().size(), 2u);
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("save")});

    // Answering Don't Save lets every remaining document close.
    dialogs.saveAnswer = DocumentDialogs::SaveAnswer::DontSave;
    EXPECT_TRUE(controller.closeAllForQuit());
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(DocumentControllerTest, RevertAsksWhenEdited)
{
    const QString a = file(QStringLiteral("a.txt"), "saved");
    auto* document = static_cast<BytesDocument*>(controller.openDocument(a));
    document->edit("edit");
    // Reverting an edited document needs the dialogs' consent, and a refusal keeps the edits.
    EXPECT_FALSE(controller.revertDocument(document));
    EXPECT_EQ(document->contents, "edit");
    dialogs.revert = true;
    EXPECT_TRUE(controller.revertDocument(document));
    EXPECT_EQ(document->contents, "saved");
}

} // namespace
