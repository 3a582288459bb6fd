// Find in a text view: a small find bar over the view's top edge, find next and previous
// (case-insensitive, wrapping around the end), "use selection for find", and the text being
// looked for, shared by every view of the application.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;
class TextView;

class TextFinder : public QObject {
    Q_OBJECT
public:
    // The actions a find menu item names in its data.
    enum Action { ShowFindInterface = 1, NextMatch = 2, PreviousMatch = 3, SetSearchString = 7 };

    explicit TextFinder(TextView* view);
    ~TextFinder() override;

    void performAction(int action);
    // Selects the next (or previous) match of the search text after (before) the selection,
    // wrapping around; false, with a beep, when the text holds none.
    bool findMatch(bool backwards);

    static QString searchString();
    static void setSearchString(const QString& text);

    QWidget* findBar() const { return m_bar; }

private:
    void showFindBar();
    TextView* m_view;
    QPointer<QWidget> m_bar;
    QLineEdit* m_field = nullptr;
};
