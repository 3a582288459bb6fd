// Outlines through their handles: made by the context, written back, observed, and their
// item texts exchanged.
#include "outlinetest.h"

#include "vetch/outline/vetchexport.h"
#include "vetch/scriptexception.h"

TEST_F(OutlineTest, MadeOutlinesWriteTheirTextBack)
{
    // The fixture's outline writes back exactly the document text it was made from.
    EXPECT_EQ(text(), documentText());
    EXPECT_EQ(outline->jsOutline().property(QStringLiteral("type")).toString(), QStringLiteral("org.quillet.text"));

    // Made from the context alone: no items and an empty text, and a different outline from the
    // fixture's.
    const Outline empty = Vetch::makeOutline(*context);
    EXPECT_EQ(empty.serialize(), QString());
    EXPECT_TRUE(empty.root().children().isEmpty());
    EXPECT_NE(empty, *outline);
    // Outlines compare by their script object, so a handle made from the fixture's object equals
    // the fixture.
    EXPECT_EQ(Outline(outline->jsOutline()), *outline);
    EXPECT_FALSE(empty.contains(outline->root()));

    // The document's load and revert: the same bytes back, CRLF and missing final newline included.
    const QString loaded = QStringLiteral("One:\r\n\t- two @tag(a\\)b)\r\n\r\n    odd\r\n\t\t\tdeep");
    // Worked: five lines, but only three are at the top; the two tab-indented lines sit below
    // others.
    EXPECT_TRUE(empty.replaceContentsWithSerialization(loaded, {{QStringLiteral("type"), QStringLiteral("org.quillet.text")}}));
    EXPECT_EQ(empty.serialize({{QStringLiteral("type"), QStringLiteral("org.quillet.text")}}), loaded);
    EXPECT_EQ(empty.root().children().size(), 3); // "One:", the blank line, "    odd"

    empty.setMetadataText(QStringLiteral("{\"folded\":[1]}"));
    EXPECT_EQ(empty.metadataText(), QStringLiteral("{\"folded\":[1]}"));
}

// The note lies inside home, so it is copied once, as part of home's branch; the copied text has
// no final newline.
TEST_F(OutlineTest, ItemTextsRoundTripWithTheirBranches)
{
    const ItemType home = item({0}), work = item({1});
    const std::optional<QString> copied = outline->serializeItems({item({0, 0, 0}), home});
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, QStringLiteral("Home:\n\t- Buy milk @due(2024-05-01) @priority(2)\n\t\tA note about milk\n"
                                      "\t- Call (office) @done"));
    // Pasting makes new, detached items: one, since the text has one top-level line.
    const std::optional<QList<ItemType>> pasted = outline->deserializeItems(*copied);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 1);
    EXPECT_FALSE(pasted->first().parent());
    EXPECT_NE(pasted->first(), home);
    work.appendChildren(*pasted);
    EXPECT_EQ(pasted->first().parent(), work);
    EXPECT_EQ(outline->serializeItems({pasted->first()}), copied);

    // A reference names the items themselves.
    const QVariantMap reference{{QStringLiteral("type"), QStringLiteral("org.quillet.ItemReferencePboardType")}};
    // With the reference type the text names existing items, so reading it back in the same
    // outline answers those items, not copies.
    const std::optional<QString> named = outline->serializeItems({item({0, 1}), work}, reference);
    ASSERT_TRUE(named);
    EXPECT_EQ(outline->deserializeItems(*named, reference), (QList<ItemType>{item({0, 1}), work}));

    const QList<ItemType> copies = outline->cloneItems({home, work}, Outline::CloneDepth::Deep);
    ASSERT_EQ(copies.size(), 2);
    // Worked: work held only "Review draft" until the pasted Home was added above, so its deep
    // clone has 2 children.
    EXPECT_EQ(copies[1].children().size(), 2);
    // An empty text answers an empty list, not nothing.
    EXPECT_EQ(outline->deserializeItems(QString()), QList<ItemType>());
}

TEST_F(OutlineTest, ChangeSubscriptionsLastUntilDisposed)
{
    int changes = 0;
    QList<ChangeKind> kinds;
    Disposable changed = outline->onDidChange([&] { ++changes; });
    Disposable counted = outline->observeChangeCount([&](ChangeKind kind) { kinds.append(kind); });

    const ItemType milk = item({0, 0});
    outline->groupChanges([&] {
        milk.setBody(QStringLiteral("Buy bread"));
        milk.setAttribute(QStringLiteral("data-done"), QString());
    });
    EXPECT_EQ(changes, 1);                                      // one notification for the group
    EXPECT_EQ(kinds, (QList<ChangeKind>{ChangeKind::Done, ChangeKind::Done})); // two undo steps

    const ScriptValue js = outline->jsOutline();
    js.invoke(QStringLiteral("undo"));
    js.invoke(QStringLiteral("redo"));
    outline->updateChangeCount(ChangeKind::Cleared); // the document saved
    EXPECT_EQ(kinds, (QList<ChangeKind>{ChangeKind::Done, ChangeKind::Done, ChangeKind::Undone, ChangeKind::Redone,
                                        ChangeKind::Cleared}));
    EXPECT_EQ(js.property(QStringLiteral("changeCount")).toInt(), 0);
    // Worked: one notification for the group, one for undo and one for redo; marking the count
    // cleared adds none, so 3.
    EXPECT_EQ(changes, 3);

    // After disposal a later change reaches neither callback.
    changed.dispose();
    counted.dispose();
    EXPECT_TRUE(changed.isDisposed());
    milk.setBody(QStringLiteral("Buy rice"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(kinds.size(), 5);
}

// Group callbacks run at once, before the group call returns; the inner group joins the outer, so
// a single undo restores both bodies.
TEST_F(OutlineTest, GroupsRunAtOnceAndNest)
{
    QStringList order;
    outline->groupUndo([&] {
        order.append(QStringLiteral("outer"));
        outline->groupUndo([&] {
            order.append(QStringLiteral("inner"));
            item({0}).setBody(QStringLiteral("House"));
        });
        item({1}).setBody(QStringLiteral("Job"));
    });
    order.append(QStringLiteral("after"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("after")}));
    ASSERT_TRUE(outline->jsOutline().invoke(QStringLiteral("undo")).toBool());
    EXPECT_EQ(text(), documentText());
}

TEST_F(OutlineTest, FailuresInsideGroupsAreReportedAndCloseTheGroup)
{
    {
        // A C++ exception thrown from the callback does not leave the group call; it is reported
        // with the error class before the message.
        ExpectScriptError reported(QRegularExpression(QStringLiteral("^RangeError: stopped halfway")));
        outline->groupUndo([&] {
            item({0}).setBody(QStringLiteral("House"));
            throw ScriptException{ScriptException::RangeError, QStringLiteral("stopped halfway")};
        });
        EXPECT_EQ(reported.reports().size(), 1);
    }
    // The group was closed: the change is one undo step like any other.
    EXPECT_TRUE(outline->jsOutline().property(QStringLiteral("canUndo")).toBool());
    outline->jsOutline().invoke(QStringLiteral("undo"));
    EXPECT_EQ(text(), documentText());
}

TEST_F(OutlineTest, ScriptFailuresNeverBecomeText)
{
    // An outline object whose members fail: nothing is made up from its answers.
    const Outline broken(eval(QStringLiteral("({ serialize() { throw new Error('disk full'); }, serializeItems() { return 42; },"
                                             "  replaceContentsWithSerialization() { throw new TypeError('bad'); },"
                                             "  deserializeItems() { return null; } })")));
    {
        // Four members fail in four ways but three are reported: the throws and the number
        // answered as text; a null from deserializeItems gives nothing without a report.
        ExpectScriptError reported(QRegularExpression(QStringLiteral("disk full|answered no text|TypeError: bad")));
        EXPECT_FALSE(broken.serialize());
        EXPECT_FALSE(broken.serializeItems({item({0})}));
        EXPECT_FALSE(broken.replaceContentsWithSerialization(QStringLiteral("x")));
        EXPECT_FALSE(broken.deserializeItems(QStringLiteral("x")));
        EXPECT_EQ(reported.reports().size(), 3);
    }

    // A handle on nothing has no context to call into; the uses that need one are reported
    // without a context.
    const Outline none{ScriptValue()};
    // Two of these three uses are reported; none of them answers text or an item.
    ExpectScriptError noContext(QRegularExpression(QStringLiteral("used without a script context")));
    EXPECT_FALSE(none.serialize());
    EXPECT_TRUE(none.root().isEmpty());
    EXPECT_FALSE(none.itemForID(QStringLiteral("Vetch")));
    EXPECT_EQ(noContext.reports().size(), 2);
}

// The dropped outline is held by nothing, so cleanUp may remove it; the fixture's outline is still
// held, so its text and the items named in the reference survive.
TEST_F(OutlineTest, CleanUpKeepsOutlinesThatAreStillHeld)
{
    const std::optional<QString> named = outline->serializeItems(
        {item({0})}, {{QStringLiteral("type"), QStringLiteral("org.quillet.ItemReferencePboardType")}});
    ASSERT_TRUE(named);
    Vetch::makeOutline(*context, std::nullopt, QStringLiteral("dropped"));
    Vetch::cleanUp(*context);
    EXPECT_EQ(text(), documentText());
    EXPECT_EQ(outline->deserializeItems(*named, {{QStringLiteral("type"), QStringLiteral("org.quillet.ItemReferencePboardType")}}),
              QList<ItemType>{item({0})});
}

TEST_F(OutlineTest, DocumentBytesLoadAsUtf8WithTheirByteOrderMark)
{
    // A leading byte-order mark and a NUL reach the script as characters and write back as read.
    static const char utf8[] = "\xef\xbb\xbfOne:\n\t- \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\n\tx\0y";
    // The size is taken from the array rather than the first NUL, so the NUL inside the text is
    // kept and only the terminating one dropped.
    const QByteArray bytes(utf8, sizeof utf8 - 1);
    // No error text answered means the bytes were taken.
    EXPECT_EQ(outline->replaceContentsWithUtf8(bytes), std::nullopt);
    EXPECT_TRUE(check(QStringLiteral("(o) => o.serialize() === '\\ufeffOne:\\n\\t- \\u00e9t\\u00e9 \\u{1f600}\\n\\tx\\0y'"),
                      {outline->jsOutline()}));
    // Only "One:" is at the top; the tab-indented lines sit below it.
    EXPECT_EQ(outline->root().children().size(), 1);
    // Empty bytes are valid and leave an outline with no text.
    EXPECT_EQ(outline->replaceContentsWithUtf8({}), std::nullopt);
    EXPECT_EQ(outline->serialize(), QString());
}

TEST_F(OutlineTest, BytesThatAreNotUtf8AreRefusedNamingTheFirstBadOne)
{
    const struct {
        QByteArray bytes;
        int offset;
    } cases[] = {
        {"a\x80" "b", 1},                 // a continuation byte alone
        {"ok\n\xc0\xaf", 3},              // an overlong form
        {"x\xed\xa0\x80", 1},             // a surrogate
        {"x\xf4\x90\x80\x80", 1},         // above U+10FFFF
        {"tail \xe2\x82", 5},             // cut inside a character
        {"\xff", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const std::optional<QString> error = outline->replaceContentsWithUtf8(c.bytes);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(QStringLiteral("not UTF-8 (at byte %1)").arg(c.offset))) << error->toStdString();
        // A refused load must not change the document at all.
        EXPECT_EQ(text(), documentText()); // left as it was
    }
}
