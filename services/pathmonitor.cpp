#include "pathmonitor.h"
#include "services/logging.h"

#include <QDebug>
#include <QFile>

#include <atomic>
#include <climits>
#include <exception>
#include <mutex>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDefaultReopenAttempts = 10;
constexpr std::chrono::milliseconds kDefaultReopenInterval{50};

constexpr std::uint32_t kFolderEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// inotify reports on an inode, not on an open descriptor, so some events need a second look
// (handleEvents() does it with fstat on our descriptor):
//   Delete -> IN_DELETE_SELF, and IN_ATTRIB for the link count. While our own descriptor is open
//             the kernel holds IN_DELETE_SELF back until we close it, but an unlink, or a rename
//             over the file, changes its link count at once: a count of 0 is the delete.
//   Write  -> IN_MODIFY for a file; for a folder an entry created, deleted or moved in or out.
//   Extend -> IN_MODIFY, reported as Extend when the size grew since the last event.
//   Attrib -> IN_ATTRIB with the link count unchanged.
//   Link   -> a changed link count (IN_ATTRIB; for a folder also sub-folders coming and going).
//   Rename -> IN_MOVE_SELF.
//   Revoke -> IN_UNMOUNT (the file system went away; there is no revoke(2) on Linux).
// Limit: removing a watched folder sends nothing while our descriptor keeps it referenced.
std::uint32_t inotifyMaskFor(PathEvents events)
{
    std::uint32_t mask = IN_UNMOUNT;
    if (events & PathEvent::Delete)
        mask |= IN_DELETE_SELF | IN_ATTRIB;
    if (events & PathEvent::Write)
        mask |= IN_MODIFY | kFolderEntryChanges;
    if (events & PathEvent::Extend)
        mask |= IN_MODIFY;
    if (events & PathEvent::Attrib)
        mask |= IN_ATTRIB;
    if (events & PathEvent::Link)
        mask |= IN_ATTRIB | kFolderEntryChanges;
    if (events & PathEvent::Rename)
        mask |= IN_MOVE_SELF;
    return mask;
}

QByteArray procPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

int openForEvents(const QString& path)
{
    if (path.isEmpty())
        return -1;
    // O_PATH: the descriptor only names the file; it needs no read permission and keeps no data open.
    return ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
}

enum class StartResult { Started, Ignored, Failed };

} // namespace

PathEvents allPathEvents()
{
    return PathEvent::Delete | PathEvent::Write | PathEvent::Extend | PathEvent::Attrib | PathEvent::Link
        | PathEvent::Rename | PathEvent::Revoke;
}

std::optional<QString> pathForFileDescriptor(int fileDescriptor)
{
    if (fileDescriptor < 0)
        return std::nullopt;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(procPath(fileDescriptor).constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer || buffer[0] != '/')
        return std::nullopt; // failed, cut short, or not a file ("anon_inode:...")
    struct stat info;
    if (::fstat(fileDescriptor, &info) == 0 && info.st_nlink == 0)
        return std::nullopt; // the link reads "<old path> (deleted)"
    return QFile::decodeName(QByteArray(buffer, int(length)));
}

// Shared between the owner's thread and the queue. `mutex` guards every field but the callback;
// `callbackMutex` is held while the callback runs so release can wait for a running one.
struct PathMonitor::State {
    std::weak_ptr<PathMonitorQueue> queue;

    mutable std::mutex mutex;
    QUrl url;
    std::optional<int> descriptor;
    std::optional<int> source;
    std::optional<PathEvents> flags;
    bool restart = true;
    nlink_t links = 0; // at the last event, to tell Link and Extend from other changes
    off_t size = 0;
    int reopenAttempts = kDefaultReopenAttempts;
    std::chrono::milliseconds reopenInterval = kDefaultReopenInterval;

    std::mutex callbackMutex;
    Callback callback;
    std::atomic<bool> released{false};

    ~State()
    {
        if (descriptor && *descriptor >= 0)
            ::close(*descriptor);
    }

    static StartResult startLocked(const std::shared_ptr<State>& state, PathEvents mask);
    static void stopLocked(const std::shared_ptr<State>& state, Restart restart);
    static void completeCancel(const std::shared_ptr<State>& state);
    static void reopenLocked(const std::shared_ptr<State>& state, int attemptsLeft);
    static void handleEvents(const std::weak_ptr<State>& weak, int sourceId, std::uint32_t mask);
    static void invokeCallback(State& state);
};

StartResult PathMonitor::State::startLocked(const std::shared_ptr<State>& state, PathEvents mask)
{
    state->flags = mask;
    if (state->source || state->descriptor || state->released)
        return StartResult::Ignored;
    auto queue = state->queue.lock();
    if (!queue)
        return StartResult::Failed;

    QString path = state->url.toLocalFile();
    int fd = openForEvents(path);
    if (fd < 0 && path.size() > 1 && path.endsWith(QLatin1Char('~'))) {
        path.chop(1);
        fd = openForEvents(path);
        if (fd >= 0)
            state->url = QUrl::fromLocalFile(path);
    }
    if (fd < 0)
        return StartResult::Failed;

    struct stat info;
    if (::fstat(fd, &info) == 0) {
        state->links = info.st_nlink;
        state->size = info.st_size;
    }
    // Watching through our descriptor puts the watch on the very file we opened.
    std::weak_ptr<State> weak = state;
    const auto source = queue->addSource(procPath(fd), inotifyMaskFor(mask),
        [weak](int sourceId, std::uint32_t events) { handleEvents(weak, sourceId, events); });
    if (!source) {
        ::close(fd);
        return StartResult::Failed;
    }
    state->descriptor = fd;
    state->source = *source;
    return StartResult::Started;
}

void PathMonitor::State::stopLocked(const std::shared_ptr<State>& state, Restart restart)
{
    state->restart = false;
    if (state->source) {
        auto queue = state->queue.lock();
        if (queue) {
            queue->removeSource(*state->source);
            state->source.reset();
            // The descriptor stays recorded until then, so a start in between is ignored.
            queue->async([state] { completeCancel(state); });
        } else {
            state->source.reset();
            if (state->descriptor && *state->descriptor >= 0)
                ::close(*state->descriptor);
            state->descriptor.reset();
        }
    }
    state->restart = restart == Restart::Yes;
}

void PathMonitor::State::completeCancel(const std::shared_ptr<State>& state)
{
    std::lock_guard lock(state->mutex);
    if (state->descriptor && *state->descriptor >= 0)
        ::close(*state->descriptor);
    state->descriptor.reset();
    if (state->released || !state->restart || !state->flags)
        return;
    reopenLocked(state, state->reopenAttempts);
}

// A writer that deletes and re-creates the file leaves a moment with nothing at the path: try
// again a few times before giving up for good.
void PathMonitor::State::reopenLocked(const std::shared_ptr<State>& state, int attemptsLeft)
{
    if (startLocked(state, *state->flags) != StartResult::Failed)
        return;
    auto queue = state->queue.lock();
    if (attemptsLeft <= 1 || !queue) {
        state->descriptor = -1;
        return;
    }
    queue->asyncAfter(state->reopenInterval, [state, attemptsLeft] {
        std::lock_guard lock(state->mutex);
        if (state->released || !state->restart || state->source || state->descriptor || !state->flags)
            return; // stopped, released or started by the owner meanwhile
        reopenLocked(state, attemptsLeft - 1);
    });
}

void PathMonitor::State::handleEvents(const std::weak_ptr<State>& weak, int sourceId, std::uint32_t mask)
{
    auto state = weak.lock();
    if (!state || state->released)
        return;
    {
        std::lock_guard lock(state->mutex);
        if (state->source != sourceId || !state->descriptor || !state->flags)
            return;
        const int fd = *state->descriptor;

        PathEvents fired;
        if (mask & IN_MODIFY)
            fired |= PathEvent::Write;
        if (mask & kFolderEntryChanges)
            fired |= PathEvent::Write;
        if (mask & IN_MOVE_SELF)
            fired |= PathEvent::Rename;
        if (mask & IN_DELETE_SELF)
            fired |= PathEvent::Delete;
        if (mask & (IN_UNMOUNT | IN_IGNORED))
            fired |= PathEvent::Revoke;
        if (mask & IN_Q_OVERFLOW) {
            // Events were lost; report what may have happened and let the checks below find the rest.
            fired |= PathEvent::Write | PathEvent::Attrib;
            const auto path = pathForFileDescriptor(fd);
            if (path && QUrl::fromLocalFile(*path) != state->url)
                fired |= PathEvent::Rename;
        }
        struct stat info;
        if (::fstat(fd, &info) == 0) {
            if (info.st_nlink != state->links)
                fired |= PathEvent::Link;
            else if (mask & IN_ATTRIB)
                fired |= PathEvent::Attrib;
            if (info.st_nlink == 0)
                fired |= PathEvent::Delete;
            if ((mask & IN_MODIFY) && info.st_size > state->size)
                fired |= PathEvent::Extend;
            state->links = info.st_nlink;
            state->size = info.st_size;
        } else if (mask & IN_ATTRIB) {
            fired |= PathEvent::Attrib;
        }

        fired &= *state->flags;
        if (fired & PathEvent::Delete) {
            stopLocked(state, Restart::Yes);
        } else if (fired & PathEvent::Rename) {
            if (const auto path = pathForFileDescriptor(fd))
                state->url = QUrl::fromLocalFile(*path);
            else
                stopLocked(state, Restart::No);
        }
        // The kernel dropped the watch (unmounted): nothing more can arrive on it.
        if ((mask & IN_IGNORED) && state->source == sourceId)
            stopLocked(state, Restart::No);
        if (!fired)
            return;
    }
    // After a delete this runs before the path is opened again: the reopen is queued behind it.
    invokeCallback(*state);
}

void PathMonitor::State::invokeCallback(State& state)
{
    std::lock_guard lock(state.callbackMutex);
    if (state.released || !state.callback)
        return;
    try {
        state.callback();
    } catch (const std::exception& e) {
        qCWarning(lcServices) << "PathMonitor callback failed:" << e.what();
    } catch (...) {
        qCWarning(lcServices) << "PathMonitor callback failed with an unknown exception";
    }
}

PathMonitor::PathMonitor(const QUrl& url, std::shared_ptr<PathMonitorQueue> queue, Callback callback)
    : state_(std::make_shared<State>())
    , queue_(std::move(queue))
{
    state_->queue = queue_;
    state_->url = url;
    state_->callback = std::move(callback);
}

PathMonitor::~PathMonitor()
{
    Callback dropped;
    if (queue_ && queue_->isCurrent()) {
        // Released from within its own callback: that callback is the only one that can be running.
        state_->released = true;
    } else {
        std::lock_guard lock(state_->callbackMutex); // waits for a running callback
        state_->released = true;
        dropped = std::move(state_->callback);
    }
    std::lock_guard lock(state_->mutex);
    State::stopLocked(state_, Restart::No);
}

void PathMonitor::startMonitoring()
{
    startMonitoring(allPathEvents());
}

void PathMonitor::startMonitoring(PathEvents eventMask)
{
    std::lock_guard lock(state_->mutex);
    if (State::startLocked(state_, eventMask) == StartResult::Failed)
        state_->descriptor = -1;
}

void PathMonitor::stopMonitoring(Restart restart)
{
    std::lock_guard lock(state_->mutex);
    State::stopLocked(state_, restart);
}

void PathMonitor::setReopenAttempts(int attempts, std::chrono::milliseconds interval)
{
    std::lock_guard lock(state_->mutex);
    state_->reopenAttempts = std::max(1, attempts);
    state_->reopenInterval = std::max(std::chrono::milliseconds(0), interval);
}

QUrl PathMonitor::url() const
{
    std::lock_guard lock(state_->mutex);
    return state_->url;
}

std::optional<int> PathMonitor::monitoredFileDescriptor() const
{
    std::lock_guard lock(state_->mutex);
    return state_->descriptor;
}

bool PathMonitor::hasPathMonitorSource() const
{
    std::lock_guard lock(state_->mutex);
    return state_->source.has_value();
}

bool PathMonitor::isWatching(const QString& path) const
{
    std::lock_guard lock(state_->mutex);
    if (!state_->source || !state_->descriptor || *state_->descriptor < 0)
        return false;
    struct stat watched;
    struct stat atPath;
    return ::fstat(*state_->descriptor, &watched) == 0 && ::stat(QFile::encodeName(path).constData(), &atPath) == 0
        && watched.st_dev == atPath.st_dev && watched.st_ino == atPath.st_ino;
}

std::optional<PathEvents> PathMonitor::flags() const
{
    std::lock_guard lock(state_->mutex);
    return state_->flags;
}

bool PathMonitor::restart() const
{
    std::lock_guard lock(state_->mutex);
    return state_->restart;
}

const std::shared_ptr<PathMonitorQueue>& PathMonitor::pathMonitorQueue() const
{
    return queue_;
}
