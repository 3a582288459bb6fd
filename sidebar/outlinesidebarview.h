// The sidebar's outline view: a tree view of the sidebar model. Return moves the keyboard focus
// on to the next widget (with any modifiers), Delete and Backspace do nothing of the sidebar's
// own, typing selects through the type-select handler, group rows are headers, the home row
// starts one indentation step further left, and the selection has one colour whether the window
// is active or not.
//
// Drag and drop: the view proposes where a drop would go (onto a row, or between the children
// of a row, or of the invisible root for the top-level rows) and paints the indicator; its
// drop handler (the controller) decides whether and what it drops, and may retarget the drop
// onto another row. A drag starts from a row only when the drag handler makes one; a row that
// may drag is selected when the button goes up without a drag, not when it goes down (selecting
// a project shows it in the editor, where it could then not be dropped).
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>
#include <optional>

class DraggingInfo;

class OutlineSidebarView : public QTreeView {
    Q_OBJECT
public:
    // Given the text typed so far, answers the row to select (invalid: none).
    using TypeSelectHandler = std::function<QModelIndex(const QString& text, bool continuing)>;

    // Where a drop would go: onto `row` (childIndex -1), or among its children before the child
    // at childIndex (the row count: after the last). An invalid row is the invisible root.
    struct ProposedDrop {
        QPersistentModelIndex row;
        int childIndex = -1;
        bool operator==(const ProposedDrop&) const = default;
    };
    // Decides a drop: the drag operation (a DragOperation value, none refuses), possibly after
    // retargeting `drop`; and performs one, true when it dropped.
    struct DropHandler {
        std::function<unsigned(const DraggingInfo& info, ProposedDrop& drop)> validate;
        std::function<bool(const DraggingInfo& info, const ProposedDrop& drop)> accept;
    };
    // Drags the row, when it can be dragged, and answers once the drag ended.
    using DragHandler = std::function<void(const QModelIndex& row)>;

    explicit OutlineSidebarView(QWidget* parent = nullptr);

    static QColor selectionColor() { return QColor(94, 151, 247); }
    // Gives the view a palette (text colour, appearance) and keeps the selection colour.
    void applyPalette(QPalette palette);

    void setTypeSelectHandler(TypeSelectHandler handler) { m_typeSelect = std::move(handler); }
    void keyboardSearch(const QString& search) override;

    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    // The pasteboard types a drag must hold one of to be taken at all; none: no drag is.
    void registerForDraggedTypes(const QStringList& types) { m_draggedTypes = types; }
    void setDragHandler(DragHandler handler) { m_dragHandler = std::move(handler); }
    // The drop a drag at `point` (viewport coordinates) proposes: onto the row in its middle,
    // before or after it near its top or bottom edge (after an expanded parent: before its first
    // child), and after the last top-level row below the rows.
    ProposedDrop proposedDrop(QPoint point) const;
    // The drop the indicator shows while a drag is over the view; none otherwise.
    const std::optional<ProposedDrop>& dropIndicator() const { return m_dropIndicator; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool holdsDraggedType(const QDropEvent* event) const;
    // Validates the drag at the event's position, shows its target and answers the action.
    Qt::DropAction validateDrop(QDropEvent* event, ProposedDrop& drop);
    void setDropIndicator(const std::optional<ProposedDrop>& drop);

    TypeSelectHandler m_typeSelect;
    DropHandler m_dropHandler;
    QStringList m_draggedTypes;
    DragHandler m_dragHandler;
    std::optional<ProposedDrop> m_dropIndicator;
    // A press on a row that may drag, held back until the button goes up without a drag.
    QPersistentModelIndex m_pressedRow;
    QPoint m_pressPoint;
    QString m_typed;
    QElapsedTimer m_typedTimer;
};

// Draws group rows as headers and the home row shifted left by one indentation step.
class OutlineSidebarItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OutlineSidebarItemDelegate(OutlineSidebarView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    OutlineSidebarView* m_view;
};
