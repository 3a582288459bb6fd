// Items through their handles: reads, changes, item lists and common ancestors.
#include "outlinetest.h"

// The root answers "Vetch" as its id, depth 0 and no parent; each row then finds an item by child
// indexes from the root, so {0, 0} is the first child of the first child.
TEST_F(OutlineTest, ItemsReadTheirTreeAndLine)
{
    const ItemType root = outline->root();
    EXPECT_EQ(root.id(), QStringLiteral("Vetch"));
    EXPECT_EQ(root.depth(), 0);
    EXPECT_FALSE(root.parent());

    struct Row {
        std::initializer_list<int> path;
        const char* type;
        int depth;
        const char* body;
        const char* plainText;
    };
    // Body and plain text differ by the tags: plain text keeps "@due(2024-05-01) @priority(2)"
    // after the words, body drops them and also drops the "- " and ":" marks, which instead decide
    // the type (a line ending in ":" is a project, "- " a task, anything else a note).
    const Row rows[] = {
        {{0}, "project", 1, "Home", "Home"},
        {{0, 0}, "task", 2, "Buy milk", "Buy milk @due(2024-05-01) @priority(2)"},
        {{0, 0, 0}, "note", 3, "A note about milk", "A note about milk"},
        {{0, 1}, "task", 2, "Call (office)", "Call (office) @done"},
        {{1}, "project", 1, "Work", "Work @flag"},
        {{1, 0}, "note", 2, "Review draft", "Review draft @waiting"},
    };
    // Starts with the root's id so that each row checks its own id against all ids seen before,
    // root included: no two items may share one.
    QStringList ids{root.id()};
    for (const Row& row : rows) {
        const ItemType found = item(row.path);
        SCOPED_TRACE(row.body);
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.type(), QString::fromUtf8(row.type));
        EXPECT_EQ(found.depth(), row.depth);
        EXPECT_EQ(found.body(), QString::fromUtf8(row.body));
        EXPECT_EQ(found.plainText(), QString::fromUtf8(row.plainText));
        EXPECT_TRUE(outline->contains(found));
        // Looking an item up by its id must answer a handle equal to the one found by path.
        EXPECT_EQ(outline->itemForID(found.id()), found);
        EXPECT_FALSE(ids.contains(found.id()));
        ids.append(found.id());
    }
    // An unknown id answers the empty item, which reads as false.
    EXPECT_FALSE(outline->itemForID(QStringLiteral("no such id")));

    const ItemType home = item({0}), milk = item({0, 0}), call = item({0, 1}), note = item({0, 0, 0});
    EXPECT_EQ(milk.parent(), home);
    EXPECT_EQ(home.parent(), root);
    EXPECT_EQ(home.firstChild(), milk);
    EXPECT_EQ(home.lastChild(), call);
    EXPECT_EQ(milk.nextSibling(), call);
    EXPECT_EQ(call.previousSibling(), milk);
    EXPECT_FALSE(milk.previousSibling());
    EXPECT_FALSE(call.nextSibling());
    EXPECT_FALSE(note.firstChild());
    EXPECT_TRUE(note.children().isEmpty());
    EXPECT_EQ(home.children(), (QList<ItemType>{milk, call}));
    EXPECT_TRUE(home.isAncestorOf(note));
    EXPECT_TRUE(root.isAncestorOf(note));
    EXPECT_FALSE(note.isAncestorOf(home));
    // Ancestry is strict: an item is never its own ancestor.
    EXPECT_FALSE(home.isAncestorOf(home));
    EXPECT_NE(milk, call);
}

TEST_F(OutlineTest, AttributesReadAsTextDatesAndNumbers)
{
    const ItemType milk = item({0, 0});
    // Tags are read as attributes named with a "data-" prefix; the item's type is one too, as
    // "data-type".
    EXPECT_TRUE(milk.hasAttribute(QStringLiteral("data-due")));
    EXPECT_FALSE(milk.hasAttribute(QStringLiteral("data-done")));
    EXPECT_EQ(milk.getAttribute(QStringLiteral("data-due")), QStringLiteral("2024-05-01"));
    EXPECT_EQ(milk.getAttribute(QStringLiteral("data-type")), QStringLiteral("task"));
    EXPECT_EQ(item({0, 1}).getAttribute(QStringLiteral("data-done")), QString()); // a tag without a value
    // The optional tells an absent attribute (nothing) from a tag without a value (the empty
    // text).
    EXPECT_FALSE(milk.getAttribute(QStringLiteral("data-done")));
    EXPECT_FALSE(milk.getAttribute(QStringLiteral("due"))); // not an attribute name

    // A date-only value reads as local midnight of that day.
    EXPECT_EQ(milk.getDateAttribute(QStringLiteral("data-due")), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(milk.getNumberAttribute(QStringLiteral("data-priority")), 2.0);
    EXPECT_FALSE(milk.getNumberAttribute(QStringLiteral("data-due")));   // not a number
    EXPECT_FALSE(milk.getDateAttribute(QStringLiteral("data-priority"))); // not a date
    EXPECT_FALSE(milk.getDateAttribute(QStringLiteral("data-start")));    // absent
    EXPECT_FALSE(item({0, 1}).getNumberAttribute(QStringLiteral("data-done"))); // empty value
    // With a class name the value comes back converted, here as a script number rather than text.
    const std::optional<ScriptValue> raw = milk.getAttribute(QStringLiteral("data-priority"), QStringLiteral("Number"));
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->isNumber());
}

// All changes inside one undo group; the expected text shows how each is written out.
TEST_F(OutlineTest, ChangesThroughHandlesAreWrittenBackAndUndoneAsOneStep)
{
    const ItemType home = item({0}), milk = item({0, 0}), call = item({0, 1}), work = item({1});
    outline->groupUndo([&] {
        milk.setBody(QStringLiteral("Buy oat milk"));
        milk.setAttribute(QStringLiteral("data-priority"), qint64(3));
        milk.setAttribute(QStringLiteral("data-note"), QStringLiteral("shop (corner)"));
        milk.removeAttribute(QStringLiteral("data-due"));
        call.setAttribute(QStringLiteral("data-today"), QString());
        // Worked: 1 << 60 is 1152921504606846976, which a script double cannot hold exactly, yet
        // it must be written with every digit.
        call.setAttribute(QStringLiteral("data-big"), qint64(1) << 60); // past exact script numbers
        const ItemType first = outline->createItem(QStringLiteral("- First"));
        const ItemType last = outline->createItem(QStringLiteral("Last\nline"));
        EXPECT_FALSE(first.parent());
        EXPECT_FALSE(outline->itemForID(first.id())); // detached items are not found
        // With a reference child the new item goes before it, so "First" comes ahead of milk;
        // without one it goes last.
        home.insertChildren({first}, milk);
        home.insertChildren({last});
        item({1, 0}).removeFromParent();
        // The deep clone keeps milk's note below it and the shallow one does not; both copy body
        // and attributes.
        work.appendChildren({outline->cloneItem(milk, Outline::CloneDepth::Deep),
                             outline->cloneItem(milk, Outline::CloneDepth::Shallow)});
    });
    EXPECT_EQ(milk.getAttribute(QStringLiteral("data-note")), QStringLiteral("shop (corner)"));
    // Worked: "shop (corner)" is written with its closing parenthesis escaped, so the tag still
    // ends at the last ")"; "Last\nline" became one line, the newline written as a space.
    EXPECT_EQ(text(), QStringLiteral("Home:\n"
                                     "\t- First\n"
                                     "\t- Buy oat milk @priority(3) @note(shop (corner\\))\n"
                                     "\t\tA note about milk\n"
                                     "\t- Call (office) @done @today @big(1152921504606846976)\n"
                                     "\tLast line\n"
                                     "Work: @flag\n"
                                     "\t- Buy oat milk @priority(3) @note(shop (corner\\))\n"
                                     "\t\tA note about milk\n"
                                     "\t- Buy oat milk @priority(3) @note(shop (corner\\))\n"));

    // A clone's attributes are its own.
    const ItemType shallow = item({1, 1});
    shallow.setAttribute(QStringLiteral("data-priority"), qint64(-7));
    EXPECT_EQ(shallow.getNumberAttribute(QStringLiteral("data-priority")), -7.0);
    EXPECT_EQ(milk.getNumberAttribute(QStringLiteral("data-priority")), 3.0);

    // Two undo steps: one for the whole group and one for the priority set on the clone
    // afterwards.
    ASSERT_TRUE(outline->jsOutline().invoke(QStringLiteral("undo")).toBool());
    ASSERT_TRUE(outline->jsOutline().invoke(QStringLiteral("undo")).toBool());
    EXPECT_EQ(text(), documentText());
    // Undo restores the same item, not an equal copy.
    EXPECT_EQ(item({0, 0}), milk); // undo brings back the items themselves
}

TEST_F(OutlineTest, ItemListsKeepIdentityBothWays)
{
    // A query answers matching items in document order.
    const QList<ItemType> tasks = outline->evaluateItemPath(QStringLiteral("//task"));
    ASSERT_EQ(tasks, (QList<ItemType>{item({0, 0}), item({0, 1})}));
    context->globalObject().setProperty(QStringLiteral("tasks"), fromItemTypeArray(tasks, *context));
    // A list made from the script's own array holds the same objects, and so does the array made back.
    const QList<ItemType> again = toItemTypeArray(eval(QStringLiteral("tasks.slice().reverse()")));
    EXPECT_EQ(again, (QList<ItemType>{tasks[1], tasks[0]}));
    EXPECT_TRUE(check(QStringLiteral("(a) => a.length === 2 && a[0] === tasks[1] && a[1] === tasks[0]"),
                      {fromItemTypeArray(again, *context)}));
    // A plain object with no length and undefined both give an empty list rather than failing.
    EXPECT_TRUE(toItemTypeArray(context->object()).isEmpty());
    EXPECT_TRUE(toItemTypeArray(context->undefined()).isEmpty());
    EXPECT_EQ(fromItemTypeArray({}, *context).length(), 0);
    EXPECT_TRUE(outline->evaluateItemPath(QStringLiteral("//task[")).isEmpty()); // a malformed query selects nothing
}

// Converting a Qt value turns each item inside it, however deeply nested in maps and lists, into
// that item's own script object; the empty item becomes undefined.
TEST_F(OutlineTest, ItemsInsideQtValuesReachScriptsAsThemselves)
{
    const ItemType milk = item({0, 0});
    const ItemType call = item({0, 1});
    context->globalObject().setProperty(QStringLiteral("milk"), milk.jsItem());
    context->globalObject().setProperty(QStringLiteral("call"), call.jsItem());
    const struct {
        const char* name;
        QVariant value;
        const char* check; // about the converted value v
    } cases[] = {
        {"an item", QVariant::fromValue(milk), "v === milk"},
        {"an item in an options map", QVariantMap{{QStringLiteral("item"), QVariant::fromValue(milk)}}, "v.item === milk"},
        {"a list of items", QVariant::fromValue(QList<ItemType>{call, milk}), "v.length === 2 && v[0] === call && v[1] === milk"},
        {"items in a nested list", QVariantMap{{QStringLiteral("items"), QVariantList{QVariant::fromValue(call)}}},
         "v.items[0] === call"},
        {"an empty item", QVariant::fromValue(ItemType()), "v === undefined"},
    };
    for (const auto& c : cases) {
        // Each check is a script arrow function, called with the converted value as v.
        EXPECT_TRUE(check(QStringLiteral("(v) => %1").arg(QLatin1String(c.check)), {context->fromVariant(c.value)})) << c.name;
    }
}

TEST_F(OutlineTest, CommonAncestorsAreTheTopMostInInputOrder)
{
    const ItemType home = item({0}), milk = item({0, 0}), note = item({0, 0, 0}), review = item({1, 0});
    // Worked: note and milk lie under home and the second note is a repeat, so only review and
    // home are kept, in the order they stand in the input.
    EXPECT_EQ(ItemType::getCommonAncestors({note, review, milk, note, home}), (QList<ItemType>{review, home}));
    EXPECT_EQ(ItemType::getCommonAncestors({note, milk}), (QList<ItemType>{milk}));
    EXPECT_TRUE(ItemType::getCommonAncestors({}).isEmpty());
}

// The default item is empty: every read answers nothing, and removing it from a parent it lacks
// does nothing and raises nothing.
TEST_F(OutlineTest, ItemsThatAreNoItemsReadAsNothing)
{
    const ItemType empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.parent());
    EXPECT_TRUE(empty.children().isEmpty());
    EXPECT_EQ(empty.id(), QString());
    EXPECT_FALSE(outline->root().isAncestorOf(empty));
    EXPECT_FALSE(outline->contains(empty));
    empty.removeFromParent();

    // A script value taken as an item without checking: a depth that is no whole number is
    // reported and read as 0, never cast.
    for (const char* depth : {"NaN", "-1", "1e12", "2.5", "'3'"}) {
        // A plain script object taken as an item; each depth here is not a whole number (the last
        // is a string), so each one is reported exactly once.
        const ItemType odd(eval(QStringLiteral("({ depth: %1 })").arg(QString::fromUtf8(depth))));
        // Made inside the loop so each depth's reports are counted on their own.
        ExpectScriptError reported(QRegularExpression(QStringLiteral("depth is not a whole number")));
        EXPECT_EQ(odd.depth(), 0) << depth;
        EXPECT_EQ(reported.reports().size(), 1) << depth;
    }
}

// Plain script objects with an id serve as items, and the lists keep those very objects both ways,
// as the identity comparisons in the script show.
TEST_F(ScriptTest, ItemListsKeepTheScriptItemsThemselves)
{
    const ScriptValue items = eval(QStringLiteral("globalThis.items = [{id: 'a'}, {id: 'b'}, {id: 'c'}]; items"));
    const QList<ItemType> list = toItemTypeArray(items);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].id(), QStringLiteral("b"));
    const ScriptValue back = fromItemTypeArray({list[2], list[0]}, *context);
    EXPECT_TRUE(eval(QStringLiteral("(a) => a.length === 2 && a[0] === items[2] && a[1] === items[0]")).call({back}).toBool());
    EXPECT_EQ(fromItemTypeArray({}, *context).length(), 0);
}
