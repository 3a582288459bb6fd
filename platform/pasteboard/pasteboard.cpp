/*
 * Reads either the system clipboard, fetched anew on each call, or a drag's QMimeData held through
 * a QPointer. Once that QMimeData is destroyed, reads see null and return empty values. Type names
 * are mapped to MIME types through PasteboardTypes. Writes and clears reach only the general
 * pasteboard.
 */
#include "platform/pasteboard/pasteboard.h"

#include "platform/pasteboard/pasteboarditem.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

Pasteboard Pasteboard::general()
{
    Pasteboard p;
    p.m_general = true;
    return p;
}

Pasteboard Pasteboard::forMimeData(const QMimeData* data)
{
    Pasteboard p;
    p.m_data = data;
    return p;
}

const QMimeData* Pasteboard::mimeData() const
{
    return m_general ? QGuiApplication::clipboard()->mimeData() : m_data.data();
}

void Pasteboard::clearContents()
{
    // Clearing a drag pasteboard does nothing.
    if (m_general)
        QGuiApplication::clipboard()->clear();
}

bool Pasteboard::writeItem(PasteboardItem& item)
{
    // A drag pasteboard returns false and leaves the item's data with the item.
    if (!m_general)
        return false;
    // The clipboard takes ownership of the released data, and the item starts over empty.
    QGuiApplication::clipboard()->setMimeData(item.releaseMimeData());
    return true;
}

QStringList Pasteboard::types() const
{
    const QMimeData* d = mimeData();
    return d ? PasteboardTypes::typesForMimeTypes(d->formats()) : QStringList();
}

// The order of `wanted` decides, not the order on the pasteboard. The result is an empty string
// when none of them is held.
QString Pasteboard::availableTypeFromArray(const QStringList& wanted) const
{
    const QStringList held = types();
    for (const QString& t : wanted)
        if (held.contains(t))
            return t;
    return QString();
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    const QMimeData* d = mimeData();
    if (!d)
        return QByteArray();
    const QString mime = PasteboardTypes::mimeTypeForType(type);
    if (d->hasFormat(mime))
        return d->data(mime);
    // Plain text under either text type.
    if ((type == PasteboardTypes::UTF8PlainText || type == PasteboardTypes::PlainText || type == PasteboardTypes::String)
        && d->hasText())
        return d->text().toUtf8();
    return QByteArray();
}

QString Pasteboard::stringForType(const QString& type) const
{
    // URL types answer the first URL as a string through propertyListForType, not the raw
    // text/uri-list bytes.
    if (type == PasteboardTypes::URL || type == PasteboardTypes::FileURL)
        return propertyListForType(type).toString();
    return QString::fromUtf8(dataForType(type));
}

QVariant Pasteboard::propertyListForType(const QString& type) const
{
    const QMimeData* d = mimeData();
    if (!d || !d->hasUrls())
        return QVariant();
    const QList<QUrl> urls = d->urls();
    if (type == PasteboardTypes::Filenames) {
        QStringList paths;
        for (const QUrl& u : urls)
            if (u.isLocalFile())
                paths.append(u.toLocalFile());
        // File names keep only local-file URLs. When there are none, the result is a null variant
        // rather than an empty list.
        return paths.isEmpty() ? QVariant() : QVariant(paths);
    }
    if (type == PasteboardTypes::URL || type == PasteboardTypes::FileURL)
        return urls.first().toString();
    return QVariant();
}
