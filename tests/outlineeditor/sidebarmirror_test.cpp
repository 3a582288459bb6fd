// The native sidebar mirror: what an update rereads and the flags it leaves, the guard against
// trees the script should never produce, and the members that pass to the script sidebar.
#include "editortest.h"

#include "outlineeditor/outlinesidebar.h"
#include "outlineeditor/outlinesidebaritem.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The mirror over a stand-in script sidebar whose tree the test writes. node(id, children,
// hash) gives an item whose children and branch hashes are `hash`; item(id, fields) any hashes.
class SidebarMirrorTest : public FakeEditorTest {
protected:
    void SetUp() override
    {
        FakeEditorTest::SetUp();
        eval(QStringLiteral(
            "globalThis.node = (id, children = [], hash = 1) => ({id, type: 'group', title: id, attributesHash: 1,"
            "  childrenHash: hash, branchHash: hash, children});"
            "globalThis.item = (id, f = {}) => ({id, type: f.type ?? 'project', title: f.title ?? id,"
            "  attributesHash: f.a ?? 1, childrenHash: f.c ?? 1, branchHash: f.b ?? 1, children: f.children ?? []});"
            "globalThis.FakeSidebar = class { constructor() {} get rootItem() { return FakeSidebar.root; } destroy() {}"
            "  onDidChangeItems(fn) { FakeSidebar.changed = fn; return {dispose() { FakeSidebar.changed = null; }}; } };"
            "FakeSidebar.root = node('root');"
            "globalThis.vetcheditor = Object.assign({}, globalThis.vetcheditor, {OutlineSidebar: FakeSidebar});"));
        openFake(QStringLiteral("one\n"));
    }

    OutlineSidebar* sidebar() const { return static_cast<OutlineSidebar*>(editor->outlineSidebar()); }

    // Sets the script's tree and tells the mirror, as the script does after a change.
    void change(const QString& root)
    {
        eval(QStringLiteral("FakeSidebar.root = %1; FakeSidebar.changed && FakeSidebar.changed()").arg(root));
    }

    // The native tree as "id(child child)".
    static QString tree(const std::shared_ptr<OutlineSidebarItem>& item)
    {
        QStringList children;
        for (const auto& child : item->sidebarChildren())
            children.append(tree(child));
        return children.isEmpty() ? item->id() : item->id() + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    static QString flags(const std::shared_ptr<OutlineSidebarItem>& item)
    {
        return QStringLiteral("%1%2%3%4").arg(item->attributesChanged() ? "a" : "-", item->childrenChanged() ? "c" : "-",
                                              item->branchChanged() ? "b" : "-", item->becameParent() ? "p" : "-");
    }
};

TEST_F(SidebarMirrorTest, ARepeatedIdOrACycleIsSkippedNeverFollowed)
{
    const struct {
        const char* name;
        const char* root; // the script's tree; hash 2 and more mark a changed branch
        const char* mirrored;
    } cases[] = {
        {"a repeated sibling", "node('root', [node('a'), node('a')], 2)", "root(a)"},
        {"a child with its parent's id", "node('root', [node('b', [node('b')])], 3)", "root(b)"},
        {"an item holding itself", "(() => { const c = node('c'); c.children.push(c); return node('root', [c], 4); })()", "root(c)"},
        // The root's own branch is being rebuilt when its id comes again below it.
        {"the root's id below the root", "node('root', [node('d', [node('root', [node('e')], 6)], 5)], 7)", "root(d)"},
        {"an id known from before, twice", "node('root', [node('a', [node('d')], 8), node('d')], 9)", "root(a(d))"},
    };
    for (const auto& c : cases) {
        ExpectWarning skipped(QRegularExpression(QStringLiteral("sidebar: the id \"\\w+\" comes again")));
        change(QLatin1String(c.root));
        EXPECT_EQ(tree(sidebar()->rootItem()), QLatin1String(c.mirrored)) << c.name;
        EXPECT_EQ(skipped.reports().size(), 1) << c.name;
    }
}

// A branch whose hash did not change keeps its children unread. When the script breaks the
// hash contract, such a kept list may still name an item this pass placed elsewhere: kept, it
// would show the item twice, or make a cycle that every walk of the tree would follow forever.
TEST_F(SidebarMirrorTest, AKeptListNamingAnItemPlacedElsewhereLosesIt)
{
    change(QStringLiteral("item('root', {b: 2, children: [item('A', {b: 3, children: [item('B', {b: 4})]})]})"));
    ASSERT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(A(B))"));
    // B now holds A, whose hashes claim nothing changed below it: A still lists B.
    ExpectWarning dropped(QRegularExpression(QStringLiteral("\"B\" is listed again under \"A\"")));
    change(QStringLiteral("item('root', {b: 5, children: [item('B', {b: 6, children: [item('A', {b: 3})]})]})"));
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(B(A))"));
    EXPECT_EQ(dropped.reports().size(), 1);
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("A"))->parentItem(), sidebar()->itemForID(QStringLiteral("B")));
}

// Within the contract: an entry leaves with its branch, one of its children is placed elsewhere
// meanwhile, and the entry comes back unchanged. Its kept children are its own again.
TEST_F(SidebarMirrorTest, AnEntryComingBackUnchangedHasItsChildrenBack)
{
    change(QStringLiteral("item('root', {b: 2, children: [item('P', {b: 3, children: [item('X')]})]})"));
    change(QStringLiteral("item('root', {b: 4, children: [item('Q', {b: 5, children: [item('X')]})]})"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("X"))->parentItem()->id(), QStringLiteral("Q"));
    change(QStringLiteral("item('root', {b: 2, children: [item('P', {b: 3, children: [item('X')]})]})"));
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(P(X))"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("X"))->parentItem()->id(), QStringLiteral("P"));
    // The entry that left still answers, as the same object.
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("Q"))->title(), QStringLiteral("Q"));
}

TEST_F(SidebarMirrorTest, AnUpdateRereadsOnlyWhatTheHashesSayAndFlagsIt)
{
    change(QStringLiteral("item('root', {b: 2, children: [item('L', {b: 3}), item('M', {c: 4, b: 5, children: [item('m1')]})]})"));
    const std::shared_ptr<OutlineSidebarItem> root = sidebar()->rootItem();
    const std::shared_ptr<OutlineSidebarItem> leaf = sidebar()->itemForID(QStringLiteral("L"));
    const std::shared_ptr<OutlineSidebarItem> parent = sidebar()->itemForID(QStringLiteral("M"));
    EXPECT_EQ(flags(parent), QStringLiteral("acb-")) << "a new item with children never became a parent";

    // Nothing changed: same objects, same children, the root's flags all clear.
    const ChoicePaletteItemList rootChildren = root->children();
    change(QStringLiteral("item('root', {b: 2, children: [item('L', {b: 3}), item('M', {c: 4, b: 5, children: [item('m1')]})]})"));
    EXPECT_EQ(sidebar()->rootItem(), root);
    EXPECT_EQ(root->children(), rootChildren);
    EXPECT_EQ(flags(root), QStringLiteral("----"));

    // The leaf gets its first child, the parent one more; a title comes without its hash.
    change(QStringLiteral("item('root', {b: 6, children: [item('L', {c: 7, b: 8, children: [item('l1')]}),"
                          "  item('M', {c: 9, b: 10, title: 'renamed', children: [item('m1'), item('m2')]})]})"));
    EXPECT_EQ(flags(leaf), QStringLiteral("-cbp"));
    EXPECT_EQ(flags(parent), QStringLiteral("-cb-"));
    EXPECT_EQ(parent->title(), QStringLiteral("M"));
    EXPECT_EQ(tree(root), QStringLiteral("root(L(l1) M(m1 m2))"));

    // Gone and back: the same native item, updated against the hashes it had.
    change(QStringLiteral("item('root', {b: 11, children: [item('M', {c: 9, b: 10})]})"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("L")), leaf);
    change(QStringLiteral("item('root', {b: 12, children: [item('L', {a: 13, c: 7, b: 8, title: 'back'}), item('M', {c: 9, b: 10})]})"));
    EXPECT_EQ(root->children().first(), leaf);
    EXPECT_EQ(leaf->title(), QStringLiteral("back"));
    EXPECT_EQ(flags(leaf), QStringLiteral("a---"));
}

// A digest of the children spares reading each one: a child it shows with unchanged hashes is
// not read at all. A digest that does not hold together is not trusted.
TEST_F(SidebarMirrorTest, ChildrenTheDigestShowsUnchangedAreNotRead)
{
    eval(QStringLiteral(
        "globalThis.reads = {};"
        "globalThis.counted = (it) => new Proxy(it, {get(target, key) { reads[target.id] = (reads[target.id] ?? 0) + 1; return target[key]; }});"
        "globalThis.digested = (it, ids) => { Object.assign(it, {childrenDigest: {ids: ids ?? it.children.map((c) => c.id).join('\\u0000'),"
        "  hashes: new Float64Array(it.children.flatMap((c) => [c.attributesHash, c.childrenHash, c.branchHash]))}}); reads = {}; return it; };"));
    change(QStringLiteral("digested(item('root', {b: 2, children: [item('a'), item('b')]}))"));
    const std::shared_ptr<OutlineSidebarItem> a = sidebar()->itemForID(QStringLiteral("a"));
    change(QStringLiteral("digested(item('root', {b: 3, children: [counted(item('a')), counted(item('b', {a: 4, title: 'B'}))]}))"));
    EXPECT_EQ(eval(QStringLiteral("reads.a ?? 0")).toInt(), 0);
    EXPECT_GT(eval(QStringLiteral("reads.b ?? 0")).toInt(), 0);
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(a b)"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("b"))->title(), QStringLiteral("B"));
    EXPECT_EQ(flags(a), QStringLiteral("----"));
    EXPECT_EQ(a->parentItem(), sidebar()->rootItem());

    // Ids that do not match the hashes: every child is read.
    change(QStringLiteral("digested(item('root', {b: 5, children: [counted(item('a')), counted(item('b', {a: 4}))]}), 'a')"));
    EXPECT_GT(eval(QStringLiteral("reads.a ?? 0")).toInt(), 0);
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(a b)"));
}

// A digest of four numbers a child tells the hash of its children's branches: a child whose
// branch changed only by its own attributes keeps its children unread. When many children's
// attributes changed, they come in one crossing: such children are not read at all.
TEST_F(SidebarMirrorTest, ChildrenRetitledTogetherAreReadInOneCrossing)
{
    eval(QStringLiteral(
        "globalThis.reads = {};"
        "globalThis.counted = (it) => new Proxy(it, {get(target, key) { reads[target.id] = (reads[target.id] ?? 0) + 1; return target[key]; }});"
        // w: the hash of the child's children's branches; alone: the child is left to be read on its
        // own; extra: characters that no length accounts for.
        "globalThis.listed = (it, extra = '') => { const cs = it.children.map((c) => ({...c}));"
        "  Object.assign(it, {childrenDigest: {ids: cs.map((c) => c.id).join('\u0000'),"
        "    hashes: new Float64Array(cs.flatMap((c) => [c.attributesHash, c.childrenHash, c.branchHash, c.w ?? 0]))},"
        "  childrenAttributes: {texts: cs.filter((c) => !c.alone).map((c) => c.type + c.title + (c.represented ?? '')).join('') + extra,"
        "    lengths: new Float64Array(cs.flatMap((c) => c.alone ? [-2, -2, -2] : [c.type.length, c.title.length, c.represented?.length ?? -1]))}});"
        "  reads = {}; return it; };"
        "globalThis.entry = (id, f) => Object.assign(item(id, f), {w: f.w, alone: f.alone, represented: f.represented,"
        "  representedObject: f.represented});"));
    change(QStringLiteral("listed(item('root', {b: 2, children: [entry('P', {b: 3, w: 7, children: [item('x')]}),"
                          "  entry('Q', {b: 4, w: 8, children: [item('y')]}), entry('R', {b: 5, w: 9, represented: 'r'})]}))"));
    ASSERT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(P(x) Q(y) R)"));
    const std::shared_ptr<OutlineSidebarItem> p = sidebar()->itemForID(QStringLiteral("P"));
    const std::shared_ptr<OutlineSidebarItem> x = sidebar()->itemForID(QStringLiteral("x"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("R"))->representedObject(), QVariant(QStringLiteral("r")));
    EXPECT_EQ(p->type(), QStringLiteral("project"));

    // P and R retitled, their children as they were: neither is read. Q's child changed too.
    change(QStringLiteral("listed(item('root', {b: 10, children: [counted(entry('P', {a: 11, b: 12, w: 7, title: 'P2', children: [item('x')]})),"
                          "  counted(entry('Q', {a: 13, b: 14, w: 15, title: 'Q2', children: [item('y', {a: 16, b: 17, title: 'y2'})]})),"
                          "  counted(entry('R', {a: 18, b: 19, w: 9, title: 'R2'}))]}))"));
    EXPECT_EQ(eval(QStringLiteral("[reads.P ?? 0, reads.R ?? 0]")).toVariant(), QVariant(QVariantList{0, 0}));
    EXPECT_GT(eval(QStringLiteral("reads.Q ?? 0")).toInt(), 0);
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(P(x) Q(y) R)"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("P"))->title(), QStringLiteral("P2"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("Q"))->title(), QStringLiteral("Q2"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("y"))->title(), QStringLiteral("y2"));
    EXPECT_EQ(sidebar()->itemForID(QStringLiteral("R"))->representedObject(), QVariant()) << "none, as the attributes said";
    EXPECT_EQ(flags(p), QStringLiteral("a---")) << "the children stay, and the view need not look below P";
    EXPECT_EQ(flags(sidebar()->itemForID(QStringLiteral("Q"))), QStringLiteral("a-b-"));
    EXPECT_EQ(x->parentItem(), p);

    // A child left to be read alone is read; lengths that do not fit the texts are not trusted,
    // and every changed child is read.
    change(QStringLiteral("listed(item('root', {b: 20, children: [counted(entry('P', {a: 21, b: 22, w: 7, title: 'P3', alone: true,"
                          "  children: [item('x')]})), counted(entry('Q', {a: 23, b: 24, w: 15, title: 'Q3', children: [item('y', {a: 16, b: 17})]})), counted(entry('R', {a: 25, b: 26, w: 9, title: 'R3'}))]}))"));
    EXPECT_GT(eval(QStringLiteral("reads.P ?? 0")).toInt(), 0);
    EXPECT_EQ(eval(QStringLiteral("[reads.Q ?? 0, reads.R ?? 0]")).toVariant(), QVariant(QVariantList{0, 0}));
    change(QStringLiteral("listed(item('root', {b: 30, children: [counted(entry('P', {a: 31, b: 32, w: 7, title: 'P4',"
                          "  children: [item('x')]})), counted(entry('Q', {a: 33, b: 34, w: 15, title: 'Q4', children: [item('y', {a: 16, b: 17})]})), counted(entry('R', {a: 35, b: 36, w: 9, title: 'R4'}))]}), 'x')"));
    EXPECT_GT(eval(QStringLiteral("Math.min(reads.P ?? 0, reads.Q ?? 0, reads.R ?? 0)")).toInt(), 0);
    QStringList titles;
    for (const auto& child : sidebar()->rootItem()->sidebarChildren())
        titles.append(child->title());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("P4"), QStringLiteral("Q4"), QStringLiteral("R4")}));
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root(P(x) Q(y) R)"));
}

// A script's hash is kept as its integer part modulo 2^32, whatever number the script gave.
TEST(SidebarHashTest, ANumberIsKeptAsItsIntegerPartModulo2To32)
{
    const struct {
        double number;
        quint32 kept;
    } cases[] = {
        {0, 0}, {1.9, 1}, {4294967295.0, 4294967295u}, {4294967295.5, 4294967295u}, {4294967296.0, 0}, {4294967297.5, 1},
        {-1, 4294967295u}, {-0.5, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutlineSidebarItem::hashFromNumber(c.number), c.kept) << c.number;
}

// Projects nest as deep as the outline does: nothing follows the depth on the stack, neither
// the mirror nor the sidebar's release.
TEST_F(SidebarMirrorTest, ADeepChainIsMirroredAndReleasedWithoutRecursion)
{
    constexpr int depth = 50000;
    change(QStringLiteral("(() => { let top = item('n0'); for (let i = 1; i < %1; i++) top = item('n' + i, {b: 2, children: [top]});"
                          "  return item('root', {b: 3, children: [top]}); })()").arg(depth));
    int levels = 0;
    for (std::shared_ptr<OutlineSidebarItem> each = sidebar()->rootItem(); each->childCount() > 0; each = each->sidebarChildren().first())
        ++levels;
    EXPECT_EQ(levels, depth);
    editor.reset();
}

TEST_F(SidebarMirrorTest, ItemsChangedSubscribersRunAfterTheMirrorFollowedAndUntilDisposed)
{
    QStringList seen;
    Disposable first = sidebar()->onDidChangeItems([&] { seen.append(QStringLiteral("first ") + tree(sidebar()->rootItem())); });
    Disposable second = sidebar()->onDidChangeItems([&] { seen.append(QStringLiteral("second")); });
    change(QStringLiteral("node('root', [node('a')], 2)"));
    first.dispose();
    change(QStringLiteral("node('root', [node('b')], 3)"));
    second.dispose();
    change(QStringLiteral("node('root', [], 4)"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("first root(a)"), QStringLiteral("second"), QStringLiteral("second")}));
    EXPECT_EQ(tree(sidebar()->rootItem()), QStringLiteral("root")) << "the mirror follows without subscribers";
}

// The real script sidebar: what passes to it and back.
class SidebarMembersTest : public EditorTest {
protected:
    OutlineSidebarType* sidebar() const { return editor->outlineSidebar(); }
};

TEST_F(SidebarMembersTest, SelectionTypeSelectAndSearchesPassToTheScript)
{
    open(QStringLiteral("Inbox:\n\t- one @today\nWork:\n\t- two\n"));
    const std::shared_ptr<OutlineSidebarItem> work = sidebar()->projectsGroup()->sidebarChildren().at(1);
    // A palette clone selects its source.
    const auto clone = std::static_pointer_cast<OutlineSidebarItem>(work->cloneBranch());
    EXPECT_NE(clone, work);
    sidebar()->setSelectedItem(*clone);
    EXPECT_EQ(sidebar()->selectedItem(), work);
    EXPECT_EQ(editor->hoistedItem()->body(), QStringLiteral("Work"));

    const QStringList ids{sidebar()->homeItem()->id(), work->id(), QStringLiteral("@today")};
    EXPECT_EQ(sidebar()->matchItemFromIDs(ids, QStringLiteral("tod")), sidebar()->itemForID(QStringLiteral("@today")));
    EXPECT_EQ(sidebar()->matchItemFromIDs(ids, QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(sidebar()->matchItemFromIDs({}, QStringLiteral("w")), nullptr);

    sidebar()->createSearchItem(QStringLiteral("Today"), QStringLiteral("@today"), true, std::nullopt);
    const std::shared_ptr<OutlineSidebarItem> search = sidebar()->searchesGroup()->sidebarChildren().value(0);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), QStringLiteral("Today"));
    const std::optional<ItemType> stored = sidebar()->searchItemForID(search->id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getAttribute(QStringLiteral("data-search")), QStringLiteral("@today"));
    EXPECT_TRUE(stored->jsOutline().strictEquals(outline->jsOutline()));
    sidebar()->updateSearchItem(search->id(), QStringLiteral("Now"), QStringLiteral("@today and @flag"), true);
    EXPECT_EQ(search->title(), QStringLiteral("Now"));
    EXPECT_EQ(sidebar()->searchItemForID(QStringLiteral("no such search")), std::nullopt);
}

} // namespace
