// Where the editor view puts its text: padding above and below as fractions of the visible
// height, an editor-wide wrap width centred in the view (which may shrink the top padding),
// half an indent above the first line; wrap widths from columns; values from style sheets
// checked; and the inset computed only when something changed.
#include "editorviewtest.h"

namespace {

TEST_F(EditorViewTest, PaddingAndAWrapWidthPlaceTheContainer)
{
    const struct {
        const char* name;
        QSize visible;
        qreal top, bottom;
        qint64 wrapWidth;
        QSizeF inset;
        // The expected origin y, that is where the first line starts.
        qreal originY;
    } cases[] = {
        {"nothing set: half an indent above", QSize(400, 300), 0, 0, 0, QSizeF(0, 10), 10},
        {"padding above and below", QSize(400, 600), 0.5, 0.25, 0, QSizeF(0, 235), 310},
        {"a wrap width centred", QSize(1000, 800), 0.25, 0, 600, QSizeF(199.5, 110), 210},
        {"a narrow side margin shrinks the top padding", QSize(900, 800), 0.25, 0, 600, QSizeF(149.5, 85), 160},
        {"a wrap width wider than the view: no top padding", QSize(500, 800), 0.25, 0, 600, QSizeF(0, 10), 10},
    };
    // One view serves all cases; each case sets all three values, so nothing carries over from the
    // case before.
    show(QStringLiteral("one\ntwo\n"));
    for (const auto& k : cases) {
        view->resize(k.visible);
        view->setTopMarginViewportPaddingPercent(k.top);
        view->setBottomMarginViewportPaddingPercent(k.bottom);
        view->setEditorWrapToWidth(k.wrapWidth);
        // Processing events lets the resize reach the view before the checks.
        QApplication::processEvents();
        EXPECT_EQ(view->textContainerInset(), k.inset) << k.name;
        EXPECT_EQ(view->originOffset().y(), k.originY) << k.name;
        EXPECT_EQ(view->textContainerOrigin(), QPointF(k.inset.width(), k.originY)) << k.name;
        // The first line starts at the origin; below the last line stays twice the inset
        // height less the origin: the bottom padding and half an indent.
        EXPECT_EQ(lineRect(0).top(), k.originY) << k.name;
        // The space below the text is the bottom padding plus half an indent. In the second case,
        // the origin is 10 + 0.5 × 600 = 310 and the space below is 10 + 0.25 × 600 = 160. The
        // inset height is their mean, 235, and 2 × 235 − 310 = 160.
        const qreal textBottom = k.originY + view->layoutManager()->usedRectForTextContainer().height();
        EXPECT_DOUBLE_EQ(view->documentSize().height() - textBottom, 2 * k.inset.height() - k.originY) << k.name;
        // The container is the visible width less the side margin on each side. In the fourth
        // case, 0.25 × 800 = 200 of top padding is capped by the side margin (900 − 600) / 2 =
        // 150, so the origin is 10 + 150 = 160.
        EXPECT_DOUBLE_EQ(container()->size().width(), k.visible.width() - 2 * k.inset.width()) << k.name;
    }
}

TEST_F(EditorViewTest, WrapWidthsComeFromColumnsOfAverageCharacters)
{
    show(QStringLiteral("one\n"), QString(), QSize(1200, 400));
    const qint64 average = view->averageCharacterWidth();
    const TextLine letters(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), view->typingAttributes());
    EXPECT_EQ(average, qint64(std::ceil(letters.width() / 27.0)));

    // A column count is turned into a width by multiplying it by the average character width.
    view->setEditorWrapToColumn(80);
    EXPECT_EQ(view->editorWrapToWidth(), 80 * average);
    EXPECT_GT(view->textContainerInset().width(), 0);
    view->setEditorWrapToColumn(0);
    EXPECT_EQ(view->editorWrapToWidth(), 0);
    // With a wrap width of zero the text spans the whole view.
    EXPECT_EQ(view->textContainerInset().width(), 0) << "no side margin without a wrap width";

    view->setItemWrapToColumn(60);
    EXPECT_EQ(view->itemWrapToWidth(), 60.0 * average);
    EXPECT_EQ(container()->itemTextWrapWidth(), 60.0 * average);
    view->setItemWrapToColumn(0);
    // A zero item column gives back the container's unlimited width, not a width of zero.
    EXPECT_EQ(container()->itemTextWrapWidth(), OutlineEditorTextContainer::UnlimitedItemTextWrapWidth)
        << "unlimited again, as before any wrap";
}

TEST_F(EditorViewTest, NumbersFromStyleSheetsThatWouldMisplaceLinesAreClamped)
{
    show(QStringLiteral("one\n"), QString(), QSize(1200, 400));
    // Each case sets a value that has to be clamped and names the warning, a regular expression,
    // that the clamp must log.
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<double()> read;
        double expected;
        const char* warning;
    } cases[] = {
        {"a negative editor wrap column", [&] { view->setEditorWrapToColumn(-3); }, [&] { return double(view->editorWrapToWidth()); }, 0,
         "editor-wrap-to-column -3 is negative"},
        {"an editor wrap column whose width overflows", [&] { view->setEditorWrapToColumn(std::numeric_limits<qint64>::max() / 2); },
         [&] { return double(view->editorWrapToWidth()); }, double(OutlineEditorView::MaximumWrapWidth), "wider than a text can be"},
        {"an editor wrap width below the narrowest line", [&] { view->setEditorWrapToColumn(2); },
         [&] { return double(view->editorWrapToWidth()); }, 200, "editor wrap width .* is narrower than a line can be"},
        {"a negative item wrap column", [&] { view->setItemWrapToColumn(-1); }, [&] { return container()->itemTextWrapWidth(); },
         OutlineEditorTextContainer::UnlimitedItemTextWrapWidth, "item-wrap-to-column -1 is negative"},
        {"an item wrap width below the narrowest line", [&] { view->setItemWrapToColumn(3); }, [&] { return container()->itemTextWrapWidth(); },
         200, "item wrap width .* is narrower than a line can be"},
        {"a top padding beyond the visible height", [&] { view->setTopMarginViewportPaddingPercent(1.5); },
         [&] { return view->topMarginViewportPaddingPercent(); }, 1, "top-padding-percent 1.5"},
        {"a negative bottom padding", [&] { view->setBottomMarginViewportPaddingPercent(-0.2); },
         [&] { return view->bottomMarginViewportPaddingPercent(); }, 0, "bottom-padding-percent -0.2"},
        {"a typewriter height below the visible part", [&] { view->setTypewriterScrollingPercent(2); },
         [&] { return view->typewriterScrollingPercent(); }, 1, "typewriter-scroll-percent 2"},
    };
    for (const auto& k : cases) {
        // The expected warning is scoped to one iteration, so each case must log its own.
        ExpectWarning warned(QRegularExpression(QString::fromLatin1(k.warning)));
        k.set();
        // Negative columns become zero or unlimited; widths below a line's minimum become 200;
        // widths that would overflow become MaximumWrapWidth; padding and typewriter fractions are
        // kept within 0 to 1.
        EXPECT_EQ(k.read(), k.expected) << k.name;
    }
    // A negative typewriter fraction is a valid "off".
    view->setTypewriterScrollingPercent(-0.5);
    EXPECT_EQ(view->typewriterScrollingPercent(), -0.5);
}

TEST_F(EditorViewTest, TheInsetIsComputedOnlyWhenSomethingChanged)
{
    // The sheet's 10 is read as a percentage: 0.1 of the visible height.
    show(QStringLiteral("one\ntwo\nthree\n"), QStringLiteral("editor { top-padding-percent: 10; }"), QSize(400, 300));
    EXPECT_EQ(view->topMarginViewportPaddingPercent(), 0.1);
    const QPointF computed = view->originOffset();
    // A stale origin shows whether the next frame change computed anything.
    view->setOriginOffset(QPointF(0, -1));
    // A frame equal to the current one, at the same visible height, skips the computation, so the
    // stale −1 stays.
    view->setFrame(view->frame());
    EXPECT_EQ(view->originOffset().y(), -1) << "the same frame and visible height: nothing to compute";
    view->resize(400, 320);
    // A height of 320 gives 10 + 0.1 × 320 = 42.
    EXPECT_EQ(view->originOffset().y(), std::round(10 + 0.1 * 320)) << "another visible height";
    EXPECT_EQ(view->lastContentHeight(), 320);

    // Setting a value it already has lays nothing out again.
    view->grab();
    view->layoutManager()->resetParagraphLayoutCount();
    view->setTopMarginViewportPaddingPercent(0.1);
    view->setEditorWrapToWidth(0);
    view->setItemWrapToWidth(0);
    view->grab();
    EXPECT_EQ(view->layoutManager()->paragraphLayoutCount(), 0);
    // A changed padding lays paragraphs out again and moves the origin.
    view->setTopMarginViewportPaddingPercent(0.2);
    view->grab();
    EXPECT_GT(view->layoutManager()->paragraphLayoutCount(), 0);
    EXPECT_NE(view->originOffset(), computed);
}

} // namespace
