// The proxy passes the script editor's brackets and invalidations on to the text storage:
// invalidations that arrive while a native edit is being forwarded are dropped, and the
// brackets stay balanced on both sides.
#include "editortest.h"

namespace {

class ProxyTest : public FakeEditorTest {
protected:
    void SetUp() override
    {
        FakeEditorTest::SetUp();
        openFake(QStringLiteral("abc\ndef\n"));
        proxy = eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).proxy"));
    }

    void TearDown() override
    {
        proxy = ScriptValue(); // before the context goes
        FakeEditorTest::TearDown();
    }

    ScriptValue onProxy(const QString& code) { return eval(QStringLiteral("(p) => { %1 }").arg(code)).call({proxy}); }
    // One batch of replacements, sent during an update of the script editor's: the numbers of its
    // (location, length, text length) triples, and its texts as a script expression.
    void replaceInBatch(const QString& triples, const QString& texts)
    {
        onProxy(QStringLiteral("FakeOutlineEditor.instances.at(-1).push(() =>"
                               "  p.replaceCharactersInRangesWithStrings(new Float64Array([%1]), %2));")
                    .arg(triples, texts));
    }
    bool filled(qsizetype index) const
    {
        return storage()->backingStorage().attributeAt(TextAttribute::StorageItemID, index).isValid();
    }

    ScriptValue proxy;
};

TEST_F(ProxyTest, InvalidationsReachTheStorageExceptWhileANativeEditIsForwarded)
{
    // While it handles a native edit the script asks to restyle the line "def".
    eval(QStringLiteral("FakeOutlineEditor.prototype.replaceRangeWithString = function () {"
                        "  this.proxy.invalidateRange({location: 5, length: 2}); }"));
    storage()->attributesAt(0);
    const QString def = storage()->backingStorage().attributeAt(TextAttribute::StorageItemID, 4).toString();
    storage()->replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
    EXPECT_FALSE(filled(0)) << "the edited line is reset";
    EXPECT_TRUE(filled(5)) << "the invalidation during the forwarded edit was not dropped";
    EXPECT_TRUE(storage()->hasCachedStorageItem(def));

    onProxy(QStringLiteral("p.invalidateRange({location: 6, length: 0});"));
    EXPECT_TRUE(filled(5));
    // At any other time it resets the whole line and drops its record.
    onProxy(QStringLiteral("p.invalidateRange({location: 6, length: 1});"));
    EXPECT_FALSE(filled(5));
    EXPECT_FALSE(storage()->hasCachedStorageItem(def));
}

TEST_F(ProxyTest, BracketsCountOnBothSides)
{
    ExpectWarning unbalanced(QRegularExpression(QStringLiteral("endEditing from the script editor without beginEditing")));
    const QString answers = onProxy(QStringLiteral(
        "const r = []; p.beginEditing(); p.beginEditing(); p.endEditing(); r.push(p.isEditing);"
        "p.endEditing(); r.push(p.isEditing); p.endEditing(); r.push(p.isEditing); return r.join(' ');")).toString();
    EXPECT_EQ(answers, QStringLiteral("true false false"));
    EXPECT_EQ(storage()->isEditingCount(), 0u);
    EXPECT_FALSE(storage()->isEditing());
}

TEST_F(ProxyTest, ABracketHoldsTheScriptsOwnEditsOnlyWhenOpenedDuringItsUpdate)
{
    eval(QStringLiteral("globalThis.forwarded = [];"
                        "FakeOutlineEditor.prototype.replaceRangeWithString = function (l, n, text) { forwarded.push(text); }"));
    // Opened outside an update of the script's: its replacements are native edits, sent on.
    onProxy(QStringLiteral("p.beginEditing(); p.replaceCharactersInRangeWithString({location: 0, length: 0}, 'a'); p.endEditing();"));
    // Opened during one: stored only. Once it has closed, an edit is native again.
    onProxy(QStringLiteral("FakeOutlineEditor.instances.at(-1).push(() =>"
                           "  p.replaceCharactersInRangeWithString({location: 0, length: 0}, 'b'));"));
    storage()->replaceCharacters(TextRange(0, 0), QStringLiteral("c"));
    EXPECT_EQ(eval(QStringLiteral("forwarded.join(' ')")).toString(), QStringLiteral("a c"));
    EXPECT_EQ(storageText(), QStringLiteral("cbaabc\ndef\n"));
}

TEST_F(ProxyTest, ABatchOfReplacementsAppliesEachInTheTextTheOnesBeforeLeft)
{
    // "abc\ndef\n": "b" → "XY", then (in the text that left) "de" removed, then "!" at the end.
    replaceInBatch(QStringLiteral("1, 1, 2, 5, 2, 0, 7, 0, 1"), QStringLiteral("'XY!'"));
    EXPECT_EQ(storageText(), QStringLiteral("aXYc\nf\n!"));
    // The texts in several strings, read one after another: one text cut between two of them,
    // an empty one among them ("Y" removed).
    replaceInBatch(QStringLiteral("0, 1, 3, 4, 1, 0, 8, 1, 2"), QStringLiteral("['P', 'QR', '', '<>']"));
    EXPECT_EQ(storageText(), QStringLiteral("PQRXc\nf\n<>"));
    // Pieces of code units among strings ("é" and a pair beyond the basic plane): "P" → "éa",
    // then "b" and the pair put after "éaQ", a text cut between a string and an array.
    replaceInBatch(QStringLiteral("0, 1, 2, 3, 0, 3"),
                   QStringLiteral("[new Uint16Array([0xe9, 0x61]), 'b', new Uint16Array([0xd83d, 0xde00])]"));
    EXPECT_EQ(storageText(), QString::fromUtf8("\u00e9aQb\U0001F600RXc\nf\n<>"));
}

// What a batch replaces by other text is text the script lets go of: enough of it (a command over
// every line of a large outline) leaves a full collection due once the application is idle. What
// it only puts in (a document's first fill) or only takes out (lines a filter hides) is still the
// script's, and counts for nothing.
TEST_F(ProxyTest, ABatchThatReplacesMuchTextLeavesACollectionDue)
{
    replaceInBatch(QStringLiteral("0, 3, 1100000, 1100001, 3, 1000000"), QStringLiteral("['a'.repeat(1100000), 'b'.repeat(1000000)]"));
    EXPECT_EQ(storage()->length(), 2100002);
    EXPECT_FALSE(context->isIdleCollectionPending());
    // Both lines taken out, nothing put in their place; then put in again.
    replaceInBatch(QStringLiteral("0, 1100001, 0, 0, 1000001, 0"), QStringLiteral("''"));
    EXPECT_EQ(storage()->length(), 0);
    replaceInBatch(QStringLiteral("0, 0, 2100002"), QStringLiteral("'a'.repeat(1100000) + '\\n' + 'b'.repeat(1000000) + '\\n'"));
    EXPECT_EQ(storage()->length(), 2100002);
    EXPECT_FALSE(context->isIdleCollectionPending());
    // Each line replaced by a short one: 2.1 million characters let go of.
    replaceInBatch(QStringLiteral("0, 1100000, 1, 2, 1000000, 1"), QStringLiteral("'AB'"));
    EXPECT_EQ(storageText(), QStringLiteral("A\nB\n"));
    EXPECT_TRUE(context->isIdleCollectionPending());
}

} // namespace
