// The real script editor as the host reaches it: evaluated scripts run once, and the caret
// the host puts at the start of a new editor is on the first line.
#include "editortest.h"

namespace {

class ScriptEditorTest : public EditorTest {};

// The script editor tells the two forms of a script apart by compiling it, so a SyntaxError
// thrown while the script runs is its failure and the script is not run a second time.
TEST_F(ScriptEditorTest, EvaluateScriptRunsEachScriptOnce)
{
    open(QStringLiteral("A\nB\n"));
    eval(QStringLiteral("globalThis.runs = 0"));
    {
        ExpectScriptError failed(QRegularExpression(QStringLiteral("the script failed: SyntaxError")));
        EXPECT_EQ(editor->evaluateScript(QStringLiteral("(globalThis.runs++, JSON.parse('{bad'))")), std::nullopt);
    }
    EXPECT_EQ(eval(QStringLiteral("globalThis.runs")).toInt(), 1);
    EXPECT_EQ(editor->evaluateScript(QStringLiteral("globalThis.runs++; 7")).value_or(QVariant()).toInt(), 7);
    EXPECT_EQ(eval(QStringLiteral("globalThis.runs")).toInt(), 2);
    const QVariantMap options{{QStringLiteral("a"), 1}};
    EXPECT_EQ(editor->evaluateScript(QStringLiteral("(editor, options) => options.a + editor.outline.items.length"),
                                     options)
                  .value_or(QVariant())
                  .toInt(),
              3);
}

TEST_F(ScriptEditorTest, TheCaretAtTheStartActsOnTheFirstLine)
{
    open(QStringLiteral("A:\n\t- one\nB:\n\t- three\n"));
    // As the host does when it installs an editor.
    editor->setSelectedRange(TextRange(0, 0));
    editor->performCommand(QStringLiteral("outline-editor:hoist"));
    EXPECT_EQ(storageText(), QStringLiteral("- one\n"));
    editor->performCommand(QStringLiteral("outline-editor:unhoist"));
    EXPECT_EQ(storageText(), QStringLiteral("A:\n- one\nB:\n- three\n"));
    EXPECT_EQ(editor->selectedRange(), TextRange(0, 2));
}

} // namespace
