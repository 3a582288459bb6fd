// One item for the pasteboard or a drag, with data under several pasteboard types: strings,
// property lists (file names as a list of paths, carried as text/uri-list) and data that a
// provider makes only when asked. It builds a LazyMimeData, which it owns until released.
#pragma once

#include "platform/pasteboard/lazymimedata.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class PasteboardItem {
public:
    // Makes the data of one type on request.
    using DataProvider = std::function<QByteArray(const QString& type)>;

    PasteboardItem();
    ~PasteboardItem();

    bool setString(const QString& string, const QString& type);
    bool setData(const QByteArray& data, const QString& type);
    // File names: a QStringList of paths. URLs: a QString or QUrl.
    bool setPropertyList(const QVariant& list, const QString& type);
    // Promises `types`; `provider` makes each one's data when a receiver first asks.
    bool setDataProvider(const DataProvider& provider, const QStringList& types);

    QStringList types() const;
    QString stringForType(const QString& type) const;
    QByteArray dataForType(const QString& type) const;
    QVariant propertyListForType(const QString& type) const;

    // The MIME data, still owned by the item.
    LazyMimeData* mimeData() const { return m_data.get(); }
    // Gives the MIME data away (to the clipboard or a drag); the item is empty afterwards.
    LazyMimeData* releaseMimeData();

private:
    std::unique_ptr<LazyMimeData> m_data;
    QStringList m_types;
};
