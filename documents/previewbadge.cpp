/*
 * Adds a Preview button to a document window's menu bar in preview builds. Clicking it shows a
 * window-modal alert whose Feedback button opens the forum page for the application through an
 * opener the caller supplies. The alert's texts are built from the application name and looked up
 * as translations.
 */
#include "documents/previewbadge.h"

#include "quillet_config.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {
// Every alert text is translated in the PreviewReleaseAlert context; the badge's own label uses a
// separate context.
QString tr(const char* text, const char* comment)
{
    return QCoreApplication::translate("PreviewReleaseAlert", text, comment);
}
} // namespace

bool PreviewBadge::isPreview()
{
    // The match is case-sensitive: a version that contains "preview" in lower case is not a
    // preview.
    return QCoreApplication::applicationVersion().contains(QStringLiteral("Preview"));
}

QToolButton* PreviewBadge::addIfNeeded(QMainWindow* window)
{
    if (!userDefaults().boolForKey(DefaultsKeys::ShowPreviewBadge) || !isPreview())
        return nullptr;
    // The badge is a child of the menu bar, so it goes with the window.
    auto* badge = new QToolButton(window->menuBar());
    badge->setObjectName(QStringLiteral("PreviewBadge"));
    badge->setText(QCoreApplication::translate("PreviewTitlebarAccessory", "Preview"));
    badge->setAutoRaise(true);
    // The handler is tied to the window's lifetime and shows a fresh alert on each click.
    QObject::connect(badge, &QToolButton::clicked, window, [window] {
        showAlert(window, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    });
    window->menuBar()->setCornerWidget(badge, Qt::TopRightCorner);
    return badge;
}

QString PreviewBadge::message(const QString& processName)
{
    return tr(qPrintable(processName + QStringLiteral(" Preview Release")), "message");
}

QString PreviewBadge::informativeText(const QString& processName)
{
    return tr(qPrintable(QStringLiteral("Watch out! I'm still working on this version of ") + processName
                         + QStringLiteral(". Thanks for your Feedback!")),
              "informative text");
}

QUrl PreviewBadge::feedbackURL(const QString& forumBase, const QString& processName)
{
    // Example: forum base B and process name "Notes" give B followed by "c/notes/". StrictMode
    // makes a URL with disallowed characters invalid.
    return QUrl(forumBase + QStringLiteral("c/") + processName.toLower() + QStringLiteral("/"), QUrl::StrictMode);
}

void PreviewBadge::showAlert(QMainWindow* window, const std::function<void(const QUrl&)>& open)
{
    const QString name = QCoreApplication::applicationName();
    // The message serves as both the title and the main text; there are no standard buttons, and
    // OK and Feedback are added below.
    auto* alert = new QMessageBox(QMessageBox::Information, message(name), message(name), QMessageBox::NoButton, window);
    alert->setInformativeText(informativeText(name));
    alert->addButton(tr("OK", "button"), QMessageBox::AcceptRole);
    QPushButton* feedback = alert->addButton(tr("Feedback", "button"), QMessageBox::ActionRole);
    alert->setWindowModality(Qt::WindowModal); // a sheet on the window
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, feedback, open] {
        // Any dismissal other than Feedback, such as OK or Escape, does nothing.
        if (alert->clickedButton() != feedback)
            return;
        const QUrl url = feedbackURL(QStringLiteral(QUILLET_HELP_BASE "forums/"), QCoreApplication::applicationName());
        // An invalid URL, or one without a scheme, is not opened.
        if (url.isValid() && !url.scheme().isEmpty())
            open(url);
    });
    // open() returns at once; the result arrives through finished, and WA_DeleteOnClose frees the
    // alert afterwards.
    alert->open();
}
