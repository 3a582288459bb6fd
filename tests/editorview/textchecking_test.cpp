// Text checking in the editor view: the eight switches kept equal to their user defaults both
// ways, misspelt words of what is drawn marked (and only those), the spelling entries of the
// context menu, and smart quotes made as one edit while typing.
#include "editorviewtest.h"

#include "platform/text/temporaryattributes.h"
#include "platform/textchecking/spellchecker.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>

namespace {

// Fixture that removes the stored defaults of every text-checking switch before and after each
// test, so no value carries from one test to the next. The second view, other, is created only by
// tests that need it.
class TextCheckingTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // Cleared after the base setup, so the view starts from the defaults with no stored
        // values.
        forgetDefaults();
    }
    void TearDown() override
    {
        // The second view is released before the base teardown, and the keys are removed only
        // after it, so switches changed during the test are cleared.
        other.reset();
        EditorViewTest::TearDown();
        forgetDefaults();
    }
    static void forgetDefaults()
    {
        // Each switch's key comes from OutlineEditorView::defaultsKey.
        for (TextCheckingSwitch which : TextCheckingSwitches::all)
            userDefaults().removeObject(OutlineEditorView::defaultsKey(which));
    }
    bool markedAt(qsizetype index, TextRange* range = nullptr) const
    {
        // Reads the SpellingState temporary attribute at the index. When a range is given, it is
        // filled with the attribute's run, so a marked word's extent can be checked.
        return view->layoutManager()
                   ->temporaryAttributeAtCharacterIndex(TemporaryAttribute::SpellingState, index, range)
                   .toInt()
            == TemporaryAttribute::SpellingFlag;
    }
    QMenu* contextMenuAt(qsizetype index)
    {
        // Works out to (centre x of the character's rectangle, line top + 2): the line's top-left
        // corner, moved right by the character's centre less the line's left edge. The result is
        // then moved into viewport coordinates.
        const QPointF at = view->viewToViewport(lineRect(index).topLeft() + QPointF(view->rectForRange(TextRange(index, 1)).center().x() - lineRect(index).left(), 2));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), view->viewport()->mapToGlobal(at.toPoint()));
        // The caller owns the returned menu, so tests wrap it in a unique_ptr.
        return view->menuForEvent(&event);
    }

    std::unique_ptr<OutlineEditorView> other;
};

TEST_F(TextCheckingTest, AViewStartsFromTheDefaultsAndStoresNothing)
{
    // Both values are stored before show(), so the view reads them when it is created.
    userDefaults().setBool(false, DefaultsKeys::SmartQuotes);
    userDefaults().setBool(true, DefaultsKeys::TextReplacement);
    show(QStringLiteral("one\n"));
    EXPECT_FALSE(view->isTextCheckingEnabled(TextCheckingSwitch::SmartQuotes));
    EXPECT_TRUE(view->isTextCheckingEnabled(TextCheckingSwitch::TextReplacement));
    for (TextCheckingSwitch which : TextCheckingSwitches::all) {
        // Only the two keys set above may have user values; creating the view must store nothing.
        if (which != TextCheckingSwitch::SmartQuotes && which != TextCheckingSwitch::TextReplacement) {
            EXPECT_FALSE(userDefaults().hasUserValue(OutlineEditorView::defaultsKey(which))) << TextCheckingSwitches::name(which).toStdString();
        }
    }
}

TEST_F(TextCheckingTest, AChangeInOneViewsMenuIsStoredAndReachesEveryView)
{
    show(QStringLiteral("one\n"));
    // Created after the defaults were cleared, so smart quotes start off here as well.
    other = std::make_unique<OutlineEditorView>();
    ASSERT_FALSE(other->isTextCheckingEnabled(TextCheckingSwitch::SmartQuotes));

    QSignalSpy changes(&userDefaults(), &UserDefaults::changed);
    std::unique_ptr<QMenu> menu(contextMenuAt(0));
    // Menu entries are found by object name, which is the switch's name.
    QAction* quotes = menu->findChild<QAction*>(TextCheckingSwitches::name(TextCheckingSwitch::SmartQuotes));
    ASSERT_TRUE(quotes);
    EXPECT_FALSE(quotes->isChecked());
    // Triggering the action stores the default, and both views take the new value.
    quotes->trigger();
    EXPECT_TRUE(userDefaults().boolForKey(DefaultsKeys::SmartQuotes));
    EXPECT_TRUE(view->isTextCheckingEnabled(TextCheckingSwitch::SmartQuotes));
    EXPECT_TRUE(other->isTextCheckingEnabled(TextCheckingSwitch::SmartQuotes));
    // One change only: the other view takes the value without storing it again.
    EXPECT_EQ(changes.count(), 1) << "the other views' write-back stores nothing";

    // A default changed elsewhere (the preferences window) reaches both, grammar included.
    userDefaults().setBool(true, DefaultsKeys::CheckGrammarWithSpelling);
    // A default set directly, not through a menu, still reaches both views.
    EXPECT_TRUE(view->isTextCheckingEnabled(TextCheckingSwitch::GrammarWithSpelling));
    EXPECT_TRUE(other->isTextCheckingEnabled(TextCheckingSwitch::GrammarWithSpelling));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(TextCheckingTest, MisspeltWordsOfWhatIsDrawnAreMarkedAndCorrectOnesAreNot)
{
    // Without a dictionary nothing can be marked, so the test is skipped.
    if (!SpellChecker::shared().isAvailable())
        GTEST_SKIP() << "no dictionary for the user's language";
    // "wrod" sits at 2..5; 300 filler lines push "far wrod" well below a 400 by 300 view.
    QString text = QStringLiteral("a wrod here\nfine words\n");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line\n");
    text += QStringLiteral("far wrod\n");
    show(text, QString(), QSize(400, 300), true);
    // Checking is switched on only after show().
    userDefaults().setBool(true, DefaultsKeys::CheckSpellingAsYouType);
    // Drawing the view is what checks the drawn lines.
    view->grab();

    TextRange word;
    EXPECT_TRUE(markedAt(3, &word));
    // The mark covers the whole word: TextRange(2, 4).
    EXPECT_EQ(word, TextRange(2, 4));
    EXPECT_FALSE(markedAt(12)) << "fine";
    EXPECT_FALSE(markedAt(0)) << "a";
    // Adding 4 skips "far ", giving the start of the far "wrod".
    const qsizetype far = text.indexOf(QStringLiteral("far wrod")) + 4;
    EXPECT_FALSE(markedAt(far)) << "not drawn, not checked";
    view->scrollRangeToVisible(TextRange(far, 0));
    view->grab();
    EXPECT_TRUE(markedAt(far)) << "checked once drawn";

    // An edit takes the mark away and the next drawing checks the line again.
    view->insertTextReplacing(QStringLiteral("wording"), TextRange(2, 4));
    view->scrollRangeToVisible(TextRange(0, 0));
    view->grab();
    EXPECT_FALSE(markedAt(3));
    // "zzxq" replaces "fine" at (15, 4); character 16 lies inside it.
    view->insertTextReplacing(QStringLiteral("zzxq"), TextRange(15, 4));
    view->grab();
    EXPECT_TRUE(markedAt(16));
    TextRange farWord;
    // The first edit added 3 characters ("wrod" to "wording") and the second added none, so the
    // far word now starts at far + 3.
    EXPECT_TRUE(markedAt(far + 3, &farWord)) << "lines that were not edited keep their marks, moved with the text";
    EXPECT_EQ(farWord, TextRange(far + 3, 4));

    // Switched off, the marks go.
    userDefaults().setBool(false, DefaultsKeys::CheckSpellingAsYouType);
    // No drawing is needed: turning the default off removes the marks at once.
    EXPECT_FALSE(markedAt(16));
}

TEST_F(TextCheckingTest, TheContextMenuOffersSpellingOnAMisspeltWordOnly)
{
    if (!SpellChecker::shared().isAvailable())
        GTEST_SKIP() << "no dictionary for the user's language";
    // In "fine wrodz" the misspelt word takes characters 5 to 9.
    show(QStringLiteral("fine wrodz\n"));
    userDefaults().setBool(true, DefaultsKeys::CheckSpellingAsYouType);
    view->grab();
    ASSERT_TRUE(markedAt(6));

    // Character 1 is in "fine", a correct word.
    std::unique_ptr<QMenu> correct(contextMenuAt(1));
    EXPECT_FALSE(correct->findChild<QAction*>(QStringLiteral("learnSpelling")));
    // With no spelling entries, the menu starts with Cut.
    EXPECT_EQ(correct->actions().first()->text(), QStringLiteral("Cut"));

    // Character 7 is inside "wrodz".
    std::unique_ptr<QMenu> misspelt(contextMenuAt(7));
    QAction* ignore = misspelt->findChild<QAction*>(QStringLiteral("ignoreSpelling"));
    ASSERT_TRUE(ignore);
    ASSERT_TRUE(misspelt->findChild<QAction*>(QStringLiteral("learnSpelling")));
    EXPECT_NE(misspelt->actions().first()->text(), QStringLiteral("Cut")) << "the spelling entries come first";
    ignore->trigger();
    view->grab();
    // After the word is ignored, drawing again does not mark it.
    EXPECT_FALSE(markedAt(6)) << "an ignored word is no longer marked";
}

TEST_F(TextCheckingTest, ATypedQuoteBecomesCurlyInOneEdit)
{
    show(QStringLiteral("say hi\n"));
    userDefaults().setBool(true, DefaultsKeys::SmartQuotes);
    // The caret goes between "say " and "hi".
    view->setSelectedRange(TextRange(4, 0));
    for (const QString& typed : {QStringLiteral("\""), QStringLiteral("x"), QStringLiteral("\"")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(view.get(), &press);
    }
    EXPECT_EQ(storage()->string(), QStringLiteral("say \u201Cx\u201Dhi\n"));
    // 4 plus the three typed characters puts the caret at 7.
    EXPECT_EQ(view->selectedRange(), TextRange(7, 0));
    // A single undo takes back all three typed characters.
    view->doCommand(QStringLiteral("undo"));
    EXPECT_EQ(storage()->string(), QStringLiteral("say hi\n"));

    // The quote and what it replaces are one edit: undo leaves no straight quote behind.
    view->setSelectedRange(TextRange(4, 0));
    // insertText turns the quote curly as well, not only key events.
    view->insertText(QStringLiteral("\""));
    EXPECT_EQ(storage()->string(), QStringLiteral("say \u201Chi\n"));
    view->doCommand(QStringLiteral("undo"));
    EXPECT_EQ(storage()->string(), QStringLiteral("say hi\n"));

    userDefaults().setBool(false, DefaultsKeys::SmartQuotes);
    // The caret is still at 4 after the undo, so the quote goes in there.
    view->insertText(QStringLiteral("'"));
    EXPECT_TRUE(storage()->string().contains(u'\'')) << "straight when switched off";
}

} // namespace
