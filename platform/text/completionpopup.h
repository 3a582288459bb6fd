// The popup list of completions shown under the caret; choosing one calls `chosen`.
#pragma once

#include <QListWidget>
#include <functional>

class CompletionPopup : public QListWidget {
    Q_OBJECT
public:
    explicit CompletionPopup(QWidget* owner);

    void showChoices(const QStringList& words, int selected, const QPoint& globalPosition,
                     std::function<void(const QString&)> chosen);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();
    QWidget* m_owner;
    std::function<void(const QString&)> m_chosen;
};
