// Writing a whole file so that it is never truncated or half-written: the bytes go to a
// temporary file in the same folder, which is then renamed over the original.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The file a save to `path` replaces: the target of a symbolic link (followed to its end, even
// when the target does not exist yet), else `path` itself.
QString resolvedSavePath(const QString& path);

// Writes `data` to `path` atomically. A symbolic link stays and the file it points to is
// replaced; the original's permissions and extended attributes are kept (a rename would drop
// the attributes). Answers why it failed, none on success; on failure the original is untouched.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

} // namespace platform
