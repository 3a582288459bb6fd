// The storage's characters stay equal to the script editor's displayed text, whichever side
// edits, and neither side echoes the other's edit back.
#include "editortest.h"

namespace {

class MirrorTest : public EditorTest {
protected:
    static QString document()
    {
        return QStringLiteral("Inbox:\n"
                              "\t- Buy milk @due(2024-05-01)\n"
                              "\t- Call Ann\n"
                              "\t\tAbout the trip\n"
                              "Work:\n"
                              "\tReview draft @waiting\n"
                              "\t- Send report\n");
    }

    void SetUp() override
    {
        EditorTest::SetUp();
        open(document());
        countPushesAndForwards();
    }

    // Counts the script's pushes (replacements through its proxy) and the host's forwarded edits.
    void countPushesAndForwards()
    {
        script(QStringLiteral("(editor) => {"
                              "  const proxy = editor.proxy; globalThis.pushes = 0; globalThis.forwards = 0;"
                              "  const replace = proxy.replaceCharactersInRangesWithStrings.bind(proxy);"
                              "  editor.proxy = new Proxy(proxy, { get(target, name) {"
                              "    if (name === 'replaceCharactersInRangesWithStrings')"
                              "      return (triples, text) => { globalThis.pushes += triples.length / 3; replace(triples, text); };"
                              "    const value = target[name]; return typeof value === 'function' ? value.bind(target) : value; },"
                              "    set(target, name, value) { target[name] = value; return true; } });"
                              "  const forward = editor.replaceRangeWithString.bind(editor);"
                              "  editor.replaceRangeWithString = (...args) => { globalThis.forwards++; return forward(...args); };"
                              "}"));
    }

    QString displayedText() { return script(QStringLiteral("(editor) => editor.lines.toText()")).toString(); }
    int pushes() { return eval(QStringLiteral("globalThis.pushes")).toInt(); }
    int forwards() { return eval(QStringLiteral("globalThis.forwards")).toInt(); }
    void resetCounts() { eval(QStringLiteral("globalThis.pushes = 0; globalThis.forwards = 0")); }

    // A native edit as the text view makes it: the replacement, then the new selection.
    void type(TextRange range, const QString& text)
    {
        storage()->replaceCharacters(range, text);
        editor->setSelectedRange(TextRange(range.location + text.size(), 0));
    }
};

TEST_F(MirrorTest, OpeningShowsTheDisplayedText)
{
    EXPECT_EQ(storageText(), displayedText());
    EXPECT_TRUE(storageText().startsWith(QStringLiteral("Inbox:\n- Buy milk")));
    EXPECT_TRUE(storageText().endsWith(QLatin1Char('\n')));
}

TEST_F(MirrorTest, NativeTypingReachesTheScriptWithoutEcho)
{
    const qsizetype milk = storageText().indexOf(QStringLiteral("milk"));
    const qsizetype ann = storageText().indexOf(QStringLiteral("Ann"));
    const struct {
        const char* name;
        TextRange range;
        QString text;
    } edits[] = {
        {"one character", TextRange(milk, 0), QStringLiteral("x")},
        {"a line break", TextRange(milk + 1, 0), QStringLiteral("\n")},
        {"a deletion across lines", TextRange(ann - 4, 12), QString()},
        {"a paste of several lines", TextRange(0, 0), QStringLiteral("One\nTwo\n- Three\n")},
    };
    for (const auto& edit : edits) {
        resetCounts();
        const QString before = storageText();
        type(edit.range, edit.text);
        EXPECT_EQ(storageText(), displayedText()) << edit.name;
        EXPECT_EQ(forwards(), 1) << edit.name;
        // The storage already held the edit: the script pushed nothing back.
        const QString expected = QString(before).replace(edit.range.location, edit.range.length, edit.text);
        EXPECT_EQ(storageText(), expected) << edit.name;
        EXPECT_EQ(pushes(), 0) << edit.name;
    }
}

TEST_F(MirrorTest, ScriptCommandsReachTheStorageWithoutEcho)
{
    const qsizetype call = storageText().indexOf(QStringLiteral("Call"));
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"fold", [&] { editor->setSelectedRange(TextRange(call, 0)); editor->performCommand(QStringLiteral("outline-editor:fold")); }},
        {"move-lines-up", [&] { editor->performCommand(QStringLiteral("outline-editor:move-lines-up")); }},
        {"hoist", [&] { editor->setSelectedRange(TextRange(0, 0)); editor->performCommand(QStringLiteral("outline-editor:hoist")); }},
        {"filter", [&] { editor->setItemPathFilter(QStringLiteral("@waiting")); }},
        {"unhoist", [&] { editor->setEditorState({std::nullopt, std::nullopt, QString()}); }},
    };
    for (const auto& command : commands) {
        resetCounts();
        const QString before = storageText();
        command.run();
        EXPECT_NE(storageText(), before) << command.name << " changed nothing";
        EXPECT_GT(pushes(), 0) << command.name;
        EXPECT_EQ(forwards(), 0) << command.name << " echoed back to the script";
        EXPECT_EQ(storageText(), displayedText()) << command.name;
    }
}

// A filter change on a large outline sends thousands of replacements in one batch; the numbers
// of one batch are kept for the next, and a smaller batch after a larger one must reach the
// storage as its own replacements only.
TEST_F(MirrorTest, LargeBatchesOneAfterAnotherKeepTheStorageEqual)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("- line %1%2%3").arg(i).arg(i % 2 == 0 ? QStringLiteral(" @x") : QString(),
                                                          i % 2 == 0 && i < 1200 ? QStringLiteral(" @y") : QString());
    open(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(storageText(), displayedText()); // the whole text, sent in parts
    countPushesAndForwards();
    // The last clear puts back the 1,800 lines after the last "@y" in one replacement, its text
    // in parts, among 599 others.
    for (const auto& [filter, replacements] :
         {std::pair{QStringLiteral("@x"), 1500}, {QString(), 1500}, {QStringLiteral("@y"), 600}, {QString(), 600}}) {
        resetCounts();
        editor->setItemPathFilter(filter);
        EXPECT_EQ(pushes(), replacements) << filter.toStdString();
        EXPECT_EQ(storageText(), displayedText()) << filter.toStdString();
    }
    EXPECT_EQ(storageText().count(QLatin1Char('\n')), 3000);
}

// Unfolding a large project puts its lines back in one replacement, its text sent in parts.
TEST_F(MirrorTest, UnfoldingALargeProjectKeepsTheStorageEqual)
{
    QStringList lines{QStringLiteral("Big:")};
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("\t- task number %1 @tag(%2)").arg(i).arg(i % 7);
    lines << QStringLiteral("After:");
    open(lines.join(QLatin1Char('\n')));
    countPushesAndForwards();
    const ItemType big = *outline->root().firstChild();
    for (const char* step : {"fold", "unfold"}) {
        resetCounts();
        editor->performCommand(QStringLiteral("outline-editor:fold"), QVariantMap{{QStringLiteral("item"), QVariant::fromValue(big)}});
        EXPECT_EQ(pushes(), 1) << step;
        EXPECT_EQ(storageText(), displayedText()) << step;
    }
    EXPECT_EQ(storageText().count(QLatin1Char('\n')), 3002);
}

// A document of millions of characters opens, and its large project unfolds, in several calls of
// code units in one bracket: the storage ends up with the whole text all the same.
TEST_F(MirrorTest, OpeningAndUnfoldingMillionsOfCharactersKeepTheStorageEqual)
{
    QStringList lines{QStringLiteral("Big:")};
    const QString filler = QStringLiteral("of a line long enough to fill a group, ").repeated(5);
    for (int i = 0; i < 12000; ++i)
        lines << QStringLiteral("\t- task %1 %2\u00e9 @tag(%3)").arg(i).arg(filler).arg(i % 7);
    lines << QStringLiteral("After:");
    open(lines.join(QLatin1Char('\n')));
    ASSERT_GT(storageText().size(), 1 << 21);
    EXPECT_EQ(storageText(), displayedText());
    countPushesAndForwards();
    const ItemType big = *outline->root().firstChild();
    for (const char* step : {"fold", "unfold"}) {
        resetCounts();
        editor->performCommand(QStringLiteral("outline-editor:fold"), QVariantMap{{QStringLiteral("item"), QVariant::fromValue(big)}});
        EXPECT_EQ(storageText(), displayedText()) << step;
    }
    EXPECT_GT(pushes(), 4); // the unfolded lines, 512k code units a call
    EXPECT_EQ(storageText().count(QLatin1Char('\n')), 12002);
    EXPECT_TRUE(storageText().endsWith(QStringLiteral("task 11999 %1\u00e9 @tag(1)\nAfter:\n").arg(filler)));
}

// Options built natively carry items (and lists of them) to the script as the items themselves,
// so a command acts on them rather than on the selection.
TEST_F(MirrorTest, CommandOptionsCarryItems)
{
    const ItemType work = *outline->root().lastChild();
    editor->setSelectedRange(TextRange(0, 0)); // on "Inbox"
    editor->performCommand(QStringLiteral("outline-editor:focus-in"), QVariantMap{{QStringLiteral("item"), QVariant::fromValue(work)}});
    EXPECT_EQ(editor->focusedItem(), work);
    EXPECT_TRUE(storageText().startsWith(QStringLiteral("Work:"))) << storageText();
    editor->setFocusedItem(std::nullopt);

    const QList<ItemType> inbox = outline->root().firstChild()->children();
    editor->performCommand(QStringLiteral("outline-editor:delete-branches"),
                           QVariantMap{{QStringLiteral("items"), QVariant::fromValue(QList<ItemType>{inbox.at(0), inbox.at(1)})}});
    EXPECT_EQ(outline->root().firstChild()->children().size(), 0);
    EXPECT_EQ(storageText(), displayedText());
}

} // namespace
