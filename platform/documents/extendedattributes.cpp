/*
 * Reads, writes, lists and copies Linux extended attributes by calling through currentCalls. That
 * table points at the libc wrappers unless a test has installed its own. Reading a value and
 * listing names both follow the two-step use of these calls: first a size query with no buffer,
 * then a read into a buffer one byte larger. The pair is tried again, up to maxReadAttempts times,
 * while the value keeps growing. Paths are encoded with QFile::encodeName and attribute names as
 * UTF-8.
 */
#include "platform/documents/extendedattributes.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace platform {
namespace {

ssize_t systemGet(const char* path, const char* name, void* value, size_t size)
{
    return ::getxattr(path, name, value, size);
}

int systemSet(const char* path, const char* name, const void* value, size_t size, int flags)
{
    return ::setxattr(path, name, value, size, flags);
}

int systemFset(int fd, const char* name, const void* value, size_t size, int flags)
{
    return ::fsetxattr(fd, name, value, size, flags);
}

ssize_t systemList(const char* path, char* names, size_t size)
{
    return ::listxattr(path, names, size);
}

// The table itself never changes; only the currentCalls pointer is swapped.
const ExtendedAttributeCalls systemCalls{systemGet, systemSet, systemFset, systemList};
const ExtendedAttributeCalls* currentCalls = &systemCalls;

// A value that keeps changing size is given up after this many reads.
constexpr int maxReadAttempts = 8;

} // namespace

const ExtendedAttributeCalls& systemExtendedAttributeCalls()
{
    return systemCalls;
}

void setExtendedAttributeCalls(const ExtendedAttributeCalls* calls)
{
    currentCalls = calls ? calls : &systemCalls;
}

std::optional<QByteArray> readExtendedAttribute(const QString& path, const QString& name)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = name.toUtf8();
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
        // A null buffer of size 0 asks only for the value's current length.
        const ssize_t size = currentCalls->get(file.constData(), key.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        // One byte more than asked for tells a value that grew from one of exactly this size.
        QByteArray value(size + 1, '\0');
        const ssize_t read = currentCalls->get(file.constData(), key.constData(), value.data(), value.size());
        // Example: the size query answers 4, so the buffer holds 5 bytes. A read of 3 (the value
        // shrank) or 4 is returned truncated to the read length; a read of 5 means the value grew
        // and the loop asks again.
        if (read >= 0 && read <= size) {
            value.truncate(read);
            return value;
        }
        // Errors other than ERANGE, such as a missing attribute or a file system without
        // attributes, end the read at once. ERANGE means even the larger buffer was too small.
        if (read < 0 && errno != ERANGE)
            return std::nullopt;
        // It grew between the two calls: ask its size again.
    }
    return std::nullopt;
}

bool writeExtendedAttribute(const QString& path, const QString& name, const QByteArray& value)
{
    return currentCalls->set(QFile::encodeName(path).constData(), name.toUtf8().constData(), value.constData(),
                             value.size(), 0) == 0;
}

QStringList extendedAttributeNames(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
        const ssize_t size = currentCalls->list(file.constData(), nullptr, 0);
        // No names (0) and an error (-1) both answer an empty list.
        if (size <= 0)
            return {};
        QByteArray names(size + 1, '\0');
        const ssize_t read = currentCalls->list(file.constData(), names.data(), names.size());
        if (read < 0 && errno == ERANGE)
            continue;
        if (read <= 0 || read > size)
            return {};
        QStringList result;
        // The names come back to back, each ending in NUL, so "user.a\0user.b\0" splits into two
        // names plus a trailing empty entry, which is skipped.
        for (const QByteArray& entry : names.left(read).split('\0')) {
            if (!entry.isEmpty())
                result.append(QString::fromUtf8(entry));
        }
        return result;
    }
    return {};
}

void copyExtendedAttributes(const QString& path, int fd)
{
    for (const QString& name : extendedAttributeNames(path)) {
        if (const std::optional<QByteArray> value = readExtendedAttribute(path, name))
            currentCalls->fset(fd, name.toUtf8().constData(), value->constData(), value->size(), 0);
    }
}

} // namespace platform
