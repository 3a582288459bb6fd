#pragma once

#include "pathmonitorqueue.h"

#include <QFlags>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The file-system events a monitor can ask for. See inotifyMaskFor() in pathmonitor.cpp for how
// each maps onto inotify.
enum class PathEvent : unsigned {
    Delete = 1u << 0,
    Write = 1u << 1,
    Extend = 1u << 2,
    Attrib = 1u << 3,
    Link = 1u << 4,
    Rename = 1u << 5,
    Revoke = 1u << 6,
};
Q_DECLARE_FLAGS(PathEvents, PathEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(PathEvents)

PathEvents allPathEvents();

// The current path of an open descriptor, read from /proc/self/fd/N. Nothing when the query fails
// or the file no longer has a name (deleted).
std::optional<QString> pathForFileDescriptor(int fileDescriptor);

// Watches one file or folder and calls back after every event it asked for.
//
// It keeps an O_PATH descriptor on the file, so it follows the file when it is moved (the URL
// becomes the new path), and watches the path anew after the file is deleted, as another
// program's atomic save (write elsewhere, rename over) does. The callback and all event handling
// run on the monitor's queue, never on the main thread: owners hop to the main thread themselves
// (postToMainThread). Owners create, start, stop and destroy a monitor on their own thread; the
// destructor stops without restart and no callback starts after it returns. A callback must not
// block on the owner's thread.
//
// Life cycle: idle after construction; watching after a start that opened the path; inert for good
// after a start whose open failed (monitoredFileDescriptor() is -1, later starts do nothing); idle
// again after a stop without restart.
class PathMonitor
{
public:
    using Callback = std::function<void()>;
    enum class Restart { No, Yes };

    // Opens nothing yet.
    PathMonitor(const QUrl& url, std::shared_ptr<PathMonitorQueue> queue, Callback callback);
    ~PathMonitor();
    PathMonitor(const PathMonitor&) = delete;
    PathMonitor& operator=(const PathMonitor&) = delete;

    // Starts with all seven events.
    void startMonitoring();
    // Records the mask; does nothing more while watching or once inert. A path that cannot be
    // opened is retried without a trailing "~" (the URL then becomes the shorter path); when that
    // fails too the monitor is inert and never calls back.
    void startMonitoring(PathEvents eventMask);
    // Cancels the watch; the descriptor is closed later on the queue, which then starts again with
    // the last mask when `restart` is Yes.
    void stopMonitoring(Restart restart);

    // After a delete the path is opened again; while a writer re-creates the file the open is
    // tried `attempts` times, `interval` apart, before the monitor goes inert (default 10 x 50 ms).
    void setReopenAttempts(int attempts, std::chrono::milliseconds interval);

    QUrl url() const;
    // Absent while nothing is open; -1 once an open has failed.
    std::optional<int> monitoredFileDescriptor() const;
    // True while an event source is installed.
    bool hasPathMonitorSource() const;
    // True while the monitor watches the very file that is at `path` now (not one deleted or
    // moved away from it, nor none at all).
    bool isWatching(const QString& path) const;
    // The mask of the last start.
    std::optional<PathEvents> flags() const;
    bool restart() const;
    const std::shared_ptr<PathMonitorQueue>& pathMonitorQueue() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<PathMonitorQueue> queue_;
};
