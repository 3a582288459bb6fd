// Linux user extended attributes of files, through a replaceable set of system calls so that
// tests can stand in a file system that refuses them or a value that changes while it is read.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace platform {

// The system calls the functions below make; each answers as its libc namesake (-1 and errno).
struct ExtendedAttributeCalls {
    ssize_t (*get)(const char* path, const char* name, void* value, size_t size);
    int (*set)(const char* path, const char* name, const void* value, size_t size, int flags);
    int (*fset)(int fd, const char* name, const void* value, size_t size, int flags);
    ssize_t (*list)(const char* path, char* names, size_t size);
};

// The real calls (which follow symbolic links).
const ExtendedAttributeCalls& systemExtendedAttributeCalls();
// Replaces the calls for the whole process; nullptr brings back the real ones. Tests only.
void setExtendedAttributeCalls(const ExtendedAttributeCalls* calls);

// The attribute's bytes, or none when it is missing or cannot be read. A value that grows or
// shrinks between the size query and the read is read again.
std::optional<QByteArray> readExtendedAttribute(const QString& path, const QString& name);
// Sets (or replaces) the attribute; false when the file system refuses it.
bool writeExtendedAttribute(const QString& path, const QString& name, const QByteArray& value);
// The attribute names of the file; empty when there are none or they cannot be listed.
QStringList extendedAttributeNames(const QString& path);
// Copies every attribute of the file at `path` to the open file `fd`, leaving out refused ones.
void copyExtendedAttributes(const QString& path, int fd);

} // namespace platform
