/*
 * Watches the editor view's viewport for left-button presses on an item's handle and then runs two
 * recognisers on the same moves: a click that fails once the pointer travels the minimum distance,
 * and a drag that succeeds once it travels farther. A press off a handle, or outside the visible
 * document rect, leaves both idle. A recognised drag emits handleDragStarted and passes the
 * press's pick to the drag starter, by default the view's beginDraggingItem; a recognised click
 * folds the item, or with Alt focuses in on it or out of it. Every event is passed on, so the view
 * still handles it too.
 */
#include "editorview/outlineeditorhandlegestures.h"

#include "editorview/outlineeditorview.h"
#include "outlineeditor/outlineeditor.h"

#include <QMouseEvent>
#include <cmath>

// --- the recognisers

bool HandleGestureRecognizer::pressed(QPointF windowPoint)
{
    // A press only records the start point and never completes a gesture.
    m_mouseDown = windowPoint;
    m_state = HandleGestureState::Possible;
    return false;
}

bool HandleGestureRecognizer::dragged(QPointF windowPoint)
{
    // After success or failure, and before any press, moves change nothing until reset.
    if (m_state != HandleGestureState::Possible || !m_mouseDown)
        return false;
    const QPointF d = *m_mouseDown - windowPoint;
    const float distance = float(std::hypot(d.x(), d.y()));
    // The click fails at the distance and the drag succeeds only beyond it: with a minimum of 3, a
    // move of exactly 3 fails the click and the drag stays possible.
    if (m_kind == Kind::Click) {
        if (distance >= m_minimumDragDistance)
            m_state = HandleGestureState::Failed;
        return false;
    }
    if (distance > m_minimumDragDistance) {
        m_state = HandleGestureState::Recognized;
        return true;
    }
    return false;
}

bool HandleGestureRecognizer::released()
{
    if (m_state != HandleGestureState::Possible)
        return false;
    // A release settles a still-possible gesture: a click that never moved far enough succeeds, a
    // drag that never passed the distance fails.
    m_state = m_kind == Kind::Click ? HandleGestureState::Recognized : HandleGestureState::Failed;
    return m_state == HandleGestureState::Recognized;
}

void HandleGestureRecognizer::reset()
{
    // Without a press point, dragged ignores moves until the next pressed.
    m_mouseDown.reset();
    m_state = HandleGestureState::Possible;
}

// --- the gestures on the view

OutlineEditorHandleGestures::OutlineEditorHandleGestures(OutlineEditorView& view, std::function<OutlineEditor*()> editor)
    : QObject(&view), m_view(&view), m_editor(std::move(editor))
{
    m_dragStarter = [this](const StorageItemPick& pick, QMouseEvent* event) {
        if (m_view)
            m_view->beginDraggingItem(pick, event);
    };
    view.viewport()->installEventFilter(this);
}

OutlineEditorHandleGestures::~OutlineEditorHandleGestures()
{
    // The filter is removed only while the view and its viewport still exist.
    if (m_view && m_view->viewport())
        m_view->viewport()->removeEventFilter(this);
}

void OutlineEditorHandleGestures::resetRecognizers()
{
    m_click.reset();
    m_drag.reset();
    // Clearing the press point ends tracking, so moves and releases are ignored until the next
    // handle press.
    m_pressPoint.reset();
}

std::optional<StorageItemPick> OutlineEditorHandleGestures::pickAtPress() const
{
    if (!m_view || !m_pressPoint)
        return std::nullopt;
    return m_view->storageItemPick(*m_pressPoint);
}

bool OutlineEditorHandleGestures::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view || watched != m_view->viewport())
        return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    // Window coordinates measure the distance, as the pointer moves the same in both.
    const QPointF windowPoint = mouse->scenePosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Any press, whatever its button, ends a gesture in progress; a double click starts a new
        // one.
        resetRecognizers();
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Picking uses view coordinates, while the recognisers measure in window coordinates.
        const QPointF point = m_view->viewportToView(mouse->position());
        if (!m_view->documentVisibleRect().contains(point))
            return false;
        const std::optional<StorageItemPick> pick = m_view->storageItemPick(point);
        // The recognisers try only for a press on a handle.
        if (!pick || !pick->handleContainsPoint)
            return false;
        m_pressPoint = point;
        m_click.pressed(windowPoint);
        m_drag.pressed(windowPoint);
        return false;
    }
    case QEvent::MouseMove:
        // Moves count only while the left button is still held after a handle press.
        if (m_pressPoint && (mouse->buttons() & Qt::LeftButton)) {
            m_click.dragged(windowPoint);
            if (m_drag.dragged(windowPoint)) {
                // The pick is taken at the press point before resetRecognizers clears it, so the
                // dragged item is the one whose handle was pressed.
                const std::optional<StorageItemPick> pick = pickAtPress();
                resetRecognizers();
                if (pick)
                    handleDragStart(*pick, mouse);
            }
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_pressPoint && mouse->button() == Qt::LeftButton) {
            // The drag's release only settles its state; the click's result decides what happens.
            m_drag.released();
            const bool clicked = m_click.released();
            const std::optional<StorageItemPick> pick = pickAtPress();
            const std::optional<ItemType> item = pick ? pick->storageItem.item() : std::nullopt;
            resetRecognizers();
            if (clicked && item)
                performHandleClick(*item, mouse->modifiers());
        }
        return false;
    default:
        return false;
    }
}

bool OutlineEditorHandleGestures::performHandleClick(const ItemType& item, Qt::KeyboardModifiers modifiers)
{
    OutlineEditor* editor = m_editor ? m_editor() : nullptr;
    if (!editor)
        return false;
    // With Alt, clicking the focused item's handle focuses out and any other handle focuses in on
    // that item.
    if (modifiers & Qt::AltModifier) {
        if (editor->focusedItem() == item)
            editor->performCommand(QStringLiteral("outline-editor:focus-out"));
        else
            editor->performCommand(QStringLiteral("outline-editor:focus-in"),
                                   QVariantMap{{QStringLiteral("item"), QVariant::fromValue(item)}});
    } else {
        // allowFoldAncestor is false, so the fold is asked for the clicked item itself.
        editor->performCommand(QStringLiteral("outline-editor:fold"),
                               QVariantMap{{QStringLiteral("item"), QVariant::fromValue(item)},
                                           {QStringLiteral("allowFoldAncestor"), false}});
    }
    // True means only that an editor was there to take the command.
    return true;
}

void OutlineEditorHandleGestures::handleDragStart(const StorageItemPick& pick, QMouseEvent* event)
{
    const std::optional<ItemType> item = pick.storageItem.item();
    if (!item)
        return;
    // The signal is sent before the drag starter runs.
    emit handleDragStarted(*item);
    if (m_dragStarter)
        m_dragStarter(pick, event);
}
