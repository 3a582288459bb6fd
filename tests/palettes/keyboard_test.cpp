// The keyboard selection of a palette's list while typing stays in the field.
#include "palettetest.h"

namespace {

class PaletteKeyboardTest : public PaletteWindowTest {
protected:
    // Rows with the empty query: 0 G1, 1 a1, 2 a2, 3 label, 4 a3, 5 G2, 6 b1, 7 b2.
    static ChoicePaletteItemList rowsWithHeadersAndALabel()
    {
        return ChoicePaletteItem::itemsWithDescendents(
            {group(QStringLiteral("G1"), {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("~label"), QStringLiteral("a3")}),
             group(QStringLiteral("G2"), {QStringLiteral("b1"), QStringLiteral("b2")})});
    }

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected; // after the key
    };

    void run(const char* name, bool multiple, const QList<Step>& steps)
    {
        Completion completion;
        Options options;
        options.allowsMultipleSelection = multiple;
        ChoicePaletteWindowController* palette = open(rowsWithHeadersAndALabel(), completion, options);
        ChoicePaletteViewController* view = palette->choicePaletteViewController();
        ASSERT_EQ(selected(*view), QList<int>({1})) << name;
        for (int i = 0; i < steps.size(); ++i) {
            key(palette, steps[i].key, steps[i].modifiers);
            EXPECT_EQ(selected(*view), steps[i].selected) << name << ", step " << i;
        }
        EXPECT_EQ(completion.calls, 0) << name;
        EXPECT_EQ(QApplication::focusWidget(), view->textField()) << name;
        key(palette, Qt::Key_Escape);
    }
};

TEST_F(PaletteKeyboardTest, ArrowsAndPageKeysMoveOverTheRowsThatCanBeChosen)
{
    const Qt::KeyboardModifiers none;
    run("single", false,
        {
            {Qt::Key_Up, none, {1}}, // the group row above cannot be chosen
            {Qt::Key_Down, none, {2}},
            {Qt::Key_Down, none, {4}}, // over the label
            {Qt::Key_Down, none, {6}}, // over the second group's row
            {Qt::Key_Down, none, {7}},
            {Qt::Key_Down, none, {7}}, // no wrap-around
            {Qt::Key_PageUp, none, {1}},
            {Qt::Key_PageDown, none, {7}},
            {Qt::Key_Home, Qt::ControlModifier, {1}},
            {Qt::Key_End, Qt::ControlModifier, {7}},
            {Qt::Key_Home, none, {7}}, // Home alone moves the caret in the field
            {Qt::Key_Up, Qt::ShiftModifier, {6}}, // without multiple selection Shift moves the one row
            {Qt::Key_Down, Qt::ShiftModifier, {7}},
        });
    run("multiple", true,
        {
            {Qt::Key_Down, Qt::ShiftModifier, {1, 2}},
            {Qt::Key_Down, Qt::ShiftModifier, {1, 2, 4}},
            {Qt::Key_Down, Qt::ShiftModifier, {1, 2, 4, 6}}, // the label and the group row stay out
            {Qt::Key_Up, Qt::ShiftModifier, {1, 2, 4}},
            {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, {1, 2, 4, 6, 7}},
            {Qt::Key_Down, none, {7}}, // a plain move starts below the range
            {Qt::Key_Up, none, {6}},
            {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, {1, 2, 4, 6}},
            {Qt::Key_Up, none, {1}},
        });
}

TEST_F(PaletteKeyboardTest, ReturnChoosesTheSelectedRowsInRowOrder)
{
    Completion completion;
    Options options;
    options.allowsMultipleSelection = true;
    ChoicePaletteWindowController* palette = open(rowsWithHeadersAndALabel(), completion, options);
    key(palette, Qt::Key_End, Qt::ControlModifier);
    key(palette, Qt::Key_Up, Qt::ShiftModifier);
    key(palette, Qt::Key_Up, Qt::ShiftModifier);
    key(palette, Qt::Key_Return);
    EXPECT_EQ(completion.query, QString());
    EXPECT_EQ(completion.titles, QStringList({"a3", "b1", "b2"}));
}

TEST_F(PaletteKeyboardTest, UpFromTheTopMatchLeavesTypedTextToCompleteAlone)
{
    Completion completion;
    Options options;
    options.allowsEmptySelection = true;
    ChoicePaletteWindowController* palette = open(rowsWithHeadersAndALabel(), completion, options);
    ChoicePaletteViewController* view = palette->choicePaletteViewController();
    type(palette, QStringLiteral("b"));
    EXPECT_EQ(rows(*view), QStringList({"G2", "b1", "b2"}));
    EXPECT_EQ(selected(*view), QList<int>({1})) << "each keystroke selects the top match";
    key(palette, Qt::Key_Up);
    EXPECT_TRUE(selected(*view).isEmpty());
    EXPECT_FALSE(view->selectionHead());
    // With nothing selected, Up takes the last row and Down the first.
    key(palette, Qt::Key_Up);
    EXPECT_EQ(selected(*view), QList<int>({2}));
    key(palette, Qt::Key_Up);
    key(palette, Qt::Key_Up);
    EXPECT_TRUE(selected(*view).isEmpty());
    key(palette, Qt::Key_Down);
    EXPECT_EQ(selected(*view), QList<int>({1}));
    key(palette, Qt::Key_Up);
    key(palette, Qt::Key_Return);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.query, QStringLiteral("b"));
    EXPECT_EQ(completion.titles, QStringList());
}

TEST_F(PaletteKeyboardTest, MouseSelectionMovesTheKeyboardSelection)
{
    Completion completion;
    ChoicePaletteWindowController* palette = open(rowsWithHeadersAndALabel(), completion);
    ChoicePaletteViewController* view = palette->choicePaletteViewController();
    ChoicePaletteTableView* list = view->tableView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(4, 0)).center());
    EXPECT_EQ(selected(*view), QList<int>({4}));
    EXPECT_EQ(view->selectionHead(), 4);
    // A click on a row that cannot be chosen, or below the rows, keeps the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(3, 0)).center());
    EXPECT_EQ(selected(*view), QList<int>({4}));
    key(palette, Qt::Key_Down);
    EXPECT_EQ(selected(*view), QList<int>({6}));
    EXPECT_EQ(QApplication::focusWidget(), view->textField());
}

} // namespace
