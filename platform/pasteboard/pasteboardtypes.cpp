/*
 * Maps pasteboard type names to MIME types and back. The text types share the text/plain variants,
 * and the three URL types share text/uri-list. Other names get an application/x- prefix, which
 * typesForMimeType strips again.
 */
#include "platform/pasteboard/pasteboardtypes.h"

namespace {
const QString UriList = QStringLiteral("text/uri-list");
const QString TextPlain = QStringLiteral("text/plain");
const QString TextPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString Prefix = QStringLiteral("application/x-");
} // namespace

QString PasteboardTypes::mimeTypeForType(const QString& type)
{
    if (type == UTF8PlainText)
        return TextPlainUtf8;
    if (type == PlainText || type == String)
        return TextPlain;
    if (type == URL || type == FileURL || type == Filenames)
        return UriList;
    // A name containing a slash passes through unchanged, so "image/png" maps to itself.
    if (type.contains(u'/'))
        return type; // already a MIME type
    // Example: "rtf" becomes "application/x-rtf".
    return Prefix + type;
}

QStringList PasteboardTypes::typesForMimeType(const QString& mimeType)
{
    // The exact type comes first: UTF-8 text answers UTF8PlainText before the others.
    if (mimeType == TextPlainUtf8)
        return {UTF8PlainText, PlainText, String};
    if (mimeType == TextPlain)
        return {PlainText, UTF8PlainText, String};
    if (mimeType == UriList)
        return {Filenames, URL, FileURL};
    if (mimeType.startsWith(Prefix))
        return {mimeType.mid(Prefix.size())};
    // An unknown MIME type answers under its own name, which matches the pass-through in
    // mimeTypeForType.
    return {mimeType};
}

QStringList PasteboardTypes::typesForMimeTypes(const QStringList& formats)
{
    QStringList types;
    // Duplicates are dropped, keeping each type at its first position; for example, both text MIME
    // types together still yield three types.
    for (const QString& f : formats)
        for (const QString& t : typesForMimeType(f))
            if (!types.contains(t))
                types.append(t);
    return types;
}
