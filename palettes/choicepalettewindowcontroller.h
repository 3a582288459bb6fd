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

#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ChoicePaletteTableCellView;

class ChoicePaletteWindowController {
public:
    using CompletionHandler =
        std::function<void(const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& items)>;
    using WillDisplayTableCellViewHandler = std::function<void(const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell)>;

    // `owner` may be null: the palette then opens centred on the screen. Returns at once.
    static void showChoicePalette(QWidget* owner, const QString& placeholder, bool allowsEmptySelection,
                                  bool allowsMultipleSelection, const ChoicePaletteItemList& items,
                                  const WillDisplayTableCellViewHandler& willDisplayTableCellViewHandler,
                                  const CompletionHandler& completionHandler);
};
