#pragma once

#include <QString>
#include <QUrl>

// The folders in which the application keeps the user's files: its support folder below the XDG
// data folder (~/.local/share/Quillet), "StyleSheets" and "Configurations" inside it, and the
// scripts folder ("Scripts" inside it). Safe on any thread.

enum class CreateFolder { No, Yes };

struct FolderLookup {
    QString path;  // absolute; empty when the lookup failed
    QString error; // why the base folder could not be found; empty on success

    bool ok() const { return error.isEmpty(); }
    QUrl url() const { return QUrl::fromLocalFile(path); }
};

// Each answers the folder's path whether or not it exists. With CreateFolder::Yes and nothing at
// the path (a plain file of that name counts as something), the folder is created with every
// missing folder above it; a failure to create is not reported. `applicationName` defaults to
// QCoreApplication::applicationName().
FolderLookup urlForApplicationsSupportDirectory(CreateFolder create, const QString& applicationName = QString());
FolderLookup urlForApplicationsStyleSheetsDirectory(CreateFolder create, const QString& applicationName = QString());
FolderLookup urlForApplicationsConfigurationsDirectory(CreateFolder create, const QString& applicationName = QString());
FolderLookup urlForApplicationsScriptsDirectory(CreateFolder create, const QString& applicationName = QString());
