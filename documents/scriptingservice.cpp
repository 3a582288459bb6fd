/*
 * Keeps one entry per registered outline document, holding its object path, its scripting object
 * and the two connections that drop it when the document closes or is destroyed. Adding or
 * removing an entry emits interfacesAdded or interfacesRemoved, which the object-manager adaptor
 * on the root object relays, and GetManagedObjects reads the same entries. Objects reach the bus
 * only after start succeeds, and start exports any entries registered before it, so registering
 * may come before or after start. The destructor removes every entry and then, if started, gives
 * up the root path and the name.
 */
#include "documents/scriptingservice.h"

#include "documents/outlinedocument.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcScripting)

ScriptingService::ScriptingService(const QDBusConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // The adaptor's signals are relayed by their parameters' type names: each must be known.
    qRegisterMetaType<QDBusObjectPath>("QDBusObjectPath");
    qRegisterMetaType<DBusInterfaceProperties>("DBusInterfaceProperties");
    qRegisterMetaType<DBusManagedObjects>("DBusManagedObjects");
    qDBusRegisterMetaType<DBusInterfaceProperties>();
    qDBusRegisterMetaType<DBusManagedObjects>();
    // The adaptor is a child of m_root, so exporting m_root with ExportAdaptors publishes the
    // object-manager interface, fed by this service.
    new ObjectManagerAdaptor(&m_root, this);
}

ScriptingService::~ScriptingService()
{
    // remove erases the front entry, so begin stays valid; each removal unregisters its path and
    // emits interfacesRemoved while the connection is still held.
    while (!m_entries.empty())
        remove(m_entries.begin());
    if (m_started) {
        m_connection.unregisterObject(rootPath);
        m_connection.unregisterService(serviceName);
    }
}

std::optional<QString> ScriptingService::start()
{
    // A second start answers no error and changes nothing.
    if (m_started)
        return std::nullopt;
    if (!m_connection.isConnected())
        return QStringLiteral("no D-Bus session bus: %1").arg(m_connection.lastError().message());
    if (!m_connection.registerObject(rootPath, &m_root, QDBusConnection::ExportAdaptors))
        return QStringLiteral("the object %1 could not be exported").arg(rootPath);
    if (!m_connection.registerService(serviceName)) {
        // Undoing the export leaves m_started false, so a later start can try again from the
        // beginning.
        m_connection.unregisterObject(rootPath);
        return QStringLiteral("the name %1 could not be taken: %2").arg(serviceName, m_connection.lastError().message());
    }
    m_started = true;
    // Entries registered before start are exported here; a failing registerObject for one entry is
    // not reported.
    for (const Entry& entry : m_entries)
        m_connection.registerObject(entry.path, entry.object.get(),
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    return std::nullopt;
}

ScriptingService& ScriptingService::session()
{
    // The static is initialised once, so the service is made and started once and a failure is
    // logged once; its parent qApp deletes it.
    static ScriptingService* service = [] {
        auto* made = new ScriptingService(QDBusConnection::sessionBus(), qApp);
        if (const std::optional<QString> error = made->start())
            qCWarning(lcScripting).noquote() << "scripting is off:" << *error;
        return made;
    }();
    return *service;
}

QString ScriptingService::registerDocument(OutlineDocument* document, DocumentEditorLookup editor)
{
    // A registered document keeps its path and its first editor lookup; the new `editor` is
    // dropped.
    if (const QString known = pathOf(document); !known.isEmpty())
        return known;
    // The post-increment numbers the first document 1 and the second 2, and a removed entry's
    // number is not given out again.
    Entry entry{document, rootPath + QStringLiteral("/document/") + QString::number(m_nextNumber++),
                std::make_unique<DocumentScriptingObject>(document, std::move(editor)), {}, {}};
    // The lambdas hold the document pointer only as a key: unregisterDocument compares it and
    // never dereferences it.
    entry.closed = connect(document, &platform::Document::closed, this, [this, document] { unregisterDocument(document); });
    entry.destroyed = connect(document, &QObject::destroyed, this, [this, document] { unregisterDocument(document); });
    if (m_started)
        m_connection.registerObject(entry.path, entry.object.get(),
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    // Path and properties are read before push_back moves the entry away.
    const QString path = entry.path;
    const DBusInterfaceProperties interfaces = interfacesOf(*entry.object);
    m_entries.push_back(std::move(entry));
    emit interfacesAdded(QDBusObjectPath(path), interfaces);
    return path;
}

void ScriptingService::unregisterDocument(OutlineDocument* document)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [document](const Entry& entry) { return entry.document == document; });
    if (found != m_entries.end())
        remove(found);
}

void ScriptingService::remove(std::vector<Entry>::iterator entry)
{
    disconnect(entry->closed);
    disconnect(entry->destroyed);
    if (m_started)
        m_connection.unregisterObject(entry->path);
    // The path is copied because erase destroys the entry and its scripting object.
    const QString path = entry->path;
    m_entries.erase(entry);
    // Only the document interface is named, the single interface interfacesOf announces.
    emit interfacesRemoved(QDBusObjectPath(path), {DocumentScriptingObject::interfaceName});
}

QString ScriptingService::pathOf(const OutlineDocument* document) const
{
    for (const Entry& entry : m_entries)
        if (entry.document == document)
            return entry.path;
    return {};
}

DBusInterfaceProperties ScriptingService::interfacesOf(const DocumentScriptingObject& object)
{
    return {{DocumentScriptingObject::interfaceName,
             {{QStringLiteral("DisplayName"), object.displayName()}, {QStringLiteral("FilePath"), object.filePath()}}}};
}

DBusManagedObjects ScriptingService::managedObjects() const
{
    DBusManagedObjects objects;
    // Built fresh on each call from the entries, so it matches the added and removed signals sent
    // so far.
    for (const Entry& entry : m_entries)
        objects.insert(QDBusObjectPath(entry.path), interfacesOf(*entry.object));
    return objects;
}

ObjectManagerAdaptor::ObjectManagerAdaptor(QObject* root, ScriptingService* service)
    : QDBusAbstractAdaptor(root)
    , m_service(service)
{
    connect(service, &ScriptingService::interfacesAdded, this, &ObjectManagerAdaptor::InterfacesAdded);
    connect(service, &ScriptingService::interfacesRemoved, this, &ObjectManagerAdaptor::InterfacesRemoved);
}

DBusManagedObjects ObjectManagerAdaptor::GetManagedObjects() const
{
    return m_service->managedObjects();
}
