// The pointer gestures on item handles: a press on a handle and a release without moving folds
// the item (with Alt, focuses in on it, or out of it when it is the focused item); a press on a
// handle followed by a move of more than the drag distance starts a drag of the item.
//
// Two recognisers tell the two apart, each a small state machine over the press, moves and
// release of one press: the click fails once the pointer has moved the minimum drag distance
// (5 points) or more, the drag starts only once it has moved more than that, so at exactly 5
// neither has happened yet. OutlineEditorHandleGestures watches the view's viewport and lets
// them try only for a press whose pick is on a handle.
#pragma once

#include "vetch/outline/item.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

class OutlineEditor;
class OutlineEditorView;
class QMouseEvent;
struct StorageItemPick;

enum class HandleGestureState { Possible, Recognized, Failed };

class HandleGestureRecognizer {
public:
    enum class Kind { Click, DragStart };
    explicit HandleGestureRecognizer(Kind kind) : m_kind(kind) { }

    Kind kind() const { return m_kind; }
    HandleGestureState state() const { return m_state; }
    const std::optional<QPointF>& mouseDown() const { return m_mouseDown; }
    float minimumDragDistance() const { return m_minimumDragDistance; }
    void setMinimumDragDistance(float distance) { m_minimumDragDistance = distance; }

    // Each answers true when the recogniser has just been recognised.
    bool pressed(QPointF windowPoint);
    bool dragged(QPointF windowPoint);
    bool released();
    void reset();

private:
    Kind m_kind;
    HandleGestureState m_state = HandleGestureState::Possible;
    std::optional<QPointF> m_mouseDown;
    float m_minimumDragDistance = 5.0f;
};

class OutlineEditorHandleGestures : public QObject {
    Q_OBJECT
public:
    // Installs the recognisers on `view`; `editor` answers the view's script editor (or null).
    OutlineEditorHandleGestures(OutlineEditorView& view, std::function<OutlineEditor*()> editor);
    ~OutlineEditorHandleGestures() override;

    HandleGestureRecognizer& clickRecognizer() { return m_click; }
    HandleGestureRecognizer& dragRecognizer() { return m_drag; }

    // A click on the handle of `item` with `modifiers`: fold, or with Alt focus in or out.
    // False when no command was sent (no editor).
    bool performHandleClick(const ItemType& item, Qt::KeyboardModifiers modifiers);

    // Runs the drag of a handle (by default the view's beginDraggingItem(), which runs Qt's
    // drag loop to the drag's end); tests that cannot run that loop replace it.
    using DragStarter = std::function<void(const StorageItemPick& pick, QMouseEvent* event)>;
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }

signals:
    // A drag of `item` starts from its handle (sent before the drag runs).
    void handleDragStarted(const ItemType& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleDragStart(const StorageItemPick& pick, QMouseEvent* event);
    std::optional<StorageItemPick> pickAtPress() const;
    void resetRecognizers();

    QPointer<OutlineEditorView> m_view;
    std::function<OutlineEditor*()> m_editor;
    HandleGestureRecognizer m_click{HandleGestureRecognizer::Kind::Click};
    HandleGestureRecognizer m_drag{HandleGestureRecognizer::Kind::DragStart};
    // The press the recognisers follow: where it was, in view coordinates.
    std::optional<QPointF> m_pressPoint;
    DragStarter m_dragStarter;
};
