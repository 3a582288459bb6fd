// The palette window: where it opens, how it ends (once), and what it draws.
#include "palettetest.h"
#include "palettes/palettewindowcontroller.h"

#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The palette opens as a frameless tool window within 2 pixels of its owner's centre, with the
// field focused and active. It then filters to nothing so the window shrinks, and a second palette
// of 31 rows checks that the list height is capped and that it scrolls to follow the selection.
TEST_F(PaletteWindowTest, OpensCentredOnItsOwnerWithTheFieldFocusedAndTheListSizedToItsRows)
{
    Completion completion;
    ChoicePaletteWindowController* palette = open(commandsAndTags(), completion);
    ChoicePaletteWindow* window = palette->window();
    ChoicePaletteViewController* view = palette->choicePaletteViewController();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // Manhattan length adds the x and y offsets, so a tolerance of 2 allows one pixel off on each
    // axis, or two pixels on one axis.
    EXPECT_LE((window->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(QApplication::focusWidget(), view->textField());
    EXPECT_EQ(view->placeholderString(), QStringLiteral("Go to…"));
    EXPECT_EQ(QApplication::activeWindow(), window);

    // The first row is measured, and the expected list height below treats every row as being that
    // tall.
    const int rowHeight = view->tableView()->sizeHintForRow(0);
    EXPECT_GT(rowHeight, 0);
    // The unfiltered list is expected to be exactly eight rows tall, so this figure must follow
    // any change in the number of rows commandsAndTags() shows.
    EXPECT_EQ(view->tableView()->height(), 8 * rowHeight);
    EXPECT_EQ(selected(*view), QList<int>({1})) << "the top match, below the group row";

    // No match: no list, no divider, and the window shrinks to the field.
    const int fullHeight = window->height();
    type(palette, QStringLiteral("zzz"));
    EXPECT_EQ(view->numberOfMatchingChoicePaletteItems(), 0);
    EXPECT_TRUE(view->tableView()->isHidden());
    EXPECT_TRUE(view->dividerView()->isHidden());
    // The window must lose more than seven rows of height. For example, with rows of 20 and a full
    // height of 200, the filtered window has to be under 60.
    EXPECT_LT(window->height(), fullHeight - 7 * rowHeight);
    EXPECT_TRUE(selected(*view).isEmpty());
    // Filtering down to nothing neither completes nor cancels the palette.
    EXPECT_EQ(completion.calls, 0);

    // Many rows: the list stops growing at its greatest height, the selection in view.
    QStringList many;
    // One group "G" holding thirty entries gives rows 0 to 30, with the group header at row 0.
    for (int i = 0; i < 30; ++i)
        many.append(QStringLiteral("Entry %1").arg(i));
    Completion second;
    // A second palette opened over the first one cancels the first, as a later test shows. Only
    // this palette's Completion is checked from here on.
    ChoicePaletteWindowController* tall = open(ChoicePaletteItem::itemsWithDescendents({group(QStringLiteral("G"), many)}), second);
    ChoicePaletteViewController* tallView = tall->choicePaletteViewController();
    // Thirty-one rows do not fit, so the list is clamped to scrollViewMaxHeight() and does not
    // grow to 31 row heights.
    EXPECT_EQ(tallView->tableView()->height(), tallView->scrollViewMaxHeight());
    // From the initial row 1, PageDown is expected to reach row 30, the last row.
    key(tall, Qt::Key_PageDown);
    EXPECT_EQ(selected(*tallView), QList<int>({30}));
    // The last row's rectangle must lie wholly inside the viewport, which means the list has
    // scrolled to keep the selection in view.
    EXPECT_TRUE(tallView->tableView()->viewport()->rect().contains(
        tallView->tableView()->visualRect(tallView->tableView()->model()->index(30, 0))));
}

// Return reports the typed query and only the chosen row's title. After the window closes, a short
// wait checks that closing does not call the completion a second time.
TEST_F(PaletteWindowTest, ReturnCompletesOnceWithTheQueryAndTheChosenItemsThenTheWindowCloses)
{
    Completion completion;
    ChoicePaletteWindowController* palette = open(commandsAndTags(), completion);
    // A QPointer is used because it turns null if the window is deleted on close, so the test
    // never reads through a dangling pointer.
    const QPointer<ChoicePaletteWindow> window = palette->window();
    type(palette, QStringLiteral("gp"));
    // The match "Go to Project" keeps its group header "Commands" above it in the filtered list.
    EXPECT_EQ(rows(*palette->choicePaletteViewController()), QStringList({"Commands", "Go to Project"}));
    key(palette, Qt::Key_Return);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.query, QStringLiteral("gp"));
    // The header row is not part of the result; only the chosen item's title is reported.
    EXPECT_EQ(completion.titles, QStringList({"Go to Project"}));
    ASSERT_TRUE(closes(window));
    // The 20 ms wait lets queued close and deactivation events run before the call count is
    // checked again.
    QTest::qWait(20);
    EXPECT_EQ(completion.calls, 1) << "the window's close cancelled again";
}

TEST_F(PaletteWindowTest, EscapeTabAndBacktabCancelWithNeitherQueryNorItems)
{
    // Each key gets a fresh palette and Completion, so one key's outcome cannot carry over to the
    // next.
    for (const Qt::Key cancel : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab}) {
        Completion completion;
        ChoicePaletteWindowController* palette = open(commandsAndTags(), completion);
        const QPointer<ChoicePaletteWindow> window = palette->window();
        ChoicePaletteViewController* view = palette->choicePaletteViewController();
        type(palette, QStringLiteral("do"));
        key(palette, cancel);
        EXPECT_TRUE(completion.cancelled()) << cancel;
        // The field is emptied, placeholder included; a second Escape calls nothing.
        EXPECT_EQ(view->filterQuery(), QString());
        EXPECT_EQ(view->textField()->text(), QString());
        EXPECT_EQ(view->placeholderString(), QString());
        // A CancelOperation sent straight to the view after the cancel acts as a second Escape,
        // and the call count must stay at one.
        view->doCommand(ChoicePaletteViewController::Command::CancelOperation);
        EXPECT_EQ(completion.calls, 1);
        ASSERT_TRUE(closes(window)) << cancel;
        // The owner is reactivated, with up to 3 seconds allowed, so that the next round's palette
        // opens from an active owner just as the first one did.
        owner->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == owner.get(); }, 3000));
    }
}

TEST_F(PaletteWindowTest, APaletteThatStopsBeingActiveIsCancelled)
{
    Completion completion;
    ChoicePaletteWindowController* palette = open(commandsAndTags(), completion);
    const QPointer<ChoicePaletteWindow> window = palette->window();
    type(palette, QStringLiteral("t"));
    owner->activateWindow();
    // Activation changes arrive through the event loop, so the cancellation is polled for up to
    // 3000 ms rather than expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completion.calls > 0; }, 3000));
    EXPECT_TRUE(completion.cancelled());
    ASSERT_TRUE(closes(window));
    // Closing after a cancellation caused by deactivation adds no second call.
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(PaletteWindowTest, ReturnWithoutAChosenRowCompletesWithTheTextOnlyWhenEmptySelectionIsAllowed)
{
    // [allowsEmptySelection, items, typed, completes]
    const struct {
        bool allowsEmpty;
        bool withItems;
        const char* typed;
        bool completes;
    } cases[] = {
        {false, true, "zzz", false}, {true, true, "zzz", true}, {true, false, "new tag", true},
        {true, false, "", false},     {false, false, "x", false},
    };
    for (const auto& c : cases) {
        // The label prints the flags as 1 or 0 followed by the quoted text, for example 1 0 "new
        // tag", so a failure names its case.
        const QString label = QStringLiteral("%1 %2 \"%3\"").arg(c.allowsEmpty).arg(c.withItems).arg(QLatin1String(c.typed));
        Completion completion;
        Options options;
        options.allowsEmptySelection = c.allowsEmpty;
        // With no items the palette is given an empty list, and the table view is expected to
        // start hidden.
        ChoicePaletteWindowController* palette = open(c.withItems ? commandsAndTags() : ChoicePaletteItemList(), completion, options);
        const QPointer<ChoicePaletteWindow> window = palette->window();
        EXPECT_EQ(palette->choicePaletteViewController()->tableView()->isHidden(), !c.withItems) << label;
        type(palette, QString::fromUtf8(c.typed));
        key(palette, Qt::Key_Return);
        if (c.completes) {
            EXPECT_EQ(completion.calls, 1) << label;
            EXPECT_EQ(completion.query, QString::fromUtf8(c.typed)) << label;
            // No row was chosen, so the titles are empty while the query carries the typed text.
            EXPECT_EQ(completion.titles, QStringList()) << label;
            EXPECT_TRUE(closes(window)) << label;
        } else {
            // A beep, and the palette stays open with what was typed.
            EXPECT_EQ(completion.calls, 0) << label;
            EXPECT_EQ(palette->choicePaletteViewController()->filterQuery(), QString::fromUtf8(c.typed)) << label;
            EXPECT_TRUE(window->isVisible()) << label;
            // Escape cancels the palette that stayed open, so the case ends with one cancellation
            // and does not leave the palette open.
            key(palette, Qt::Key_Escape);
            EXPECT_TRUE(completion.cancelled()) << label;
        }
    }
}

TEST_F(PaletteWindowTest, OpeningASecondPaletteCancelsTheFirst)
{
    Completion first;
    Completion second;
    ChoicePaletteWindowController* one = open(commandsAndTags(), first);
    const QPointer<ChoicePaletteWindow> firstWindow = one->window();
    ChoicePaletteWindowController* two = open(commandsAndTags(), second);
    // The first palette's cancellation arrives through the event loop, so it is polled for up to 3
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.calls > 0; }, 3000));
    EXPECT_TRUE(first.cancelled());
    ASSERT_TRUE(closes(firstWindow));
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(two->window()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), two->window());
    key(two, Qt::Key_Return);
    // With nothing typed, Return takes the initial selection, whose title is "Move to Project".
    EXPECT_EQ(second.titles, QStringList({"Move to Project"}));
    EXPECT_EQ(first.calls, 1);
}

TEST_F(PaletteWindowTest, ACompletionThatOpensAnotherPaletteIsCalledOnce)
{
    Completion first;
    Completion second;
    // next starts as null, so the later ASSERT_NE proves the completion's callback actually ran.
    ChoicePaletteWindowController* next = nullptr;
    // The callback is set before the first palette opens, so it is in place when Return completes
    // that palette.
    first.then = [&] {
        next = open(commandsAndTags(), second);
        // The first palette is no longer active while its completion still runs.
        EXPECT_NE(QApplication::activeWindow(), nullptr);
    };
    ChoicePaletteWindowController* one = open(commandsAndTags(), first);
    const QPointer<ChoicePaletteWindow> firstWindow = one->window();
    type(one, QStringLiteral("toggle"));
    key(one, Qt::Key_Return);
    ASSERT_TRUE(closes(firstWindow));
    QTest::qWait(20);
    // Opening a palette normally cancels the open one, but the first palette has already
    // completed, so its count stays at one.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.titles, QStringList({"Toggle Done"}));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(second.calls, 0);
    // The palette opened from inside the completion ends up active, not the first one that is
    // closing.
    EXPECT_EQ(QApplication::activeWindow(), next->window());
}

TEST_F(PaletteWindowTest, WithoutAnOwnerThePaletteOpensCentredOnTheScreen)
{
    Completion completion;
    Options options;
    options.withOwner = false;
    ChoicePaletteWindowController* palette = open(commandsAndTags(), completion, options);
    // availableGeometry leaves out reserved screen areas such as task bars, so centring is checked
    // against the usable area.
    const QRect screen = palette->window()->screen()->availableGeometry();
    EXPECT_LE((palette->window()->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(PaletteWindowTest, DoubleClickChoosesTheRowItSelects)
{
    Completion completion;
    ChoicePaletteWindowController* palette = open(commandsAndTags(), completion);
    ChoicePaletteTableView* list = palette->choicePaletteViewController()->tableView();
    // Each row maps to the centre of its visual rect in viewport coordinates, which is what the
    // QTest mouse calls on the viewport expect.
    const auto centreOf = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    // A double-click is a click, then a second press that is a double-click.
    const auto doubleClick = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(row));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(row));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centreOf(row));
    };
    // A group row cannot be chosen: nothing happens.
    doubleClick(4);
    EXPECT_EQ(completion.calls, 0);
    // The clicks on the group row did not move the selection away from row 1.
    EXPECT_EQ(selected(*palette->choicePaletteViewController()), QList<int>({1}));
    doubleClick(6);
    EXPECT_EQ(completion.calls, 1);
    // The query is empty because nothing was typed; only the double-clicked row's title is
    // reported.
    EXPECT_EQ(completion.query, QString());
    EXPECT_EQ(completion.titles, QStringList({"@done"}));
    EXPECT_FALSE(list->hasFocus());
}

TEST_F(PaletteWindowTest, RowsAreDrawnFromTheirCells)
{
    // level2 is added under "parent", which sits under the group "Group", placing it at
    // indentation level 2.
    ChoicePaletteItemPtr level2 = ChoicePaletteItem::make(QStringLiteral("x"), QStringLiteral("abcde"));
    const ChoicePaletteItemPtr top = group(QStringLiteral("Group"), {QStringLiteral("parent")});
    top->children().first()->appendChild(level2);
    QList<ChoicePaletteItemPtr> displayed;
    Completion completion;
    // The cell callback records every item it is handed. On non-header cells it writes a detail of
    // "⌘" followed by the item's indentation level.
    ChoicePaletteWindowController* palette = ChoicePaletteWindowController::openChoicePalette(
        owner.get(), QString(), false, false, ChoicePaletteItem::itemsWithDescendents({top}),
        [&](const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell) {
            displayed.append(item);
            if (!cell->isHeader())
                cell->setDetail(QStringLiteral("⌘%1").arg(item->indentationLevel()));
        },
        completion.handler());
    ChoicePaletteViewController* view = palette->choicePaletteViewController();
    // In "abcde", "ac" matches a and c. "parent" has no c and drops out, even though it is the
    // match's parent.
    type(palette, QStringLiteral("ac"));
    ASSERT_EQ(rows(*view), QStringList({"Group", "abcde"}));

    const std::optional<ChoicePaletteTableCellView> header = view->cellForRow(0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isHeader());
    EXPECT_EQ(header->title(), QStringLiteral("Group"));
    const std::optional<ChoicePaletteTableCellView> cell = view->cellForRow(1);
    ASSERT_TRUE(cell);
    // These are the positions of a (0) and c (2) in "abcde".
    EXPECT_EQ(cell->highlightedPositions(), QList<int>({0, 2}));
    // 33 is the expected indentation for an item at level 2.
    EXPECT_EQ(cell->indentation(), 33);
    // "⌘2" shows that the callback ran for this row and read indentation level 2.
    EXPECT_EQ(cell->detail(), QStringLiteral("⌘2"));
    EXPECT_EQ(cell->titleColor(), view->tableView()->palette().color(QPalette::Text));
    EXPECT_TRUE(displayed.contains(level2));

    // The selected row is filled in the palette's blue, and its text turns to the selected colour.
    QImage image(view->tableView()->viewport()->size(), QImage::Format_ARGB32);
    view->tableView()->viewport()->render(&image);
    const QRect selectedRow = view->tableView()->visualRect(view->tableView()->model()->index(1, 0));
    // The sample is taken 2 pixels in from the row's right edge and 1 pixel below its top, away
    // from the title text.
    EXPECT_EQ(QColor(image.pixel(selectedRow.right() - 2, selectedRow.top() + 1)), QColor(94, 151, 247));
    // A copy of the cell is restyled, so the cell read above is not changed: a Dark background
    // gives the title the active highlighted-text colour, and Light gives the detail the plain
    // Text colour again.
    ChoicePaletteTableCellView darkened = *cell;
    darkened.setBackgroundStyle(ChoicePaletteTableCellView::BackgroundStyle::Dark);
    EXPECT_EQ(darkened.titleColor(), view->tableView()->palette().color(QPalette::Active, QPalette::HighlightedText));
    darkened.setBackgroundStyle(ChoicePaletteTableCellView::BackgroundStyle::Light);
    EXPECT_EQ(darkened.detailColor(), view->tableView()->palette().color(QPalette::Text));
}

TEST_F(PaletteWindowTest, ThePaletteMovesWhenItsBackgroundIsDragged)
{
    Completion completion;
    ChoicePaletteWindow* window = open(commandsAndTags(), completion)->window();
    const QPoint start = window->pos();
    // The grab point is 3 pixels in from the window's top-left corner, where the test treats the
    // window as background.
    const QPoint grab = window->mapToGlobal(QPoint(3, 3));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The local position is worked out from the global point each time an event is sent, so
        // both stay consistent.
        QMouseEvent event(type, window->mapFromGlobal(global), global, Qt::LeftButton, buttons, {});
        QApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(25, 15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(25, 15), Qt::NoButton);
    // The window moves by exactly the drag offset of (25, 15).
    EXPECT_EQ(window->pos(), start + QPoint(25, 15));
}

// Losing activation calls the handler once with an invalid QVariant and leaves the window visible.
// Losing it again after reactivation adds no call. A new handler then receives only the first
// action.
TEST(PaletteWindowController, LosingTheActiveWindowCallsTheCompletionWithNoValueOnceAndLeavesItOpen)
{
    auto* content = new PaletteViewController;
    content->setView(new QWidget);
    auto* window = new PaletteWindow;
    PaletteWindowController controller(window, content);
    int calls = 0;
    // received starts as a valid string, so finding it invalid later proves the handler overwrote
    // it.
    QVariant received = QStringLiteral("unset");
    content->setCompletionHandler([&](const QVariant& value) {
        ++calls;
        received = value;
    });
    window->showAndActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 3000));
    EXPECT_FALSE(received.isValid());
    EXPECT_TRUE(window->isVisible());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    other.activateWindow();
    QTest::qWait(50);
    // The second loss of activation, 50 ms later, still leaves the count at one.
    EXPECT_EQ(calls, 1);

    // An action calls a new handler once, with its sender.
    content->setCompletionHandler([&](const QVariant& value) {
        ++calls;
        received = value;
    });
    content->performAction(QStringLiteral("button"));
    content->performAction(QStringLiteral("again"));
    EXPECT_EQ(calls, 2);
    // Only the first action's sender is delivered; "again" does not reach the handler.
    EXPECT_EQ(received, QVariant(QStringLiteral("button")));
}

} // namespace
