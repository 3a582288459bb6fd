// A pasteboard: the general one (the system clipboard) or the data of a drag. Reads answer by
// pasteboard type through the type mapping; writing hands items to the clipboard.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QVariant>

class PasteboardItem;
class QMimeData;

class Pasteboard {
public:
    // The system clipboard.
    static Pasteboard general();
    // A pasteboard over the data of a drag or drop (not owned).
    static Pasteboard forMimeData(const QMimeData* data);

    void clearContents();
    // Puts `item`'s data on the clipboard; the item gives its data away.
    bool writeItem(PasteboardItem& item);

    QStringList types() const;
    // The first of `types` (in that order) that the pasteboard holds.
    QString availableTypeFromArray(const QStringList& types) const;
    QString stringForType(const QString& type) const;
    QByteArray dataForType(const QString& type) const;
    QVariant propertyListForType(const QString& type) const;
    const QMimeData* mimeData() const;

private:
    Pasteboard() = default;
    bool m_general = false;
    QPointer<const QMimeData> m_data;
};
