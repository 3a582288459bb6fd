// Palette items: the tree links, clones and flattening every chooser builds on, and what scripts
// see of an item.
#include "palettes/choicepaletteitem.h"
#include "scripttest.h"

#include <gtest/gtest.h>

namespace {

using Items = ChoicePaletteItemList;

// Returns the items' titles in list order, so tree order and ancestor chains can be compared as
// plain string lists.
QStringList titles(const Items& items)
{
    QStringList list;
    for (const ChoicePaletteItemPtr& item : items)
        list.append(item->title());
    return list;
}

// An item of the type with the children appended in order.
ChoicePaletteItemPtr item(const QString& title, const Items& children = {}, const QString& type = QStringLiteral("command"))
{
    ChoicePaletteItemPtr made = ChoicePaletteItem::make(type, title);
    for (const ChoicePaletteItemPtr& child : children)
        made->appendChild(child);
    return made;
}

// Only the exact lowercase "group" makes a group, and "group" and "label" are the only types that
// cannot be chosen; "Group", "LABEL" and even the empty type count as ordinary selectable items.
TEST(ChoicePaletteItem, TypeRulesCompareTheTypeExactly)
{
    // [type, isGroup, isSelectable]
    const struct {
        const char* type;
        bool group;
        bool selectable;
    } cases[] = {
        {"group", true, false}, {"label", false, false}, {"Group", false, true},
        {"LABEL", false, true}, {"", false, true},       {"command", false, true},
    };
    // The type is passed as the failure message, so a failing case names itself.
    for (const auto& c : cases) {
        const ChoicePaletteItemPtr made = ChoicePaletteItem::make(QString::fromLatin1(c.type), QStringLiteral("t"));
        EXPECT_EQ(made->isGroup(), c.group) << c.type;
        EXPECT_EQ(made->isSelectable(), c.selectable) << c.type;
    }
}

// The flattening is pre-order: each item comes just before its own subtree, and siblings keep
// their order. So G1 is followed by A, then A's child A1, then B, then G2 and C.
TEST(ChoicePaletteItem, FlatteningPutsEachItemBeforeItsDescendantsInOrder)
{
    const ChoicePaletteItemPtr a1 = item(QStringLiteral("A1"));
    const Items groups{item(QStringLiteral("G1"), {item(QStringLiteral("A"), {a1}), item(QStringLiteral("B"))}, QStringLiteral("group")),
                       item(QStringLiteral("G2"), {item(QStringLiteral("C"))}, QStringLiteral("group"))};
    EXPECT_EQ(titles(ChoicePaletteItem::itemsWithDescendents(groups)),
              QStringList({"G1", "A", "A1", "B", "G2", "C"}));
    // The indentation level counts ancestors, so A1 under A under G1 has level 2. The ancestor
    // list starts with the nearest ancestor.
    EXPECT_EQ(a1->indentationLevel(), 2);
    EXPECT_EQ(titles(a1->ancestors()), QStringList({"A", "G1"}));
    EXPECT_EQ(titles(a1->ancestorsWithSelf()), QStringList({"A1", "A", "G1"}));
    // An empty input flattens to nothing. A single leaf flattens to itself alone, even though it
    // has parents, so flattening walks downward only.
    EXPECT_TRUE(ChoicePaletteItem::itemsWithDescendents({}).isEmpty());
    EXPECT_EQ(titles(ChoicePaletteItem::itemsWithDescendents({a1})), QStringList({"A1"}));
    EXPECT_EQ(titles(groups[0]->ancestorsWithSelf()), QStringList({"G1"}));
    EXPECT_EQ(groups[0]->indentationLevel(), 0);
}

TEST(ChoicePaletteItem, CloneKeepsThePayloadButNeitherChildrenNorMatchIndexes)
{
    // The context only builds the script array that holds the match indexes.
    VetchScriptContext context(std::nullopt);
    const ChoicePaletteItemPtr source = item(QStringLiteral("Source"), {item(QStringLiteral("child"))});
    source->setRepresentedObject(QStringLiteral("payload"));
    source->setTitleMatchIndexes(context.array({context.number(0), context.number(2)}));
    // The clone copies the title, type and represented object. It gets no children, no parent and
    // no match indexes, while the source keeps its positions 0 and 2.
    const ChoicePaletteItemPtr clone = source->cloneItem();
    EXPECT_EQ(clone->title(), QStringLiteral("Source"));
    EXPECT_EQ(clone->type(), QStringLiteral("command"));
    EXPECT_EQ(clone->representedObject(), QVariant(QStringLiteral("payload")));
    EXPECT_TRUE(clone->titleMatchIndexes().isAbsent());
    EXPECT_TRUE(clone->children().isEmpty());
    EXPECT_EQ(clone->parent(), nullptr);
    EXPECT_EQ(source->titleMatchPositions(), QList<int>({0, 2}));
}

// The outer item gives the cloned root a parent, to show that the copy drops that link.
TEST(ChoicePaletteItem, CloneBranchLinksEveryCloneToTheCloneOfItsParent)
{
    const ChoicePaletteItemPtr leaf = item(QStringLiteral("leaf"));
    const ChoicePaletteItemPtr middle = item(QStringLiteral("middle"), {leaf, item(QStringLiteral("sibling"))});
    const ChoicePaletteItemPtr root = item(QStringLiteral("root"), {middle});
    const ChoicePaletteItemPtr outer = item(QStringLiteral("outer"), {root});

    // The whole subtree under root is copied, and each copy's parent is the copy of its original
    // parent, never the original.
    const ChoicePaletteItemPtr copy = root->cloneBranch();
    EXPECT_EQ(copy->parent(), nullptr) << "the clone's root starts a tree of its own";
    const Items copied = ChoicePaletteItem::itemsWithDescendents({copy});
    EXPECT_EQ(titles(copied), QStringList({"root", "middle", "leaf", "sibling"}));
    EXPECT_EQ(copied[1]->parent(), copy);
    EXPECT_EQ(copied[2]->parent(), copied[1]);
    EXPECT_EQ(copied[3]->parent(), copied[1]);
    // The copied leaf sits at level 2 (root 0, middle 1, leaf 2). The original leaf is at 3
    // because root still hangs under outer.
    EXPECT_EQ(copied[2]->indentationLevel(), 2);
    for (const ChoicePaletteItemPtr& clone : copied) {
        EXPECT_NE(clone, leaf);
        EXPECT_NE(clone, middle);
    }
    // The source tree is as it was.
    EXPECT_EQ(root->parent(), outer);
    EXPECT_EQ(leaf->parent(), middle);
    EXPECT_EQ(middle->children().size(), 2);
    EXPECT_EQ(leaf->indentationLevel(), 3);
}

// A parent link does not keep its parent alive. Once the test drops its only handle on an item,
// that item's children report no parent, and their levels shrink to match.
TEST(ChoicePaletteItem, AReleasedParentReadsAsAbsent)
{
    const ChoicePaletteItemPtr child = item(QStringLiteral("child"));
    ChoicePaletteItemPtr parent = item(QStringLiteral("parent"), {child});
    ChoicePaletteItemPtr grandparent = item(QStringLiteral("grandparent"), {parent});
    EXPECT_EQ(child->indentationLevel(), 2);
    // Dropping grandparent cuts the chain above parent, so child's level falls from 2 to 1.
    grandparent.reset();
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->indentationLevel(), 1);
    parent.reset();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->indentationLevel(), 0);
    EXPECT_TRUE(child->ancestors().isEmpty());
}

TEST(ChoicePaletteItem, MatchPositionsOutsideTheTitleOrNotWholeNumbersAreDropped)
{
    VetchScriptContext context(std::nullopt);
    const ChoicePaletteItemPtr made = item(QStringLiteral("abcde"));
    // Of the nine values, only whole numbers from 0 to the title length minus one survive, in
    // their given order. For "abcde", 5 equals the length and is dropped, as are -1, 1.5, 'x', 1e9
    // and NaN, which leaves 0, 2 and 4.
    made->setTitleMatchIndexes(context.evaluate(QStringLiteral("[0, 2, 5, -1, 1.5, 'x', 4, 1e9, NaN]")));
    EXPECT_EQ(made->titleMatchPositions(), QList<int>({0, 2, 4}));
    // A value that is not an array yields no positions, even a string that reads like a list.
    made->setTitleMatchIndexes(context.string(QStringLiteral("0,1")));
    EXPECT_TRUE(made->titleMatchPositions().isEmpty());
}

class ChoicePaletteItemScript : public ScriptTest {};

TEST_F(ChoicePaletteItemScript, ScriptsSeeTheTreeAndCloneItThroughTheWrappers)
{
    const ChoicePaletteItemPtr child = item(QStringLiteral("child"), {}, QStringLiteral("label"));
    const ChoicePaletteItemPtr group = item(QStringLiteral("Group"), {child}, QStringLiteral("group"));
    group->setRepresentedObject(42);
    // The script gets the wrappers of both items, reads the tree through them, clones the group's
    // branch and returns a plain object. That object arrives as a map.
    const QVariantMap seen = eval(QStringLiteral(R"((group, child) => {
        const copy = group.cloneBranch();
        return {
          titles: group.descendents.map((i) => i.title).concat(child.ancestors.map((i) => i.title)),
          flags: [group.isGroup, group.isSelectable, child.isGroup, child.isSelectable],
          level: child.indentationLevel, payload: group.representedObject, parentIsGroup: child.parent === group,
          copyChildParent: copy.children[0].parent === copy, copyPayload: copy.representedObject,
          noIndexes: child.titleMatchIndexes,
        };
    })")).call({group->scriptObject(*context), child->scriptObject(*context)}).toDictionary();
    EXPECT_EQ(seen.value("titles").toStringList(), QStringList({"child", "Group"}));
    // The group is a group but cannot be chosen, and the label child is neither.
    EXPECT_EQ(seen.value("flags").toList(), QVariantList({true, false, false, false}));
    // Level 1, because the group itself has no parent.
    EXPECT_EQ(seen.value("level").toInt(), 1);
    EXPECT_EQ(seen.value("payload").toInt(), 42);
    EXPECT_TRUE(seen.value("parentIsGroup").toBool());
    EXPECT_TRUE(seen.value("copyChildParent").toBool());
    EXPECT_EQ(seen.value("copyPayload").toInt(), 42);
    // Indexes that were never set may read as undefined or as null, and either passes.
    EXPECT_FALSE(seen.value("noIndexes").isValid() && !seen.value("noIndexes").isNull());
    // A wrapper finds its native item again; other values find none.
    EXPECT_EQ(ChoicePaletteItem::fromScriptValue(child->scriptObject(*context)), child);
    EXPECT_EQ(ChoicePaletteItem::fromScriptValue(context->object()), nullptr);
}

} // namespace
