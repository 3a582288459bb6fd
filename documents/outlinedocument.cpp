/*
 * Binds the platform document layer to a script outline. Reads and writes pass through the
 * outline's UTF-8 serializer, and file reads and writes also carry two extended attributes. Change
 * counts travel both ways between the layer and the outline, and two flags stop the echo. A path
 * monitor, renewed on every path change, posts outside changes to the main thread. There a
 * debouncer and a recheck timer wait for the file to go quiet before reverting, and after a revert
 * a timer reads ahead in short turns.
 */
#include "documents/outlinedocument.h"

#include "outlineeditor/outlineeditorholdertype.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/documents/extendedattributes.h"
#include "platform/documents/windowcontroller.h"
#include "quillet_config.h"
#include "services/defaultskeys.h"
#include "services/mainthread.h"
#include "services/pathmonitor.h"
#include "services/userdefaults.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

using platform::DocumentChange;

namespace {

// The attribute names live in the "user." namespace, followed by the build's identifier prefix.
const QString attributePrefix = QStringLiteral("user." QUILLET_ID_PREFIX);

QVariantMap typeOption(const QString& type)
{
    return {{QStringLiteral("type"), type}};
}

// The layer's change types and the outline's mirror each other one to one.
DocumentChangeType toOutlineChangeType(DocumentChange change)
{
    switch (change) {
    case DocumentChange::Done: return DocumentChangeType::Done;
    case DocumentChange::Undone: return DocumentChangeType::Undone;
    case DocumentChange::Redone: return DocumentChangeType::Redone;
    case DocumentChange::Cleared: return DocumentChangeType::Cleared;
    case DocumentChange::ReadOtherContents: return DocumentChangeType::ReadOtherContents;
    case DocumentChange::Autosaved: return DocumentChangeType::Autosaved;
    case DocumentChange::Discardable: return DocumentChangeType::Discardable;
    }
    // Reached only for a value outside the listed enumerators, which is mapped to Done.
    return DocumentChangeType::Done;
}

DocumentChange toDocumentChange(DocumentChangeType type)
{
    switch (type) {
    case DocumentChangeType::Done: return DocumentChange::Done;
    case DocumentChangeType::Undone: return DocumentChange::Undone;
    case DocumentChangeType::Redone: return DocumentChange::Redone;
    case DocumentChangeType::Cleared: return DocumentChange::Cleared;
    case DocumentChangeType::ReadOtherContents: return DocumentChange::ReadOtherContents;
    case DocumentChangeType::Autosaved: return DocumentChange::Autosaved;
    case DocumentChangeType::Discardable: return DocumentChange::Discardable;
    }
    return DocumentChange::Done;
}

// UTF-8 text of an attribute; none when missing or not UTF-8.
std::optional<QString> utf8Attribute(const QString& path, const QString& name)
{
    // A missing attribute and one whose bytes are not valid UTF-8 are treated alike, so
    // readFromFile skips either.
    const std::optional<QByteArray> bytes = platform::readExtendedAttribute(path, name);
    if (!bytes || !QUtf8StringView(*bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

} // namespace

// VetchOutline::sharedContext() is dereferenced here, so the shared context must exist before any
// document is made.
OutlineDocument::OutlineDocument(const QString& outlineRuntimeType, QObject* parent)
    : platform::Document(parent)
    , m_outlineRuntimeType(outlineRuntimeType)
    , m_outline(Vetch::makeOutline(*VetchOutline::sharedContext(), outlineRuntimeType))
{
    // The debouncer's delay is given in seconds: 500 / 1000.0 is the same 0.5 s as the recheck
    // timer.
    m_presentedItemDidChangeDebouncer = std::make_unique<Debouncer>(quietMilliseconds / 1000.0,
                                                                    [this] { manualRefreshDocumentFromDisk(); });
    m_recheckTimer.setSingleShot(true);
    m_recheckTimer.setInterval(quietMilliseconds);
    connect(&m_recheckTimer, &QTimer::timeout, this, &OutlineDocument::manualRefreshDocumentFromDisk);
    // No interval is set here: readAheadWhenIdle gives the first delay, and readAheadTurn restarts
    // the timer with 0.
    m_readAheadTimer.setSingleShot(true);
    connect(&m_readAheadTimer, &QTimer::timeout, this, &OutlineDocument::readAheadTurn);
    // Count changes made on the outline side come back through outlineDidUpdateChangeCount. The
    // handle is disposed in the destructor, so the outline stops calling into this object.
    m_disposable = m_outline.observeChangeCount([this](ChangeKind kind) { outlineDidUpdateChangeCount(kind); });
    // Every new path, the first one after an open or save included, restarts the file monitor.
    connect(this, &platform::Document::filePathChanged, this, &OutlineDocument::watchFile);
}

// The order matters: first the monitor callbacks stop, then the outline observer, then any pending
// debounced refresh, all before the members go.
OutlineDocument::~OutlineDocument()
{
    m_monitor.reset(); // no callback after this
    m_disposable.dispose();
    m_presentedItemDidChangeDebouncer->cancel();
}

QString OutlineDocument::metadataAttributeName()
{
    return attributePrefix + QStringLiteral(".outline.metadata");
}

QString OutlineDocument::viewStateAttributeName(const QString& userName)
{
    return attributePrefix + QStringLiteral(".editor.defaultRestorableState.") + userName;
}

// Uses the password database entry for the real user id, and falls back to the USER environment
// variable when there is none. Each login therefore gets its own view state attribute.
QString OutlineDocument::loginName()
{
    if (const passwd* entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

std::optional<QString> OutlineDocument::readFromData(const QByteArray& data, const QString& type)
{
    return m_outline.replaceContentsWithUtf8(data, typeOption(type));
}

std::optional<QString> OutlineDocument::readFromDevice(QIODevice& file, const QString& type)
{
    return m_outline.replaceContentsWithUtf8(file, typeOption(type));
}

std::optional<QString> OutlineDocument::writeToDevice(QIODevice& file, const QString&)
{
    // The script's text as UTF-8, piece by piece: a large document is never held whole as one
    // string, nor in a second encoding, while it is saved.
    return m_outline.writeSerialization(file);
}

std::optional<QByteArray> OutlineDocument::dataOfType(const QString& type, QString* error)
{
    VetchScriptContext& context = *VetchOutline::sharedContext();
    // The whole outline is serialized by one call into the script, with the requested type as
    // option. A thrown error is reported to the context, and a non-string value also counts as a
    // failure.
    const ScriptResult result = m_outline.jsOutline().tryInvoke(Outline::ScriptMember::serialize, {context.fromVariant(typeOption(type))});
    if (result.error || !result.value.isString()) {
        if (result.error)
            context.reportError(*result.error);
        *error = QStringLiteral("the outline could not be written as text");
        return std::nullopt;
    }
    // The script's string is converted to UTF-8 in memory, unlike writeToDevice, which streams.
    return result.value.toString().toUtf8();
}

std::optional<QString> OutlineDocument::readFromFile(const QString& path, const QString& type)
{
    // The layer reads the text first; an error there returns before either attribute is touched.
    if (std::optional<QString> error = platform::Document::readFromFile(path, type))
        return error;
    if (m_isReverting)
        return std::nullopt; // a revert keeps the metadata and view state the document has
    if (const std::optional<QString> metadata = utf8Attribute(path, metadataAttributeName())) {
        m_outline.setMetadataText(*metadata);
        // Clearing after the metadata is set leaves the just-read document marked unedited.
        updateChangeCount(DocumentChange::Cleared);
    }
    if (const std::optional<QString> state = utf8Attribute(path, viewStateAttributeName())) {
        // The state is kept for windows made later, and applied at once to the editor of the
        // sheet's window when one is open.
        m_editorDefaultRestorableState = state;
        if (const std::shared_ptr<OutlineEditorType> editor = editorForSheet())
            editor->setSerializedRestorableState(*state);
    }
    return std::nullopt;
}

std::optional<QString> OutlineDocument::writeToFile(const QString& path, const QString& type)
{
    // The attributes are written only after the text was saved without error.
    if (std::optional<QString> error = platform::Document::writeToFile(path, type))
        return error;
    // A file system that refuses attributes still saves the text: their results are ignored.
    platform::writeExtendedAttribute(path, metadataAttributeName(), m_outline.metadataText().toUtf8());
    // Without an editor the file keeps whatever view state attribute it had; the metadata is
    // written on every save.
    if (const std::shared_ptr<OutlineEditorType> editor = editorForSheet())
        platform::writeExtendedAttribute(path, viewStateAttributeName(), editor->serializedRestorableState().toUtf8());
    return std::nullopt;
}

std::optional<QString> OutlineDocument::initializeUntitled(const QString& type)
{
    platform::Document::initializeUntitled(type);
    // The base initialisation has already run in either case; the welcome text is only added on
    // top.
    if (!userDefaults().boolForKey(DefaultsKeys::ShowWelcomeText))
        return std::nullopt;
    const QString welcome = resourcePath(QStringLiteral("Welcome"), QStringLiteral("txt"));
    if (welcome.isEmpty())
        return std::nullopt;
    // This calls the layer's readFromFile, not this class's override, so the resource's attributes
    // are never read. Its error becomes the untitled document's error.
    return platform::Document::readFromFile(welcome, type);
}

std::optional<QString> OutlineDocument::revertToContentsOfFile(const QString& path, const QString& type)
{
    // While the flag is set, readFromFile, reached through the layer's revert, keeps the current
    // metadata and view state.
    m_isReverting = true;
    std::optional<QString> error = platform::Document::revertToContentsOfFile(path, type);
    m_isReverting = false;
    if (!error)
        readAheadWhenIdle(readAheadDelayMilliseconds);
    return error;
}

void OutlineDocument::readAheadWhenIdle(int delayMs)
{
    m_readAheadTimer.start(delayMs);
}

void OutlineDocument::readAheadTurn()
{
    // A true answer means items remain. The zero-delay restart puts the next turn behind the
    // events already queued, so keystrokes are handled between turns.
    if (Vetch::readAheadItemPaths(*VetchOutline::sharedContext(), m_outline, 8))
        m_readAheadTimer.start(0);
}

void OutlineDocument::updateChangeCount(DocumentChange change)
{
    // The layer's count is updated first in every case; the flags only decide whether the change
    // is passed on.
    platform::Document::updateChangeCount(change);
    if (m_isUpdatingChangeCountFromOutline)
        return;
    // Example: the layer reports Done and the flag is set. The outline's count then moves, and its
    // observer calls outlineDidUpdateChangeCount, which returns at once because of the flag. A
    // change with no outline kind is not passed on.
    if (const std::optional<ChangeKind> kind = ChangeKind::fromDocumentChangeType(toOutlineChangeType(change))) {
        m_isUpdatingChangeCountFromDocument = true;
        m_outline.updateChangeCount(*kind);
        m_isUpdatingChangeCountFromDocument = false;
    }
}

void OutlineDocument::outlineDidUpdateChangeCount(ChangeKind kind)
{
    if (m_isUpdatingChangeCountFromDocument)
        return;
    // The reverse path: updateChangeCount sees this flag after updating the layer and does not
    // send the change back to the outline.
    m_isUpdatingChangeCountFromOutline = true;
    updateChangeCount(toDocumentChange(kind.toDocumentChangeType()));
    m_isUpdatingChangeCountFromOutline = false;
}

void OutlineDocument::close()
{
    // The monitor, timers and debouncer stop before the layer closes, so no reload or read-ahead
    // runs against a closed document.
    m_monitor.reset();
    m_recheckTimer.stop();
    m_readAheadTimer.stop();
    m_presentedItemDidChangeDebouncer->cancel();
    platform::Document::close();
    // The shared script context is cleaned up only after the document has closed.
    Vetch::cleanUp(*VetchOutline::sharedContext());
}

std::shared_ptr<OutlineEditorType> OutlineDocument::editorForSheet() const
{
    // A window controller that holds no outline editor gives no editor.
    auto* holder = dynamic_cast<OutlineEditorHolderType*>(windowControllerForSheet());
    return holder ? holder->outlineEditor() : nullptr;
}

void OutlineDocument::watchFile()
{
    // Dropping the old monitor first leaves at most one watching. An untitled or closed document
    // keeps none.
    m_monitor.reset();
    if (filePath().isEmpty() || isClosed())
        return;
    m_monitor = std::make_unique<PathMonitor>(QUrl::fromLocalFile(filePath()), PathMonitorQueue::create(),
                                              [this] { postToMainThread(this, [this] { presentedItemDidChange(); }); });
    m_monitor->startMonitoring();
}

void OutlineDocument::presentedItemDidChange()
{
    // A file moved away while open is followed to its new place, and saved there from now on.
    if (m_monitor) {
        const QString watched = m_monitor->url().toLocalFile();
        // Example: the document's path no longer exists, but the monitor's different path does.
        // The path is switched, which restarts watching through filePathChanged, and no reload is
        // looked for.
        if (!watched.isEmpty() && watched != filePath() && !QFileInfo::exists(filePath()) && QFileInfo::exists(watched)) {
            setFilePath(watched);
            return;
        }
    }
    // Any other change goes through the debouncer, so a burst of notifications leads to one look
    // at the file.
    m_presentedItemDidChangeDebouncer->call();
}

void OutlineDocument::manualRefreshDocumentFromDisk()
{
    if (hasUnautosavedChanges() || filePath().isEmpty())
        return; // the file on disk never replaces edits that are not saved
    // Reached from both the debouncer and the recheck timer.
    revertIfChangedOnDisk(filePath());
}

void OutlineDocument::revertIfChangedOnDisk(const QString& path)
{
    // Stopping here means a direct look cancels one that was scheduled.
    m_recheckTimer.stop();
    const QDateTime ours = fileModificationDate();
    const QDateTime onDisk = modificationDateOnDisk(path);
    // Our own saves leave the two dates equal; an older or missing file is no newer text.
    if (!ours.isValid() || !onDisk.isValid() || onDisk <= ours)
        return;
    // Written less than the quiet time ago: the writer may not be done, look again then.
    if (onDisk.msecsTo(QDateTime::currentDateTime()) < quietMilliseconds) {
        // Example: a file written 200 ms ago is under the 500 ms quiet time. The timer fires 500
        // ms later, and the look runs again through manualRefreshDocumentFromDisk.
        m_recheckTimer.start();
        return;
    }
    // A successful revert here also schedules the read-ahead.
    if (std::optional<QString> error = revertToContentsOfFile(path, fileType().isEmpty() ? QString() : fileType()))
        presentError(*error); // the document's date stays, so autosave will not replace their file
}

QuilletDocument::QuilletDocument(QObject* parent) : OutlineDocument(runtimeType(), parent) {}

QString QuilletDocument::runtimeType()
{
    return QStringLiteral(QUILLET_ID_PREFIX ".text");
}
