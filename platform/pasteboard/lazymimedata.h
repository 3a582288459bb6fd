// MIME data whose formats may be made only when a receiver asks for them: each lazy format has
// a provider, called at most once, on the first request (through QMimeData::retrieveData).
#pragma once

#include <QHash>
#include <QMimeData>
#include <functional>

class LazyMimeData : public QMimeData {
    Q_OBJECT
public:
    using Provider = std::function<QByteArray(const QString& mimeType)>;

    // Promises `mimeType`; `provider` makes its data when it is first asked for.
    void promise(const QString& mimeType, Provider provider);
    bool isPromised(const QString& mimeType) const { return m_providers.contains(mimeType); }
    int providedCount() const { return m_providedCount; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QHash<QString, Provider> m_providers;
    QStringList m_order;
    mutable QHash<QString, QByteArray> m_made;
    mutable int m_providedCount = 0;
};
