/*
 * A parentless Qt::Popup list that never takes focus: showChoices fills it, keeps the callback and
 * shows it sized to its words, and choose hides it and passes the current item's text to the
 * callback. Keys that pick, cancel or move the selection are handled here; every other key closes
 * it and is sent on to the owner.
 */
#include "platform/text/completionpopup.h"

#include <QApplication>
#include <QKeyEvent>

CompletionPopup::CompletionPopup(QWidget* owner) : QListWidget(nullptr), m_owner(owner)
{
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this] { choose(); });
    connect(this, &QListWidget::itemClicked, this, [this] { choose(); });
}

void CompletionPopup::showChoices(const QStringList& words, int selected, const QPoint& globalPosition,
                                  std::function<void(const QString&)> chosen)
{
    clear();
    addItems(words);
    m_chosen = std::move(chosen);
    setCurrentRow(std::clamp(selected, 0, int(words.size()) - 1));
    const int rows = std::min<int>(int(words.size()), 10);
    // At least 160 wide, and tall enough for at most 10 rows; more rows scroll.
    resize(std::max(160, sizeHintForColumn(0) + 24), rows * sizeHintForRow(0) + 2 * frameWidth());
    move(globalPosition);
    show();
}

void CompletionPopup::choose()
{
    QListWidgetItem* item = currentItem();
    // Hidden before the callback, so the callback already sees the popup closed.
    hide();
    if (item && m_chosen)
        m_chosen(item->text());
}

void CompletionPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        choose();
        return;
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QListWidget::keyPressEvent(event);
        return;
    default:
        // Anything else goes back to the text and ends the completion.
        hide();
        if (m_owner)
            QApplication::sendEvent(m_owner, event);
    }
}
