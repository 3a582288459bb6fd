// The views of a palette's content: the filter field, the list (which never takes the keyboard
// focus, so typing stays in the field while the arrows move the list's selection), the model
// that asks the script palette for each row, and the delegate that draws a row.
#pragma once

#include "palettes/choicepaletteitem.h"
#include "palettes/choicepalettetablecellview.h"

#include <QAbstractListModel>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class ScriptChoicePalette;

// The filter field; it has no behaviour of its own (the view controller watches its keys).
class ChoicePaletteTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ChoicePaletteTextField(QWidget* parent = nullptr);
};

// The list. Clicks select rows but never take the focus; a click on a header or a label keeps
// the selection, and one below the rows clears it only when an empty selection is allowed.
class ChoicePaletteTableView : public QListView {
    Q_OBJECT
public:
    explicit ChoicePaletteTableView(QWidget* parent = nullptr);

    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    bool allowsMultipleSelection() const { return selectionMode() == ExtendedSelection; }
    void setAllowsMultipleSelection(bool allows) { setSelectionMode(allows ? ExtendedSelection : SingleSelection); }

    // The selected rows in ascending order (only rows that can be chosen are ever selected).
    QList<int> selectedRows() const;
    // The row the last click selected, else the lowest selected row; -1 when none.
    int selectedRow() const;
    // Replaces the selection by these rows.
    void selectRows(const QList<int>& rows);

signals:
    // The user changed the selection with the pointer.
    void selectionChangedByMouse();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool keepsSelectionAt(QPoint position) const;

    bool m_allowsEmptySelection = false;
};

// The rows, as the script palette answers them. The row count and each row's item are read
// from the script once after every reload (the script writes the item's matched positions when
// it is asked for the row, so a row is asked for before it is drawn).
class ChoicePaletteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChoicePaletteListModel(ScriptChoicePalette& palette, QObject* parent = nullptr);

    // Forgets the rows: the script's answers changed.
    void reload();
    ChoicePaletteItemPtr item(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ScriptChoicePalette& m_palette;
    int m_count = 0;
    mutable QList<std::optional<ChoicePaletteItemPtr>> m_items;
};

// Draws a row from the cell the view controller prepares for it: a group's header, or an
// entry with its matched characters over the match colour, its detail at the right, and the
// selected row filled in blue.
class ChoicePaletteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CellForRow = std::function<std::optional<ChoicePaletteTableCellView>(int row)>;
    static inline const QColor selectionColor{94, 151, 247};

    ChoicePaletteRowDelegate(CellForRow cellForRow, QObject* parent = nullptr);

    // Every row has the same height: the fitting height of an entry's row.
    static int rowHeight(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CellForRow m_cellForRow;
};
