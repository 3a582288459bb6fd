// The preferences window, the hand-over of the user defaults to the scripts, and the
// scripts-folder panel.
#pragma once

#include "vetch/scriptvalue.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class PreferencesWindowController : public QObject {
    Q_OBJECT
public:
    explicit PreferencesWindowController(QObject* parent = nullptr);
    ~PreferencesWindowController() override;

    // Made on first use from the "Preferences" storyboard; never released.
    static PreferencesWindowController& sharedController();
    static void showPreferences();

    // The names of the script's preferences object (a member of "Vetch") and of the member the
    // store is handed over in. The contract tests check each on the live exports.
    struct ScriptMember {
        static inline const QString preferences = QStringLiteral("preferences");
        static inline const QString nativePreferences = QStringLiteral("nativePreferences");
    };

    // Registers the defaults and hands `userDefaults` to the scripts as "nativePreferences".
    // Runs once at launch, after the shared script context exists.
    static void setupPreferencesStore();
    static ScriptValue jsVetchPreferences();

    QWidget* window();
    void showWindow();

    // The message and prompt of the scripts-folder panel.
    static QString scriptFolderPanelPrompt();
    static QString scriptFolderPanelMessage();

public slots:
    void openScriptsFolder(QObject* sender);

private:
    QPointer<QWidget> m_window;
};
