// The sidebar's outline view: a tree view of the sidebar model. Return moves the keyboard focus
// on to the next widget (with any modifiers), Delete and Backspace do nothing of the sidebar's
// own, typing selects through the type-select handler, group rows are headers, the home row
// starts one indentation step further left, and the selection has one colour whether the window
// is active or not.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class OutlineSidebarView : public QTreeView {
    Q_OBJECT
public:
    // Given the text typed so far, answers the row to select (invalid: none).
    using TypeSelectHandler = std::function<QModelIndex(const QString& text, bool continuing)>;

    explicit OutlineSidebarView(QWidget* parent = nullptr);

    static QColor selectionColor() { return QColor(94, 151, 247); }
    // Gives the view a palette (text colour, appearance) and keeps the selection colour.
    void applyPalette(QPalette palette);

    void setTypeSelectHandler(TypeSelectHandler handler) { m_typeSelect = std::move(handler); }
    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    TypeSelectHandler m_typeSelect;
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
