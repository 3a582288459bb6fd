// Scripting over D-Bus: the service org.quillet.Quillet exports /org/quillet/Quillet with the
// standard object manager (org.freedesktop.DBus.ObjectManager), and one object per open
// document at /org/quillet/Quillet/document/N (documentscriptingobject.h). N counts up from 1
// and is never reused within a process.
//
// The window code keeps the objects in step with the windows, over two calls:
//   - registerDocument(document, editor) when a document's first window opens: `editor`
//     answers the editor scripts address (its front window's), or null. Calling it again for a
//     registered document answers the same path.
//   - unregisterDocument(document) when its last window closes. A document that closes or is
//     destroyed is dropped by itself too.
// The session bus admits only connections of the same user, so only the user's own programs
// reach the documents.
#pragma once

#include "documents/documentscriptingobject.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// a{sa{sv}}: interface name → its properties; a{oa{sa{sv}}}: object path → its interfaces.
using DBusInterfaceProperties = QMap<QString, QVariantMap>;
using DBusManagedObjects = QMap<QDBusObjectPath, DBusInterfaceProperties>;

class ScriptingService : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.quillet.Quillet");
    static inline const QString rootPath = QStringLiteral("/org/quillet/Quillet");

    explicit ScriptingService(const QDBusConnection& connection, QObject* parent = nullptr);
    ~ScriptingService() override;

    // Exports the root object and takes the service name; answers why it could not.
    std::optional<QString> start();
    bool isStarted() const { return m_started; }

    // The service of the application, on the session bus, made and started on first use. When
    // there is no session bus, or another process holds the name, it says so once in the log
    // and registers documents without exporting them.
    static ScriptingService& session();

    // Answers the document's object path.
    QString registerDocument(OutlineDocument* document, DocumentEditorLookup editor);
    void unregisterDocument(OutlineDocument* document);
    QString pathOf(const OutlineDocument* document) const; // empty when not registered

    // The object manager's answer: each document's path with its interface's properties
    // (TextContents is left out: it is the whole document; read it with Get).
    DBusManagedObjects managedObjects() const;

signals:
    void interfacesAdded(const QDBusObjectPath& path, const DBusInterfaceProperties& interfaces);
    void interfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces);

private:
    struct Entry {
        const OutlineDocument* document; // the key, still valid while the document is destroyed
        QString path;
        std::unique_ptr<DocumentScriptingObject> object;
        QMetaObject::Connection closed;
        QMetaObject::Connection destroyed;
    };
    static DBusInterfaceProperties interfacesOf(const DocumentScriptingObject& object);
    void remove(std::vector<Entry>::iterator entry);

    QDBusConnection m_connection;
    QObject m_root;
    bool m_started = false;
    quint64 m_nextNumber = 1;
    std::vector<Entry> m_entries;
};

// org.freedesktop.DBus.ObjectManager on the root object.
class ObjectManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")
public:
    ObjectManagerAdaptor(QObject* root, ScriptingService* service);

public slots:
    DBusManagedObjects GetManagedObjects() const;

signals:
    void InterfacesAdded(const QDBusObjectPath& object_path, const DBusInterfaceProperties& interfaces_and_properties);
    void InterfacesRemoved(const QDBusObjectPath& object_path, const QStringList& interfaces);

private:
    ScriptingService* m_service;
};
