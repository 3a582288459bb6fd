// The sidebar's item model follows the script sidebar after an outline edit by announcing only
// what changed, in the order Qt asks for, and stays a tree whatever the mirror holds.
#include "sidebartest.h"

#include "seededrandom.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Edits below reach projects by position: root.firstChild is Inbox, whose lastChild is Sub;
// firstChild.nextSibling is Work; lastChild is Chores and its previousSibling is Mid.
const QString Document = QStringLiteral("Inbox:\n\t- one @today\n\tSub:\n\t\t- deep\nWork:\n\t- two @flag\nMid:\nChores:\n");

// Every signal of the model during one edit.
struct Announcements {
    // The spies are attached after open() and before the edit, so they count only the edit's
    // signals.
    explicit Announcements(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset), layout(model, &QAbstractItemModel::layoutChanged)
    {
        // The title of each row announced, read while its index is good.
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, model, [this, model](const QModelIndex& parent, int first) {
            // Taken on rowsAboutToBeMoved because the source index is still valid then; after the
            // move the row at first under parent may be a different one.
            rows.append(model->index(first, 0, parent).data().toString());
        });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this, model](const QModelIndex& parent, int first) {
            rows.append(model->index(first, 0, parent).data().toString());
        });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [this](const QModelIndex& index) {
            // Only the first changed index is read, so a change spanning several rows records one
            // title.
            rows.append(index.data().toString());
        });
    }
    QString counts() const
    {
        // Resets and layout changes are added together, so any coarse announcement shows as a
        // nonzero reset count.
        return QStringLiteral("inserted %1 removed %2 moved %3 changed %4 reset %5")
            .arg(inserted.size()).arg(removed.size()).arg(moved.size()).arg(changed.size()).arg(reset.size() + layout.size());
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout;
    QStringList rows;
};

class SidebarModelTest : public SidebarTest { };

TEST_F(SidebarModelTest, AnEditAnnouncesOnlyTheRowsItChanged)
{
    // Only the first column is read, so a task body edit must announce nothing, a tag set on a
    // task inserts its tag row, and deleting Mid records no title because removals add none.
    const struct {
        const char* name;
        const char* edit; // (editor) => ...
        const char* counts;
        const char* row;  // the title of the row announced, when one is
    } cases[] = {
        {"typing in a task", "(e) => { e.outline.root.firstChild.firstChild.body = 'one more'; }",
         "inserted 0 removed 0 moved 0 changed 0 reset 0", ""},
        {"renaming a project", "(e) => { e.outline.root.firstChild.nextSibling.body = 'Job'; }",
         "inserted 0 removed 0 moved 0 changed 1 reset 0", "Job"},
        {"a new tag", "(e) => { e.outline.root.firstChild.firstChild.setAttribute('data-soon', ''); }",
         "inserted 1 removed 0 moved 0 changed 0 reset 0", "@soon"},
        {"a new project", "(e) => { e.outline.root.appendChildren([e.outline.createItem('Later:')]); }",
         "inserted 1 removed 0 moved 0 changed 0 reset 0", "Later"},
        {"deleting a project", "(e) => { e.outline.root.lastChild.previousSibling.removeFromParent(); }",
         "inserted 0 removed 1 moved 0 changed 0 reset 0", ""},
        {"a project into another", "(e) => { const o = e.outline; o.root.firstChild.nextSibling.appendChildren([o.root.lastChild]); }",
         "inserted 0 removed 0 moved 1 changed 0 reset 0", "Chores"},
        {"a project up the list", "(e) => { const o = e.outline; o.root.insertChildren([o.root.lastChild], o.root.firstChild); }",
         "inserted 0 removed 0 moved 1 changed 0 reset 0", "Chores"},
        {"a project down the list", "(e) => { const o = e.outline; o.root.appendChildren([o.root.firstChild]); }",
         "inserted 0 removed 0 moved 1 changed 0 reset 0", "Inbox"},
        {"a sub-project out to the top", "(e) => { const o = e.outline; o.root.appendChildren([o.root.firstChild.lastChild]); }",
         "inserted 0 removed 0 moved 1 changed 0 reset 0", "Sub"},
    };
    for (const auto& c : cases) {
        open(Document);
        // Made after open() so it watches the model for this case, and stops the test at the first
        // broken model rule.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        Announcements announced(model());
        script(QLatin1String(c.edit));
        EXPECT_EQ(announced.counts(), QLatin1String(c.counts)) << c.name;
        // The model's tree must match both the mirror and the script's own sidebar after each
        // edit.
        EXPECT_EQ(shown(), mirrored()) << c.name;
        EXPECT_EQ(shown(), scripted()) << c.name;
        EXPECT_EQ(announced.rows.join(QLatin1Char(' ')), QLatin1String(c.row)) << c.name;
    }
}

// Random project edits, undone now and then (ids come back with branches the mirror kept):
// after each, the model shows exactly the script's tree, as the mirror holds it, and Qt's model
// checker is content.
TEST_F(SidebarModelTest, RandomEditsKeepTheModelTheMirrorsTree)
{
    // The generator comes from SeededRandom::fromEnvironment with a fixed number, and
    // random.describe() is written into each failure message below.
    SeededRandom random = SeededRandom::fromEnvironment(20261215);
    open(QStringLiteral("A:\n\tB:\n\t\t- b @x\n\tC:\nD:\n\t- d @y\nE:\n"));
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // pick maps a number in [0, 1) to one of the current projects, or undefined when there are
    // none, which every case checks. Kind 7 undoes the last step; the others run inside groupUndo
    // so one undo reverts a whole step. Case 2 skips moving a project into itself or into its own
    // descendant, and the attribute names run from data-t0 to data-t3 so added tags get removed
    // again.
    eval(QStringLiteral(
        "globalThis.step = (e, kind, a, b) => { const o = e.outline; const ps = o.evaluateItemPath('//project');"
        "  const pick = (r) => ps[Math.floor(r * ps.length)];"
        "  if (kind === 7) { o.undo(); return; }"
        "  o.groupUndo(() => { const p = pick(a), q = pick(b); switch (kind) {"
        "    case 0: (p && a < 0.7 ? p : o.root).appendChildren([o.createItem('P' + Math.floor(b * 1000) + ':')]); break;"
        "    case 1: if (p) p.removeFromParent(); break;"
        "    case 2: if (p && q && p !== q && !p.isAncestorOf(q)) q.appendChildren([p]); break;"
        "    case 3: if (p) o.root.insertChildren([p], o.root.firstChild); break;"
        "    case 4: if (p) p.body = 'R' + Math.floor(b * 1000); break;"
        "    case 5: if (p) p.setAttribute('data-t' + Math.floor(b * 4), ''); break;"
        "    case 6: if (p) p.removeAttribute('data-t' + Math.floor(b * 4)); break;"
        "  } }); }"));
    const ScriptValue step = eval(QStringLiteral("step"));
    for (int i = 0; i < 300; ++i) {
        // Kinds 0 to 7, matching the script's switch plus the undo branch.
        const int kind = random.below(8);
        step.call({editor->jsOutlineEditor(), context->number(kind), context->number(random.next()), context->number(random.next())});
        // ASSERT rather than EXPECT: later steps build on this one, so the first divergence ends
        // the run.
        ASSERT_EQ(shown(), scripted()) << "step " << i << " (" << kind << "), " << random.describe();
        ASSERT_EQ(shown(), mirrored()) << "step " << i << " (" << kind << "), " << random.describe();
    }
}

TEST_F(SidebarModelTest, AProjectThatGetsItsFirstSubProjectOpens)
{
    open(Document);
    const QModelIndex work = indexOf(QStringLiteral("Work"));
    const QModelIndex inbox = indexOf(QStringLiteral("Inbox"));
    // Inbox already holds Sub; collapsing it checks that a second sub-project does not reopen it.
    view()->collapse(inbox);
    ASSERT_FALSE(view()->isExpanded(work));
    script(QStringLiteral("(e) => { const o = e.outline; o.root.firstChild.nextSibling.appendChildren([o.createItem('Plan:')]);"
                          "  o.root.firstChild.appendChildren([o.createItem('More:')]); }"));
    // Work had no sub-project before "Plan" arrived.
    EXPECT_TRUE(view()->isExpanded(work)) << "its first sub-project";
    EXPECT_FALSE(view()->isExpanded(inbox)) << "Inbox had a sub-project already";
}

// A script whose hashes claim a branch did not change while an item of it moved into the
// branch: the mirror drops the stale entry, and the model moves the row instead of showing it
// twice or following a cycle.
TEST_F(SidebarModelTest, AStaleBranchNeverShowsAnItemTwice)
{
    // item() builds a project whose hashes default to 1. The first tree is A containing B; the
    // second puts B at the top with A inside it, while A keeps branchHash 3 though it no longer
    // holds B. The fake sidebar answers the selection and every group getter with the root's first
    // child.
    eval(QStringLiteral(
        "globalThis.item = (id, f = {}) => ({id, type: 'project', title: id, attributesHash: 1, childrenHash: f.c ?? 1,"
        "  branchHash: f.b ?? 1, children: f.children ?? []});"
        "globalThis.FakeSidebar = class { get rootItem() { return FakeSidebar.root; } get selectedItem() { return FakeSidebar.root.children[0]; }"
        "  set selectedItem(id) {} destroy() {} onDidChangeSelection() { return {dispose() {}}; }"
        "  onDidChangeItems(fn) { FakeSidebar.changed = fn; return {dispose() {}}; }"
        "  get projectsGroup() { return FakeSidebar.root.children[0]; } get searchesGroup() { return FakeSidebar.root.children[0]; }"
        "  get tagsGroup() { return FakeSidebar.root.children[0]; } };"
        "FakeSidebar.root = item('root', {b: 2, children: [item('A', {b: 3, children: [item('B', {b: 4})]})]});"
        "globalThis.vetcheditor = Object.assign({}, globalThis.vetcheditor, {OutlineSidebar: FakeSidebar});"));
    // Opened after the fake is installed, so the editor's sidebar is built from FakeSidebar.
    open(QStringLiteral("x\n"));
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(shown(), QStringLiteral("A(B)"));
    ExpectWarning dropped(QRegularExpression(QStringLiteral("\"B\" is listed again under \"A\"")));
    eval(QStringLiteral("FakeSidebar.root = item('root', {b: 5, children: [item('B', {b: 6, children: [item('A', {b: 3})]})]});"
                        "FakeSidebar.changed()"));
    EXPECT_EQ(shown(), QStringLiteral("B(A)"));
    EXPECT_EQ(shown(), mirrored());
}

} // namespace
