// Typing in the editor view: the caret after an inserted text, typewriter scrolling that keeps
// the caret line at its height, tag completion after a typed character, and the hover item
// cleared by every key.
#include "editorviewtest.h"

#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "platform/text/textviewdelegate.h"

#include <QKeyEvent>

namespace {

// Completion starts at an "@" before the word, as the view controller's completion range will
// let it; completions asked for are counted.
class CompletingView : public OutlineEditorView {
public:
    TextRange rangeForUserCompletion() const override
    {
        TextRange r = OutlineEditorView::rangeForUserCompletion();
        if (!r.isNotFound() && r.location > 0 && textStorage()->characterAt(r.location - 1) == u'@')
            r = TextRange(r.location - 1, r.length + 1);
        return r;
    }
    void complete() override { ++completions; }
    int completions = 0;
};

// Takes every command itself.
class TakingDelegate : public TextViewDelegate {
public:
    bool textViewDoCommand(TextView*, const QString&) override { return true; }
};

class TypingTest : public EditorViewTest {
protected:
    void key(Qt::Key key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &press);
    }

    QString lines(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        return text;
    }
};

TEST_F(TypingTest, TheCaretFollowsTheTypedText)
{
    show(QStringLiteral("abcdefghi\n"));
    view->setSelectedRange(TextRange(5, 0));
    view->insertText(QStringLiteral("x"));
    EXPECT_EQ(storage()->string(), QStringLiteral("abcdexfghi\n"));
    EXPECT_EQ(view->selectedRange(), TextRange(6, 0));
    EXPECT_TRUE(view->didInsertText());
    key(Qt::Key_Left);
    EXPECT_FALSE(view->didInsertText()) << "a key press clears it";
}

TEST_F(TypingTest, TypewriterScrollingKeepsTheCaretLineAtItsHeight)
{
    // Every tenth line a project in a larger font, which estimates of lines not laid out yet
    // know nothing of.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += i % 10 == 0 ? QStringLiteral("Project %1:\n").arg(i) : QStringLiteral("\tline %1\n").arg(i);
    show(text, QStringLiteral("editor { typewriter-scroll-percent: 50; } item[data-type=project] { font-size: 30; }"),
         QSize(400, 600), true);
    EXPECT_EQ(view->typewriterScrollingPercent(), 0.5);
    const qsizetype line65 = storage()->string().indexOf(QStringLiteral("line 65\n"));
    view->setSelectedRange(TextRange(line65, 0));
    const QRectF caretLine = lineRect(line65);
    EXPECT_EQ(view->scrollPointForTypewriterScrolling().y(), std::round(caretLine.center().y() - 300));

    view->doTypewriterSrolling();
    view->grab();
    EXPECT_NEAR(view->viewToViewport(lineRect(line65).center()).y(), 300, 0.5) << "the caret line in the middle";

    // Typing and the insert and delete commands keep it there; moves do not scroll.
    view->insertText(QStringLiteral("x"));
    view->grab();
    EXPECT_NEAR(view->viewToViewport(lineRect(line65).center()).y(), 300, 0.5);
    view->doCommand(QStringLiteral("insertNewline"));
    view->grab();
    EXPECT_NEAR(view->viewToViewport(lineRect(view->selectedRange().location).center()).y(), 300, 0.5);
    const QPointF before = view->clipView()->boundsOrigin();
    view->doCommand(QStringLiteral("moveUp"));
    EXPECT_EQ(view->clipView()->boundsOrigin(), before);

    // Also when the delegate takes the command itself.
    TakingDelegate delegate;
    view->setDelegate(&delegate);
    view->setSelectedRange(TextRange(storage()->string().indexOf(QStringLiteral("line 125")), 0));
    view->doCommand(QStringLiteral("deleteBackward"));
    view->grab();
    EXPECT_NEAR(view->viewToViewport(lineRect(view->selectedRange().location).center()).y(), 300, 0.5);
    view->setDelegate(nullptr);

    // At the text's start it goes to the top.
    view->setSelectedRange(TextRange(0, 0));
    EXPECT_EQ(view->scrollPointForTypewriterScrolling(), QPointF(0, 0));
    view->doTypewriterSrolling();
    EXPECT_EQ(view->clipView()->boundsOrigin(), QPointF(0, 0));
}

TEST_F(TypingTest, ATypewriterScrollGlidesAndAScrollToWhereItIsDoesNothing)
{
    show(lines(200), QStringLiteral("editor { typewriter-scroll-percent: 40; }"), QSize(400, 600), true);
    view->clipView()->setAnimationDuration(OutlineEditorTextClipView::DefaultAnimationDuration);
    view->setSelectedRange(TextRange(storage()->string().indexOf(QStringLiteral("line 80")), 0));
    const QPointF target = view->scrollPointForTypewriterScrolling();
    view->doTypewriterSrolling();
    EXPECT_TRUE(view->clipView()->isAnimating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->clipView()->isAnimating(); }, 2000));
    EXPECT_EQ(view->clipView()->boundsOrigin(), QPointF(0, target.y()));
    view->doTypewriterSrolling();
    EXPECT_FALSE(view->clipView()->isAnimating()) << "already there, the caret's x aside";
}

TEST_F(TypingTest, ACharacterTypedAfterAnAtOpensTagCompletionWhenTheUserWantsIt)
{
    show(QStringLiteral("call @\n"));
    // The same text in a view that completes from an "@".
    auto completing = std::make_unique<CompletingView>();
    installer = std::make_unique<OutlineEditorViewInstaller>(*completing);
    installer->setOutlineEditor(editor);
    view = std::move(completing);
    auto* counting = static_cast<CompletingView*>(view.get());

    const struct {
        const char* name;
        bool wanted;
        Qt::Key key;
        QString text;
        int completions;
    } cases[] = {
        {"a letter after the @", true, Qt::Key_T, QStringLiteral("t"), 1},
        {"not wanted", false, Qt::Key_T, QStringLiteral("t"), 0},
        {"a key that inserts nothing", true, Qt::Key_Right, QString(), 0},
    };
    for (const auto& k : cases) {
        userDefaults().setBool(k.wanted, DefaultsKeys::AutocompleteTagsAsYouType);
        view->setSelectedRange(TextRange(6, 0));
        counting->completions = 0;
        key(k.key, k.text);
        EXPECT_EQ(counting->completions, k.completions) << k.name;
        if (!k.text.isEmpty())
            view->doCommand(QStringLiteral("deleteBackward"));
    }
    userDefaults().removeObject(DefaultsKeys::AutocompleteTagsAsYouType);
}

TEST_F(TypingTest, EveryKeyClearsTheHoverItem)
{
    show(QStringLiteral("one\ntwo\n"));
    for (const Qt::Key k : {Qt::Key_Down, Qt::Key_A}) {
        editor->setMouseOverItem(outline->root().firstChild());
        ASSERT_TRUE(editor->mouseOverItem());
        key(k, k == Qt::Key_A ? QStringLiteral("a") : QString());
        EXPECT_FALSE(editor->mouseOverItem()) << int(k);
    }
}

} // namespace
