// The search bar over the real editor script: the query typed into the field reaches the editor,
// a filter set elsewhere shows in the bar, the bar hides when the filter is empty (per the user
// default, never under the user's typing), Escape and Tab in the field, tag completion after "@",
// the field's colouring, the style sheet's colours, and the editor's subscription.
#include "scripttest.h"

#include "outlineeditor/outlineeditor.h"
#include "platform/text/completionpopup.h"
#include "platform/text/textstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "sidebar/searchbarviewcontroller.h"
#include "style/appearance.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/outline/vetchexport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// "@today" is carried by two items, which the completion test relies on when it checks that a
// chosen tag is not offered again.
const QString Outline1 = QStringLiteral("Inbox:\n"
                                        "\t- call mom @today\n"
                                        "\t- buy milk @flag\n"
                                        "\t- pay rent @today @done\n"
                                        "Notes\n");

class SearchBarTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Defaults are registered first, then handed to the script's preferences, so script and
        // widgets read the same values.
        userDefaults().registerDefaults(DefaultsKeys::registeredDefaults());
        Vetch::member(*context, QStringLiteral("preferences"))
            .setProperty(QStringLiteral("nativePreferences"), userDefaults().scriptObject(*context));
        window = std::make_unique<QWidget>();
        // The bar sits between two line edits so Tab and Backtab have somewhere to go.
        auto* layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        layout->addWidget(before);
        bar = std::make_unique<SearchBarViewController>(*context);
        layout->addWidget(bar->container());
        after = new QLineEdit(window.get());
        layout->addWidget(after);
        // A delay of 0 sends each edit at once; tests that want a pause set their own delay.
        field()->setSendsActionDelay(0);
    }

    void TearDown() override
    {
        // Only keys a test set through setDefault are removed, so no default leaks into the next
        // test.
        for (const QString& key : m_defaultsSet)
            userDefaults().removeObject(key);
        // The bar goes before the window that holds its container, and editors and outlines go
        // before the script context; pending events run before and after the context is collected
        // and reset.
        bar.reset();
        window.reset();
        editors.clear();
        outlines.clear();
        QCoreApplication::processEvents();
        context->collectGarbage();
        context.reset();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<OutlineEditor> makeEditor(const QString& text = Outline1)
    {
        // Each editor gets its own outline and an empty style sheet; both are kept in the vectors
        // so they live until TearDown.
        outlines.push_back(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), text));
        const OutlineEditorCreation made = OutlineEditor::create(outlines.back(), sheetWith(QString()), *context);
        EXPECT_TRUE(made.ok());
        editors.push_back(made.editor);
        return made.editor;
    }

    std::shared_ptr<StyleSheet> sheetWith(const QString& less)
    {
        // The counter gives each sheet its own file, Sheet1.less, Sheet2.less and so on, so
        // successive sheets have different URLs.
        const QString path = m_folder.filePath(QStringLiteral("Sheet%1.less").arg(++m_sheets));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(less.toUtf8());
        file.close();
        return StyleSheet::create(QUrl::fromLocalFile(path), *context);
    }

    void setDefault(const QString& key, bool value)
    {
        userDefaults().setBool(value, key);
        // Recorded so TearDown can remove the key.
        m_defaultsSet.append(key);
    }

    // Shows the window and puts the keyboard focus into the field.
    void focusField()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field()->setFocus();
        ASSERT_TRUE(field()->isEditing());
    }

    SearchBarSearchField* field() const { return bar->searchField(); }

    // One letter a character of the field: t text colour, s secondary, e error, ? other.
    QString fieldColours() const
    {
        QString out;
        const TextStorage* storage = field()->textStorage();
        for (qsizetype i = 0; i < storage->length(); ++i) {
            const QColor c = storage->attributeAt(TextAttribute::ForegroundColor, i).value<QColor>();
            // Compared with the bar's current colours, so the letters follow whatever sheet was
            // set last.
            out += c == bar->searchFieldTextColor()            ? u't'
                   : c == bar->searchFieldSecondaryTextColor() ? u's'
                   : c == bar->searchFieldErrorTextColor()     ? u'e'
                                                               : u'?';
        }
        return out;
    }

    QStringList completionChoices() const
    {
        QStringList words;
        const CompletionPopup* popup = field()->completionPopup();
        // Gives an empty list when there is no popup or it is hidden.
        for (int i = 0; popup && popup->isVisible() && i < popup->count(); ++i)
            words.append(popup->item(i)->text());
        return words;
    }

    ItemType item(const std::shared_ptr<OutlineEditor>& editor, const QString& path) const
    {
        const QList<ItemType> items = editor->outline().evaluateItemPath(path);
        // The path must match one item; value(0) gives a default item when it matches none.
        EXPECT_EQ(items.size(), 1) << path.toStdString();
        return items.value(0);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    std::unique_ptr<SearchBarViewController> bar;
    std::vector<Outline> outlines;
    std::vector<std::shared_ptr<OutlineEditor>> editors;

private:
    QTemporaryDir m_folder;
    int m_sheets = 0;
    QStringList m_defaultsSet;
};

TEST_F(SearchBarTest, TypingSendsTheQueryWithTheHoistedAndFocusedItemsAsTheyWere)
{
    setDefault(DefaultsKeys::MaintainHoistedItemWhenFiltering, true);
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    const ItemType inbox = item(editor, QStringLiteral("/Inbox"));
    const ItemType call = item(editor, QStringLiteral("//call"));
    bar->setOutlineEditor(editor);
    focusField();

    // Focused and hoisted both set; then no focused item, which is sent as none.
    for (const std::optional<ItemType>& focused : {std::optional<ItemType>(call), std::optional<ItemType>()}) {
        // The field is cleared each round so the typed "pay" is the whole query; the caret
        // location 3 is its length.
        editor->setEditorState({inbox, focused, QString()});
        field()->setStringValue(QString());
        QTest::keyClicks(field(), QStringLiteral("pay"));
        EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("pay"));
        EXPECT_EQ(editor->hoistedItem(), std::optional<ItemType>(inbox));
        EXPECT_EQ(editor->focusedItem(), focused);
        EXPECT_EQ(field()->stringValue(), QStringLiteral("pay")); // the field as typed, caret at its end
        EXPECT_EQ(field()->selectedRange().location, 3);
    }
}

TEST_F(SearchBarTest, TheQueryGoesAfterAPauseInTypingOrAtOnceOnReturn)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    focusField();
    // With a delay the first letters are not sent at once; QTRY_COMPARE waits until they are.
    field()->setSendsActionDelay(0.05);
    QTest::keyClicks(field(), QStringLiteral("ca"));
    EXPECT_EQ(editor->itemPathFilter(), QString());
    QTRY_COMPARE(editor->itemPathFilter(), QStringLiteral("ca"));

    QTest::keyClicks(field(), QStringLiteral("ll"));
    // Return sends the query without waiting for the delay and adds no line break.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("call"));
    EXPECT_EQ(field()->stringValue(), QStringLiteral("call")); // no line break in the field
}

TEST_F(SearchBarTest, TheFieldKeepsOneLine)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    focusField();
    // The line feed becomes one space and the carriage return with line feed two, hence the two
    // trailing spaces.
    QApplication::clipboard()->setText(QStringLiteral("@flag\nor @today\r\n"));
    field()->doCommand(QStringLiteral("paste"));
    EXPECT_EQ(field()->stringValue(), QStringLiteral("@flag or @today  "));
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field()->stringValue(), QStringLiteral("@flag or @today  "));
    EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("@flag or @today  "));
}

TEST_F(SearchBarTest, AFilterSetElsewhereShowsTheBarWithTheQueryColoured)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    bar->setStyleSheet(sheetWith(QString()));
    // The registered default hides the bar while the filter is empty.
    ASSERT_FALSE(bar->isShown()); // empty filter, "BHideSearchbarWhenEmpty" on

    // Traced: "@today " is seven t, "and" three s, the space t, "not" three s and " @done" six t.
    // "@nothing" has no keyword and matches nothing; in the third case the error starts at the ")"
    // at offset 11.
    const struct {
        QString filter;
        QString colours;
        bool noMatches;
    } cases[] = {
        {QStringLiteral("@today and not @done"), QStringLiteral("tttttttssstssstttttt"), false},
        {QStringLiteral("@nothing"), QStringLiteral("tttttttt"), true},
        {QStringLiteral("@today and ) x"), QStringLiteral("tttttttsssteee"), true},
    };
    for (const auto& c : cases) {
        editor->setItemPathFilter(c.filter);
        EXPECT_TRUE(bar->isShown()) << c.filter.toStdString();
        EXPECT_EQ(field()->stringValue(), c.filter);
        EXPECT_EQ(fieldColours(), c.colours) << c.filter.toStdString();
        EXPECT_EQ(!bar->noMatchesLabel()->isHidden(), c.noMatches) << c.filter.toStdString();
    }

    editor->setItemPathFilter(QString());
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(field()->stringValue(), QString());
    EXPECT_TRUE(bar->noMatchesLabel()->isHidden());
}

TEST_F(SearchBarTest, AnEmptyFilterHidesTheBarPerTheUserDefault)
{
    for (const bool hide : {true, false}) {
        // A new editor each round, set on the same bar.
        setDefault(DefaultsKeys::HideSearchbarWhenEmpty, hide);
        const std::shared_ptr<OutlineEditor> editor = makeEditor();
        bar->setOutlineEditor(editor);
        editor->setItemPathFilter(QStringLiteral("@flag"));
        ASSERT_TRUE(bar->isShown());
        editor->setItemPathFilter(QString());
        EXPECT_EQ(bar->isShown(), !hide) << "hide when empty: " << hide;
        EXPECT_EQ(field()->stringValue(), QString());

        // Closing the search removes the filter and hides the bar either way.
        editor->setItemPathFilter(QStringLiteral("@flag"));
        // closeSearch hides the bar even when the default keeps empty bars shown.
        bar->closeSearch(nullptr);
        EXPECT_EQ(editor->itemPathFilter(), QString());
        EXPECT_FALSE(bar->isShown());
        bar->beginSearch(nullptr);
        EXPECT_TRUE(bar->isShown());
    }
}

TEST_F(SearchBarTest, AnEmptyFilterLeavesTheFieldAloneWhileTheUserEditsIt)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    focusField();
    QTest::keyClicks(field(), QStringLiteral("x "));
    ASSERT_EQ(editor->itemPathFilter(), QStringLiteral("x "));
    // Deleting the query sends the empty filter; the bar stays as the user left it.
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(editor->itemPathFilter(), QString());
    EXPECT_TRUE(bar->isShown());
    QTest::keyClicks(field(), QStringLiteral("y"));
    // An empty filter from the editor leaves the typed "y" in place while the user is in the
    // field.
    editor->setItemPathFilter(QString());
    EXPECT_EQ(field()->stringValue(), QStringLiteral("y"));
    EXPECT_TRUE(bar->isShown());

    // Once the field is left, the next empty filter clears and hides.
    after->setFocus();
    ASSERT_FALSE(field()->isEditing());
    editor->setItemPathFilter(QStringLiteral("@flag"));
    editor->setItemPathFilter(QString());
    EXPECT_EQ(field()->stringValue(), QString());
    EXPECT_FALSE(bar->isShown());
}

TEST_F(SearchBarTest, EscapeClearsTheFieldThenHidesTheBarAndTabLeavesIt)
{
    // Off here so the empty query sent by the first Escape leaves the bar shown.
    setDefault(DefaultsKeys::HideSearchbarWhenEmpty, false);
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    focusField();
    QTest::keyClicks(field(), QStringLiteral("@flag"));
    // The list that typing "@flag" opened is hidden so the Escape presses below act on the field.
    field()->completionPopup()->hide();
    ASSERT_EQ(editor->itemPathFilter(), QStringLiteral("@flag"));

    // With text the field's own handling clears it and sends the empty query.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(field()->stringValue(), QString());
    EXPECT_EQ(editor->itemPathFilter(), QString());
    EXPECT_TRUE(bar->isShown());
    // In the empty field Escape hides the bar, whatever the user default says.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isShown());

    bar->beginSearch(nullptr);
    field()->setFocus();
    // Tab and Backtab move to the line edits after and before the bar, following the layout order.
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(field()->stringValue(), QString()); // no tab typed
}

TEST_F(SearchBarTest, TagsCompleteAfterAnAtAsYouType)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    focusField();
    // A long delay keeps the query from being sent during these cases.
    field()->setSendsActionDelay(60); // the query itself plays no part here

    // Each case clears the field with select-all and backspace before typing. Deleting "@to" back
    // to "@" must not reopen the list, and an "@" inside a word completes nothing. The last case
    // leaves "a@t" in the field, which the chosen completion below builds on.
    const struct {
        const char* name;
        QString typed;
        int backspaces;
        QStringList choices;
    } cases[] = {
        {"at the start", QStringLiteral("@t"), 0, {QStringLiteral("@today")}},
        {"after a space", QStringLiteral("not @f"), 0, {QStringLiteral("@flag")}},
        {"the @ alone", QStringLiteral("@"), 0, {QStringLiteral("@done"), QStringLiteral("@flag"), QStringLiteral("@today")}},
        {"deleting back to the @", QStringLiteral("@to"), 2, {}},
        {"after a word that is no tag", QStringLiteral("call x"), 0, {}},
        {"an @ inside a word", QStringLiteral("a@t"), 0, {}},
    };
    for (const auto& c : cases) {
        QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), c.typed);
        if (CompletionPopup* popup = field()->completionPopup(); popup && c.backspaces) {
            popup->hide();
            for (int i = 0; i < c.backspaces; ++i)
                QTest::keyClick(field(), Qt::Key_Backspace);
        }
        EXPECT_EQ(completionChoices(), c.choices) << c.name;
        if (field()->completionPopup())
            field()->completionPopup()->hide();
    }

    // A chosen completion goes into the field and does not open the list again (which would
    // offer "@today" once more: two items carry it).
    QTest::keyClicks(field(), QStringLiteral(" @to"));
    ASSERT_EQ(completionChoices(), QStringList{QStringLiteral("@today")});
    QTest::keyClick(field()->completionPopup(), Qt::Key_Return);
    EXPECT_EQ(field()->stringValue(), QStringLiteral("a@t @today"));
    EXPECT_EQ(completionChoices(), QStringList());
}

TEST_F(SearchBarTest, WithoutCompletionAsYouTypeOnlyAnExplicitRequestCompletes)
{
    setDefault(DefaultsKeys::AutocompleteTagsAsYouType, false);
    bar->setOutlineEditor(makeEditor());
    focusField();
    QTest::keyClicks(field(), QStringLiteral("@t"));
    EXPECT_EQ(completionChoices(), QStringList());
    // An explicit "complete" command still opens the list when completion as you type is off.
    field()->doCommand(QStringLiteral("complete"));
    EXPECT_EQ(completionChoices(), QStringList{QStringLiteral("@today")});
}

TEST_F(SearchBarTest, TheFieldIsColouredAsItIsTyped)
{
    bar->setOutlineEditor(makeEditor());
    bar->setStyleSheet(sheetWith(QString()));
    focusField();
    field()->setSendsActionDelay(60);
    // Traced: "not" three s, " @done " seven t, "or" two s; the " ]" adds a t and the error e.
    QTest::keyClicks(field(), QStringLiteral("not @done or"));
    EXPECT_EQ(fieldColours(), QStringLiteral("ssstttttttss"));
    QTest::keyClicks(field(), QStringLiteral(" ]"));
    EXPECT_EQ(fieldColours(), QStringLiteral("ssstttttttsste"));

    // A keyword the script places past the query's end is coloured up to the end.
    eval(QStringLiteral("vetcheditor.ItemPath.parse = (q) => ({keywords: [{label: 'keyword.set', text: 'union', offset: q.length - 2}]});"));
    ExpectWarning clamped(QRegularExpression(QStringLiteral("clamped")));
    field()->setStringValue(QString());
    QTest::keyClicks(field(), QStringLiteral("abc"));
    EXPECT_EQ(fieldColours(), QStringLiteral("tss"));
}

TEST_F(SearchBarTest, TheStyleSheetColoursTheBar)
{
    const std::shared_ptr<OutlineEditor> editor = makeEditor();
    bar->setOutlineEditor(editor);
    editor->setItemPathFilter(QStringLiteral("not @done"));
    bar->setStyleSheet(sheetWith(QStringLiteral(
        "searchbar { color: #010101; secondary-text-color: #020202; error-text-color: #030303; placeholder-color: #040404;"
        " background-color: #050505; appearance: NSAppearanceNameVibrantDark; }")));
    EXPECT_EQ(bar->searchFieldTextColor(), QColor(1, 1, 1));
    EXPECT_EQ(bar->searchFieldSecondaryTextColor(), QColor(2, 2, 2));
    EXPECT_EQ(bar->searchFieldErrorTextColor(), QColor(3, 3, 3));
    // The field, holding "not @done", is coloured again with the new sheet's colours.
    EXPECT_EQ(fieldColours(), QStringLiteral("ssstttttt")); // the field's text coloured again
    EXPECT_EQ(field()->placeholderAttributedString().attributeAt(TextAttribute::ForegroundColor, 0).value<QColor>(),
              QColor(4, 4, 4));
    EXPECT_EQ(bar->view()->palette().color(QPalette::Window), QColor(5, 5, 5));
    EXPECT_TRUE(Appearance::isDark(bar->container()->palette()));

    // A sheet without an appearance gives the container none of its own.
    bar->setStyleSheet(sheetWith(QString()));
    // Without an appearance the container carries no palette of its own and is not dark.
    EXPECT_FALSE(bar->container()->testAttribute(Qt::WA_SetPalette));
    EXPECT_FALSE(Appearance::isDark(bar->container()->palette()));
}

TEST_F(SearchBarTest, TheBarFollowsOnlyItsCurrentEditorAndIsInertWithoutOne)
{
    const std::shared_ptr<OutlineEditor> first = makeEditor();
    const std::shared_ptr<OutlineEditor> second = makeEditor();
    bar->setOutlineEditor(first);
    // Only the last editor set is followed; the first one's filter must not reach the bar.
    bar->setOutlineEditor(second);
    first->setItemPathFilter(QStringLiteral("@flag"));
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(field()->stringValue(), QString());

    second->setItemPathFilter(QStringLiteral("@flag"));
    ASSERT_EQ(field()->stringValue(), QStringLiteral("@flag"));
    // Without an editor the field is cleared, the bar hidden, a query goes nowhere and completions
    // come back as given.
    bar->setOutlineEditor(nullptr);
    EXPECT_EQ(field()->stringValue(), QString());
    EXPECT_FALSE(bar->isShown());
    bar->updateJSSearch(QStringLiteral("@today"));
    EXPECT_EQ(second->itemPathFilter(), QStringLiteral("@flag"));
    int index = 0;
    EXPECT_EQ(bar->textViewCompletions(field(), {QStringLiteral("@x")}, TextRange(0, 0), &index), QStringList{QStringLiteral("@x")});

    // A bar whose widgets the window destroyed, and a bar that is gone, are not called back.
    bar->setOutlineEditor(second);
    // The container is destroyed while the bar still follows second, and the bar is then destroyed
    // while following first; neither filter change may call into them.
    delete bar->container();
    second->setItemPathFilter(QStringLiteral("@today"));
    bar->setOutlineEditor(first);
    bar.reset();
    first->setItemPathFilter(QStringLiteral("@today"));
}

} // namespace
