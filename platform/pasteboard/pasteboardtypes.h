// Pasteboard type names and the MIME types that carry them. Types named by identifiers map
// to the MIME types other programs use; any other type travels as "application/x-" + its name.
#pragma once

#include <QString>
#include <QStringList>

namespace PasteboardTypes {
inline const QString UTF8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString PlainText = QStringLiteral("public.plain-text");
inline const QString URL = QStringLiteral("public.url");
inline const QString FileURL = QStringLiteral("public.file-url");
inline const QString Filenames = QStringLiteral("NSFilenamesPboardType");
inline const QString String = QStringLiteral("NSStringPboardType");

// The MIME type carrying `type`.
QString mimeTypeForType(const QString& type);
// The pasteboard types a MIME type can answer, most specific first.
QStringList typesForMimeType(const QString& mimeType);
// Every pasteboard type that `formats` (MIME types) can answer, without repeats.
QStringList typesForMimeTypes(const QStringList& formats);
} // namespace PasteboardTypes
