/*
 * Commits FileBatch changes in phases over the Change list that write and move build up: stage
 * all, apply all, undo in reverse on the first error, then always clean up. Staging writes each
 * new text to a hidden, uniquely named file beside its target, using O_EXCL and fsync; a move only
 * checks its source and makes the target folder. Applying hard-links an existing target to a
 * backup name, then renames the source over the target, so an undo can restore the old file in one
 * rename. The Change fields source, backup, done and keepBackup carry state from one phase to the
 * next.
 */
#include "reminders/filebatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* source) { return QCoreApplication::translate("Reminders", source); }

// Reads errno as it stands, so it has to be called straight after the failing call. writeDurably
// restores errno after close and unlink for this reason.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A hidden name beside `path`, unique to this batch.
QString besidePath(const QString& path, const char* kind)
{
    const QFileInfo info(path);
    // Example: "/r/a.ics" with "stage" gives "/r/.a.ics.stage-" plus 12 hex digits of a fresh
    // UUID. The name is in the same folder, so later renames and links stay on one file system.
    return info.absolutePath() + QStringLiteral("/.%1.%2-%3").arg(info.fileName(), QLatin1String(kind),
                                                                  QUuid::createUuid().toString(QUuid::Id128).left(12));
}

bool exists(const QString& path)
{
    struct stat st;
    // lstat counts a symbolic link itself, even a dangling one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool renamePath(const QString& from, const QString& to)
{
    // On POSIX, rename replaces an existing target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Writes and flushes the text to the disc, so that the rename never exposes a partial file.
bool writeDurably(const QString& path, const QByteArray& contents)
{
    // O_EXCL makes the open fail rather than reuse an existing file of that name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        // A write interrupted by a signal is retried, not treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write is also a failure, so the loop cannot spin forever.
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            errno = saved;
            return false;
        }
        written += n;
    }
    // The file is closed whether or not fsync succeeds, and it is unlinked only on failure.
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(QFile::encodeName(path).constData());
        errno = saved;
    }
    return ok;
}

} // namespace

void FileBatch::write(const QString& target, const QByteArray& contents)
{
    m_changes.append({target, {}, contents, false, {}, false});
}

void FileBatch::move(const QString& source, const QString& target)
{
    m_changes.append({target, source, {}, true, {}, false});
}

std::optional<RemindersError> FileBatch::stage(Change& c)
{
    if (c.isMove) {
        if (!exists(c.source))
            return RemindersError{tr("The reminder's file is missing."), c.source};
        const QString folder = QFileInfo(c.target).absolutePath();
        if (!QDir().mkpath(folder))
            return RemindersError{tr("The folder cannot be made."), folder};
        return std::nullopt;
    }
    // The staged path goes into `source`, so apply renames source onto target for writes and moves
    // alike.
    c.source = besidePath(c.target, "stage");
    if (!writeDurably(c.source, c.contents)) {
        const RemindersError error{tr("The reminder cannot be written: %1.").arg(systemError()), c.target};
        // Clearing it keeps cleanUp from unlinking a name that writeDurably already removed.
        c.source.clear();
        return error;
    }
    return std::nullopt;
}

std::optional<RemindersError> FileBatch::apply(Change& c)
{
    const QByteArray target = QFile::encodeName(c.target);
    if (exists(c.target)) {
        c.backup = besidePath(c.target, "backup");
        // A hard link keeps the old file's data under the backup name at no copying cost. After
        // the rename, the target name points to the new file while the backup still holds the old
        // one.
        if (::link(target.constData(), QFile::encodeName(c.backup).constData()) != 0) {
            const RemindersError error{tr("The reminder's file cannot be replaced: %1.").arg(systemError()), c.target};
            c.backup.clear();
            return error;
        }
    }
    if (!renamePath(c.source, c.target)) {
        const RemindersError error{tr("The reminder's file cannot be put in place: %1.").arg(systemError()), c.target};
        // The target is untouched when the rename fails, so the fresh backup link is not needed.
        if (!c.backup.isEmpty()) {
            ::unlink(QFile::encodeName(c.backup).constData());
            c.backup.clear();
        }
        return error;
    }
    // Only a change marked done is reversed by undo, so a change that failed part way is never
    // undone.
    c.done = true;
    return std::nullopt;
}

void FileBatch::undo(Change& c)
{
    if (!c.done)
        return;
    // A move is reversed first, by renaming target back to source. A backup then restores whatever
    // the move replaced.
    if (c.isMove)
        renamePath(c.target, c.source);
    // The replaced file comes back in one rename; a new one goes. When the replaced file cannot
    // come back, the new text stays in place and the old one is kept under its backup name:
    // never both gone.
    if (!c.backup.isEmpty()) {
        if (renamePath(c.backup, c.target))
            c.backup.clear();
        else
            c.keepBackup = true;
    } else if (!c.isMove) {
        ::unlink(QFile::encodeName(c.target).constData());
    }
    c.done = false;
}

void FileBatch::cleanUp()
{
    for (Change& c : m_changes) {
        // Backups go once the batch ends, either after success or after an undo that put them
        // back. Only those flagged keepBackup stay.
        if (!c.backup.isEmpty() && !c.keepBackup)
            ::unlink(QFile::encodeName(c.backup).constData());
        // A done write's staged name was consumed by its rename. Only staged files that never
        // reached their target remain to remove.
        if (!c.isMove && !c.done && !c.source.isEmpty())
            ::unlink(QFile::encodeName(c.source).constData());
    }
    m_changes.clear();
}

std::optional<RemindersError> FileBatch::commit()
{
    std::optional<RemindersError> error;
    for (Change& c : m_changes) {
        if ((error = stage(c)))
            break;
    }
    if (!error) {
        for (Change& c : m_changes) {
            if ((error = apply(c)))
                break;
        }
    }
    if (error) {
        // Undoing newest first matters when two changes touch the same path: each backup is
        // restored in the reverse order it was taken.
        for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it)
            undo(*it);
    }
    // The list is cleared in every case, so calling commit again with nothing added returns no
    // error and does nothing.
    cleanUp();
    return error;
}
