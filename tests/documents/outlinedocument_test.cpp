// Opening, saving, reverting and the extended attributes of outline documents.
#include "outlinedocumenttest.h"

#include "platform/documents/extendedattributes.h"

#include <QFileInfo>
#include <filesystem>

namespace {

// Each case is written, opened and saved unchanged, which must give back the same bytes. Then one
// item is added and autosaved, and its line must follow the file's line endings, its byte-order
// mark and its lack of a final newline.
TEST_F(OutlineDocumentTest, SavesByteExactAndEditsKeepTheFilesForm)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray edited; // after a new last item "c"
    } cases[] = {
        {"crlf", "a:\r\n\t- b\r\n", "a:\r\n\t- b\r\nc\r\n"},
        {"no final newline", "a:\n\t- b", "a:\n\t- b\nc"},
        {"bom", "\xEF\xBB\xBF" "a:\n\t- b\n", "\xEF\xBB\xBF" "a:\n\t- b\nc\n"},
        {"characters beyond ASCII", "\xC3\xA9t\xC3\xA9:\n\t- \xF0\x9F\x98\x80 \xE2\x82\xAC\n", "\xC3\xA9t\xC3\xA9:\n\t- \xF0\x9F\x98\x80 \xE2\x82\xAC\nc\n"},
    };
    for (const auto& c : cases) {
        // Labels failures with the case name, since all cases run in one loop.
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("a.txt"), c.bytes);
        auto document = open(file);
        ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
        EXPECT_EQ(read(file), c.bytes);
        appendItem(document->outline(), QStringLiteral("c"));
        // The edit marks the document edited, and the autosave that writes it clears the mark
        // again.
        EXPECT_TRUE(document->isDocumentEdited());
        ASSERT_EQ(document->autosave(), std::nullopt);
        EXPECT_EQ(read(file), c.edited);
        EXPECT_FALSE(document->isDocumentEdited());
    }
}

TEST_F(OutlineDocumentTest, ALargeDocumentSavesByteExactWhetherItsTextWasKeptOrCopied)
{
    // From a megabyte on, a text is decoded into pages: the first such text of a process stays
    // there, read by the engine in place; a later one (the revert) is copied. Either way the
    // document saves the file as it was, and an edit and a revert leave the same bytes.
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    // Lines are added until the text reaches 2 << 20 bytes (2 MiB), past the one-megabyte mark
    // named above.
    for (int i = 0; bytes.size() < (2 << 20); ++i)
        bytes += "project " + QByteArray::number(i) + ":\n\t- caf\xC3\xA9 \xF0\x9F\x98\x80 @due(2026-12-20)\n";
    const QString file = write(QStringLiteral("large.txt"), bytes);
    auto document = open(file);
    ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
    EXPECT_EQ(read(file), bytes);
    // This item is never saved: the revert must drop it, so the final file is the original bytes
    // plus only "c\n".
    appendItem(document->outline(), QStringLiteral("unsaved"));
    ASSERT_EQ(document->revertToContentsOfFile(file, document->fileType()), std::nullopt);
    appendItem(document->outline(), QStringLiteral("c"));
    ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
    EXPECT_EQ(read(file), bytes + "c\n");
}

TEST_F(OutlineDocumentTest, ChangeCountsMirrorEachOtherWithoutEcho)
{
    auto document = std::make_unique<QuilletDocument>();
    QList<QString> outlineKinds;
    // Records the script name of each change kind the outline reports, so the test can see which
    // kinds reach it from the document.
    Disposable watch = document->outline().observeChangeCount([&](ChangeKind kind) { outlineKinds.append(kind.scriptName()); });
    int documentChanges = 0;
    // Counts changeCountChanged signals on the document side.
    QObject::connect(document.get(), &platform::Document::changeCountChanged, [&] { ++documentChanges; });

    appendItem(document->outline(), QStringLiteral("edit"));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(documentChanges, 1);
    // The outline kinds caused by the edit itself are not checked; only the kinds after this mark
    // are.
    const qsizetype fromOutline = outlineKinds.size();

    document->updateChangeCount(platform::DocumentChange::Cleared);
    EXPECT_FALSE(document->isDocumentEdited());
    // Clearing the document's count reaches the outline once, as "cleared". The outline's change
    // does not echo back, because the document's signal count rises by one, not two.
    EXPECT_EQ(outlineKinds.mid(fromOutline), QList<QString>{QStringLiteral("cleared")});
    EXPECT_EQ(documentChanges, 2);
    document->updateChangeCount(platform::DocumentChange::Autosaved); // has no kind: not passed on
    EXPECT_EQ(outlineKinds.size(), fromOutline + 1);
    watch.dispose();
}

// Opening a file that is not valid UTF-8 must fail, name the path and byte offset, and leave the
// document as it was.
TEST_F(OutlineDocumentTest, RefusesBytesThatAreNotUtf8NamingTheFileAndOffset)
{
    // The first byte that is not UTF-8 sits at zero-based offset 7: "a" is 0, ":" 1, newline 2,
    // tab 3, "-" 4, space 5, "b" 6.
    const QByteArray bytes = "a:\n\t- b\xff\xfe\n";
    const QString file = write(QStringLiteral("bad.txt"), bytes);
    QuilletDocument document;
    // An item added before the failed open shows that the refused file replaces nothing.
    appendItem(document.outline(), QStringLiteral("kept"));
    const std::optional<QString> error = document.open(file, QuilletDocument::runtimeType());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("byte 7"))) << error->toStdString();
    EXPECT_EQ(document.outline().serialize(), QStringLiteral("kept\n"));
    EXPECT_TRUE(document.filePath().isEmpty());
    // The failed open gave the document no path, so autosave reports no error, and the file's
    // bytes stay as written.
    EXPECT_EQ(document.autosave(), std::nullopt); // untitled: nothing is written anywhere
    EXPECT_EQ(read(file), bytes);
}

// Saving writes the metadata attribute, and writes the view state only when an editor is attached.
// Other attributes are kept, and reopening reads both back.
TEST_F(OutlineDocumentTest, AttributesAreWrittenReadAndOtherUsersKept)
{
    const QString file = write(QStringLiteral("a.txt"), "a\n");
    // Another user's view-state attribute name; a save must leave it alone like any foreign
    // attribute.
    const QString otherUser = OutlineDocument::viewStateAttributeName(QStringLiteral("someone-else"));
    ASSERT_TRUE(platform::writeExtendedAttribute(file, otherUser, "theirs"));
    ASSERT_TRUE(platform::writeExtendedAttribute(file, QStringLiteral("user.other.tool"), "kept"));
    {
        auto document = open(file);
        // A file without a view-state attribute gives no restorable state.
        EXPECT_EQ(document->editorDefaultRestorableState(), std::nullopt);
        document->outline().setMetadataText(QStringLiteral("meta: data"));
        // Without a window no view state is written.
        ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
        EXPECT_EQ(platform::readExtendedAttribute(file, OutlineDocument::metadataAttributeName()), QByteArray("meta: data"));
        EXPECT_EQ(platform::readExtendedAttribute(file, OutlineDocument::viewStateAttributeName()), std::nullopt);

        // Attaching an editor through a window controller is what makes the next save write a view
        // state.
        EditorWindowController controller;
        addEditor(*document, controller);
        ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
        EXPECT_TRUE(platform::readExtendedAttribute(file, OutlineDocument::viewStateAttributeName()).has_value());
        document->close();
    }
    // Both foreign attributes survive the two saves.
    EXPECT_EQ(platform::readExtendedAttribute(file, otherUser), QByteArray("theirs"));
    EXPECT_EQ(platform::readExtendedAttribute(file, QStringLiteral("user.other.tool")), QByteArray("kept"));

    auto reopened = open(file);
    EXPECT_EQ(reopened->outline().metadataText(), QStringLiteral("meta: data"));
    // Reading the metadata attribute on open does not mark the document edited.
    EXPECT_FALSE(reopened->isDocumentEdited());
    EXPECT_TRUE(reopened->editorDefaultRestorableState().has_value());

    // A view state that is not UTF-8 is passed over; the file still opens.
    ASSERT_TRUE(platform::writeExtendedAttribute(file, OutlineDocument::viewStateAttributeName(), "\xff"));
    EXPECT_EQ(open(file)->editorDefaultRestorableState(), std::nullopt);
}

// Each of these fails every call with ENOTSUP, as attribute calls do on a file system without
// extended attributes.
ssize_t refusedGet(const char*, const char*, void*, size_t) { errno = ENOTSUP; return -1; }
int refusedSet(const char*, const char*, const void*, size_t, int) { errno = ENOTSUP; return -1; }
int refusedFset(int, const char*, const void*, size_t, int) { errno = ENOTSUP; return -1; }
ssize_t refusedList(const char*, char*, size_t) { errno = ENOTSUP; return -1; }

TEST_F(OutlineDocumentTest, AFileSystemWithoutAttributesOpensAndSavesSilently)
{
    const platform::ExtendedAttributeCalls refusing{refusedGet, refusedSet, refusedFset, refusedList};
    // From here until the reset below, attribute access goes through the refusing calls.
    platform::setExtendedAttributeCalls(&refusing);
    const QString file = write(QStringLiteral("a.txt"), "a\n");
    {
        auto document = open(file);
        EditorWindowController controller;
        addEditor(*document, controller);
        // The edit makes autosave write the text and, with an editor attached, try to write
        // attributes, which are refused.
        appendItem(document->outline(), QStringLiteral("b"));
        EXPECT_EQ(document->autosave(), std::nullopt);
        document->close();
    }
    // Reset before the checks, so a failing expectation does not leave the refusing calls
    // installed for later tests.
    platform::setExtendedAttributeCalls(nullptr);
    EXPECT_EQ(read(file), "a\nb\n");
    // The refusals reach no error dialog; the text was still saved.
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(OutlineDocumentTest, RevertReadsTheTextButNotTheAttributes)
{
    const QString file = write(QStringLiteral("a.txt"), "saved\n");
    auto document = open(file);
    appendItem(document->outline(), QStringLiteral("unsaved"));
    // Written after opening, so only a revert that read attributes again would see it.
    ASSERT_TRUE(platform::writeExtendedAttribute(file, OutlineDocument::metadataAttributeName(), "new meta"));
    ASSERT_EQ(document->revertToContentsOfFile(file, document->fileType()), std::nullopt);
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("saved\n"));
    // The new metadata attribute is not read, though the text is.
    EXPECT_NE(document->outline().metadataText(), QStringLiteral("new meta"));
    EXPECT_FALSE(document->isDocumentEdited());
    // The reverting state is over once the revert has returned.
    EXPECT_FALSE(document->isReverting());
}

TEST_F(OutlineDocumentTest, SavingKeepsPermissionsAndSymbolicLinks)
{
    namespace fs = std::filesystem;
    const QString target = write(QStringLiteral("real.txt"), "a\n");
    const QString link = path(QStringLiteral("link.txt"));
    // The document is opened through the link, not through the target.
    ASSERT_TRUE(QFile::link(target, link));
    // Owner read and write only, so a save that put a new file with other permissions in place
    // would show here.
    fs::permissions(target.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    auto document = open(link);
    appendItem(document->outline(), QStringLiteral("b"));
    ASSERT_EQ(document->autosave(), std::nullopt);
    // The save wrote through the link: the link is still a link, the target holds the new item,
    // and its permissions are unchanged.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target), "a\nb\n");
    EXPECT_EQ(fs::status(target.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Each round folds an item and sets either hoist and focus or a filter. It then saves and reopens,
// and must get back the same serialized state string.
TEST_F(OutlineDocumentTest, ReopeningRestoresFoldHoistFocusAndFilter)
{
    // Hoist and focus in one state, the filter in another: the script editor clears a filter
    // when hoisting or focusing.
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filter" : "hoist and focus");
        // "two" has the child "three", so folding it records a collapsed path; "four" is done, so
        // the filter "not @done" hides it.
        const QString file = write(QStringLiteral("a.txt"), "one:\n\t- two\n\t\t- three\n\t- four @done\nfive\n");
        QString saved;
        {
            auto document = open(file);
            EditorWindowController controller;
            const std::shared_ptr<OutlineEditor> editor = addEditor(*document, controller);
            const ItemType one = document->outline().root().children().at(0);
            const ItemType two = one.children().at(0);
            editor->moveSelectionToItems(two);
            editor->performCommand(QStringLiteral("outline-editor:fold"));
            if (filtered) {
                editor->setItemPathFilter(QStringLiteral("not @done"));
            } else {
                editor->setHoistedItem(one);
                editor->setFocusedItem(two);
            }
            saved = editor->serializedRestorableState();
            // A non-empty collapsedPaths array shows that the fold reached the state before that
            // state is compared after reopening.
            ASSERT_TRUE(saved.contains(QStringLiteral("\"collapsedPaths\":[["))) << saved.toStdString();
            ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
            document->close();
        }
        auto document = open(file);
        // The state read from the attribute on reopening equals the saved string character for
        // character.
        ASSERT_EQ(document->editorDefaultRestorableState(), saved);
        EditorWindowController controller;
        const std::shared_ptr<OutlineEditor> editor = addEditor(*document, controller);
        // Restoring the state onto a new editor must bring back the filter, or the hoisted and
        // focused items.
        editor->setSerializedRestorableState(*document->editorDefaultRestorableState());
        if (filtered) {
            EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("not @done"));
        } else {
            EXPECT_EQ(editor->hoistedItem()->plainText(), QStringLiteral("one"));
            ASSERT_TRUE(editor->focusedItem());
            EXPECT_EQ(editor->focusedItem()->plainText(), QStringLiteral("two"));
        }
        // Serializing again gives the saved string, so the round trip neither loses nor adds
        // anything.
        EXPECT_EQ(editor->serializedRestorableState(), saved);
        document->close();
    }
}

} // namespace
