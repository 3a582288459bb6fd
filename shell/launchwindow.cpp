/*
 * Builds a placeholder main window with the shared main menu and a centred notice. It emits
 * firstShown exactly once, on the event-loop turn after its first show event.
 */
#include "shell/launchwindow.h"

#include "shell/mainmenu.h"

#include <QLabel>
#include <QTimer>

LaunchWindow::LaunchWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("LaunchWindow"));
    setWindowTitle(QStringLiteral("Quillet"));
    // The menu is installed only once a shared MainMenu has been set; before that the window has
    // no menus.
    if (MainMenu* menu = MainMenu::shared())
        menu->install(this);
    auto* label = new QLabel(tr("<h2>Quillet</h2><p>Opening and editing outline documents is not available in "
                                "this build yet.</p><p>Preferences are in the Edit menu.</p>"));
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    setCentralWidget(label);
    resize(640, 420);
}

void LaunchWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown keeps later shows, after a hide or a minimise, from emitting firstShown again.
    if (!m_shown) {
        m_shown = true;
        // Queued so the window has been laid out and painted once.
        QTimer::singleShot(0, this, &LaunchWindow::firstShown);
    }
}
