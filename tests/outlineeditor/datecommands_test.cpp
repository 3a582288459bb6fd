// The script editor's date commands through the proxy's date picker: the date the user picks
// gets into the outline; a cancelled picker changes nothing.
#include "editortest.h"
#include "palettes/palettewindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class DateCommandsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ensureSharedContext(); // the picker reads dates in the application's context
    }

    // Runs the command with the caret at `location`; answers the picker's message line once
    // the user typed into it and pressed the key.
    QString run(const char* command, int location, const char* typed, Qt::Key key)
    {
        script(QStringLiteral("(editor, name, at) => { editor.setSelectedRange(at); editor.performCommand(name, {}); }"),
               {context->string(QLatin1String(command)), context->number(location)});
        DatePickerWindow* picker = DatePickerWindow::shownWindow();
        if (!picker) {
            ADD_FAILURE() << "no date picker opened for " << command;
            return {};
        }
        QTest::keyClicks(picker->findChild<QLineEdit*>(), QString::fromUtf8(typed));
        const QString message = picker->findChild<QLabel*>()->text();
        QTest::keyClick(picker->findChild<QLineEdit*>(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(DatePickerWindow::shownWindow(), nullptr) << command;
        return message;
    }
};

TEST_F(DateCommandsTest, ThePickedDateGetsIntoTheOutlineAndACancelChangesNothing)
{
    const QString text = QStringLiteral("- call Ann\n- buy milk\n");
    // [command, caret, typed, key, the message line, the text after it]
    const struct {
        const char* command;
        int caret;
        const char* typed;
        Qt::Key key;
        const char* message;
        const char* after;
    } cases[] = {
        {"outline-editor:toggle-due", 3, "2026-12-24", Qt::Key_Return, "@due(2026-12-24)",
         "- call Ann @due(2026-12-24)\n- buy milk\n"},
        {"outline-editor:toggle-start", 14, "2026-12-24 9:30", Qt::Key_Return, "@start(2026-12-24 09:30)",
         "- call Ann\n- buy milk @start(2026-12-24 09:30)\n"},
        {"outline-editor:insert-date", 6, "2026-12-24", Qt::Key_Return, "2026-12-24",
         "- call2026-12-24 Ann\n- buy milk\n"},
        {"outline-editor:toggle-due", 3, "2026-12-24", Qt::Key_Escape, "@due(2026-12-24)", "- call Ann\n- buy milk\n"},
        {"outline-editor:insert-date", 6, "2026-12-24", Qt::Key_Tab, "2026-12-24", "- call Ann\n- buy milk\n"},
    };
    for (const auto& c : cases) {
        open(text);
        EXPECT_EQ(run(c.command, c.caret, c.typed, c.key), QString::fromUtf8(c.message)) << c.command;
        EXPECT_EQ(storageText(), QString::fromUtf8(c.after)) << c.command << " " << c.key;
        EXPECT_EQ(outline->serialize().value_or(QString()), QString::fromUtf8(c.after)) << c.command << " " << c.key;
    }
}

TEST_F(DateCommandsTest, AnEditorReleasedWhileThePickerIsOpenTakesNoDate)
{
    open(QStringLiteral("- call Ann\n"));
    script(QStringLiteral("(editor) => editor.performCommand('outline-editor:toggle-due', {})"));
    DatePickerWindow* picker = DatePickerWindow::shownWindow();
    ASSERT_NE(picker, nullptr);
    editor.reset();
    QTest::keyClicks(picker->findChild<QLineEdit*>(), QStringLiteral("2026-12-24"));
    QTest::keyClick(picker->findChild<QLineEdit*>(), Qt::Key_Return);
    EXPECT_EQ(outline->serialize().value_or(QString()), QStringLiteral("- call Ann\n"));
}

} // namespace
