/*
 * Writes each pasteboard type into a LazyMimeData under its mapped MIME type and records the type
 * names in the order first set, which is what types() returns. URL and file-name types all share
 * text/uri-list, so setting one replaces the URLs read by the others. releaseMimeData hands the
 * data over and leaves a fresh empty object, so the item can be filled again.
 */
#include "platform/pasteboard/pasteboarditem.h"

#include "platform/pasteboard/pasteboardtypes.h"

#include <QUrl>

PasteboardItem::PasteboardItem() : m_data(std::make_unique<LazyMimeData>()) { }
PasteboardItem::~PasteboardItem() = default;

LazyMimeData* PasteboardItem::releaseMimeData()
{
    // The data is released before being replaced, so m_data is never null.
    LazyMimeData* data = m_data.release();
    m_data = std::make_unique<LazyMimeData>();
    // The type list is cleared so that it matches the fresh, empty data.
    m_types.clear();
    return data;
}

bool PasteboardItem::setString(const QString& string, const QString& type)
{
    return setData(string.toUtf8(), type);
}

bool PasteboardItem::setData(const QByteArray& data, const QString& type)
{
    // An empty type name is refused with false. Setting the same type again replaces its data
    // without listing the type twice.
    if (type.isEmpty())
        return false;
    m_data->setData(PasteboardTypes::mimeTypeForType(type), data);
    if (!m_types.contains(type))
        m_types.append(type);
    return true;
}

bool PasteboardItem::setPropertyList(const QVariant& list, const QString& type)
{
    QList<QUrl> urls;
    if (type == PasteboardTypes::Filenames) {
        for (const QString& path : list.toStringList())
            urls.append(QUrl::fromLocalFile(path));
    } else if (list.metaType() == QMetaType::fromType<QUrl>()) {
        urls.append(list.toUrl());
    } else if (list.canConvert<QString>() && !list.toString().isEmpty()) {
        urls.append(QUrl(list.toString()));
    } else {
        return false;
    }
    m_data->setUrls(urls);
    if (!m_types.contains(type))
        m_types.append(type);
    return true;
}

bool PasteboardItem::setDataProvider(const DataProvider& provider, const QStringList& types)
{
    if (!provider || types.isEmpty())
        return false;
    for (const QString& type : types) {
        // Each type gets its own promise. The lambda copies both provider and type, so the
        // provider is called with the pasteboard type name, not the MIME type.
        m_data->promise(PasteboardTypes::mimeTypeForType(type), [provider, type](const QString&) { return provider(type); });
        if (!m_types.contains(type))
            m_types.append(type);
    }
    return true;
}

QStringList PasteboardItem::types() const
{
    return m_types;
}

QByteArray PasteboardItem::dataForType(const QString& type) const
{
    // Reading through data() goes through retrieveData, so a promised type's provider runs here on
    // the first read.
    return m_data->data(PasteboardTypes::mimeTypeForType(type));
}

QString PasteboardItem::stringForType(const QString& type) const
{
    return QString::fromUtf8(dataForType(type));
}

QVariant PasteboardItem::propertyListForType(const QString& type) const
{
    const QList<QUrl> urls = m_data->urls();
    if (type == PasteboardTypes::Filenames) {
        QStringList paths;
        for (const QUrl& u : urls)
            if (u.isLocalFile())
                paths.append(u.toLocalFile());
        // With no local files this returns an empty list, where Pasteboard returns a null variant.
        return paths;
    }
    if (type == PasteboardTypes::URL || type == PasteboardTypes::FileURL)
        return urls.isEmpty() ? QVariant() : QVariant(urls.first().toString());
    return QVariant();
}
