// A fixture over a real script context: an outline in an OutlineEditor whose sidebar is shown
// by an OutlineSidebarViewController in a window of its own, styled by the base sheet. The
// expanded items of the user defaults are cleared first, so each test is a first use.
#pragma once

#include "scripttest.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebar.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarmodel.h"
#include "sidebar/outlinesidebarview.h"
#include "sidebar/outlinesidebarviewcontroller.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

class SidebarTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        userDefaults().removeObject(OutlineSidebarViewController::ExpandedItemsKey);
        styleSheet = StyleSheet::create(std::nullopt, *context);
    }

    void TearDown() override
    {
        window.reset();
        controller.reset();
        editor.reset();
        outline.reset();
        styleSheet.reset();
        context.reset();
        QCoreApplication::processEvents();
    }

    // A new editor over `text`, shown in a new sidebar (the window's editor is assigned, then
    // its style sheet).
    void open(const QString& text)
    {
        window.reset();
        controller.reset();
        editor.reset();
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), text));
        const OutlineEditorCreation made = OutlineEditor::create(*outline, styleSheet, *context);
        ASSERT_TRUE(made.ok()) << made.error->toString().toStdString();
        editor = made.editor;
        editor->setStyleSheet(styleSheet);
        show();
    }

    void show()
    {
        window = std::make_unique<QWidget>();
        controller = std::make_unique<OutlineSidebarViewController>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(controller->view());
        controller->setOutlineEditor(editor);
        controller->setStyleSheet(styleSheet);
        window->resize(300, 600);
        window->show();
        QApplication::processEvents();
    }

    OutlineSidebar* sidebar() const { return static_cast<OutlineSidebar*>(editor->outlineSidebar()); }
    OutlineSidebarModel* model() const { return controller->model(); }
    OutlineSidebarView* view() const { return controller->sidebarView(); }

    // Calls fn(scriptEditor, ...args) in the script and answers its result.
    ScriptValue script(const QString& fn, const QList<ScriptValue>& args = {})
    {
        return eval(fn).call(QList<ScriptValue>{editor->jsOutlineEditor()} + args);
    }

    // The sidebar entry titled `title` (searched through the mirror).
    OutlineSidebarItemPtr entry(const QString& title) const
    {
        QList<OutlineSidebarItemPtr> pending{sidebar()->rootItem()};
        while (!pending.isEmpty()) {
            OutlineSidebarItemPtr item = pending.takeFirst();
            if (item->title() == title)
                return item;
            pending += item->sidebarChildren();
        }
        return nullptr;
    }
    QModelIndex indexOf(const QString& title) const { return model()->indexForItem(entry(title).get()); }
    // The title of the row selected in the view; empty when none.
    QString selectedRow() const
    {
        const QModelIndexList rows = view()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    }

    // The model's rows as "title(child child)", and the mirror's tree in the same form.
    QString shown(const QModelIndex& parent = {}) const
    {
        QStringList rows;
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            const QString children = shown(index);
            rows.append(index.data().toString() + (children.isEmpty() ? QString() : QLatin1Char('(') + children + QLatin1Char(')')));
        }
        return rows.join(QLatin1Char(' '));
    }
    static QString mirrored(const OutlineSidebarItemPtr& item)
    {
        QStringList rows;
        for (const OutlineSidebarItemPtr& child : item->sidebarChildren()) {
            const QString children = mirrored(child);
            rows.append(child->title() + (children.isEmpty() ? QString() : QLatin1Char('(') + children + QLatin1Char(')')));
        }
        return rows.join(QLatin1Char(' '));
    }
    QString mirrored() const { return mirrored(sidebar()->rootItem()); }
    // The script sidebar's own tree in the same form.
    QString scripted()
    {
        return eval(QStringLiteral("(s) => { const dump = (item) => item.children.map((c) => c.title"
                                   "  + (c.children.length ? '(' + dump(c) + ')' : '')).join(' '); return dump(s.rootItem); }"))
            .call({sidebar()->jsOutlineSidebar()})
            .toString();
    }

    std::shared_ptr<StyleSheet> styleSheet;
    std::optional<Outline> outline;
    std::shared_ptr<OutlineEditor> editor;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<OutlineSidebarViewController> controller;
};
