/*
 * Builds the paths of the application's per-user data folders. Each public lookup passes a fixed
 * subfolder name, or none, to one shared helper. The helper joins the writable generic data
 * location, the application name and the subfolder, and creates the folder on request. Failures
 * come back as error text in the returned FolderLookup, and nothing is cached.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

FolderLookup supportFolderBelow(const QString& subfolder, CreateFolder create, const QString& applicationName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {QString(), QStringLiteral("No data folder is known for this user.")};
    // An explicit name wins; the application-wide name is only the fallback.
    const QString name = applicationName.isEmpty() ? QCoreApplication::applicationName() : applicationName;
    if (name.isEmpty())
        return {QString(), QStringLiteral("The application has no name to name its folder after.")};

    // Example: base "/home/u/.local/share", name "Quillet" and subfolder "Scripts" give
    // "/home/u/.local/share/Quillet/Scripts". The subfolder is appended after cleanPath, so it is
    // not normalized.
    QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!subfolder.isEmpty())
        path += QLatin1Char('/') + subfolder;
    // exists() follows links; a dangling link is "nothing", and mkpath then fails quietly.
    if (create == CreateFolder::Yes && !QFileInfo::exists(path))
        QDir().mkpath(path);
    // The path is returned even when mkpath failed, because its result is ignored.
    return {path, QString()};
}

} // namespace

FolderLookup urlForApplicationsSupportDirectory(CreateFolder create, const QString& applicationName)
{
    return supportFolderBelow(QString(), create, applicationName);
}

FolderLookup urlForApplicationsStyleSheetsDirectory(CreateFolder create, const QString& applicationName)
{
    return supportFolderBelow(QStringLiteral("StyleSheets"), create, applicationName);
}

FolderLookup urlForApplicationsConfigurationsDirectory(CreateFolder create, const QString& applicationName)
{
    return supportFolderBelow(QStringLiteral("Configurations"), create, applicationName);
}

FolderLookup urlForApplicationsScriptsDirectory(CreateFolder create, const QString& applicationName)
{
    return supportFolderBelow(QStringLiteral("Scripts"), create, applicationName);
}
