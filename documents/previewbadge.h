// The badge of preview builds: a small "Preview" button at the right end of a document
// window's menu bar (our title bar), unless "ShowPreviewBadge" is off. Clicking it says that
// this version is a preview and offers the feedback page of the support forum.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QMainWindow;
class QToolButton;

class PreviewBadge {
public:
    // A build is a preview when its version (the application's) contains "Preview".
    static bool isPreview();
    // The badge, or none when the setting or the build wants none.
    static QToolButton* addIfNeeded(QMainWindow* window);
    // The alert's texts for process name P (translated in "PreviewReleaseAlert").
    static QString message(const QString& processName);
    static QString informativeText(const QString& processName);
    // The forum base, "c/", the process name in lower case, "/"; invalid when it does not parse.
    static QUrl feedbackURL(const QString& forumBase, const QString& processName);
    // Shows the alert on the window; "Feedback" opens the page through `open`.
    static void showAlert(QMainWindow* window, const std::function<void(const QUrl&)>& open);
};
