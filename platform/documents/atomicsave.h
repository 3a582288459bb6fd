// Writing a whole file so that it is never truncated or half-written: the bytes go to a
// temporary file in the same folder, which is then renamed over the original.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The file a save to `path` replaces: the target of a symbolic link (followed to its end, even
// when the target does not exist yet), else `path` itself.
QString resolvedSavePath(const QString& path);

// Writes `data` to `path` atomically. A symbolic link stays and the file it points to is
// replaced; the original's permissions and extended attributes are kept (a rename would drop
// the attributes). Answers why it failed, none on success; on failure the original is untouched.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);
// The same with the contents written by `write` to the temporary file (a piece at a time, say);
// when it answers why it failed, nothing replaces the original and the answer names the file.
std::optional<QString> writeFileAtomically(const QString& path, const std::function<std::optional<QString>(QIODevice&)>& write);

} // namespace platform
