// Copy, cut and paste in the editor view over the real editor script and the clipboard.
#include "editorviewtest.h"

#include "platform/actions.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QClipboard>
#include <QMimeData>

namespace {

class PasteboardTest : public EditorViewTest {
protected:
    qsizetype at(const QString& text) const
    {
        const qsizetype index = storage()->string().indexOf(text);
        EXPECT_GE(index, 0) << text.toStdString();
        return index;
    }
    void undo() { editor->performCommand(QStringLiteral("outline-editor:undo")); }
    static QString clipboardText(const QString& type)
    {
        return QString::fromUtf8(QApplication::clipboard()->mimeData()->data(PasteboardTypes::mimeTypeForType(type)));
    }
};

// A copied branch keeps its structure when it is pasted deeper in the outline.
TEST_F(PasteboardTest, ACopiedBranchPastedIntoANestedPlaceKeepsItsStructure)
{
    show(QStringLiteral("Inbox:\n\t- Buy milk\n\t\tskimmed\nWork:\n\tDeep:\n\t\t- x\n"));
    const qsizetype start = at(QStringLiteral("Buy milk"));
    view->setSelectedRange(TextRange(start, at(QStringLiteral("Work:")) - start));
    view->copy();
    EXPECT_EQ(clipboardText(PasteboardTypes::UTF8PlainText), QStringLiteral("- Buy milk\n\tskimmed"));
    EXPECT_EQ(clipboardText(PasteboardTypes::PlainText), QStringLiteral("- Buy milk\n\tskimmed"));

    view->setSelectedRange(TextRange(at(QStringLiteral("x\n")) + 1, 0));
    view->paste();
    EXPECT_EQ(outline->serialize().value_or(QString()),
              QStringLiteral("Inbox:\n\t- Buy milk\n\t\tskimmed\nWork:\n\tDeep:\n\t\t- x\n\t\t- Buy milk\n\t\t\tskimmed\n"));
}

TEST_F(PasteboardTest, ACutIsUndoneByOneUndoAndAlone)
{
    struct Case {
        const char* name;
        QString from, to;     // the cut runs from the first text up to the second
        QString clipboard;    // what the cut copied
        bool backspaceAfter;  // a Backspace right after the cut, which one undo takes back alone
        QString afterUndo;
    };
    const QString original = QStringLiteral("Inbox:\n\t- Buy milk\n\t\tskimmed\nWork:\n");
    const QList<Case> cases = {
        {"a branch", QStringLiteral("Buy milk"), QStringLiteral("Work:"), QStringLiteral("- Buy milk\n\tskimmed"), false,
         original},
        {"part of a line", QStringLiteral("milk"), QStringLiteral("\nskimmed"), QStringLiteral("milk"), false, original},
        {"part of a line, then a Backspace", QStringLiteral("milk"), QStringLiteral("\nskimmed"), QStringLiteral("milk"),
         true, QStringLiteral("Inbox:\n\t- Buy \n\t\tskimmed\nWork:\n")},
    };
    for (const Case& c : cases) {
        show(original);
        const qsizetype from = at(c.from);
        view->setSelectedRange(TextRange(from, at(c.to) - from));
        view->cut();
        EXPECT_EQ(QApplication::clipboard()->text().trimmed(), c.clipboard) << c.name;
        EXPECT_FALSE(storage()->string().contains(c.clipboard.section(u'\n', 0, 0))) << c.name;
        if (c.backspaceAfter)
            view->deleteBackward();
        undo();
        EXPECT_EQ(outline->serialize().value_or(QString()), c.afterUndo) << c.name;
    }
}

// A selection the script makes no text of is not copied: copy answers failure and leaves the
// clipboard as it was, and a cut then deletes nothing.
TEST_F(PasteboardTest, CopyOfNoTextFailsAndACutThenKeepsTheSelection)
{
    show(QStringLiteral("one\ntwo\n"));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    view->setSelectedRange(TextRange(1, 0));
    QMimeData data;
    for (const QString& type : {PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText}) {
        EXPECT_FALSE(view->writeSelectionToPasteboard(&data, type, false));
        EXPECT_FALSE(data.hasFormat(PasteboardTypes::mimeTypeForType(type)));
    }
    // The script editor answers no text for this selection.
    editor->jsOutlineEditor().setProperty(QStringLiteral("serializeRange"),
                                          context->evaluate(QStringLiteral("(function () { return ''; })")));
    view->setSelectedRange(TextRange(at(QStringLiteral("two")), 3));
    EXPECT_FALSE(view->copySelection());
    view->cut();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(outline->serialize().value_or(QString()), QStringLiteral("one\ntwo\n"));
}

// The Edit menu's Copy, Cut and Paste reach the editor view through the responder chain.
TEST_F(PasteboardTest, TheEditMenusCopyCutAndPasteReachTheView)
{
    show(QStringLiteral("one\ntwo\n"));
    view->setSelectedRange(TextRange(at(QStringLiteral("two")), 3));
    ASSERT_TRUE(platform::sendAction(QStringLiteral("copy:"), nullptr, view.get()));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
    ASSERT_TRUE(platform::sendAction(QStringLiteral("cut:"), nullptr, view.get()));
    view->setSelectedRange(TextRange(0, 0));
    ASSERT_TRUE(platform::sendAction(QStringLiteral("paste:"), nullptr, view.get()));
    EXPECT_EQ(outline->serialize().value_or(QString()), QStringLiteral("two\none\n\n"));
}

} // namespace
