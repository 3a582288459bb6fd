// The sidebar after one outline edit, in a 100k-item outline with 1000 projects (a fifth of
// them inside another) and 200 tags, shown by the sidebar's view controller in an offscreen
// window:
//
//   BM_SidebarReload/<edit>   one edit made through the script outline and undone. Timed (the
//                             step counters): the reload, from the script's "items changed" to
//                             the view having taken the model's announcements, that is the
//                             mirror's re-vend, the model's walk and the tree view's handling.
//                             first_ms is the first reload of a newly opened outline;
//                             median_ms, p99_ms and worst_ms the warm ones. "announced" counts
//                             the rows the model announced (inserted, removed, moved, changed)
//                             for one edit. The benchmark's own time is the whole edit (the
//                             script outline and script sidebar included) and its undo.
//   BM_NativeFloor/<edit>     the floor: the same change made to a QStandardItemModel of the
//                             same tree shown in a tree view (nothing read from a script).
//
//   BM_SidebarOpen            the sidebar of an outline just read (the standard generated
//                             outline, 100k items): script_ms the script sidebar alone (made
//                             with a stand-in editor), sidebar_ms the editor's native sidebar
//                             (the script sidebar and the mirror's first vend), view_ms the
//                             sidebar's view controller shown on the editor (the item model and
//                             tree view).
//
// Edits: 0 rename a project, 1 a new tag, 2 a new top-level project, 3 delete a top-level
// project, 4 a project moved into another.
#include "benchcontext.h"
#include "steptimes.h"

#include "outlinegenerator.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebartype.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarmodel.h"
#include "sidebar/outlinesidebarview.h"
#include "sidebar/outlinesidebarviewcontroller.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 100000;
constexpr int Projects = 1000;
constexpr int Tags = 200;

const char* const EditNames[] = {"rename a project", "a new tag", "a new top-level project", "delete a top-level project",
                                 "a project into another"};

// The edits, made in the script on the editor's outline (the middle of the list, so that
// neither end is favoured); each is one undo step.
const char* const Edits[] = {
    "(e) => { const p = e.outline.evaluateItemPath('/*')[500]; p.body = p.body + 'x'; }",
    "(e) => { e.outline.evaluateItemPath('/*')[500].setAttribute('data-fresh', ''); }",
    "(e) => { const o = e.outline; o.root.insertChildren([o.createItem('Fresh:')], o.evaluateItemPath('/*')[500]); }",
    "(e) => { e.outline.evaluateItemPath('/*')[500].removeFromParent(); }",
    "(e) => { const top = e.outline.evaluateItemPath('/*'); top[400].appendChildren([top[500]]); }",
};

// Projects with tasks; every fifth project inside the one before it; every third task tagged,
// the tags going round 200 names.
QString sidebarOutline()
{
    QString text;
    int tag = 0;
    const int tasks = (Items - Projects) / Projects;
    for (int p = 0; p < Projects; ++p) {
        const bool inner = p % 5 == 4;
        const QString indent = inner ? QStringLiteral("\t") : QString();
        text += indent + QStringLiteral("Project %1:\n").arg(p);
        for (int t = 0; t < tasks; ++t) {
            text += indent + QStringLiteral("\t- task %1 of project %2").arg(t).arg(p);
            if (t % 3 == 0)
                text += QStringLiteral(" @tag%1").arg(tag++ % Tags);
            text += QLatin1Char('\n');
        }
    }
    return text;
}

const QString& outlineText()
{
    static const QString text = sidebarOutline();
    return text;
}

// One editor shown in a sidebar; the reload of each items-changed is timed while `timing`.
class Session {
public:
    Session()
    {
        VetchScriptContext& context = benchContext();
        // The host's one subscription to "items changed" starts the clock before the re-vend.
        context.globalObject().setProperty(QStringLiteral("sidebarReloadStarts"),
                                           context.function(QStringLiteral("sidebarReloadStarts"), [this](const QList<ScriptValue>&) {
                                               if (timing)
                                                   times.start();
                                               m_started.start();
                                               return ScriptValue();
                                           }));
        context.evaluate(QStringLiteral(
            "(() => { const proto = vetcheditor.OutlineSidebar.prototype; if (proto.__timed) return; proto.__timed = true;"
            "  const subscribe = proto.onDidChangeItems;"
            "  proto.onDidChangeItems = function (fn) { return subscribe.call(this, () => { sidebarReloadStarts(); fn(); }); }; })()"));
        userDefaults().removeObject(OutlineSidebarViewController::ExpandedItemsKey);
        sheet = StyleSheet::create(std::nullopt, context);
        outline.emplace(Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), outlineText()));
        editor = OutlineEditor::create(*outline, sheet, context).editor;
        if (!editor)
            qFatal("bench: no editor");
        editor->setStyleSheet(sheet);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(controller.view());
        controller.setOutlineEditor(editor);
        controller.setStyleSheet(sheet);
        window.resize(300, 900);
        window.show();
        QApplication::processEvents();
        m_stop = editor->outlineSidebar()->onDidChangeItems([this] {
            if (timing)
                times.stop();
            lastReloadNs = m_started.nsecsElapsed();
        });
        OutlineSidebarModel* model = controller.model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int f, int l) { announced += l - f + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int f, int l) { announced += l - f + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, [this](const QModelIndex&, int f, int l) { announced += l - f + 1; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            announced += b.row() - a.row() + 1;
        });
    }
    ~Session()
    {
        m_stop.dispose();
        controller.setOutlineEditor(nullptr);
        editor.reset();
        benchContext().collectGarbage();
    }

    void run(const char* fn) { benchContext().evaluate(QLatin1String(fn)).call({editor->jsOutlineEditor()}); }
    void undo() { outline->jsOutline().invoke(QStringLiteral("undo")); }

    std::shared_ptr<StyleSheet> sheet;
    std::optional<Outline> outline;
    std::shared_ptr<OutlineEditor> editor;
    QWidget window;
    OutlineSidebarViewController controller;
    StepTimes times;
    bool timing = false;
    qint64 lastReloadNs = 0;
    int announced = 0;

private:
    QElapsedTimer m_started;
    Disposable m_stop;
};

void BM_SidebarReload(benchmark::State& state)
{
    const int edit = int(state.range(0));
    state.SetLabel(EditNames[edit]);
    Session session;
    // The first reload of the newly opened outline.
    session.announced = 0;
    session.run(Edits[edit]);
    state.counters["first_ms"] = double(session.lastReloadNs) / 1e6;
    state.counters["announced"] = session.announced;
    session.undo();
    for (auto _ : state) {
        session.timing = true;
        session.run(Edits[edit]);
        session.timing = false;
        session.undo();
    }
    session.times.report(state);
}
BENCHMARK(BM_SidebarReload)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SidebarOpen(benchmark::State& state)
{
    static const QString text = OutlineGenerator().generate(int(state.range(0)));
    VetchScriptContext& context = benchContext();
    const ScriptValue scriptOnly = context.evaluate(QStringLiteral(
        "(o) => new vetcheditor.OutlineSidebar({ outline: o }, { searchesOutline: null, tagsOutline: null, preferences: { get() {} } }).destroy()"));
    const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, context);
    StepTimes script, sidebar, view;
    for (auto _ : state) {
        state.PauseTiming();
        userDefaults().removeObject(OutlineSidebarViewController::ExpandedItemsKey);
        std::optional<Outline> outline(Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), text));
        std::shared_ptr<OutlineEditor> editor = OutlineEditor::create(*outline, sheet, context).editor;
        if (!editor)
            qFatal("bench: no editor");
        std::optional<Outline> again(Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), text));
        state.ResumeTiming();
        script.start();
        scriptOnly.call({again->jsOutline()});
        script.stop();
        sidebar.start();
        benchmark::DoNotOptimize(editor->outlineSidebar()); // made when first asked for, as a window asks
        sidebar.stop();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        OutlineSidebarViewController controller;
        layout->addWidget(controller.view());
        window.resize(300, 900);
        window.show();
        view.start();
        controller.setOutlineEditor(editor);
        controller.setStyleSheet(sheet);
        QApplication::processEvents();
        view.stop();
        state.PauseTiming();
        controller.setOutlineEditor(nullptr);
        editor.reset();
        again.reset();
        outline.reset();
        context.collectGarbage();
        state.ResumeTiming();
    }
    script.report(state, "script_");
    sidebar.report(state, "sidebar_");
    view.report(state, "view_");
}
BENCHMARK(BM_SidebarOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same tree in a plain Qt model: home, the groups, the projects (every fifth inside the
// one before it) and the tags.
struct Floor {
    Floor()
    {
        auto* root = model.invisibleRootItem();
        root->appendRow(new QStandardItem(QStringLiteral("Home")));
        projects = new QStandardItem(QStringLiteral("Projects"));
        root->appendRow(projects);
        root->appendRow(new QStandardItem(QStringLiteral("Searches")));
        tags = new QStandardItem(QStringLiteral("Tags"));
        root->appendRow(tags);
        QStandardItem* last = nullptr;
        for (int p = 0; p < Projects; ++p) {
            auto* item = new QStandardItem(QStringLiteral("Project %1").arg(p));
            (p % 5 == 4 ? last : projects)->appendRow(item);
            if (p % 5 != 4)
                last = item;
        }
        for (int t = 0; t < Tags; ++t)
            tags->appendRow(new QStandardItem(QStringLiteral("@tag%1").arg(t)));
        view.setModel(&model);
        view.expandAll();
        view.resize(300, 900);
        view.show();
        QApplication::processEvents();
    }
    QStandardItemModel model;
    QTreeView view;
    QStandardItem* projects;
    QStandardItem* tags;
};

void BM_NativeFloor(benchmark::State& state)
{
    const int edit = int(state.range(0));
    state.SetLabel(EditNames[edit]);
    Floor floor;
    const int middle = 400;
    for (auto _ : state) {
        switch (edit) {
        case 0:
            floor.projects->child(middle)->setText(QStringLiteral("renamed"));
            break;
        case 1:
            floor.tags->insertRow(100, new QStandardItem(QStringLiteral("@fresh")));
            break;
        case 2:
            floor.projects->insertRow(middle, new QStandardItem(QStringLiteral("Fresh")));
            break;
        case 3:
            floor.projects->removeRow(middle);
            break;
        case 4:
            floor.projects->child(middle - 1)->appendRow(floor.projects->takeRow(middle));
            break;
        }
        state.PauseTiming();
        switch (edit) {
        case 0:
            floor.projects->child(middle)->setText(QStringLiteral("Project"));
            break;
        case 1:
            floor.tags->removeRow(100);
            break;
        case 2:
            floor.projects->removeRow(middle);
            break;
        case 3:
            floor.projects->insertRow(middle, new QStandardItem(QStringLiteral("Project")));
            break;
        case 4: {
            QStandardItem* into = floor.projects->child(middle - 1);
            floor.projects->insertRow(middle, into->takeRow(into->rowCount() - 1));
            break;
        }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NativeFloor)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
