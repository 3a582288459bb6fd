/*
 * Sums released characters and, once the sum reaches the threshold, restarts a single-shot timer
 * whose timeout runs the collect callback and zeroes the sum.
 */
#include "vetch/idlecollection.h"

#include <utility>

IdleCollection::IdleCollection(std::function<void()> collect, qint64 threshold, std::chrono::milliseconds delay)
    : m_collect(std::move(collect))
    , m_threshold(threshold)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { collectNow(); });
}

void IdleCollection::noteReleasedText(qint64 characters)
{
    // Zero or negative counts change nothing.
    if (characters <= 0)
        return;
    m_released += characters;
    if (m_released >= m_threshold)
        m_timer.start();
}

void IdleCollection::collectNow()
{
    m_released = 0;
    m_collect();
}
