// A document of plain bytes and dialogs that answer from a script of answers, for the tests
// of the document layer.
#pragma once

#include "platform/documents/document.h"
#include "platform/documents/documentdialogs.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

// Holds the file's bytes as they are; bytes starting with "BAD" cannot be read.
class BytesDocument : public platform::Document {
public:
    // The bytes last read or set by edit; dataOfType returns them unchanged whatever type is
    // asked, so a save writes back exactly these bytes.
    QByteArray contents;

    // The type name is ignored. Data starting with "BAD" fails with a message and leaves contents
    // as they were. Any other data is stored, and nullopt means success.
    std::optional<QString> readFromData(const QByteArray& data, const QString&) override
    {
        if (data.startsWith("BAD"))
            return QStringLiteral("unreadable");
        contents = data;
        return std::nullopt;
    }
    std::optional<QByteArray> dataOfType(const QString&, QString*) override { return contents; }

    // Replaces the bytes and reports the change as Done through updateChangeCount, so tests can
    // make the document edited without going through a read.
    void edit(const QByteArray& text)
    {
        contents = text;
        updateChangeCount(platform::DocumentChange::Done);
    }
};

class ScriptedDialogs : public platform::DocumentDialogs {
public:
    // Registers itself with setDocumentDialogs for its whole life. The destructor passes nullptr,
    // so the fake must outlive every document call that may ask a question.
    ScriptedDialogs() { platform::setDocumentDialogs(this); }
    ~ScriptedDialogs() override { platform::setDocumentDialogs(nullptr); }

    QStringList errors;
    // Each asking method appends its name ("save", "location", "revert" or "overwrite"), so a test
    // can check which questions were put and in what order. presentError and chooseFilesToOpen
    // record nothing here.
    QStringList asked; // the questions put, by name
    // Until a test sets it, every save question is answered Cancel.
    SaveAnswer saveAnswer = SaveAnswer::Cancel;
    QStringList filesToOpen;
    QString saveLocation;
    bool revert = false;
    bool overwrite = false;

    void presentError(platform::Document*, const QString& message) override { errors.append(message); }
    SaveAnswer askToSaveChanges(platform::Document*) override
    {
        asked.append(QStringLiteral("save"));
        return saveAnswer;
    }
    QStringList chooseFilesToOpen() override { return filesToOpen; }
    QString chooseSaveLocation(platform::Document*) override
    {
        asked.append(QStringLiteral("location"));
        return saveLocation;
    }
    bool confirmRevert(platform::Document*) override
    {
        asked.append(QStringLiteral("revert"));
        return revert;
    }
    bool confirmOverwriteChangedFile(platform::Document*) override
    {
        asked.append(QStringLiteral("overwrite"));
        return overwrite;
    }
};

// Returns "<missing>" when the file cannot be opened, so a missing file never compares equal to
// expected contents, not even to empty ones.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Does nothing if the file cannot be opened; tests that need the file check it afterwards.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
