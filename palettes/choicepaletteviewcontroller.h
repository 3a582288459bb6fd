// The content of every palette window: a filter field over a list. The script palette filters
// and ranks the caller's items as the user types and answers the rows; this controller shows
// them (asking the script for every row count and row item), keeps a keyboard selection in the
// list while the focus stays in the field, sizes the list to its rows, and reports the choice
// or the cancellation through its completion handler, at most once.
#pragma once

#include "palettes/choicepaletteitem.h"
#include "palettes/choicepalettetablecellview.h"
#include "palettes/scriptchoicepalette.h"
#include "platform/viewcontroller.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class ChoicePaletteListModel;
class ChoicePaletteTableView;
class ChoicePaletteTextField;
class QFrame;
class QKeyEvent;
class VetchScriptContext;

class ChoicePaletteViewController : public platform::ViewController {
    Q_OBJECT
public:
    using CompletionHandler =
        std::function<void(const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& items)>;
    using WillDisplayTableCellViewHandler = std::function<void(const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell)>;

    // The commands the filter field's keys send (Return, Escape, the arrows...).
    enum class Command {
        MoveUp, // also the paragraph form (Alt+Up)
        MoveUpAndModifySelection,
        MoveToBeginningOfDocument,
        MoveToBeginningOfDocumentAndModifySelection,
        MoveDown,
        MoveDownAndModifySelection,
        MoveToEndOfDocument,
        MoveToEndOfDocumentAndModifySelection,
        InsertNewline,
        CancelOperation,
        InsertTab,
        InsertBacktab,
    };
    // The command of a key pressed in the filter field; none for keys the field handles itself.
    static std::optional<Command> commandForKey(const QKeyEvent& event);

    explicit ChoicePaletteViewController(VetchScriptContext& context, QObject* parent = nullptr);
    ~ChoicePaletteViewController() override;

    ChoicePaletteTextField* textField() const { return m_textField; }
    QFrame* dividerView() const { return m_divider; }
    ChoicePaletteTableView* tableView() const { return m_tableView; }
    ScriptChoicePalette& scriptPalette() { return m_palette; }
    // The list's greatest height; it grows with its rows up to this.
    int scrollViewMaxHeight() const { return m_scrollViewMaxHeight; }

    QString filterQuery() const;
    // Writes the script's query and the field's text, then updateDisplay().
    void setFilterQuery(const QString& query);
    QString placeholderString() const;
    void setPlaceholderString(const QString& placeholder);

    // Hands the items to the script palette, then updateDisplay().
    void setChoicePaletteItems(const ChoicePaletteItemList& items);
    int numberOfMatchingChoicePaletteItems() const;
    ChoicePaletteItemPtr matchingChoicePaletteItemAtIndex(int row) const;
    // The best match's row, or none.
    std::optional<int> topChoicePaletteItemIndex() const;

    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows);
    // Spelled as the palette's callers know it.
    bool allowsMutlipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMutlipleSelection(bool allows);

    const CompletionHandler& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }
    void setWillDisplayTableCellViewHandler(WillDisplayTableCellViewHandler handler) { m_willDisplay = std::move(handler); }

    // The moving and the fixed end of the keyboard selection.
    std::optional<int> selectionHead() const { return m_selectionHead; }
    std::optional<int> selectionAnchor() const { return m_selectionAnchor; }
    // The rows from anchor to head that can be chosen (without multiple selection, the head's).
    QList<int> rangeSelectionIndexes();
    bool isRowSelectable(int row) const;
    // The first row that can be chosen below `row` (from row 0 without one).
    std::optional<int> nextSelectableRow(std::optional<int> after) const;

    // Reloads the list from the script, selects the top match, shows or hides the list and
    // sizes it to its rows.
    void updateDisplay();
    // Performs a key's command; false when the field should handle the key as usual.
    bool doCommand(Command command);
    // Selects every row that can be chosen.
    void selectAll();
    // The end of the palette: calls the completion handler once (taken out first, so that
    // a cancellation while it runs calls nothing), then empties the query, the field and
    // its placeholder.
    void performChoicePaletteItem(const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& items);

    // The cell the row is drawn from (none for a row without an item).
    std::optional<ChoicePaletteTableCellView> cellForRow(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textDidChange(const QString& text);
    void mouseSelectionChanged();
    void doubleClicked(int row);
    void applyRangeSelection();
    std::optional<int> previousSelectableRow(int from) const;
    std::optional<int> lastSelectableRow() const;
    void updateListHeight();

    ScriptChoicePalette m_palette;
    ChoicePaletteTextField* m_textField = nullptr;
    QFrame* m_divider = nullptr;
    ChoicePaletteTableView* m_tableView = nullptr;
    ChoicePaletteListModel* m_model = nullptr;
    int m_scrollViewMaxHeight = 0;
    std::optional<int> m_selectionHead;
    std::optional<int> m_selectionAnchor;
    bool m_allowsEmptySelection = false;
    bool m_allowsMultipleSelection = false;
    bool m_settingQuery = false;
    CompletionHandler m_completionHandler;
    WillDisplayTableCellViewHandler m_willDisplay;
};
