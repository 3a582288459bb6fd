// The contents of the preferences window: one control per preference, kept in step with the
// user defaults in both directions.
#pragma once

#include <QWidget>

class UserDefaults;
class QCheckBox;
class QVBoxLayout;

class PreferencesView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesView(UserDefaults& defaults, QWidget* parent = nullptr);

signals:
    void openScriptsFolderRequested();

private:
    QCheckBox* addCheckBox(QVBoxLayout* layout, const QString& key, const QString& title);
    UserDefaults& m_defaults;
};
