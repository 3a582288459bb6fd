// A small updater: reads the update feed (RSS) and tells the user when a newer version is
// out. It never downloads or runs anything.
#pragma once

#include <QObject>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

class QNetworkAccessManager;

class Updater : public QObject {
    Q_OBJECT
public:
    struct Release {
        QVersionNumber version;
        QString title;
        QUrl link;
    };

    static Updater* shared();

    void setFeedURL(const std::optional<QUrl>& url) { m_feedURL = url; }
    std::optional<QUrl> feedURL() const { return m_feedURL; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyChecksForUpdates() const { return m_automatic; }

    // The newest release of a feed: each <item> gives its version from a "version" attribute
    // or element, else from the last version-like word of its title.
    static std::optional<Release> newestRelease(const QByteArray& feed);

public slots:
    // The menu action: checks now and always reports the outcome.
    void checkForUpdates(QObject* sender);

private:
    void check(bool interactive);
    void report(bool interactive, const QString& error, const std::optional<Release>& newest);

    std::optional<QUrl> m_feedURL;
    bool m_automatic = false;
    bool m_scheduled = false;
    QNetworkAccessManager* m_network = nullptr;
};
