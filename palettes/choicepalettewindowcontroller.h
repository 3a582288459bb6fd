// Every chooser of the application opens through showChoicePalette: a fresh frameless palette
// window centred on the caller's window, with a filter field over a list of the caller's items
// (flat, each group followed by its descendants), filtered and ranked as the user types. The
// completion is called at most once, on the main thread, then the palette closes:
//  - Return over chosen rows: the query and the chosen items;
//  - Return with no chosen row, when empty selection is allowed and the query is not empty:
//    the query and an empty list;
//  - Escape, Tab, Backtab, or the palette window no longer being the active window: neither.
// Return with no row otherwise beeps and keeps the palette open.
#pragma once

#include "palettes/choicepaletteitem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ChoicePaletteTableCellView;
class ChoicePaletteViewController;
class ChoicePaletteWindow;

// Each palette has its own controller, window and view controller; the window owns the other
// two and deletes itself once it has closed (an open palette needs no other owner).
class ChoicePaletteWindowController : public QObject {
    Q_OBJECT
public:
    using CompletionHandler =
        std::function<void(const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& items)>;
    using WillDisplayTableCellViewHandler = std::function<void(const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell)>;

    // `owner` may be null: the palette then opens centred on the screen. Returns at once.
    static void showChoicePalette(QWidget* owner, const QString& placeholder, bool allowsEmptySelection,
                                  bool allowsMultipleSelection, const ChoicePaletteItemList& items,
                                  const WillDisplayTableCellViewHandler& willDisplayTableCellViewHandler,
                                  const CompletionHandler& completionHandler);
    // showChoicePalette, answering the palette's controller (alive until its window closes).
    static ChoicePaletteWindowController* openChoicePalette(QWidget* owner, const QString& placeholder,
                                                            bool allowsEmptySelection, bool allowsMultipleSelection,
                                                            const ChoicePaletteItemList& items,
                                                            const WillDisplayTableCellViewHandler& willDisplayTableCellViewHandler,
                                                            const CompletionHandler& completionHandler);

    ChoicePaletteWindow* window() const { return m_window; }
    ChoicePaletteViewController* choicePaletteViewController() const { return m_viewController; }

    // Non-zero only while the controller closes its window after the caller's completion ran:
    // the window stops being active then, and that must not cancel the palette again.
    qint64 isClosingWindowAfterPerformingCommand() const { return m_isClosingWindowAfterPerformingCommand; }
    void setIsClosingWindowAfterPerformingCommand(qint64 count) { m_isClosingWindowAfterPerformingCommand = count; }

    // The window stopped being the active window: unless the controller is closing it, the
    // palette is cancelled (the caller's completion gets neither a query nor items).
    void windowDidResignKey();

private:
    ChoicePaletteWindowController(ChoicePaletteWindow* window, ChoicePaletteViewController* viewController);
    // Calls the caller's completion, then closes the window.
    void completeAndClose(const CompletionHandler& completion, const std::optional<QString>& query,
                          const std::optional<ChoicePaletteItemList>& items);

    ChoicePaletteWindow* m_window;
    ChoicePaletteViewController* m_viewController;
    qint64 m_isClosingWindowAfterPerformingCommand = 0;
    QPointer<QWidget> m_ownerWindow; // activated again after the close when nothing else is
};
