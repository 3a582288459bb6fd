/*
 * Fills the packaged templates for the .desktop entry and the MIME package, and writes them under
 * the user's generic data folder. When both files are written, it starts the desktop database
 * tools in the background so they pick the files up. install reads both resources first, so an
 * empty or unreadable one stops it before anything is written. execArgument quotes the executable
 * path for the entry's Exec line.
 */
#include "shell/desktopintegration.h"

#include "quillet_config.h"
#include "vetch/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace DesktopIntegration {

namespace {
QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    // The result of mkpath is not checked: a folder that could not be made shows up as a failed
    // open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    // A failed write makes commit fail, and the target is replaced only by a successful commit, so
    // an earlier file stays as it was.
    return file.commit();
}

QByteArray readResource(const QString& name, const QString& type)
{
    QFile file(resourcePath(name, type));
    // An unreadable resource yields an empty array, which install treats as missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The path as one argument of an Exec line. Inside double quotes a backslash escapes " ` $ and
// itself; the value's own escapes are undone before that, so each of those backslashes is
// written twice. A "%" would start a field code.
QString execArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
            // For example, /a$b is written as "/a\\$b". Undoing the value's escapes gives "/a\$b",
            // and the quoting rule then gives /a$b.
            quoted += QStringLiteral("\\\\") + c;
            break;
        case '\\':
            // A single backslash in the path is written as four: two after the value's unescaping,
            // then one after the quoting.
            quoted += QStringLiteral("\\\\\\\\");
            break;
        case '%':
            // A doubled percent sign stands for a literal one.
            quoted += QStringLiteral("%%");
            break;
        case '\n':
            // Control characters become the value's own escape sequences, which the entry's reader
            // turns back into the characters.
            quoted += QStringLiteral("\\n");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        default:
            quoted += c;
        }
    }
    return quoted + QLatin1Char('"');
}

void refresh(const QString& tool, const QString& folder)
{
    // Tests install into scratch folders that are gone before a background refresh would end.
    if (qEnvironmentVariableIsSet("QUILLET_NO_DESKTOP_REFRESH"))
        return;
    // A tool that is not found is skipped silently. The process is detached, so install neither
    // waits for it nor sees its result.
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty())
        QProcess::startDetached(program, {folder});
}
} // namespace

QString desktopEntryPath()
{
    return dataHome() + QStringLiteral("/applications/" QUILLET_ID_PREFIX ".Quillet.desktop");
}

QString mimePackagePath()
{
    return dataHome() + QStringLiteral("/mime/packages/" QUILLET_ID_PREFIX ".quillet.xml");
}

bool install(const QString& executablePath)
{
    QByteArray entry = readResource(QStringLiteral("quillet"), QStringLiteral("desktop"));
    QByteArray mime = readResource(QStringLiteral("quillet-mime"), QStringLiteral("xml"));
    if (entry.isEmpty() || mime.isEmpty())
        return false;
    entry.replace("@EXEC@", execArgument(executablePath).toUtf8());
    entry.replace("@MIMETYPE@", OutlineMimeType);
    mime.replace("@MIMETYPE@", OutlineMimeType);
    // The MIME package is written only after the entry, so a false result can still leave a newly
    // written entry behind.
    const bool ok = writeFile(desktopEntryPath(), entry) && writeFile(mimePackagePath(), mime);
    if (ok) {
        refresh(QStringLiteral("update-mime-database"), dataHome() + QStringLiteral("/mime"));
        refresh(QStringLiteral("update-desktop-database"), dataHome() + QStringLiteral("/applications"));
    }
    return ok;
}

} // namespace DesktopIntegration
