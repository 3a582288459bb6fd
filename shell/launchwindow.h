// The window shown at launch while Quillet cannot open documents yet: it carries the main
// menu and says plainly what is missing.
#pragma once

#include <QMainWindow>

class LaunchWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit LaunchWindow(QWidget* parent = nullptr);

signals:
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
