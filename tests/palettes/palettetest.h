// Palette windows over the shared script context, opened on an owner window that is active
// first, with a completion that records what it was called with.
#pragma once

#include "palettes/choicepaletteviewcontroller.h"
#include "palettes/choicepaletteviews.h"
#include "palettes/choicepalettewindowcontroller.h"
#include "palettes/palettewindow.h"
#include "scripttest.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// What a palette's completion was called with.
struct Completion {
    int calls = 0;
    std::optional<QString> query;
    std::optional<QStringList> titles; // of the chosen items
    std::function<void()> then;        // runs inside the completion

    ChoicePaletteWindowController::CompletionHandler handler()
    {
        return [this](const std::optional<QString>& q, const std::optional<ChoicePaletteItemList>& items) {
            ++calls;
            query = q;
            titles.reset();
            if (items) {
                titles.emplace();
                for (const ChoicePaletteItemPtr& item : *items)
                    titles->append(item->title());
            }
            if (then)
                then();
        };
    }
    bool cancelled() const { return calls == 1 && !query && !titles; }
};

class PaletteWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScriptTest::ensureSharedContext(); }

    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(40, 30, 700, 520);
        owner->show();
        owner->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(owner.get()));
    }

    void TearDown() override
    {
        // Guarded: a palette takes its own top-level widgets (a calendar's menus) with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows.append(window);
        for (const QPointer<QWidget>& window : windows) {
            if (qobject_cast<PaletteWindow*>(window.data()))
                delete window.data();
        }
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    struct Options {
        bool allowsEmptySelection = false;
        bool allowsMultipleSelection = false;
        bool withOwner = true;
        QString placeholder = QStringLiteral("Go to…");
    };

    ChoicePaletteWindowController* open(const ChoicePaletteItemList& items, Completion& completion, const Options& options)
    {
        ChoicePaletteWindowController* controller = ChoicePaletteWindowController::openChoicePalette(
            options.withOwner ? owner.get() : nullptr, options.placeholder, options.allowsEmptySelection,
            options.allowsMultipleSelection, items, nullptr, completion.handler());
        // (A window counts as active for QWindow while its owner is; the application's
        // active window is the palette only once the activation arrived.)
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == controller->window(); }, 3000));
        return controller;
    }
    ChoicePaletteWindowController* open(const ChoicePaletteItemList& items, Completion& completion)
    {
        return open(items, completion, Options());
    }

    static ChoicePaletteItemPtr group(const QString& title, const QStringList& entries, const QString& type = QStringLiteral("command"))
    {
        ChoicePaletteItemPtr made = ChoicePaletteItem::make(ChoicePaletteItem::groupType, title);
        for (const QString& entry : entries)
            made->appendChild(ChoicePaletteItem::make(entry.startsWith(u'~') ? ChoicePaletteItem::labelType : type,
                                                      entry.startsWith(u'~') ? entry.mid(1) : entry));
        return made;
    }
    // Commands and tags, as a command palette and a tag chooser show them.
    static ChoicePaletteItemList commandsAndTags()
    {
        return ChoicePaletteItem::itemsWithDescendents(
            {group(QStringLiteral("Commands"), {QStringLiteral("Move to Project"), QStringLiteral("Go to Project"),
                                                QStringLiteral("Toggle Done")}),
             group(QStringLiteral("Tags"), {QStringLiteral("@due"), QStringLiteral("@done"), QStringLiteral("@today")})});
    }

    static QStringList rows(const ChoicePaletteViewController& palette)
    {
        QStringList titles;
        for (int row = 0; row < palette.numberOfMatchingChoicePaletteItems(); ++row)
            titles.append(palette.matchingChoicePaletteItemAtIndex(row)->title());
        return titles;
    }
    static QList<int> selected(const ChoicePaletteViewController& palette) { return palette.tableView()->selectedRows(); }

    // Keys go to the window's focus widget, as typing does.
    static void key(ChoicePaletteWindowController* palette, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(palette->choicePaletteViewController()->textField(), key, modifiers);
    }
    static void type(ChoicePaletteWindowController* palette, const QString& text)
    {
        QTest::keyClicks(palette->choicePaletteViewController()->textField(), text);
    }
    template <class Window>
    static bool closes(const QPointer<Window>& window)
    {
        return QTest::qWaitFor([&] { return window.isNull(); }, 3000);
    }

    std::unique_ptr<QWidget> owner;
};
