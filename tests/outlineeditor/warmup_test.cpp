// The editor's idle warm-up runs the commands it names on an editor and outline of its own,
// and leaves nothing behind: no editor, no change to a document's editor.
#include "editortest.h"
#include "outlineeditor/outlineeditorwarmup.h"

namespace {

class EditorWarmUpTest : public EditorTest {
protected:
    static QStringList linesOf(const OutlineEditorWarmUp& warmUp)
    {
        return warmUp.editor()->textStorage()->string().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(EditorWarmUpTest, RunsEachCommandOnItsOwnEditorAndReleasesIt)
{
    const QString document = QStringLiteral("Home:\n\t- Buy milk @done\n\t- Call the garage\n");
    open(document);
    const QString shown = storageText();
    OutlineEditorWarmUp warmUp(*context, styleSheet, 300);

    ASSERT_TRUE(warmUp.step());
    ASSERT_NE(warmUp.editor(), nullptr);
    ASSERT_EQ(linesOf(warmUp).size(), 300);

    // Done toggled on every line (some were done already), then off.
    ASSERT_TRUE(warmUp.step());
    for (const QString& line : linesOf(warmUp))
        ASSERT_TRUE(line.contains(QLatin1String("@done"))) << line.toStdString();
    ASSERT_TRUE(warmUp.step());
    for (const QString& line : linesOf(warmUp))
        ASSERT_FALSE(line.contains(QLatin1String("@done"))) << line.toStdString();

    // Bold on and off, then a filter that hides lines, narrowed, widened and cleared.
    ASSERT_TRUE(warmUp.step());
    ASSERT_TRUE(warmUp.step());
    const qsizetype all = linesOf(warmUp).size();
    ASSERT_TRUE(warmUp.step());
    const qsizetype filtered = linesOf(warmUp).size();
    EXPECT_GT(filtered, 0);
    EXPECT_LT(filtered, all);
    ASSERT_TRUE(warmUp.step());
    EXPECT_LT(linesOf(warmUp).size(), filtered);
    ASSERT_TRUE(warmUp.step());
    EXPECT_EQ(linesOf(warmUp).size(), filtered);
    ASSERT_TRUE(warmUp.step());
    EXPECT_EQ(linesOf(warmUp).size(), all);

    int more = 0;
    while (warmUp.step())
        ++more;
    EXPECT_GT(more, 0) << "the commands run more than once";
    EXPECT_EQ(warmUp.editor(), nullptr);
    EXPECT_FALSE(warmUp.step());
    // The document's editor saw none of it.
    EXPECT_EQ(storageText(), shown);
}

TEST_F(EditorWarmUpTest, LetGoOfHalfWayReleasesItsEditor)
{
    auto warmUp = std::make_unique<OutlineEditorWarmUp>(*context, styleSheet, 50);
    ASSERT_TRUE(warmUp->step());
    ASSERT_TRUE(warmUp->step());
    ASSERT_NE(warmUp->editor(), nullptr);
    const std::weak_ptr<const OutlineEditor> editor = warmUp->editor()->weak_from_this();
    warmUp.reset();
    EXPECT_TRUE(editor.expired());
    context->collectGarbage();
}

} // namespace
