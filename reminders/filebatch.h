// A batch of file changes that happens wholly or not at all: files written and files moved.
// Every new text is first staged in a hidden file beside its target and every move checked;
// then each change is renamed into place, a replaced file kept as a hard link until the end.
// The first failure, while staging or while renaming, undoes what the batch did (in reverse
// order) and leaves nothing staged behind, so no later batch can commit it.
#pragma once

#include "reminders/reminder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class FileBatch {
public:
    void write(const QString& target, const QByteArray& contents); // made or replaced
    void move(const QString& source, const QString& target);       // a target in the way is replaced
    bool isEmpty() const { return m_changes.isEmpty(); }

    // Performs the batch; the error of the first failure, after everything was undone.
    [[nodiscard]] std::optional<RemindersError> commit();

private:
    struct Change {
        QString target;
        QString source;      // a move's file, or the staged text of a write
        QByteArray contents; // a write's text
        bool isMove = false;
        QString backup;      // the replaced target, kept until the batch ends
        bool keepBackup = false; // an undo could not put the backup back: it stays on disc
        bool done = false;
    };
    std::optional<RemindersError> stage(Change& change);
    std::optional<RemindersError> apply(Change& change);
    void undo(Change& change);
    void cleanUp();

    QList<Change> m_changes;
};
