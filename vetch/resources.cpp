/*
 * Looks up a resource file named name.type in an ordered list of folders and returns the cleaned
 * absolute path of the first that exists. Example: "editor" and "js" look for "editor.js".
 */
#include "vetch/resources.h"

#include "quillet_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString resourcePath(const QString& name, const QString& type)
{
    const QString fileName = name + QLatin1Char('.') + type;
    QStringList folders;
    // An explicit resource folder is the only place looked at, so a run can stand alone.
    const QString override = qEnvironmentVariable("QUILLET_RESOURCE_DIR");
    // With the variable set, neither the installed folder nor the build folder is searched. The
    // installed folder needs a QCoreApplication to know the application's directory.
    if (!override.isEmpty())
        folders.append(override);
    else if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillet"));
    if (override.isEmpty())
        folders.append(QStringLiteral(QUILLET_BUILD_RESOURCE_DIR));
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(fileName));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}
