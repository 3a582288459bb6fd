/*
 * Checks an update feed for a newer release. check fetches the feed over HTTPS, newestRelease
 * finds the item with the highest version, and report compares that with the running version and
 * tells the user. The automatic check is scheduled once, 30 s after it is first turned on, and
 * stays silent unless a newer release exists. A check started from the menu always reports, errors
 * and "newest version" included.
 */
#include "shell/updater.h"

#include "shell/bundleinfo.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

namespace {
// The automatic check waits until launch has settled.
constexpr int AutomaticCheckDelayMs = 30 * 1000;

// The last dotted number in the title wins, and a number needs at least one dot. "Quillet 2.1 beta
// 3.4" gives 3.4, while "Release 5" gives a null version.
QVersionNumber versionInTitle(const QString& title)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+(?:\\.\\d+)+)"));
    QVersionNumber found;
    auto it = pattern.globalMatch(title);
    while (it.hasNext())
        found = QVersionNumber::fromString(it.next().captured(1));
    return found;
}
} // namespace

Updater* Updater::shared()
{
    // Created on the first call and never deleted.
    static Updater* updater = new Updater;
    return updater;
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    m_automatic = on;
    // m_scheduled lets the timer start only once per process. Turning checks off before it fires
    // makes it do nothing, and turning them on again does not schedule another check.
    if (on && !m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(AutomaticCheckDelayMs, this, [this] {
            if (m_automatic)
                check(false);
        });
    }
}

void Updater::checkForUpdates(QObject*)
{
    check(true);
}

void Updater::check(bool interactive)
{
    // Without a feed set by the application, the feed address of the settings serves.
    const QUrl feed = m_feedURL ? *m_feedURL : userDefaults().urlForKey(DefaultsKeys::UpdateFeedURL);
    // Only a secure feed is read.
    if (feed.scheme() != QLatin1String("https")) {
        report(interactive, tr("No secure update feed is set."), std::nullopt);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(feed);
    // A transfer that receives no data for 15 s is aborted and reported through the reply's error.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, interactive] {
        // deleteLater frees the reply only after this handler returns, so it can still be read
        // below.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            report(interactive, reply->errorString(), std::nullopt);
            return;
        }
        // An unreadable feed, or one with no versioned item, gives no release. report then treats
        // the check as finding nothing newer.
        report(interactive, QString(), newestRelease(reply->readAll()));
    });
}

void Updater::report(bool interactive, const QString& error, const std::optional<Release>& newest)
{
    // Versions compare segment by segment, so 2.10 counts as newer than 2.9.
    const QVersionNumber running = QVersionNumber::fromString(BundleInfo::main().shortVersion);
    const bool newer = newest && QVersionNumber::compare(newest->version, running) > 0;
    if (!newer) {
        if (!interactive)
            return;
        if (!error.isEmpty())
            QMessageBox::warning(QApplication::activeWindow(), tr("Check for Updates"),
                                 tr("Quillet could not check for updates: %1").arg(error));
        else
            QMessageBox::information(QApplication::activeWindow(), tr("Check for Updates"),
                                     tr("Quillet %1 is the newest version.").arg(BundleInfo::main().shortVersion));
        return;
    }
    QMessageBox box(QMessageBox::Information, tr("Check for Updates"),
                    tr("Quillet %1 is available; you have %2.").arg(newest->version.toString(), running.toString()),
                    QMessageBox::Close, QApplication::activeWindow());
    // The Show Release button is added only when the release has a valid link; without one, the
    // box offers only Close.
    QPushButton* open = newest->link.isValid() ? box.addButton(tr("Show Release"), QMessageBox::AcceptRole) : nullptr;
    box.exec();
    if (open && box.clickedButton() == reinterpret_cast<QAbstractButton*>(open))
        QDesktopServices::openUrl(newest->link);
}

std::optional<Updater::Release> Updater::newestRelease(const QByteArray& feed)
{
    std::optional<Release> newest;
    QXmlStreamReader xml(feed);
    std::optional<Release> item;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            // Each item start element begins a fresh release. Elements outside any item are
            // ignored.
            if (name == QLatin1String("item")) {
                item = Release{};
            } else if (item) {
                // A version attribute on any element inside an item sets that item's version. A
                // later attribute or version element replaces it.
                const QString attribute = xml.attributes().value(QLatin1String("version")).toString();
                if (!attribute.isEmpty())
                    item->version = QVersionNumber::fromString(attribute);
                if (name == QLatin1String("title"))
                    item->title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("link")) {
                    // The feed is outside input: only a web page is ever opened from it.
                    const QUrl link(xml.readElementText().trimmed());
                    // A link with any other scheme leaves the release without a link, so report
                    // shows no Show Release button for it.
                    if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))
                        item->link = link;
                }
                else if (name == QLatin1String("version"))
                    item->version = QVersionNumber::fromString(xml.readElementText().trimmed());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("item") && item) {
            // An item with no explicit version falls back to the number in its title. An item with
            // neither is skipped.
            if (item->version.isNull())
                item->version = versionInTitle(item->title);
            // Only a strictly greater version replaces the current best, so when two items tie the
            // earlier one is kept.
            if (!item->version.isNull() && (!newest || QVersionNumber::compare(item->version, newest->version) > 0))
                newest = item;
            item.reset();
        }
    }
    // Any XML error discards everything found, including releases read before the error.
    if (xml.hasError())
        return std::nullopt;
    return newest;
}
