#include "platform/documents/atomicsave.h"

#include "platform/documents/extendedattributes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString resolvedSavePath(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // A chain of links is followed link by link, so that a link to a file not made yet resolves too.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = QDir::cleanPath(QDir(info.absolutePath()).absoluteFilePath(target));
    }
    return current;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data)
{
    return writeFileAtomically(path, [&](QIODevice& file) -> std::optional<QString> {
        if (file.write(data) != data.size())
            return file.errorString();
        return std::nullopt;
    });
}

std::optional<QString> writeFileAtomically(const QString& path, const std::function<std::optional<QString>(QIODevice&)>& write)
{
    const QString target = resolvedSavePath(path);
    const QFileInfo original(target);
    QSaveFile file(target);
    // The folder must allow a new file beside the original; no fallback that writes in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString());
    if (original.exists()) {
        file.setPermissions(original.permissions());
        copyExtendedAttributes(target, file.handle());
    }
    if (const std::optional<QString> failed = write(file)) {
        file.cancelWriting();
        return QStringLiteral("“%1” could not be written: %2").arg(path, *failed);
    }
    if (!file.commit())
        return QStringLiteral("“%1” could not be saved: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace platform
