#include "shell/configurationoutlinescontroller.h"

#include "platform/documents/atomicsave.h"
#include "services/debouncer.h"
#include "services/folders.h"
#include "services/mainthread.h"
#include "services/pathmonitor.h"
#include "vetch/resources.h"
#include "vetch/utf8text.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>


namespace {

Q_LOGGING_CATEGORY(lcConfiguration, "quillet.configuration")

// Canonically equivalent texts are the same text.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

// Something at the path, a dangling symbolic link included.
bool somethingAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

struct FileRead {
    bool readable = false;
    QByteArray bytes;
};

FileRead readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    FileRead read{true, file.readAll()};
    read.readable = file.error() == QFileDevice::NoError;
    return read;
}

void warnNotUtf8(const QString& path, qsizetype offset, const char* consequence)
{
    qCWarning(lcConfiguration).noquote() << QStringLiteral("%1 is not UTF-8 text (byte %2 starts no UTF-8 character): %3")
                                                .arg(QDir::toNativeSeparators(path))
                                                .arg(offset)
                                                .arg(QLatin1String(consequence));
}

QList<QPointer<ConfigurationOutlineMirror>>& mirrorList()
{
    static QList<QPointer<ConfigurationOutlineMirror>> list;
    return list;
}

} // namespace

ConfigurationOutlineMirror::ConfigurationOutlineMirror(const QString& filePath, Outline outline, const QString& defaultPath,
                                                       QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_outline(std::move(outline))
{
    if (!defaultPath.isEmpty() && !somethingAt(m_filePath)) {
        const FileRead resource = readFile(defaultPath);
        if (!resource.readable)
            qCWarning(lcConfiguration) << "The default" << defaultPath << "could not be read";
        else if (const auto error = platform::writeFileAtomically(m_filePath, resource.bytes))
            qCWarning(lcConfiguration).noquote() << QStringLiteral("The default %1 could not be copied: %2").arg(m_filePath, *error);
    }

    m_subscription = m_outline.onDidChange([this] { save(); });
    m_reloadDebouncer = std::make_unique<Debouncer>(ReloadDelay, [this] { reload(); });
    m_queue = PathMonitorQueue::create();
    // The folder's watch sees the file made again after a delete or a move, which the file's own
    // watch cannot: each of its events leads to a reload, which watches the new file.
    m_folderMonitor = std::make_unique<PathMonitor>(QUrl::fromLocalFile(QFileInfo(m_filePath).absolutePath()), m_queue,
                                                    [this] { postToMainThread(this, [this] { m_reloadDebouncer->call(); }); });
    m_folderMonitor->startMonitoring(PathEvent::Write);
    reload();
}

ConfigurationOutlineMirror::~ConfigurationOutlineMirror()
{
    // The monitors first: once they are gone no callback runs, and what they posted is dropped
    // with this object.
    m_fileMonitor.reset();
    m_folderMonitor.reset();
    m_reloadDebouncer.reset();
    m_subscription.dispose();
}

bool ConfigurationOutlineMirror::isWatchingFile() const
{
    return m_fileMonitor && m_fileMonitor->isWatching(m_filePath);
}

void ConfigurationOutlineMirror::watchFile()
{
    m_fileMonitor.reset();
    m_fileMonitor = std::make_unique<PathMonitor>(QUrl::fromLocalFile(m_filePath), m_queue,
                                                  [this] { postToMainThread(this, [this] { m_reloadDebouncer->call(); }); });
    m_fileMonitor->startMonitoring();
}

void ConfigurationOutlineMirror::reload()
{
    // A file made again since the last look (the file's watch gave up after its delete, or
    // followed the old file away) is watched from now on.
    if (!isWatchingFile() && (!m_fileMonitor || QFileInfo::exists(m_filePath)))
        watchFile();

    const FileRead file = readFile(m_filePath);
    if (file.readable) {
        if (const qsizetype bad = invalidUtf8Offset(file.bytes); bad >= 0) {
            warnNotUtf8(m_filePath, bad, "it was not read");
        } else {
            const QString text = QString::fromUtf8(file.bytes);
            m_lastReadText = text;
            const std::optional<QString> current = m_outline.serialize();
            // Replacing runs save(), which then finds the outline equal to the text just read.
            if (current && !sameText(*current, text))
                m_outline.replaceContentsWithSerialization(text);
        }
    }
    emit didReload();
}

void ConfigurationOutlineMirror::save()
{
    const std::optional<QString> text = m_outline.serialize();
    if (!text || sameText(*text, m_lastReadText))
        return;
    const QByteArray bytes = text->toUtf8();
    const FileRead file = readFile(m_filePath);
    if (file.readable) {
        if (const qsizetype bad = invalidUtf8Offset(file.bytes); bad >= 0) {
            warnNotUtf8(m_filePath, bad, "the change was not written over it");
            return;
        }
        if (file.bytes == bytes) {
            m_lastReadText = *text;
            return;
        }
    }
    if (const auto error = platform::writeFileAtomically(m_filePath, bytes)) {
        qCWarning(lcConfiguration).noquote() << QStringLiteral("%1 could not be written: %2").arg(m_filePath, *error);
        return;
    }
    // The file holds this text now: the reload our own write leads to finds nothing new, and a
    // later change back to the text read before is written too.
    m_lastReadText = *text;
}

const QList<ConfigurationOutlinesController::Export>& ConfigurationOutlinesController::exports()
{
    static const QList<Export> list{
        {QStringLiteral("searchesConfigurationOutline"), QStringLiteral("searches.quillet")},
        {QStringLiteral("tagsConfigurationOutline"), QStringLiteral("tags.quillet")},
    };
    return list;
}

void ConfigurationOutlinesController::initConfigurationOutlines()
{
    VetchScriptContext* context = VetchOutline::sharedContext();
    for (const Export& entry : exports())
        initConfigurationOutline(entry.fileName, context->jsExport(entry.name));
}

void ConfigurationOutlinesController::initConfigurationOutline(const QString& fileName, const ScriptValue& jsOutline)
{
    const FolderLookup folder = urlForApplicationsConfigurationsDirectory(CreateFolder::Yes);
    if (!folder.ok()) {
        qCWarning(lcConfiguration).noquote() << QStringLiteral("%1 is not kept: %2").arg(fileName, folder.error);
        return;
    }
    const QFileInfo name(fileName);
    const QString resource = resourcePath(name.completeBaseName(), name.suffix());
    mirrorList().append(new ConfigurationOutlineMirror(QDir(folder.path).filePath(fileName), Outline(jsOutline), resource,
                                                       QCoreApplication::instance()));
}

QList<ConfigurationOutlineMirror*> ConfigurationOutlinesController::configurationOutlineMirrors()
{
    QList<ConfigurationOutlineMirror*> mirrors;
    for (const auto& mirror : mirrorList())
        if (mirror)
            mirrors.append(mirror.data());
    return mirrors;
}
