#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// A serial queue with a thread of its own. Tasks and the inotify event sources registered on it run
// there one at a time, never on the main thread. Each creator makes its own queue with create();
// the thread ends when the last shared_ptr to the queue goes, and tasks still pending are dropped.
class PathMonitorQueue
{
public:
    using Task = std::function<void()>;
    // Gets the source id and the union of the inotify bits that arrived together for it.
    using SourceHandler = std::function<void(int sourceId, std::uint32_t inotifyMask)>;

    // The label every creator uses: the identifier prefix followed by ".pathmonitor".
    static QString defaultLabel();
    static std::shared_ptr<PathMonitorQueue> create(const QString& label = defaultLabel());

    ~PathMonitorQueue();
    PathMonitorQueue(const PathMonitorQueue&) = delete;
    PathMonitorQueue& operator=(const PathMonitorQueue&) = delete;

    QString label() const;
    // True on the queue's own thread.
    bool isCurrent() const;

    void async(Task task);
    void asyncAfter(std::chrono::milliseconds delay, Task task);

    // Watches `path` (symbolic links followed) for the inotify `mask`; the handler runs on the queue.
    // Nothing when inotify refuses the watch (no such file, no read permission, watch limit).
    // Sources on the same file share one kernel watch; each still sees only its own events.
    std::optional<int> addSource(const QByteArray& path, std::uint32_t mask, SourceHandler handler);
    // After this returns the handler is not called again, except by a delivery already under way.
    void removeSource(int sourceId);

private:
    struct Core;
    explicit PathMonitorQueue(const QString& label);

    std::shared_ptr<Core> core_;
    std::thread thread_;
};
