// The tag chooser the script editor asks for: the sidebar's tags in a palette, answered as
// attribute names.
#include "editortest.h"
#include "palettes/palettewindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class TagChooserTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ensureSharedContext(); // palettes filter in the application's context
    }

    // Asks for tags as the script editor does; answers what the callback received, as JSON.
    QString chooseTags(const std::function<void(QLineEdit* field)>& user)
    {
        eval(QStringLiteral("(proxy) => { globalThis.answers = [];"
                            "  proxy.getItemAttributesFromUserCallback('Tag With', (...a) => answers.push(a)); }"))
            .call({proxy});
        if (ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow()) {
            user(palette->filterField());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return eval(QStringLiteral("JSON.stringify(answers)")).toString();
    }

    ScriptValue proxy; // the script editor's
};

TEST_F(TagChooserTest, ChosenTagsOrATypedNameComeBackAsAttributeNames)
{
    open(QStringLiteral("- a @due @done\n- b @today\n"));
    proxy = script(QStringLiteral("(editor) => editor.proxy"));
    // [typed, extend the selection down, key, what the callback received]
    const struct {
        const char* typed;
        bool extend;
        Qt::Key key;
        const char* answered;
    } cases[] = {
        {"do", false, Qt::Key_Return, R"([[["data-done"]]])"},
        {"", true, Qt::Key_Return, R"([[["data-done","data-due"]]])"},
        {"@urgent", false, Qt::Key_Return, R"([[["data-urgent"]]])"},
        {"urgent", false, Qt::Key_Return, R"([[["data-urgent"]]])"},
        {"do", false, Qt::Key_Escape, "[[]]"},
    };
    for (const auto& c : cases) {
        const QString answered = chooseTags([&](QLineEdit* field) {
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            if (c.extend)
                QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(field, c.key);
        });
        EXPECT_EQ(answered, QString::fromUtf8(c.answered)) << c.typed;
        EXPECT_EQ(ChoicePaletteWindow::shownWindow(), nullptr) << c.typed;
    }
    // Without its editor the callback is answered at once with nothing.
    editor.reset();
    EXPECT_EQ(chooseTags([](QLineEdit*) { ADD_FAILURE() << "a palette opened"; }), QStringLiteral("[[]]"));
    proxy = ScriptValue();
}

} // namespace
