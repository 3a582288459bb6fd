// The user defaults: one store of typed values over QSettings, with registered defaults held
// in memory (never written) and a change signal per key. Scripts reach it as the preferences
// store ("getPreference", "storePreference").
#pragma once

#include "vetch/exportedobject.h"

#include <QObject>
#include <QSettings>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class UserDefaults : public QObject, public ExportedObject {
    Q_OBJECT
public:
    explicit UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The application's store: a JSON settings file in the XDG config folder.
    static UserDefaults& standard();

    void registerDefaults(const std::vector<std::pair<QString, QVariant>>& defaults);

    // The user's value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;
    bool hasUserValue(const QString& key) const;
    bool boolForKey(const QString& key) const;
    int integerForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QUrl urlForKey(const QString& key) const;

    // Stores a value; an invalid QVariant removes the user's value. Returns false (and stores
    // nothing) for a value the settings file cannot keep.
    bool setObject(const QVariant& value, const QString& key);
    void removeObject(const QString& key);
    void setBool(bool value, const QString& key) { setObject(value, key); }
    void setInteger(int value, const QString& key) { setObject(value, key); }
    void setURL(const QUrl& value, const QString& key) { setObject(value, key); }

    // Calls `fn` after every change of `key` while `context` lives.
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> fn);

    void sync();
    QString fileName() const;

signals:
    void changed(const QString& key);

protected:
    const ExportTable& exportTable() const override;

private:
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

// The one accessor of the application's user defaults.
UserDefaults& userDefaults();
