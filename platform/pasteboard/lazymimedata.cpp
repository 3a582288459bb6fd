/*
 * Keeps promised formats, in promise order, alongside the formats QMimeData holds itself. Each
 * provider's result is cached in m_made, so a second request reuses the bytes.
 */
#include "platform/pasteboard/lazymimedata.h"

void LazyMimeData::promise(const QString& mimeType, Provider provider)
{
    // Promising a format again replaces its provider and drops any cached data, so the new
    // provider runs on the next request. The format keeps its first position in m_order.
    if (!m_providers.contains(mimeType))
        m_order.append(mimeType);
    m_providers.insert(mimeType, std::move(provider));
    m_made.remove(mimeType);
}

QStringList LazyMimeData::formats() const
{
    // Formats set directly come first, then any promised formats not already among them.
    QStringList all = QMimeData::formats();
    for (const QString& f : m_order)
        if (!all.contains(f))
            all.append(f);
    return all;
}

bool LazyMimeData::hasFormat(const QString& mimeType) const
{
    return m_providers.contains(mimeType) || QMimeData::hasFormat(mimeType);
}

QVariant LazyMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    const auto provider = m_providers.constFind(mimeType);
    if (provider == m_providers.constEnd())
        return QMimeData::retrieveData(mimeType, type);
    auto made = m_made.constFind(mimeType);
    if (made == m_made.constEnd()) {
        // m_providedCount counts real provider calls, not requests served from the cache.
        ++m_providedCount;
        made = m_made.insert(mimeType, (*provider)(mimeType));
    }
    // A QString request gets the bytes decoded as UTF-8; requests for any other type get the raw
    // bytes.
    if (type.id() == QMetaType::QString)
        return QString::fromUtf8(*made);
    return *made;
}
